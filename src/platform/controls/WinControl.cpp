/*
 * Implements the parent side of the control tree: holding children, stacking their widgets, laying
 * them out, and passing on focus and key events. Children sit in two lists, non-windowed in
 * controls_ and windowed in winControls_, and the order within the second also serves as the tab
 * order. Controls can be assembled before any widget exists; InitWidget later joins the children's
 * widgets to the parent's and restacks them. Size and border changes lead to Realign, which runs
 * AlignControls unless a guard holds it back. The painted control classes at the end add a canvas
 * and a widget that paints through them.
 */
#include "Canvas.h"
#include "ControlWidgets.h"
#include "Controls.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <algorithm>

namespace controls {
// Declared ahead of its definition because BeforeDestruction needs it first.
QHash<const TWinControl*, int>& PendingTabOrders();
}

VCL_DEFINE_ABSTRACT_CLASS(TWinControl, TControl, NoProperties<TWinControl>)
VCL_DEFINE_ABSTRACT_CLASS(TGraphicControl, TControl, NoProperties<TGraphicControl>)
VCL_DEFINE_ABSTRACT_CLASS(TCustomControl, TWinControl, NoProperties<TCustomControl>)

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

// The qualified call runs this class's version without virtual dispatch, since derived parts are
// already gone here. If the teardown ran earlier, the child loop finds nothing left to free.
TWinControl::~TWinControl() { TWinControl::BeforeDestruction(); }

void TWinControl::BeforeDestruction()
{
    Destroying();
    // The table is keyed by address, so an entry left behind would refer to a dead control, or be
    // taken for a new one created at the same address.
    controls::PendingTabOrders().remove(this);
    // A parent frees the controls it holds, whoever owns them; last first.
    while (ControlCount() > 0) {
        // The count is read afresh each round because freeing a child takes it out of the lists,
        // and may take others with it. The loop depends on that removal to end.
        TControl* c = Controls(ControlCount() - 1);
        c->Free();
    }
    TControl::BeforeDestruction();
}

