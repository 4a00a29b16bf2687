// "Executa" and "Para" on the real project window: a new form previews its
// report and comes back to design; a form without a report runs modeless with
// its scripts bound once per run; whatever the run changed is undone; a script
// that fails and cancelled parameters end the run with the design intact.
#include "SessaoDesigner.h"

#include "platform/controls/StdCtrls.h"
#include "platform/report/Report.h"
#include "platform/script/Scripter.h"
#include "velmora/project/FormFiles.h"

#include <QTimer>

namespace {

// Drives the run and stop buttons with real clicks and compares the design before and after. The
// fixture swaps the preview hook for one that notes the component it gets, and remembers the
// parameter hook so that a test can replace it. Most tests take the surface's bytes, run, and
// expect the same bytes once the project window is back in design. What is on the form decides the
// path: a report that previews, a modeless run with scripts, or a modal form.
class Execucao : public SessaoDesigner {
public:
    QList<TComponent*> previews;
    // The base session comes first, and both hooks are saved before a test can change them.
    void SetUp() override
    {
        SessaoDesigner::SetUp();
        previewAnterior = MostraPreviewRotina;
        MostraPreviewRotina = [this](TComponent* r) { previews << r; };
        parametrosAnterior = AceitaParametrosRotina;
    }
    // The preview hook captures this fixture, so the old one goes back before the fixture is gone.
    void TearDown() override
    {
        MostraPreviewRotina = previewAnterior;
        AceitaParametrosRotina = parametrosAnterior;
        SessaoDesigner::TearDown();
    }
    // The window is activated first so that the click reaches it, and events are processed
    // afterwards so that callers see the result. A failed ASSERT here leaves this helper, not the
    // calling test.
    void Clica(TControl* botao)
    {
        ASSERT_TRUE(realinput::Activate(botao->Widget()->window()));
        realinput::Click(botao->Widget(), QPoint(botao->Width() / 2, botao->Height() / 2));
        QApplication::processEvents();
    }
    // Design mode needs all four signs together, so a run that restores the buttons but leaves the
    // component palette disabled still fails.
    bool EmDesenho() const
    {
        return FormProjeto->BFormaExecuta->Enabled() && !FormProjeto->BFormaPara->Enabled()
            && FormProjeto->TelaComponentes->Enabled() && !FormProjeto->EmExecucao();
    }
    // A form without the template report: a label, a button and a script.
    TatPascalFormScripter* FormaComScript(const QString& codigo)
    {
        // With the template report gone the run takes the modeless path, where the scripts and the
        // button can be tried.
        FormForma->RLReport1->Free();
        auto* rotulo = new TLabel(FormForma);
        rotulo->SetName("Label1");
        rotulo->SetParent(FormForma);
        rotulo->SetCaption("desenhado");
        auto* botao = new TButton(FormForma);
        botao->SetName("Button1");
        botao->SetParent(FormForma);
        botao->SetBounds(20, 40, 90, 28);
        auto* s = new TatPascalFormScripter(FormForma);
        s->SetName("atPascalFormScripter1");
        s->SourceCode()->SetText(codigo);
        return s;
    }
    // Looked up by name on each call, so the tests keep no pointer to the label across a run and
    // its undoing.
    TLabel* Rotulo() const { return dynamic_cast<TLabel*>(FormForma->FindComponent("Label1")); }
    TButton* Botao() const { return dynamic_cast<TButton*>(FormForma->FindComponent("Button1")); }
    std::function<void(TComponent*)> previewAnterior;
    std::function<bool(const QString&, const QStringList&)> parametrosAnterior;
};

TEST_F(Execucao, FormaNovaMostraORelatorioEVoltaAoDesenho)
{
    ASSERT_TRUE(EmDesenho());
    QByteArray antes = EscreveSuperficie(FormForma);
    Clica(FormProjeto->BFormaExecuta);
    ASSERT_EQ(previews.size(), 1);
    EXPECT_EQ(previews[0]->Name(), "RLReport1");
    EXPECT_TRUE(EmDesenho());
    EXPECT_EQ(EscreveSuperficie(FormForma), antes);
    EXPECT_TRUE(erros.isEmpty()) << erros.join("\n").toStdString();
}

// Through the report library: the template report prepares its pages and the
// preview gets them.
TEST_F(Execucao, FormaNovaPreparaOsPaginasDoRelatorioParaOPreview)
{
    // Puts back the hook the fixture replaced, so the run goes on into the report library and the
    // interception happens one step later, at its PreviewRoutine.
    MostraPreviewRotina = previewAnterior;
    auto anterior = report::PreviewRoutine;
    // Stays -1 if the routine is not called or gets no pages, which the check for at least 1
    // rejects.
    int paginas = -1;
    QString nome;
    report::PreviewRoutine = [&](TRLReport* r, std::shared_ptr<report::PageStorage> p) {
        nome = r->Name();
        paginas = p ? p->PageCount() : -1;
    };
    Clica(FormProjeto->BFormaExecuta);
    // The lambda holds references to locals, so the library's routine is restored before anything
    // else.
    report::PreviewRoutine = anterior;
    EXPECT_EQ(nome, "RLReport1");
    EXPECT_GE(paginas, 1);
    EXPECT_TRUE(EmDesenho());
    EXPECT_TRUE(erros.isEmpty()) << erros.join("\n").toStdString();
}

TEST_F(Execucao, SemRelatorioRodaSemModalComOsEventosLigadosUmaVezPorExecucao)
{
    // The main block runs at the start of the run: it binds the click and sets the caption. Clique
    // then appends one x per click.
    FormaComScript("procedure Clique(Sender: TObject);\n"
                   "begin\n"
                   "  Label1.Caption := Label1.Caption + 'x';\n"
                   "end;\n"
                   "begin\n"
                   "  Button1.OnClick := 'Clique';\n"
                   "  Label1.Caption := 'rodando';\n"
                   "end.\n");
    // Set by hand to show that running and stopping leave the modified mark as it was.
    FormForma->Alterada = true;
    const QByteArray desenho = EscreveSuperficie(FormForma);
    // The second round catches a binding left over from the first: a handler bound twice would
    // give rodandoxx instead of rodandox.
    for (int rodada = 0; rodada < 2; ++rodada) {
        SCOPED_TRACE(rodada);
        Clica(FormProjeto->BFormaExecuta);
        ASSERT_TRUE(FormProjeto->EmExecucao());
        EXPECT_FALSE(FormProjeto->BFormaExecuta->Enabled());
        EXPECT_TRUE(FormProjeto->BFormaPara->Enabled());
        EXPECT_FALSE(FormProjeto->TelaComponentes->Enabled());
        EXPECT_FALSE(Designer()->EditMode());
        EXPECT_EQ(Rotulo()->Caption(), "rodando");
        Clica(Botao());
        EXPECT_EQ(Rotulo()->Caption(), "rodandox");
        Clica(FormProjeto->BFormaPara);
        EXPECT_TRUE(EmDesenho());
        EXPECT_EQ(Rotulo()->Caption(), "desenhado");
        EXPECT_EQ(EscreveSuperficie(FormForma), desenho);
        EXPECT_TRUE(FormForma->Alterada);
    }
    EXPECT_TRUE(previews.isEmpty());
    EXPECT_TRUE(erros.isEmpty()) << erros.join("\n").toStdString();
}

TEST_F(Execucao, ScriptComErroMostraLinhaEVoltaAoDesenhoIntacto)
{
    // The second line changes the caption before the third divides by zero, so there is a change
    // to undo and the message must carry the number 3.
    FormaComScript("begin\n  Label1.Caption := 'mudou';\n  Label1.Caption := 1 div 0;\nend.\n");
    const QByteArray desenho = EscreveSuperficie(FormForma);
    Clica(FormProjeto->BFormaExecuta);
    EXPECT_TRUE(EmDesenho());
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].contains("3")) << erros[0].toStdString();
    EXPECT_EQ(EscreveSuperficie(FormForma), desenho);

    // Fixed, it runs.
    dynamic_cast<TatPascalFormScripter*>(FormForma->FindComponent("atPascalFormScripter1"))
        ->SourceCode()->SetText("begin Label1.Caption := 'ok'; end.");
    Clica(FormProjeto->BFormaExecuta);
    EXPECT_EQ(Rotulo()->Caption(), "ok");
    Clica(FormProjeto->BFormaPara);
    EXPECT_TRUE(EmDesenho());
}

