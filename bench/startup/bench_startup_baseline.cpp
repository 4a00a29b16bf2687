// The baseline: one empty window, reporting "idle" when the loop first waits.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMainWindow>
#include <cstdio>

// Shows the window and runs the loop until its dispatcher is about to block, then prints the line
// and quits.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow janela;
    janela.show();
    janela.activateWindow();
    // Shared because the handler needs its own connection, which exists only after connect
    // returns; disconnecting through it keeps the line to a single print.
    auto conexao = std::make_shared<QMetaObject::Connection>();
    *conexao = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                [conexao] {
                                    QObject::disconnect(*conexao);
                                    std::fputs("idle\n", stdout);
                                    // Output to a pipe is buffered, so without the flush a waiting
                                    // parent would see the line only at exit.
                                    std::fflush(stdout);
                                    QCoreApplication::quit();
                                });
    return app.exec();
}