// One index runs over both lists, non-windowed controls first. With 2 in controls_ and 3 in
// winControls_, index 3 gives winControls_[1], and index 5 throws.
TControl* TWinControl::Controls(int index) const
{
    if (index < 0 || index >= ControlCount()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    if (size_t(index) < controls_.size()) return controls_[size_t(index)];
    return winControls_[size_t(index) - controls_.size()];
}

// Walks up from c, so a control contains itself and children at any depth count. Null gives false.
bool TWinControl::ContainsControl(const TControl* c) const
{
    for (const TControl* p = c; p; p = p->Parent())
        if (p == this) return true;
    return false;
}

// Looks at direct children only, and p is in the same coordinates as their bounds. A disabled
// control is passed over unless allowDisabled is set, so one beneath it can be returned instead.
TControl* TWinControl::ControlAtPos(const QPoint& p, bool allowDisabled) const
{
    // Windowed controls are above the others; the last one in a list is topmost.
    for (auto it = winControls_.rbegin(); it != winControls_.rend(); ++it)
        if ((*it)->Visible() && ((*it)->Enabled() || allowDisabled) && (*it)->BoundsRect().contains(p)) return *it;
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
        if ((*it)->Visible() && ((*it)->Enabled() || allowDisabled) && (*it)->BoundsRect().contains(p)) return *it;
    return nullptr;
}

void TWinControl::InsertControl(TControl* c)
{
    // The parent link and list entry are made even when neither side has a widget; InitWidget does
    // the widget work later in that case.
    c->parent_ = this;
    if (c->Is<TWinControl>()) winControls_.push_back(c);
    else controls_.push_back(c);
    if (HasWidget() || c->HasWidget()) {
        QWidget* w = c->Widget();
        w->setParent(ClientWidget());
        c->ApplyGeometry();
        // The visibility rule matches the one in InitWidget: csNoDesignVisible hides a control
        // only while designing. Change both together, or the result would depend on whether the
        // parent's widget existed first.
        w->setVisible(c->Visible() && !(c->IsDesigning() && c->ControlStyle().Contains(csNoDesignVisible)));
        RestackChild(c);
    }
}

void TWinControl::RemoveControl(TControl* c)
{
    // Searched from the end: controls usually go last first, and a parent of
    // thousands must not cost the square of their number to empty.
    auto drop = [c](std::vector<TControl*>& v) {
        auto it = std::find(v.rbegin(), v.rend(), c);
        // A reverse iterator's base() is one past the element it refers to, so stepping on once
        // before taking base() gives the forward iterator of the match itself.
        if (it != v.rend()) v.erase(std::next(it).base());
    };
    // The control is in one list at most, and drop does nothing when it finds no match, so both
    // can be tried without asking for its type.
    drop(controls_);
    drop(winControls_);
    c->parent_ = nullptr;
    // A control leaving a parent that is going keeps its widget in place: the
    // widget goes with the control right after, or with the parent's widget.
    // A control that is itself going deletes its widget right after: detaching
    // it first would walk the window's whole focus chain once per control.
    if (c->widget_ && !IsDestroying() && !c->IsDestroying()) {
        c->widget_->hide();
        c->widget_->setParent(nullptr);
    }
    // An aligned control leaves a gap that its siblings should fill. One with alNone took no space
    // from the others, so no new layout is needed.
    if (!IsDestroying() && c->Align() != alNone) Realign();
}

void TWinControl::RestackChild(TControl* c)
{
    if (!HasWidget() || !c->HasWidget()) return;
    // A new windowed child goes on top; a non-windowed one under the windowed ones.
    if (c->Is<TWinControl>()) {
        c->widget_->raise();
    } else {
        bool abaixo = false;
        // Going under the first windowed sibling that has a widget is enough, as the later ones in
        // the list are stacked above it. With no such sibling the control simply goes on top.
        for (TControl* w : winControls_)
            if (w->HasWidget()) {
                c->widget_->stackUnder(w->widget_);
                abaixo = true;
                break;
            }
        if (!abaixo) c->widget_->raise();
    }
    // Has to come last, since the raise above may have put the child over siblings marked to stay
    // on top.
    RaiseStaysOnTop();
}

void TWinControl::RaiseStaysOnTop()
{
    for (TControl* x : controls_) if (x->StaysOnTop() && x->HasWidget()) x->widget_->raise();
    // Windowed controls are raised second, so they end above non-windowed ones that also stay on
    // top.
    for (TControl* x : winControls_) if (x->StaysOnTop() && x->HasWidget()) x->widget_->raise();
}

void TWinControl::RestackAll()
{
    if (!HasWidget()) return;
    // Each raise puts a widget above all those before it, so running through the lists in order
    // rebuilds the whole stack with the last windowed control on top.
    for (TControl* x : controls_) if (x->HasWidget()) x->widget_->raise();
    for (TControl* x : winControls_) if (x->HasWidget()) x->widget_->raise();
    RaiseStaysOnTop();
}

void TWinControl::InitWidget(QWidget* w)
{
    TControl::InitWidget(w);
    // Children made before the parent's widget join it now.
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        QWidget* cw = c->Widget();
        if (cw->parentWidget() != ClientWidget()) cw->setParent(ClientWidget());
        c->ApplyGeometry();
        cw->setVisible(c->Visible() && !(c->IsDesigning() && c->ControlStyle().Contains(csNoDesignVisible)));
    }
    // Children joined in index order and some had widgets beforehand, so the stacking is settled
    // once, after all are in place.
    RestackAll();
    w->setFocusPolicy(tabStop_ ? Qt::StrongFocus : Qt::ClickFocus);
}

// The tab order counts the siblings that the same owner holds: a designer's
// grab handles sit among a form's controls for a while, and a stored form must
// not number its controls after them.
int TWinControl::TabOrder() const
{
    // Without a parent the result is -1, which SetTabOrder treats as nothing to move. With
    // siblings A, G, B where only G has another owner, B gets 1, not 2.
    if (!Parent()) return -1;
    int n = 0;
    for (const TControl* c : Parent()->winControls_) {
        if (c == this) return n;
        if (c->Owner() == Owner()) ++n;
    }
    return -1;
}

