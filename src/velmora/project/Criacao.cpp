// Component creation from the palette and the naming of components.
#include "velmora/app/Ferramentas.h"
#include "FormForma.h"
#include "FormProjeto.h"
#include "Paleta.h"

#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtti/PropAccess.h"
#include "velmora/app/FormDados.h"
#include "velmora/designer/RTDesigner.h"

#include <algorithm>

#include <algorithm>

namespace {
// Integer division truncating toward zero, as the original arithmetic does.
int Passo(int v) { return (v - 3) / 4 * 4; }

// A class without the named property is left as it is, so callers can try a property on components
// created by class name.
void DefineProp(TComponent* c, const char* nome, const QVariant& valor)
{
    if (const PropInfo* p = rtti::GetPropInfo(c, QString::fromLatin1(nome))) rtti::SetPropValue(c, p, valor);
}
} // namespace

// Takes the lowest free number: with Edit1 and Edit3 on the form, "Edit" gives Edit2. The result
// is empty without a form or when 1 to 1000 are all taken, so callers should expect that.
QString TFormProjeto::NomeUnico(const QString& base) const
{
    if (!FormForma) return QString();
    for (int n = 1; n <= 1000; ++n) {
        const QString nome = base + QString::number(n);
        if (!FormForma->FindComponent(nome)) return nome;
    }
    return QString();
}

// True when every cursor button is down, which is how the palette shows that nothing is waiting to
// be placed.
bool TFormProjeto::NenhumaEscolha() const
{
    for (TSpeedButton* c : Cursores)
        if (!c->Down()) return false;
    return true;
}

// Puts the palette back to no choice and removes the placing cross, so the buttons and the pointer
// stay in step.
void TFormProjeto::PressionaCursores()
{
    for (TSpeedButton* c : Cursores) c->SetDown(true);
    MostraCursorDeCriacao(false);
}

// A cursor button counts as no choice even when it is down. A real choice also puts the designer
// on the current form in edit mode, but not while a form is running.
void TFormProjeto::BotaoPaletaClick(TSpeedButton* botao)
{
    const bool escolhido = botao && botao->Down() && !std::count(Cursores.begin(), Cursores.end(), botao);
    if (escolhido && FormForma && BFormaExecuta->Enabled() && !EmExecucao()) {
        if (RTDesigner->BaseControl() != FormForma) RTDesigner->SetBaseControl(FormForma);
        RTDesigner->SetEditMode(true);
    }
    MostraCursorDeCriacao(escolhido);
}

namespace {
// The surface whose widgets show the placing cross, if any: every click in
// edit mode raises the palette again, and a big form's widgets are only
// walked when their pointer really has to change.
const TFormForma* formaComCruz = nullptr;
} // namespace

// Returns at once when the form already shows the wanted pointer; otherwise it walks the form and
// its controls. Turning the cross off restores each widget from the control's own Cursor property.
void TFormProjeto::MostraCursorDeCriacao(bool criar)
{
    if (!FormForma) return;
    if (criar == (formaComCruz == FormForma)) return;
    formaComCruz = criar ? FormForma : nullptr;
    // Only the widgets' pointer changes: the controls' Cursor property, which
    // the form file keeps, stays what the user set.
    const auto aplica = [criar](TControl* c) {
        if (QWidget* w = c->Widget()) w->setCursor(criar ? Qt::CrossCursor : ToQtCursor(c->Cursor()));
    };
    aplica(FormForma);
    for (TComponent* comp : FormForma->ComponentList())
        if (auto* c = As<TControl>(comp)) aplica(c);
}

// Stands in for a component that has nothing to show. The hint holds that component's name and is
// the only link between the two: RenomeiaIcone and RTDesignerMouseDown both search by it.
TSpeedButton* TFormProjeto::CriaIcone(const QString& dica, TBitmap* glyph, int top, int left)
{
    auto* b = new TSpeedButton(FormForma);
    const QString nome = NomeUnico(QStringLiteral("IIconeInvisibel"));
    if (!nome.isEmpty()) b->SetName(nome);
    // The tag marks the button as an icon, apart from speed buttons the user placed.
    b->SetTag(TagIcone);
    if (glyph) b->SetGlyph(glyph);
    b->SetParent(FormForma);
    b->SetLeft(left);
    b->SetTop(top);
    b->SetHeight(28);
    b->SetWidth(28);
    b->SetHint(dica);
    b->SetShowHint(true);
    b->SetStaysOnTop(true);
    return b;
}

