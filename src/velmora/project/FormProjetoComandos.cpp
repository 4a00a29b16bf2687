// The project window's commands, the designer's event handlers and the
// designer popup menu.
#include "velmora/app/Ferramentas.h"
#include "FormForma.h"
#include "FormProjeto.h"
#include "FormFiles.h"
#include "Historico.h"

#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/dbcontrols/Chart.h"
#include "platform/dbcontrols/DBCtrls.h"
#include "platform/rtti/PropAccess.h"
#include "velmora/app/BoxEntrada.h"
#include "velmora/designer/RTDesigner.h"
#include "platform/script/Scripter.h"
#include "velmora/app/Modal.h"
#include "velmora/scripting/FrmSource.h"

#include <QApplication>
#include <QMessageBox>

namespace {
// The Windows virtual key code of the Delete key, used below without scCtrl as the shortcut of the
// remove command.
constexpr int VK_DELETE = 0x2E;

// Builds one popup item. An empty `comando` leaves OnClick unassigned, which is how the separators
// are made. The caller has to put the item into a menu, since it has no owner to free it.
TMenuItem* NovoItem(const QString& texto, const QString& manipulador, TShortCut atalho, std::function<void()> comando)
{
    // Unowned: the engine frees its menu's items each time it rebuilds the menu.
    auto* i = new TMenuItem(nullptr);
    i->SetCaption(texto);
    i->SetShortCut(atalho);
    // The handler keeps its own copy of `comando`, so the lambda passed in may go out of scope
    // before the item is clicked. The event's arguments are dropped.
    if (comando) i->OnClick.Assign(manipulador, [comando](QVariantList&) { comando(); });
    return i;
}

// Each call makes a new item, because every dividing line in the menu needs one of its own.
TMenuItem* Separador() { return NovoItem(QStringLiteral("-"), QString(), 0, {}); }
} // namespace

// A failed save of the old form goes to the error display, not up the event loop.
void TFormProjeto::BFormaNovaClick() { ::BFormaNovaClick(*this); }

void TFormProjeto::BEditorPropriedadesClick()
{
    // The run button's enabled state is the gate here: while it is disabled, the command does
    // nothing.
    if (BFormaExecuta->Enabled()) Ferramentas().Propriedades().Mostra();
}

void TFormProjeto::ModedeEdio1Click()
{
    if (!FormForma) return;
    // The surface becomes the base control before edit mode goes on, so the designer starts on the
    // current form.
    RTDesigner->SetBaseControl(FormForma);
    RTDesigner->SetEditMode(true);
}

void TFormProjeto::MExpressaoClick()
{
    TComponent* c = Ferramentas().Propriedades().ComponenteSelecionado();
    if (!c || !c->InheritsFrom(QStringLiteral("TRLExpressionParser"))) return;
    // Assigning the text again makes the parser take it up anew.
    if (const PropInfo* p = rtti::GetPropInfo(c, QStringLiteral("Expression")))
        rtti::SetStrProp(c, p, rtti::GetStrProp(c, p));
    MarcaAlterada();
}

void TFormProjeto::MWizardSql1Click()
{
    MarcaAlterada();
    TComponent* c = Ferramentas().Propriedades().ComponenteSelecionado();
    if (!c || !c->InheritsFrom(QStringLiteral("TatPascalScripter"))) return;
    // The selected scripter only opens the way to this point; the script shown comes from the last
    // TatPascalFormScripter among the surface's components. With a scripter A, a button and a
    // scripter B in that order, B's source is loaded.
    TatPascalFormScripter* ultimo = nullptr;
    TComponent* superficie = FormForma;
    if (superficie)
        for (int i = 0; i < superficie->ComponentCount(); ++i)
            if (auto* s = dynamic_cast<TatPascalFormScripter*>(superficie->Components(i))) ultimo = s;
    // Also reached when there is no surface at all, since the search is then skipped.
    if (!ultimo) {
        QMessageBox caixa(QMessageBox::NoIcon, QApplication::applicationName(), TextoSemScripter, QMessageBox::Ok);
        caixa.setObjectName(QStringLiteral("MensagemTexto"));
        ExecutaModal(caixa);
        return;
    }
    QStringList codigoFonte;
    for (int i = 0; i < ultimo->SourceCode()->Count(); ++i) codigoFonte << ultimo->SourceCode()->Get(i);
    // The unique_ptr destroys the editor when the command returns, after the modal run has ended,
    // even though the surface was handed to its constructor.
    auto editor = std::make_unique<TfrmSource>(superficie);
    editor->CarregaLinhas(codigoFonte);
    ExecutaModal(*editor);
}