namespace controls {
// Tab orders read from a stream wait until every sibling is there: a control
// read first cannot take its place after siblings not read yet.
QHash<const TWinControl*, int>& PendingTabOrders()
{
    static QHash<const TWinControl*, int> pending;
    return pending;
}
} // namespace controls

void TWinControl::SetTabOrder(int order)
{
    if (IsLoading() && order >= 0) {
        // Inserting again for the same control replaces its earlier value, so the last order read
        // wins. A negative order is not kept and falls through to the return below.
        controls::PendingTabOrders().insert(this, order);
        return;
    }
    if (!Parent() || order < 0) return;
    auto& list = Parent()->winControls_;
    const int cur = TabOrder();
    if (cur < 0) return;
    const int irmaos = int(std::count_if(list.begin(), list.end(), [&](TControl* c) { return c->Owner() == Owner(); }));
    // Too large an order means last: with three siblings of this owner, 9 becomes 2.
    order = std::min(order, irmaos - 1);
    if (cur == order) return;
    // Removed before the new place is sought, so positions are counted among the remaining
    // siblings. Take A, G, B, C with G owned elsewhere and A moving to 1: the list becomes G, B,
    // C, the scan stops at C, and the result is G, B, A, C.
    list.erase(std::find(list.begin(), list.end(), this));
    // Before the sibling now at `order`, or after the last one of this owner.
    size_t pos = list.size();
    int visto = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->Owner() != Owner()) continue;
        if (visto == order) {
            pos = i;
            break;
        }
        ++visto;
        // Remembers the place just after the latest sibling of this owner, which is used when the
        // scan ends without reaching the wanted order.
        pos = i + 1;
    }
    list.insert(list.begin() + std::ptrdiff_t(pos), this);
    // Qt's focus chain follows the same order.
    for (size_t i = 1; i < list.size(); ++i)
        if (list[i - 1]->HasWidget() && list[i]->HasWidget())
            QWidget::setTabOrder(list[i - 1]->widget_, list[i]->widget_);
}

void TWinControl::SetTabStop(bool v)
{
    tabStop_ = v;
    // Without a tab stop the control can still take focus by a click; only the Tab key passes it
    // by. With no widget yet, InitWidget applies the stored value.
    if (widget_) widget_->setFocusPolicy(v ? Qt::StrongFocus : Qt::ClickFocus);
}

bool TWinControl::Focused() const
{
    QWidget* f = QApplication::focusWidget();
    return f && TControl::FromWidget(f) == this;
}