// Must follow each rename of a non-visual component, or a click on its icon would look for the old
// name and select nothing.
bool TFormProjeto::RenomeiaIcone(const QString& antigo, const QString& novo)
{
    if (!FormForma) return false;
    for (TComponent* c : FormForma->ComponentList())
        if (auto* b = As<TSpeedButton>(c); b && EhIcone(b) && b->Hint() == antigo) {
            b->SetHint(novo);
            return true;
        }
    return false;
}

// Creates what the pressed palette button describes, at a point in the target's coordinates, then
// registers and selects it. Returns null when there is no form, no choice, or nothing was created.
TComponent* TFormProjeto::CriaComponente(int x, int y, TWinControl* alvo)
{
    if (!FormForma || NenhumaEscolha()) return nullptr;
    // Moves the point back by 3 and down to a multiple of 4: 50 becomes 47 and then 44.
    const int left = Passo(x), top = Passo(y);
    TWinControl* pai = alvo ? alvo : FormForma;

    TTabSheet* aba = TelaComponentes->ActivePage();
    TSpeedButton* pressionado = nullptr;
    const ::BotaoPaleta* desc = nullptr;
    // Looks only at the active palette page and stops at the first pressed button with a
    // description, passing over a pressed one that has none.
    for (int i = 0; aba && i < aba->ControlCount() && !pressionado; ++i)
        if (auto* b = As<TSpeedButton>(aba->Controls(i)); b && b->Down())
            if ((desc = AchaBotaoPaleta(b->Name()))) pressionado = b;

    TComponent* criado = nullptr;
    if (desc) {
        const QString classe = QString::fromLatin1(desc->Classe);
        const QString base = QString::fromLatin1(desc->Base);
        // The list takes the base name without a number, so looking up that name is enough to find
        // an earlier one.
        if (desc->Tipo == TipoCriacao::Parametros) {
            // One parameter list per form: a second drop creates nothing and keeps the choice.
            if (As<TListBox>(FormForma->FindComponent(base))) return nullptr;
            auto* lista = new TListBox(FormForma);
            lista->SetName(base);
            lista->SetColor(clYellow);
            lista->SetParent(pai);
            lista->SetLeft(left);
            lista->SetTop(top);
            lista->SetBorderStyle(bsNone);
            criado = lista;
        } else {
            criado = rtti::CreateComponent(classe, FormForma);
            criado->SetName(NomeUnico(base));
            if (desc->Tipo == TipoCriacao::Visual || desc->Tipo == TipoCriacao::SoPainel) {
                auto* c = static_cast<TControl*>(criado);
                // A status bar aligns itself to the bottom: it stays where it
                // was dropped only when it is unaligned before it is placed.
                if (As<TStatusBar>(c)) c->SetAlign(alNone);
                c->SetParent(pai);
                // The SoPainel kind gets a parent but no position; only the Visual kind is put at
                // the drop point.
                if (desc->Tipo == TipoCriacao::Visual) {
                    c->SetLeft(left);
                    c->SetTop(top);
                }
                if (auto* l = As<TLabel>(c)) {
                    l->SetAutoSize(true);
                    l->SetCaption(l->Name());
                } else if (auto* e = As<TEdit>(c)) {
                    e->SetAutoSize(true);
                } else if (classe == QLatin1String("TRLRichText") || classe == QLatin1String("TRLDBRichText")) {
                    c->SetHeight(17);
                } else if (classe == QLatin1String("TRLDBText") || classe == QLatin1String("TRLDBMemo")) {
                    DefineProp(c, "DataSource", QVariant::fromValue<TObject*>(nullptr));
                    // A data source removed since it was chosen is not bound.
                    const auto& lista = FormForma->ComponentList();
                    // The pending source is only compared by address with the form's components
                    // and is not used unless found, since it may have been deleted in the
                    // meantime.
                    TComponent* fonte =
                        std::find(lista.begin(), lista.end(), FontePendente) != lista.end() ? FontePendente : nullptr;
                    DefineProp(c, "DataSource", QVariant::fromValue<TObject*>(fonte));
                    DefineProp(c, "DataField", CampoPendente);
                    // The pending binding serves one drop; without this, the next report text
                    // would be bound to the same field.
                    FontePendente = nullptr;
                    CampoPendente.clear();
                    FormForma->SetCursor(crDefault);
                }
            } else {
                // Only this kind is linked to the shared connection on FormDados; other non-visual
                // components get just an icon.
                if (desc->Tipo == TipoCriacao::IconeLigado && FormDados)
                    DefineProp(criado, "Connection",
                               QVariant::fromValue<TObject*>(FormDados->FindComponent(QStringLiteral("VConnection"))));
                // This is the same values file the parameters dialog uses.
                if (classe == QLatin1String("TClientDataSet"))
                    DefineProp(criado, "FileName", QStringLiteral("P_ParametrosDados.cds"));
                // The name must be set by now, because the icon stores it as its hint.
                CriaIcone(criado->Name(), pressionado->Glyph(), top, left);
            }
        }
    }
    if (criado) {
        Ferramentas().Propriedades().AdicionaComponente(criado->Name(), criado->ClassName());
        Ferramentas().Propriedades().SelecionaComponente(criado->Name(), true);
        MarcaAlterada();
        // A page control starts with one page. MNovaPaginaClick works on the component selected in
        // the property editor, so the selection above has to come first; the new page ends up
        // selected instead.
        if (criado->ClassName() == QLatin1String("TPageControl")) MNovaPaginaClick();
    }
    // One choice places one component, and the palette is also reset when nothing was created.
    PressionaCursores();
    return criado;
}

