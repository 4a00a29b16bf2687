// Band containers (groups, sub-details, detail grids, panels), the stacking
// of bands inside them, and the expression parser component.
#include "ReportControls.h"
#include "platform/controls/Canvas.h"
#include "platform/rtti/PropAccess.h"

#include <QPainter>

namespace report {

// Tells whether a control stacks the bands placed in it. Null gives false, so a control without a
// parent can be tested directly. Panels and detail grids are not band sites.
bool IsBandSite(const TWinControl* c)
{
    return c && (c->Is<TRLReport>() || c->Is<TRLGroup>() || c->Is<TRLSubDetail>());
}

void LeaveBandSite(TControl* c, const std::function<void()>& destroy)
{
    // The parent is read before destroy() runs, because the inherited teardown may detach the
    // control. Afterwards only the site is used, and realigning it closes the gap the control
    // leaves.
    TWinControl* site = c->Parent();
    destroy();
    // A site going away itself, or freed in the same batch, stacks nothing.
    if (site && !site->IsDestroying() && IsBandSite(site)) site->Realign();
}

namespace {
// Where a child of a band site goes in the stack: bands by type, containers
// among the details; within one place the order the user gave them.
int StackRank(TControl* c)
{
    // The rank is the number of the band type, so the order of that enum is the order of bands on
    // the page. Reordering the enum would reorder existing reports.
    if (auto* band = As<TRLBand>(c)) return int(band->BandType());
    return int(btDetail);
}

void PlaceQuietly(TControl* c, const QRect& r)
{
    // Each class has its own placement method. A control of any other kind is left where it is.
    if (auto* band = As<TRLBand>(c)) band->PlaceInReport(r);
    else if (auto* g = As<TRLGroup>(c)) g->PlaceInSite(r);
    else if (auto* s = As<TRLSubDetail>(c)) s->PlaceInSite(r);
}
} // namespace

// Hidden controls are left out and so take up no room in the stack. Other visible children, such
// as labels, are left to the normal alignment.
std::vector<TControl*> StackOrder(TWinControl* site)
{
    std::vector<TControl*> out;
    for (int i = 0; i < site->ControlCount(); ++i) {
        TControl* c = site->Controls(i);
        if (c->Visible() && (c->Is<TRLBand>() || c->Is<TRLGroup>() || c->Is<TRLSubDetail>())) out.push_back(c);
    }
    // The type decides first and Top second: a detail band at Top 50 and a group at Top 20 share a
    // rank, so the group comes first. The sort is stable, so controls equal in both keep their
    // child order and do not swap places from one run to the next.
    std::stable_sort(out.begin(), out.end(), [](TControl* a, TControl* b) {
        const int ra = StackRank(a), rb = StackRank(b);
        return ra != rb ? ra < rb : a->Top() < b->Top();
    });
    return out;
}

void StackBands(TWinControl* site, QRect& rect)
{
    // The order is worked out in full before anything moves, since placing a control changes the
    // Top values the sort relies on.
    for (TControl* c : StackOrder(site)) {
        PlaceQuietly(c, QRect(rect.left(), rect.top(), rect.width(), c->Height()));
        // rect shrinks to what is still free. With its top at 0 and two bands of heights 30 and
        // 20, they are placed at 0 and 30, and the caller gets rect back with its top at 50.
        rect.setTop(rect.top() + c->Height());
    }
}

// Resolves names such as Label1.Caption: the dot is at 6, so Label1 is looked up below root and
// Caption among its properties. A missing root, dot, component or property returns false and
// leaves value untouched, so the caller can treat the name as unknown.
bool ResolveComponentName(TComponent* root, const QString& name, QVariant& value)
{
    // The split is at the first dot, and all that follows is taken as one property name.
    const qsizetype dot = name.indexOf('.');
    if (!root || dot < 0) return false;
    TComponent* c = root->FindComponent(name.left(dot));
    if (!c) return false;
    const PropInfo* p = rtti::GetPropInfo(c, name.mid(dot + 1));
    if (!p) return false;
    value = rtti::GetPropValue(c, p);
    return true;
}

} // namespace report