void TFormProjeto::MEditarParametrosClick()
{
    if (!As<TListBox>(Ferramentas().Propriedades().ComponenteSelecionado())) return;
    Ferramentas().Propriedades().EditaItens();
}

void TFormProjeto::MSobreClick() { MostraSobre(); }

void TFormProjeto::MEditarCamposClick()
{
    TComponent* c = Ferramentas().Propriedades().ComponenteSelecionado();
    if (!c) return;
    // Descendants of these classes count too. The popup menu tests the same five names before
    // offering this command, so a class added here has to be added there as well.
    for (const char* classe : {"TZTable", "TZQuery", "TZStoredProc", "TZReadOnlyQuery", "TClientDataSet"})
        if (c->InheritsFrom(QString::fromLatin1(classe))) return Ferramentas().Campos().Edita(c);
}

// ---- designer events

void TFormProjeto::RTDesignerBeforeSelectControl(QVariantList& args)
{
    // An auto-sized label recomputes its size before the marks are drawn.
    if (auto* l = As<TLabel>(args.value(1).value<TObject*>()); l && l->AutoSize()) {
        l->SetAutoSize(false);
        l->SetAutoSize(true);
    }
}

void TFormProjeto::RTDesignerAfterMove(QVariantList&)
{
    // The component already selected is selected again by name, so the property editor goes over
    // it after its position or size changed. With nothing selected, only the change mark is left
    // to do.
    if (TComponent* c = Ferramentas().Propriedades().ComponenteSelecionado())
        Ferramentas().Propriedades().SelecionaComponente(c->Name(), true);
    MarcaAlterada();
}

void TFormProjeto::RTDesignerAfterSized(QVariantList& args) { RTDesignerAfterMove(args); }

// `args` carries the event's parameters both ways: entry 1 is the control, and writing false to
// entry 4 is the answer to the designer. value(1) tolerates a short list, but args[4] needs at
// least five entries.
void TFormProjeto::RTDesignerApplySize(QVariantList& args)
{
    MarcaAlterada();
    // Icons keep their 28 x 28.
    if (auto* c = As<TControl>(args.value(1).value<TObject*>()); EhIcone(c)) args[4] = false;
}

void TFormProjeto::RTDesignerAfterInsert(QVariantList&) { MarcaAlterada(); }

