/*
 * Builds the design surface and turns what happens to its window into designer commands. The
 * constructor makes a report with three bands, binds the event handlers and puts an event filter
 * on the widget, which the destructor takes off again. In edit mode, key presses go to the project
 * window's commands, and a resize or a finished window move makes the surface the current
 * component in the property editor. AbreDados and FechaDados bracket a run and share the saved
 * filters, so a successful open needs a later close.
 */
#include "FormForma.h"
#include "Paleta.h"
#include "AberturaDados.h"
#include "velmora/app/Ferramentas.h"
#include "FormProjeto.h"
#include "Historico.h"

#include "platform/controls/Buttons.h"
#include "platform/report/Report.h"
#include "velmora/designer/RTDesigner.h"

#include <QEvent>
#include <QMoveEvent>
#include <QWidget>

TFormForma* FormForma = nullptr;

namespace {
constexpr int VK_DELETE = 0x2E;

// True also means that FormProjeto and its designer exist, so the handlers below use both without
// a test of their own.
bool EmEdicao() { return FormProjeto && FormProjeto->RTDesigner && FormProjeto->RTDesigner->EditMode(); }

template <auto Metodo>
MethodRef Handler(TFormForma* f, const char* nome)
{
    return MethodRef(QString::fromLatin1(nome), [f](QVariantList& a) { (f->*Metodo)(a); });
}
} // namespace

// The window frame moves the surface; Qt tells the widget, not the model's
// events, so a filter watches for moves and for the pointer coming back.
class TFormForma::Observador : public QObject {
public:
    explicit Observador(TFormForma* f) : forma_(f) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Moves and sizes from the window system are the window's, not steps of the design.
        if ((e->type() == QEvent::Move || e->type() == QEvent::Resize) && e->spontaneous() && FormProjeto &&
            FormProjeto->Historico && FormForma == forma_)
            FormProjeto->Historico->JanelaMudou();
        switch (e->type()) {
        case QEvent::Move: forma_->JanelaMovida(); break;
        case QEvent::Enter:
        case QEvent::HoverMove:
        case QEvent::MouseMove: forma_->PonteiroNaArea(); break;
        default: break;
        }
        return false;
    }

private:
    TFormForma* forma_;
};

VCL_DEFINE_CLASS(TFormForma, TForm, [](ClassBuilder<TFormForma>&) {})

TFormForma::TFormForma(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("FormForma"));
    SetCaption(QStringLiteral("Forma"));
    SetClientWidth(641);
    SetClientHeight(463);
    SetColor(clBtnFace);
    Font()->SetName(QStringLiteral("MS Sans Serif"));
    Font()->SetSize(8);
    SetKeyPreview(true);
    scaled = false;

    RLReport1 = new TRLReport(this);
    RLReport1->SetName(QStringLiteral("RLReport1"));
    RLReport1->SetParent(this);
    RLReport1->SetBounds(0, 32, 794, 1123);
    RLReport1->SetParentFont(false);
    RLReport1->Font()->SetName(QStringLiteral("Arial"));
    RLReport1->Font()->SetSize(10);
    RLReport1->Font()->SetColor(clBlack);
    struct Banda { TRLBand*& campo; const char* nome; TRLBandType tipo; int top, altura; };
    const Banda bandas[] = {{RLBand1, "RLBand1", btHeader, 38, 51},
                            {RLBand2, "RLBand2", btDetail, 89, 24},
                            {RLBand3, "RLBand3", btFooter, 113, 24}};
    // The bands stack without gaps: the header covers 38 to 89 (38 + 51), the detail 89 to 113 and
    // the footer 113 to 137. Left 38 and width 718 end at 756, which leaves the same 38 on the
    // right of the 794 wide report.
    for (const Banda& b : bandas) {
        b.campo = new TRLBand(this);
        b.campo->SetName(QString::fromLatin1(b.nome));
        b.campo->SetParent(RLReport1);
        b.campo->SetBandType(b.tipo);
        b.campo->SetBounds(38, b.top, 718, b.altura);
    }
    // Notification clears the matching field when one of these is freed, so the fields do not
    // dangle after the user deletes a band.
    for (TRLBand* b : {RLBand1, RLBand2, RLBand3}) FreeNotification(b);
    FreeNotification(RLReport1);

    LigaEventos();
    OnClose = Handler<&TFormForma::FormClose>(this, "FormClose");
    OnShow = Handler<&TFormForma::FormShow>(this, "FormShow");
    observador_ = new Observador(this);
    Widget()->installEventFilter(observador_);
    // Hover events reach the filter only with this attribute; they show the pointer back over the
    // surface with no button held.
    Widget()->setAttribute(Qt::WA_Hover, true);
    Alterada = false;
    Arrastando = false;
}

TFormForma::~TFormForma()
{
    // The observer has no Qt parent, so it is deleted by hand. It goes before the base class takes
    // the form apart, and no later event calls back into it.
    if (widget_) widget_->removeEventFilter(observador_);
    delete observador_;
}