// Prepares a report field for the next drop: CriaComponente reads the source and field kept here
// and clears them. The palette page is activated because that method looks for the pressed button
// only on the active one.
void TFormProjeto::PreparaCampoPendente(TComponent* fonte, const QString& campo, bool memo)
{
    FontePendente = fonte;
    TelaComponentes->SetActivePage(Aba(QStringLiteral("TelaComponentesFortesReport")));
    if (TSpeedButton* b = BotaoPaleta(memo ? QStringLiteral("BFortesReportTRLDBMEMO") : QStringLiteral("BFortesReportTRLDBText")))
        b->SetDown(true);
    CampoPendente = campo;
}

// Does nothing unless the property editor's selected component is a page control. The new sheet
// belongs to the form, so its name is unique across the whole form.
void TFormProjeto::MNovaPaginaClick()
{
    auto* pc = As<TPageControl>(Ferramentas().Propriedades().ComponenteSelecionado());
    if (!pc || !FormForma) return;
    auto* ts = new TTabSheet(FormForma);
    ts->SetName(NomeUnico(QStringLiteral("TabSheet")));
    ts->SetPageControl(pc);
    pc->SetActivePage(ts);
    Ferramentas().Propriedades().AdicionaComponente(ts->Name(), ts->ClassName());
    Ferramentas().Propriedades().SelecionaComponente(ts->Name(), true);
    MarcaAlterada();
}

// Handles a press on the design surface: it places the chosen component if there is one, and
// otherwise selects what was clicked. The event brings the control at index 1 and the point at 4
// and 5, relative to that control.
void TFormProjeto::RTDesignerMouseDown(QVariantList& args)
{
    auto* controle = As<TControl>(args.value(1).value<TObject*>());
    int x = args.value(4).toInt(), y = args.value(5).toInt();
    if (!controle || !FormForma) return;
    // The property editor finds components by name, so an unnamed control is given one, such as
    // Indefinido1, before anything else.
    if (controle->Name().isEmpty()) {
        MarcaAlterada();
        controle->SetName(NomeUnico(QStringLiteral("Indefinido")));
        Ferramentas().Propriedades().AdicionaComponente(controle->Name(), controle->ClassName());
        Ferramentas().Propriedades().SelecionaComponente(controle->Name(), true);
    }
    // A control that cannot hold others passes the drop to its nearest
    // container, the point taken into that container's coordinates.
    TControl* alvo = controle;
    // A press at 3, 4 on a label placed at 10, 20 in a panel becomes 13, 24 in the panel. The
    // climb ends at the form at the latest, or at a control without a parent.
    while (alvo != FormForma && alvo->Parent() && !alvo->ControlStyle().Contains(csAcceptsControls)) {
        x += alvo->Left();
        y += alvo->Top();
        alvo = alvo->Parent();
    }
    TComponent* criado = CriaComponente(x, y, As<TWinControl>(alvo));
    if (criado) {
        // A placed control comes selected, with its handles, as the user
        // expects; a non-visual component by its icon, so the designer holds
        // what the property editor shows (a Delete then removes the new one).
        if (auto* c = As<TControl>(criado); c && !EhIcone(c) && c->Parent()) RTDesigner->NoteInsertedByHandler(c);
        else if (!As<TControl>(criado))
            for (TComponent* k : FormForma->ComponentList())
                if (auto* b = As<TSpeedButton>(k); b && EhIcone(b) && b->Hint() == criado->Name()) {
                    RTDesigner->NoteInsertedByHandler(b);
                    break;
                }
        return;
    }
    // A click on an icon selects the component named in its hint, not the button itself; if no
    // component has that name, the selection stays as it was.
    TComponent* escolhido = controle;
    if (EhIcone(controle)) escolhido = FormForma->FindComponent(controle->Hint());
    if (escolhido) Ferramentas().Propriedades().SelecionaComponente(escolhido->Name(), false);
}