// ----- panel ------------------------------------------------------------------------------

VCL_DEFINE_CLASS(TRLPanel, TCustomControl, [](ClassBuilder<TRLPanel>& b) {
    using namespace controls;
    Publish(b, {"Align", "Anchors", "Color", "Font", "ParentColor", "ParentFont"});
    b.Bool<&TRLPanel::Transparent, &TRLPanel::SetTransparent>("Transparent", true);
    Publish(b, {"Visible"});
    b.Event<&TRLPanel::AfterPrint>("AfterPrint");
    b.Event<&TRLPanel::BeforePrint>("BeforePrint");
})

TRLPanel::TRLPanel(TComponent* owner) : TCustomControl(owner)
{
    // csAcceptsControls lets other controls be placed inside the panel. csSetCaption is left out,
    // so the name does not become a caption.
    controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks};
    // The qualified call goes straight to the base version, past any override in this class.
    TCustomControl::SetBounds(0, 0, 100, 40);
}

void TRLPanel::Paint(QPainter& p)
{
    if (!transparent_) p.fillRect(ClientRect(), ToQColor(Color()));
    p.setPen(QPen(QColor(170, 170, 170), 1, Qt::DotLine));
    p.drawRect(ClientRect().adjusted(0, 0, -1, -1));
}

// ----- groups and sub-details -----------------------------------------------------------------

namespace {
// Shared design-time look of groups and sub-details: a dashed frame with a small label at the
// bottom right. The font is copied from the painter and only its size changed. The painter keeps
// that font and pen on return.
void PaintSite(QPainter& p, const QRect& r, const QString& label)
{
    p.setPen(QPen(QColor(120, 120, 200), 1, Qt::DashLine));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    QFont f = p.font();
    f.setPointSize(7);
    p.setFont(f);
    p.drawText(r.adjusted(3, 1, -3, -1), Qt::AlignRight | Qt::AlignBottom, label);
}
} // namespace

VCL_DEFINE_CLASS(TRLGroup, TCustomControl, [](ClassBuilder<TRLGroup>& b) {
    using namespace controls;
    Publish(b, {"Align", "Anchors", "Color"});
    b.Str<&TRLGroup::DataFields, &TRLGroup::SetDataFields>("DataFields");
    b.Str<&TRLGroup::DataFormula, &TRLGroup::SetDataFormula>("DataFormula");
    Publish(b, {"Font"});
    b.Bool<&TRLGroup::PageBreaking, &TRLGroup::SetPageBreaking>("PageBreaking", false);
    Publish(b, {"ParentColor", "ParentFont", "Visible"});
    b.Event<&TRLGroup::AfterPrint>("AfterPrint");
    b.Event<&TRLGroup::BeforePrint>("BeforePrint");
})

TRLGroup::TRLGroup(TComponent* owner) : TCustomControl(owner)
{
    controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks};
    TCustomControl::SetBounds(0, 0, 185, 64);
}

void TRLGroup::BeforeDestruction()
{
    // The inherited teardown runs inside LeaveBandSite, so that the parent is noted before it and
    // restacked after it.
    report::LeaveBandSite(this, [this] { TCustomControl::BeforeDestruction(); });
}

void TRLGroup::AlignControls(TControl* control, QRect& rect)
{
    // Bands are stacked first and use up the top of rect, so the inherited alignment sees only the
    // room left below them.
    report::StackBands(this, rect);
    TCustomControl::AlignControls(control, rect);
}

// The label shows the name with what the group breaks on, for instance Group1 (CustNo). Fields and
// formula are simply joined, and with neither set the parentheses are empty.
void TRLGroup::Paint(QPainter& p) { PaintSite(p, ClientRect(), Name() + QStringLiteral(" (") + dataFields_ + dataFormula_ + ')'); }

