// Saves and opens a form file of 2,000 components through the project
// window's own commands (the open makes a new surface and builds every
// widget), and side by side reads the same file's stream without building
// anything (stream to text). Prints the times, best of several runs, and the
// ratio open / stream-only read: what the components and widgets cost.
// Then opens generated forms of 10,000 and 50,000 components (panels of 500
// controls) the same way, and the same forms with an unknown class at the
// end, whose open fails after building everything before it: the cost per
// component should stay flat as the form grows, and a failure should cost no
// more than a success.
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtti/Strings.h"
#include "platform/streaming/FormFile.h"
#include "platform/streaming/TextForm.h"
#include "platform/streaming/ValueIO.h"
#include "velmora/app/startup/Startup.h"
#include "velmora/dialogs/UErro.h"
#include "velmora/dialogs/UPergunta.h"
#include "velmora/project/FormFiles.h"
#include "velmora/project/FormForma.h"
#include "velmora/project/FormProjeto.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include "../support/BenchTiming.h"

using bench::Millis;

using bench::Clock;

// 2,000 components: panels holding labels, edits, buttons, check boxes and
// memos with their lines, each with its own font now and then.
static void EnchForma(TFormForma* forma)
{
    TPanel* painel = nullptr;
    for (int i = 0; i < 2000; ++i) {
        const QString n = QString::number(i);
        TControl* c = nullptr;
        switch (i % 10) {
        case 0:
            painel = new TPanel(forma);
            painel->SetName("Painel" + n);
            painel->SetParent(forma);
            painel->SetBounds((i / 10) % 20 * 40, (i / 200) * 40, 38, 38);
            continue;
        case 1: case 2: {
            auto* l = new TLabel(forma);
            l->SetCaption("Rótulo " + n);
            c = l;
            break;
        }
        case 3: case 4: {
            auto* e = new TEdit(forma);
            e->SetText("texto " + n);
            c = e;
            break;
        }
        case 5: case 6: {
            auto* b = new TButton(forma);
            b->SetCaption("Botão " + n);
            c = b;
            break;
        }
        case 7: case 8: {
            auto* k = new TCheckBox(forma);
            k->SetCaption("Opção " + n);
            c = k;
            break;
        }
        default: {
            auto* m = new TMemo(forma);
            m->Lines()->SetText("linha um " + n + "\nlinha dois\nlinha três");
            c = m;
            break;
        }
        }
        c->SetName(c->ClassName().mid(1) + n);
        c->SetParent(painel);
        c->SetBounds(i % 7, i % 5, 30, 20);
        if (i % 3 == 0) {
            c->SetParentFont(false);
            c->Font()->SetName(i % 2 ? "Arial" : "Tahoma");
            c->Font()->SetSize(8 + i % 4);
        }
    }
}

