/*
 * Creates the application object before the first widget, as Qt requires, then shows one titled
 * window and returns the event loop's exit code.
 */
#include "Startup.h"

#include <QApplication>
#include <QMainWindow>

namespace velmora {
int RunVelmora(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Velmora"));
    w.show();
    return app.exec();
}
} // namespace velmora
