#include "ApplicationEvents.h"
#include "Forms.h"

#include "platform/rtti/Exceptions.h"

#include <QtGlobal>
#include <stdexcept>

TQtApplication::TQtApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TQtApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ReportException(e);
    } catch (...) {
        ReportUnknownException();
    }
    return false;
}

void ReportException(const std::exception& e) noexcept
{
    // An error box shown for one failure may meet another while it runs its
    // own loop; that one goes to the terminal rather than a tower of boxes.
    static int depth = 0;
    if (depth > 0 || !Application) {
        qWarning("%s", e.what());
        return;
    }
    ++depth;
    try {
        Application->HandleException(e);
    } catch (const std::exception& again) {
        qWarning("%s", again.what());
    } catch (...) {
        qWarning("%s", e.what());
    }
    --depth;
}

void ReportUnknownException() noexcept { ReportException(std::runtime_error("Unknown error")); }
