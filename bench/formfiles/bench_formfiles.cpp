// Saves and opens a form file of 2,000 components through the project
// window's own commands (the open makes a new surface and builds every
// widget), and side by side reads the same file's stream without building
// anything (stream to text). Prints the times, best of several runs, and the
// ratio open / stream-only read: what the components and widgets cost.
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtti/Strings.h"
#include "platform/streaming/FormFile.h"
#include "platform/streaming/TextForm.h"
#include "velmora/app/startup/Startup.h"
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

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegistraClasses();
    IniciaAplicacao();
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("grande.kvf");
    MensagemPerguntaRotina = [](const QString&, const QString&, bool) -> uint16_t { return 7; };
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
    delete FormProjeto;
    FormProjeto = nullptr;
    return 0;
}
