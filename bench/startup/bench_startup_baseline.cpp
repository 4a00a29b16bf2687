// The baseline: one window showing a line of text, reporting "idle" when the
// loop first waits. Any program that shows text pays the first font lookup,
// so the baseline does too. With --empty the window stays empty, as the
// baseline was before, for the figure beside it.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const bool vazia = argc > 1 && std::strcmp(argv[1], "--empty") == 0;
    QApplication app(argc, argv);
    QMainWindow janela;
    if (!vazia) janela.setCentralWidget(new QLabel(QStringLiteral("Uma linha de texto"), &janela));
    janela.show();
    janela.activateWindow();
    auto conexao = std::make_shared<QMetaObject::Connection>();
    *conexao = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                [conexao] {
                                    QObject::disconnect(*conexao);
                                    std::fputs("idle\n", stdout);
                                    std::fflush(stdout);
                                    QCoreApplication::quit();
                                });
    return app.exec();
}