TEST_F(Execucao, ParametrosCanceladosVoltamNaHoraEIconesReaparecem)
{
    // The list box named _Parametros supplies the names to ask for, one per item, and the form's
    // caption becomes the title of the request.
    auto* lista = new TListBox(FormForma);
    lista->SetName("_Parametros");
    lista->SetParent(FormForma);
    lista->Items()->SetText("DataInicial\nDataFinal");
    FormForma->SetCaption("Vendas");
    QStringList pedidos;
    QString titulo;
    AceitaParametrosRotina = [&](const QString& t, const QStringList& p) {
        titulo = t;
        pedidos = p;
        // False stands for the user cancelling, which ends the run before a preview.
        return false;
    };
    Clica(FormProjeto->BFormaExecuta);
    EXPECT_EQ(titulo, "Vendas");
    EXPECT_EQ(pedidos, QStringList({"DataInicial", "DataFinal"}));
    EXPECT_TRUE(previews.isEmpty());
    EXPECT_TRUE(EmDesenho());
}

TEST_F(Execucao, SemForcePrepareAFormaAbreModal)
{
    FormForma->RLReport1->SetForcePrepare(false);
    bool modal = false;
    // Scheduled before the click because the modal form holds Clica until it closes. The timer
    // fires inside that wait, notes the modal state and closes the form, which lets the test go
    // on.
    QTimer::singleShot(200, [&modal] {
        modal = FormForma->Widget()->isModal();
        FormForma->Close();
    });
    Clica(FormProjeto->BFormaExecuta);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(previews.isEmpty());
    EXPECT_TRUE(EmDesenho());
}

} // namespace
