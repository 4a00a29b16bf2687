// Opening a 50,000-line script in the script editor with its live error
// check, against QScintilla alone opening the same file with the same Pascal
// styling. Both are timed from the file's bytes to a fully styled document;
// the editor's time runs until the check's result is on the screen. Prints
// the medians and the ratio (target: the check adds at most 50%).
#include "velmora/scripting/EstiloPascal.h"
#include "velmora/scripting/FrmSource.h"
#include "velmora/scripting/VerificacaoScript.h"
#include "platform/script/Scripter.h"
#include "../support/BenchTiming.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

QByteArray Script(int linhas, int linhaErro)
{
    // Event handlers as the Events tab writes them, with one bad statement.
    QByteArray s;
    int n = 0;
    for (int i = 0; n + 6 < linhas; ++i) {
        s += "Procedure Button" + QByteArray::number(i) + "Click(Sender);\nbegin\n";
        n += 2;
        s += n + 1 == linhaErro ? "  Total := ;\n" : "  ShowMessage('Clique ' + IntToStr(" + QByteArray::number(i) + "));\n";
        ++n;
        s += "end;\n\n";
        n += 2;
    }
    s += "begin\nend.\n";
    return s;
}

void Estiliza(QsciScintilla& editor)
{
    editor.SendScintilla(QsciScintilla::SCI_COLOURISE, 0L, long(-1));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    script::RegisterScriptClasses();
    const int kLinhas = 50000, kErro = 45003;
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("grande.pas"));
    {
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write(Script(kLinhas, kErro));
    }
    auto le = [&] {
        QFile f(arquivo);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };

    std::vector<double> sozinho, comVerificacao, soVerificacao;
    int linhaMarcada = 0;
    for (int rodada = 0; rodada < 5; ++rodada) {
        sozinho.push_back(bench::Millis([&] {
            QsciScintilla editor;
            TEstiloPascal estilo;
            editor.setLexer(&estilo);
            editor.setUtf8(true);
            editor.setText(QString::fromUtf8(le()));
            Estiliza(editor);
        }));
        double verificacao = 0;
        comVerificacao.push_back(bench::Millis([&] {
            TfrmSource editor(nullptr);
            editor.AdvMemo1->setText(TfrmSource::DecodificaTexto(le()));
            Estiliza(*editor.AdvMemo1);
            const auto inicio = bench::Clock::now();
            QEventLoop espera;
            QObject::connect(editor.Verificacao, &TVerificacaoScript::Verificado, &espera, &QEventLoop::quit);
            editor.Verificacao->VerificaAgora();
            espera.exec();
            verificacao = std::chrono::duration<double, std::milli>(bench::Clock::now() - inicio).count();
            linhaMarcada = editor.Verificacao->LinhaErro();
        }));
        soVerificacao.push_back(verificacao);
    }
    const double a = bench::Median(sozinho), b = bench::Median(comVerificacao), c = bench::Median(soVerificacao);
    std::printf("open a %d-line script (error at line %d, marked at %d)\n", kLinhas, kErro, linhaMarcada);
    std::printf("  QScintilla alone, open and style: %8.1f ms\n", a);
    std::printf("  script editor with the check:     %8.1f ms (the check itself %.1f ms, off the window's thread)\n", b,
                c);
    std::printf("  ratio editor/QScintilla: %.2f (the check adds %.0f%%; target <= 50%%)\n", b / a, (b / a - 1) * 100);
    return linhaMarcada == kErro ? 0 : 2;
}