// Every ancestor must be visible and enabled too, so a control on a hidden panel cannot take focus
// even if its own flags are set.
bool TWinControl::CanFocus() const
{
    for (const TWinControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

void TWinControl::SetFocus()
{
    // Checked before Widget() is used, so a refused call leaves the widget alone.
    if (!CanFocus()) throw EInvalidOperation(QStringLiteral("Cannot focus a disabled or invisible window"));
    Widget()->setFocus(Qt::OtherFocusReason);
}

void TWinControl::SetBorderWidth(int v)
{
    borderWidth_ = std::max(0, v);
    Realign();
}

QRect TWinControl::AdjustClientRect() const
{
    // A 200 by 100 client area with a border width of 5 leaves 190 by 90, starting at (5, 5).
    return QRect(0, 0, ClientWidth(), ClientHeight()).adjusted(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
}

void TWinControl::Realign()
{
    // A pass refused here is dropped, not queued, so whoever lifts the condition must call Realign
    // again. aligning_ stops re-entry when placing a child leads back to this method.
    if (alignDisabled_ > 0 || aligning_ || IsLoading() || IsDestroying()) return;
    aligning_ = true;
    QRect rect = AdjustClientRect();
    AlignControls(nullptr, rect);
    aligning_ = false;
}

void TWinControl::AlignControls(TControl*, QRect& rect)
{
    // Returns a separate list, so moving controls in the loop below does not disturb the order
    // being walked.
    auto aligned = [&](TAlign a) {
        std::vector<TControl*> list;
        for (int i = 0; i < ControlCount(); ++i) {
            TControl* c = Controls(i);
            if (c->Align() == a && c->Visible()) list.push_back(c);
        }
        // Order as the user placed them, so the one nearest the edge comes first.
        auto key = [a](TControl* c) {
            switch (a) {
            case alTop: return c->Top();
            // Negated so that the control reaching furthest down sorts first and takes the bottom
            // edge. alRight does the same with the right edge, and the stable sort keeps ties in
            // list order.
            case alBottom: return -(c->Top() + c->Height());
            case alLeft: return c->Left();
            case alRight: return -(c->Left() + c->Width());
            default: return 0;
            }
        };
        std::stable_sort(list.begin(), list.end(), [&](TControl* x, TControl* y) { return key(x) < key(y); });
        return list;
    };
    // The order decides who gets the corners: top and bottom take the full width, left and right
    // share the height between them, and each alClient control gets all that remains.
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (TControl* c : aligned(a)) {
            int l = rect.left(), t = rect.top(), w = rect.width(), h = rect.height();
            switch (a) {
            case alTop: h = c->Height(); rect.setTop(rect.top() + h); break;
            // QRect's bottom() is the last row inside, hence the + 1. In a 100 by 100 area a
            // bottom control 10 high goes to 99 + 1 - 10 = 90, and the remaining area ends at row
            // 89.
            case alBottom: h = c->Height(); t = rect.bottom() + 1 - h; rect.setBottom(rect.bottom() - h); break;
            case alLeft: w = c->Width(); rect.setLeft(rect.left() + w); break;
            case alRight: w = c->Width(); l = rect.right() + 1 - w; rect.setRight(rect.right() - w); break;
            default: break;
            }
            // Controls that take more than the space available make the remaining size negative,
            // so it is held at zero.
            c->ChangeBoundsQuietly(l, t, std::max(0, w), std::max(0, h));
        }
    }
    // Anchored controls follow the parent's size change since their anchors were taken.
    const int pw = ClientWidth(), ph = ClientHeight();
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        // An empty stored parent size means there is no base to measure from, so the control stays
        // where it is.
        if (c->Align() != alNone || c->anchorParentSize_.isEmpty()) continue;
        const TAnchors an = c->Anchors();
        // Left and top anchors alone keep a fixed position, whatever the parent's size.
        if (an == TAnchors{akLeft, akTop}) continue;
        QRect b = c->anchorBase;
        // The change is measured from the stored parent size and applied to anchorBase, not to the
        // current bounds. If the parent grows from 200 to 260 wide, dx is 60: left and right
        // anchors widen the control by 60, right alone moves it by 60, and neither moves it by 30.
        int dx = pw - c->anchorParentSize_.width(), dy = ph - c->anchorParentSize_.height();
        int l = b.x(), t = b.y(), w = b.width(), h = b.height();
        if (an.Contains(akRight)) {
            if (an.Contains(akLeft)) w += dx; else l += dx;
        } else if (!an.Contains(akLeft)) {
            l += dx / 2;
        }
        if (an.Contains(akBottom)) {
            if (an.Contains(akTop)) h += dy; else t += dy;
        } else if (!an.Contains(akTop)) {
            t += dy / 2;
        }
        c->ChangeBoundsQuietly(l, t, std::max(0, w), std::max(0, h));
    }
}

void TWinControl::Resize()
{
    // Children are laid out first, so they are in place when the inherited Resize runs.
    Realign();
    TControl::Resize();
}

void TWinControl::NotifyChildren(void (TControl::*fn)())
{
    for (int i = 0; i < ControlCount(); ++i) (Controls(i)->*fn)();
}

void TWinControl::FontChanged()
{
    TControl::FontChanged();
    NotifyChildren(&TControl::ParentFontChanged);
}

void TWinControl::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root)
{
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        // Skips children owned by something other than root, such as those a nested component
        // owns.
        if (c->Owner() == root) proc(c);
    }
}