void TFormProjeto::RTDesignerPopulateDesignerMenu(QVariantList& args)
{
    auto* menu = As<TPopupMenu>(args.value(1).value<TObject*>());
    if (!menu) return;
    TMenuItem* itens = menu->Items();
    // Counted before anything is inserted, so it tells how many items the engine itself put in the
    // menu.
    const int n = itens->Count();
    // A right click on a control not selected yet selects it in the designer
    // before the menu is made; the property editor follows it here, so the
    // menu offers the commands of the component clicked (an icon stands for
    // its component), as the click's own report would only after the menu.
    if (RTDesigner && FormForma && RTDesigner->SelectedCount() == 1) {
        TComponent* clicado = RTDesigner->Selected(0);
        // An icon's Hint holds the name of its component. If no component has that name, the
        // result is null and the property editor's selection stays as it was.
        if (EhIcone(clicado)) clicado = FormForma->FindComponent(static_cast<TControl*>(clicado)->Hint());
        if (clicado && clicado != Ferramentas().Propriedades().ComponenteSelecionado())
            Ferramentas().Propriedades().SelecionaComponente(clicado->Name(), false);
    }
    // Read after the selection was brought into line with the click; every class test below
    // depends on it.
    TComponent* c = Ferramentas().Propriedades().ComponenteSelecionado();
    // False for every class when nothing is selected, so only the general commands are then added.
    auto eh = [c](const char* classe) { return c && c->InheritsFrom(QString::fromLatin1(classe)); };
    // The separator goes in first and is pushed down by the item, which ends up above it. A later
    // call lands above an earlier one: for a TZQuery the top reads edit fields, separator, SQL
    // wizard, separator.
    auto insere = [itens](TMenuItem* item) {
        itens->Insert(0, Separador());
        itens->Insert(0, item);
    };

    if (eh("TatPascalScripter"))
        insere(NovoItem(TextoScripter, QStringLiteral("MWizardSql1Click"), scCtrl | 'Q', [this] { MWizardSql1Click(); }));
    if (eh("TZQuery") || eh("TZReadOnlyQuery"))
        insere(NovoItem(TextoSqlWizard, QStringLiteral("WizardSql2Click"), scCtrl | 'W', [this] { WizardSql2Click(); }));

    // From here on the cases exclude each other, so Ctrl+E, shared by the chart, fields and
    // expression commands, is given to one item at most.
    if (eh("TChart") || eh("TDBChart"))
        insere(NovoItem(TextoEditarGrafico, QStringLiteral("MEditarGraficoClick"), scCtrl | 'E', [this] {
            // A confirmed edit changed the form: it asks to be saved like any other change.
            dbcontrols::LanguageId = IdiomaInterface;
            // The selection is read when the item is clicked, not captured when the menu was
            // built.
            if (dbcontrols::EditChart(Ferramentas().Propriedades().ComponenteSelecionado(), IdiomaInterface)) MarcaAlterada();
        }));
    else if (eh("TListBox"))
        insere(NovoItem(TextoEditarParametros, QStringLiteral("MEditarParametrosClick"), scCtrl | 'U',
                        [this] { MEditarParametrosClick(); }));
    else if (eh("TZTable") || eh("TZQuery") || eh("TZStoredProc") || eh("TZReadOnlyQuery") || eh("TClientDataSet"))
        insere(NovoItem(TextoEditarCampos, QStringLiteral("MEditarCamposClick"), scCtrl | 'E',
                        [this] { MEditarCamposClick(); }));
    else if (eh("TPageControl"))
        insere(NovoItem(TextoNovaPagina, QStringLiteral("MNovaPaginaClick"), scCtrl | 'N', [this] { MNovaPaginaClick(); }));
    else if (eh("TRLExpressionParser"))
        insere(NovoItem(TextoExpressao, QStringLiteral("MExpressaoClick"), scCtrl | 'E', [this] { MExpressaoClick(); }));
    else if (eh("TZConnection"))
        insere(NovoItem(TextoConfiguraDataBase, QStringLiteral("MConfiguraDataBaseClick"), scCtrl | 'D',
                        [this] { MConfiguraDataBaseClick(); }));

    // The engine's three items are still the last ones, since everything so far went in at the
    // top. For a TZQuery, four inserted items make k = 7, so indexes 4, 5 and 6 get the captions.
    // With another count they are left alone.
    if (n == 3) {
        const int k = itens->Count();
        itens->Items(k - 3)->SetCaption(TextoAlinhaGrade);
        itens->Items(k - 2)->SetCaption(TextoFrente);
        itens->Items(k - 1)->SetCaption(TextoTras);
        itens->Add(Separador());
    }
    itens->Add(NovoItem(TextoCopiar, QStringLiteral("MCopiarComponentesClick"), scCtrl | 'C', [this] { CopiaComponentes(); }));
    itens->Add(NovoItem(TextoColar, QStringLiteral("MColarComponentesClick"), scCtrl | 'V', [this] { ColaComponentes(); }));
    itens->Add(NovoItem(TextoRemover, QStringLiteral("MRemoverComponentesClick"), VK_DELETE, [this] { ApagaComponentes(); }));
    // Undo and redo of the surface's changes, after the commands the menu always had.
    if (Historico) Historico->Registra();
    itens->Add(Separador());
    TMenuItem* desfazer = NovoItem(TextoDesfazer, QStringLiteral("MDesfazerClick"), scCtrl | 'Z', [this] { Desfazer(); });
    // Asked after the Registra call above, so the answer reflects what that call did to the
    // history. Without a history, or while the form runs, the item stays disabled.
    desfazer->SetEnabled(Historico && !EmExecucao() && Historico->PodeDesfazer());
    itens->Add(desfazer);
    TMenuItem* refazer = NovoItem(TextoRefazer, QStringLiteral("MRefazerClick"), scCtrl | 'Y', [this] { Refazer(); });
    refazer->SetEnabled(Historico && !EmExecucao() && Historico->PodeRefazer());
    itens->Add(refazer);
}