VCL_DEFINE_CLASS(TRLSubDetail, TCustomControl, [](ClassBuilder<TRLSubDetail>& b) {
    using namespace controls;
    Publish(b, {"Align", "Anchors", "Color"});
    b.Obj<&TRLSubDetail::DataSource, &TRLSubDetail::SetDataSource>("DataSource", VCL_CLASS_TYPE(TDataSource));
    Publish(b, {"Font", "ParentColor", "ParentFont", "Visible"});
    b.Event<&TRLSubDetail::AfterPrint>("AfterPrint");
    b.Event<&TRLSubDetail::BeforePrint>("BeforePrint");
})

TRLSubDetail::TRLSubDetail(TComponent* owner) : TCustomControl(owner)
{
    controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks};
    TCustomControl::SetBounds(0, 0, 185, 64);
}

void TRLSubDetail::BeforeDestruction()
{
    // Same order as in TRLGroup: the parent closes the gap once this control is gone.
    report::LeaveBandSite(this, [this] { TCustomControl::BeforeDestruction(); });
}

void TRLSubDetail::AlignControls(TControl* control, QRect& rect)
{
    // Stacks before the inherited alignment, as TRLGroup does, so that a nested site lays out its
    // bands the same way.
    report::StackBands(this, rect);
    TCustomControl::AlignControls(control, rect);
}

void TRLSubDetail::Paint(QPainter& p) { PaintSite(p, ClientRect(), Name()); }

VCL_DEFINE_CLASS(TRLDetailGrid, TRLBand, [](ClassBuilder<TRLDetailGrid>& b) {
    b.Int<&TRLDetailGrid::ColCount, &TRLDetailGrid::SetColCount>("ColCount", 2);
})

void TRLDetailGrid::SetColCount(int n)
{
    // The limits 1 and 100 are themselves allowed, while 0 and 101 throw. The check comes before
    // the assignment, so a refused value leaves the old count in place.
    if (n < 1 || n > 100) throw EInvalidOperation(QStringLiteral("ColCount must be between 1 and 100 (%1)").arg(n));
    colCount_ = n;
    Invalidate();
}

// ----- expression parser ------------------------------------------------------------------------

VCL_DEFINE_CLASS(TRLExpressionParser, TComponent, [](ClassBuilder<TRLExpressionParser>& b) {
    b.Obj<&TRLExpressionParser::DataSource, &TRLExpressionParser::SetDataSource>("DataSource", VCL_CLASS_TYPE(TDataSource));
    b.Str<&TRLExpressionParser::Expression, &TRLExpressionParser::SetExpression>("Expression");
})

TRLExpressionParser::TRLExpressionParser(TComponent* owner) : TComponent(owner) {}

// The expression is parsed and evaluated anew on each call, so the result follows the current
// record and the current Expression text.
QVariant TRLExpressionParser::Value() const
{
    try {
        const report::Expression e = report::Expression::Parse(expression_);
        report::ExpressionEnv env;
        TDataSet* ds = dataSource_ ? dataSource_->DataSet() : nullptr;
        TComponent* root = Owner();
        // The lambda copies the plain pointers and is used during Evaluate below, while both
        // objects are still there. Either may be null.
        env.resolve = [ds, root](const QString& n, QVariant& v) {
            // A field of the open data set wins over a component of the same name. With no data
            // set, a closed one or no such field, the name is tried as Component.Property below
            // the owner.
            if (ds && ds->Active())
                if (TField* f = ds->FindField(n)) {
                    v = f->Value();
                    return true;
                }
            return report::ResolveComponentName(root, n, v);
        };
        return e.Evaluate(env);
    } catch (const Exception& e) {
        // Parse and evaluation errors are both raised again with the component's name in front, so
        // that the user can tell which parser in a report failed.
        throw EReportError(Name() + QStringLiteral(": ") + e.Message());
    }
}