void TWinControl::SetChildOrder(TComponent* child, int order)
{
    // Non-windowed children and controls with another parent are ignored, as only windowed
    // children have a tab order.
    if (auto* w = As<TWinControl>(child); w && w->Parent() == this) w->SetTabOrder(order);
}

static QVariant Sender(TObject* o) { return QVariant::fromValue<TObject*>(o); }

static TWinControl* Previewer(TWinControl* c)
{
    TWinControl* top = c;
    while (top->Parent()) top = top->Parent();
    // Gives null when c is itself the topmost control, so its handler does not run twice for one
    // key.
    return top != c && top->WantsKeyPreview() ? top : nullptr;
}

void TWinControl::DispatchKeyDown(int& key, TShiftState shift)
{
    if (TWinControl* f = Previewer(this)) f->KeyDown(key, shift);
    // The previewing parent sees the key first and can swallow it by setting it to 0. Otherwise
    // this control gets it, with any change the preview made.
    if (key) KeyDown(key, shift);
}

void TWinControl::DispatchKeyPress(QChar& key)
{
    if (TWinControl* f = Previewer(this)) f->KeyPress(key);
    if (!key.isNull()) KeyPress(key);
}

void TWinControl::DispatchKeyUp(int& key, TShiftState shift)
{
    if (TWinControl* f = Previewer(this)) f->KeyUp(key, shift);
    if (key) KeyUp(key, shift);
}

void TWinControl::KeyDown(int& key, TShiftState shift)
{
    if (!OnKeyDown) return;
    QVariantList args{Sender(this), key, QVariant::fromValue<qint64>(qint64(shift.Bits()))};
    OnKeyDown.Invoke(args);
    // The handler works on the argument list, so its change to the key must be copied back for the
    // dispatcher to see it. The shift state is passed in but not read back.
    key = args[1].toInt();
}

void TWinControl::KeyPress(QChar& key)
{
    if (!OnKeyPress) return;
    QVariantList args{Sender(this), QString(key)};
    OnKeyPress.Invoke(args);
    QString s = args[1].toString();
    // The key travels as a string. An empty one becomes a null character, which stops the
    // dispatch; of a longer one only the first character counts.
    key = s.isEmpty() ? QChar() : s[0];
}

void TWinControl::KeyUp(int& key, TShiftState shift)
{
    if (!OnKeyUp) return;
    QVariantList args{Sender(this), key, QVariant::fromValue<qint64>(qint64(shift.Bits()))};
    OnKeyUp.Invoke(args);
    key = args[1].toInt();
}

void TWinControl::DoEnter()
{
    if (OnEnter) OnEnter.Call({Sender(this)});
}

void TWinControl::DoExit()
{
    if (OnExit) OnExit.Call({Sender(this)});
}

// ----- painted controls ------------------------------------------------------------------

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner), canvas_(new TCanvas) {}
TGraphicControl::~TGraphicControl() = default;

QWidget* TGraphicControl::CreateWidget(QWidget* parent) { return new PaintedWidget(this, parent); }

void TGraphicControl::Paint(QPainter& p)
{
    if (!OnPaint) return;
    // Copied at every paint, so a font changed since the last one is picked up, and what a handler
    // did to the canvas font does not carry over.
    canvas_->Font()->Assign(Font());
    // The painter is lent to the canvas only between Begin and End, so the handler has to do its
    // drawing within this call.
    canvas_->Begin(&p);
    OnPaint.Call({QVariant::fromValue<TObject*>(this)});
    canvas_->End();
}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), canvas_(new TCanvas) {}
TCustomControl::~TCustomControl() = default;

QWidget* TCustomControl::CreateWidget(QWidget* parent) { return new PaintedWidget(this, parent); }

// Empty on purpose as a base: derived controls such as the tab set and header override it to draw.
void TCustomControl::Paint(QPainter&) {}