// A form file of `n` components: panels of up to 500 labels, edits and
// buttons with a caption each; with `falha`, a component of an unknown
// class after all of them.
static QByteArray FormaGerada(int n, bool falha)
{
    QByteArray s;
    streaming::ValueWriter w(s);
    w.WriteSignature();
    w.WriteShortStr("TFormForma");
    w.WriteShortStr("FormForma");
    w.WriteListEnd();
    int feitos = 0, painel = 0;
    while (feitos < n) {
        w.WriteShortStr("TPanel");
        w.WriteShortStr("Painel" + QByteArray::number(painel));
        w.WriteShortStr("Left");
        w.WriteInteger(painel % 20 * 40);
        w.WriteListEnd();
        ++feitos;
        for (int i = 0; i < 500 && feitos < n; ++i, ++feitos) {
            static const char* const classes[] = {"TLabel", "TEdit", "TButton"};
            const QByteArray cls = classes[i % 3];
            w.WriteShortStr(cls);
            w.WriteShortStr(cls.mid(1) + QByteArray::number(feitos));
            w.WriteShortStr("Left");
            w.WriteInteger(i % 7);
            w.WriteShortStr(i % 3 == 1 ? "Text" : "Caption");
            w.WriteString("item " + QString::number(feitos));
            w.WriteListEnd();
            w.WriteListEnd();
        }
        if (falha && feitos >= n) {
            w.WriteShortStr("TClasseQueNaoExiste");
            w.WriteShortStr("Ultimo");
            w.WriteListEnd();
            w.WriteListEnd();
        }
        w.WriteListEnd();
        ++painel;
    }
    w.WriteListEnd();
    return streaming::WrapFormResource("FormForma", s);
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegistraClasses();
    IniciaAplicacao();
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("grande.kvf");
    MensagemPerguntaRotina = [](const QString&, const QString&, bool) -> uint16_t { return 7; };
    MensagemErroRotina = [](const QString&, const QString&, bool) {};  // the failing opens
    TCommonDialog::ExecuteRoutine = [&](TCommonDialog& d) {
        static_cast<TOpenDialog&>(d).SetFileName(caminho);
        return true;
    };
    FormProjeto = new TFormProjeto();
    FormProjeto->show();
    QApplication::processEvents();
    TArquivosForma& arquivos = ArquivosForma(*FormProjeto);
    EnchForma(FormForma);
    const int componentes = FormForma->ComponentCount();
    arquivos.SalvaForma(true);

    const int runs = 5;
    double salva = 1e300, abre = 1e300, fluxo = 1e300;
    for (int r = 0; r < runs; ++r)
        salva = std::min(salva, Millis([&] { arquivos.SalvaForma(false); }));
    const QByteArray arquivo = [&] { QFile f(caminho); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    for (int r = 0; r < runs; ++r) {
        FormProjeto->NovaForma();  // freeing the big form is not part of the open
        QApplication::processEvents();
        abre = std::min(abre, Millis([&] {
            if (!arquivos.AbreArquivo(caminho)) std::abort();
        }));
        if (FormForma->ComponentCount() != componentes) std::abort();
        fluxo = std::min(fluxo, Millis([&] {
            QFile f(caminho);
            f.open(QIODevice::ReadOnly);
            const QByteArray dados = f.readAll();
            qsizetype pos = streaming::FormResourceDataOffset(dados);
            QByteArray texto;
            streaming::ObjectBinaryToText(dados, pos, texto);
        }));
    }
    std::printf("form file: %d components, %lld bytes\n", componentes, (long long)arquivo.size());
    std::printf("save (write, flush, .BAK, rename): %8.1f ms\n", salva);
    std::printf("open (new surface, read, widgets): %8.1f ms   target < 300 ms\n", abre);
    std::printf("stream-only read of the same file: %8.1f ms\n", fluxo);
    std::printf("ratio open / stream-only read:     %8.1f\n", abre / fluxo);

    // Large forms, and the same forms failing at their end.
    // A failing open makes and frees what it read: it is set beside a good
    // open followed by closing that form, which does the same work.
    std::printf("\n%10s %12s %14s %16s %16s %14s %10s\n", "components", "open ms", "us/component",
                "open+close ms", "failing open ms", "stream-only ms", "ratio");
    for (int n : {10000, 50000}) {
        const QString boa = pasta.filePath(QStringLiteral("gerada%1.kvf").arg(n));
        const QString ruim = pasta.filePath(QStringLiteral("falha%1.kvf").arg(n));
        const QByteArray dados = FormaGerada(n, false);
        for (const auto& [nome, conteudo] : {std::pair{boa, dados}, std::pair{ruim, FormaGerada(n, true)}}) {
            QFile f(nome);
            f.open(QIODevice::WriteOnly);
            f.write(conteudo);
        }
        const int vezes = n > 20000 ? 2 : 3;
        double grande = 1e300, inteira = 1e300, falha = 1e300, so = 1e300;
        for (int r = 0; r < vezes; ++r) {
            FormProjeto->NovaForma();
            QApplication::processEvents();
            const double abriu = Millis([&] {
                if (!arquivos.AbreArquivo(boa)) std::abort();
            });
            grande = std::min(grande, abriu);
            if (FormForma->ComponentCount() != n) std::abort();
            const double fecha = Millis([&] {
                FormProjeto->NovaForma();
                QApplication::processEvents();
            });
            inteira = std::min(inteira, abriu + fecha);
            falha = std::min(falha, Millis([&] {
                if (arquivos.AbreArquivo(ruim)) std::abort();
            }));
            so = std::min(so, Millis([&] {
                qsizetype pos = streaming::FormResourceDataOffset(dados);
                QByteArray texto;
                streaming::ObjectBinaryToText(dados, pos, texto);
            }));
        }
        std::printf("%10d %12.1f %14.1f %16.1f %16.1f %14.1f %10.1f\n", n, grande, grande * 1000 / n, inteira, falha, so,
                    grande / so);
    }
    delete FormProjeto;
    FormProjeto = nullptr;
    return 0;
}