void TFormForma::Notification(TComponent* component, TOperation operation)
{
    TForm::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == RLReport1) RLReport1 = nullptr;
    if (component == RLBand1) RLBand1 = nullptr;
    if (component == RLBand2) RLBand2 = nullptr;
    if (component == RLBand3) RLBand3 = nullptr;
}

void TFormForma::ElevaIcones()
{
    const double razao = Widget() ? Widget()->devicePixelRatioF() : 1.0;
    for (TComponent* c : ComponentList()) {
        if (!EhIcone(c)) continue;
        static_cast<TControl*>(c)->SetStaysOnTop(true);
        // An icon kept without its picture (a form written by hand or by
        // another tool) shows the palette's picture of what it stands for;
        // the file keeps the button as it was.
        auto* botao = As<TSpeedButton>(c);
        if (!botao || !botao->Glyph()->Empty() || !botao->ShownGlyph().isNull()) continue;
        // Palette pictures are looked up by class name, except for the list of run parameters,
        // which is told apart by its component name. A hint that names no component leaves the
        // icon as it is.
        if (TComponent* dono = FindComponent(botao->Hint()))
            botao->SetShownGlyph(GlyphPaleta(dono->Name() == u"_Parametros" ? QStringLiteral("Parametros") : dono->ClassName(), razao));
    }
}

void TFormForma::LigaEventos()
{
    OnCreate = Handler<&TFormForma::FormCreate>(this, "FormCreate");
    OnKeyDown = Handler<&TFormForma::FormKeyDown>(this, "FormKeyDown");
    OnResize = Handler<&TFormForma::FormResize>(this, "FormResize");
}

void TFormForma::FormCreate(QVariantList&)
{
    Alterada = false;
    Arrastando = false;
}

void TFormForma::FormKeyDown(QVariantList& args)
{
    if (!EmEdicao()) return;
    const int key = args.value(1).toInt();
    const auto shift = TShiftState::FromBits(uint64_t(args.value(2).toLongLong()));
    // Undo and redo read the surface anew: they run once this key's own
    // handling is over, not under the control that received it.
    const bool refaz = shift.Contains(ssCtrl) && (key == 'Y' || (key == 'Z' && shift.Contains(ssShift)));
    const bool desfaz = shift.Contains(ssCtrl) && key == 'Z' && !shift.Contains(ssShift);
    if (desfaz || refaz) {
        // FormProjeto is the context object, so Qt drops the queued call if that window is
        // destroyed first.
        QMetaObject::invokeMethod(
            FormProjeto, [refaz] { if (FormProjeto) refaz ? FormProjeto->Refazer() : FormProjeto->Desfazer(); },
            Qt::QueuedConnection);
        return;
    }
    if (shift.Contains(ssCtrl) && key == 'C') FormProjeto->CopiaComponentes();
    else if (shift.Contains(ssCtrl) && key == 'V') FormProjeto->ColaComponentes();
    else if (key == VK_DELETE) FormProjeto->ApagaComponentes();
}

void TFormForma::FormResize(QVariantList&)
{
    // The surface may already be the current component, so force is needed for the grid to show
    // the new size.
    if (EmEdicao()) Ferramentas().Propriedades().SelecionaComponente(Name(), true);
}

void TFormForma::FormClose(QVariantList&) { FechaDados(); }

bool TFormForma::AbreDados()
{
    // Saved before the first query, so both ways of failing can put the filters back. A false from
    // ExecutaTodos stops before AbreTodos is called.
    GuardaFiltros(this);
    try {
        if (ExecutaTodos(this) && AbreTodos(this)) return true;
    } catch (...) {
        RestauraFiltros(this);
        throw;
    }
    RestauraFiltros(this);
    return false;
}

void TFormForma::FechaDados()
{
    // One run can reach this twice, from the window's close event and from the end of the run; the
    // emptied store leaves the second call no filters to put back.
    FechaTodos(this);
    RestauraFiltros(this);
    // Read once: another form's datasets may carry the same names.
    FiltrosGuardados.clear();
}

void TFormForma::FormShow(QVariantList&) {}

void TFormForma::JanelaMovida()
{
    // Only the first move event stores a position; later ones leave it alone until PonteiroNaArea
    // clears the flag.
    if (!Arrastando) {
        // Left and Top already hold the new place; the move event knows the old one.
        LeftInicial = Left();
        TopInicial = Top();
        Arrastando = true;
    }
}

void TFormForma::PonteiroNaArea()
{
    if (!Arrastando) return;
    if (EmEdicao() && (Left() != LeftInicial || Top() != TopInicial)) {
        FormProjeto->RTDesigner->UnselectAll();
        Ferramentas().Propriedades().SelecionaComponente(Name(), true);
    }
    Arrastando = false;
}
