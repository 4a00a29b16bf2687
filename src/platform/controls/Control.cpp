/*
 * Maps the state of a control (bounds, font, colour, text, visibility, parent) onto a Qt widget
 * that is created on first use. Setters store the value in the control's own fields and then push
 * it to the widget if there is one, so a control can be fully set up before any widget exists;
 * InitWidget replays the stored state when the widget appears. Moves and visibility changes of
 * aligned controls go back to the parent through Realign, while colour and font changes travel
 * from parent to child as long as the child still follows its parent. Size limits live in a
 * separate object whose change callback runs the bounds through SetBounds again.
 */
#include "Controls.h"
#include "ControlWidgets.h"
#include "Canvas.h"
#include "Menus.h"
#include "platform/rtti/PropAccess.h"

#include <QApplication>
#include <QHash>

// ----- TSizeConstraints ----------------------------------------------------------------

VCL_DEFINE_CLASS(TSizeConstraints, TPersistent, [](ClassBuilder<TSizeConstraints>& b) {
    // The default of 0 means "no limit": Constrain skips a limit that is not above zero.
    b.Int<&TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight>("MaxHeight", 0);
    b.Int<&TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth>("MaxWidth", 0);
    b.Int<&TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight>("MinHeight", 0);
    b.Int<&TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth>("MinWidth", 0);
})

static void CheckNotNegative(int v, const char* what)
{
    if (v < 0) throw EInvalidOperation(QStringLiteral("%1 cannot be negative (%2)").arg(QLatin1String(what)).arg(v));
}

// The check comes before the store, so a rejected value leaves the old limit in place. Changed
// runs only for a real difference, which spares the control a pass through SetBounds.
void TSizeConstraints::SetMaxHeight(int v) { CheckNotNegative(v, "MaxHeight"); if (v != maxHeight_) { maxHeight_ = v; Changed(); } }
void TSizeConstraints::SetMaxWidth(int v) { CheckNotNegative(v, "MaxWidth"); if (v != maxWidth_) { maxWidth_ = v; Changed(); } }
void TSizeConstraints::SetMinHeight(int v) { CheckNotNegative(v, "MinHeight"); if (v != minHeight_) { minHeight_ = v; Changed(); } }
void TSizeConstraints::SetMinWidth(int v) { CheckNotNegative(v, "MinWidth"); if (v != minWidth_) { minWidth_ = v; Changed(); } }

// Copies the four fields directly rather than through the setters, so Changed fires once, after
// all limits are in place, and no listener sees a half-copied set. Other source types go to the
// base class.
void TSizeConstraints::Assign(TPersistent* source)
{
    if (auto* s = As<TSizeConstraints>(source)) {
        maxHeight_ = s->maxHeight_; maxWidth_ = s->maxWidth_; minHeight_ = s->minHeight_; minWidth_ = s->minWidth_;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

// Adjusts both values in place. The maximum is applied after the minimum and so wins when they
// conflict: with MinWidth 100 and MaxWidth 80, a width of 90 is first raised to 100 and then cut
// to 80.
void TSizeConstraints::Constrain(int& w, int& h) const
{
    if (minWidth_ > 0 && w < minWidth_) w = minWidth_;
    if (maxWidth_ > 0 && w > maxWidth_) w = maxWidth_;
    if (minHeight_ > 0 && h < minHeight_) h = minHeight_;
    if (maxHeight_ > 0 && h > maxHeight_) h = maxHeight_;
}

// Decides which of the parent's two child lists a control belongs to, winControls_ or controls_.
static bool IsWindowed(const TControl* c) { return c->Is<TWinControl>(); }

// ----- TControl --------------------------------------------------------------------------

VCL_DEFINE_ABSTRACT_CLASS(TControl, TComponent, [](ClassBuilder<TControl>& b) {
    b.Int<&TControl::Left, &TControl::SetLeft>("Left");
    b.Int<&TControl::Top, &TControl::SetTop>("Top");
    b.Int<&TControl::Width, &TControl::SetWidth>("Width");
    b.Int<&TControl::Height, &TControl::SetHeight>("Height");
    b.Ord<&TControl::Cursor, &TControl::SetCursor>("Cursor", rtti::TypeCursor(), crDefault);
    b.Str<&TControl::Hint, &TControl::SetHint>("Hint");
    b.Enum<&TControl::helpType, &TControl::helpType>("HelpType", htContext);
    b.Str<&TControl::helpKeyword, &TControl::helpKeyword>("HelpKeyword");
    b.Int<&TControl::helpContext, &TControl::helpContext>("HelpContext", 0);
})

TControl::TControl(TComponent* owner)
    : TComponent(owner), font_(new TFont), constraints_(new TSizeConstraints)
{
    font_->OnChange = [this] { FontChanged(); };
    // Feeding the current bounds back through SetBounds applies a new limit at once: a control 50
    // wide given MinWidth 80 grows to 80. A limit that the size already meets changes nothing,
    // since SetBounds returns early.
    constraints_->OnChange = [this] { SetBounds(left_, top_, width_, height_); };
}

TControl::~TControl() { TControl::BeforeDestruction(); }

// Runs its teardown once, guarded by controlGone_, because the destructor calls it again. The
// control leaves its parent and the event filter is detached before the widget is deleted, so
// events raised by that deletion are not routed to a control that is going away. widget_ may
// already be null here.
void TControl::BeforeDestruction()
{
    if (controlGone_) return;
    controlGone_ = true;
    Destroying();
    SetPopupMenu(nullptr);
    if (parent_) parent_->RemoveControl(this);
    parent_ = nullptr;
    if (auto* pw = dynamic_cast<PaintedWidget*>(widget_.data())) pw->Detach();
    if (widget_) ControlEventFilter::Detach(widget_.data());
    delete widget_.data();
    TComponent::BeforeDestruction();
}

QWidget* TControl::Widget()
{
    if (widget_.isNull()) {
        QWidget* parentWidget = parent_ ? parent_->ClientWidget() : nullptr;
        QWidget* w = CreateWidget(parentWidget);
        // widget_ must be set before InitWidget runs, because the Apply methods do nothing while
        // it is null.
        widget_ = w;
        ControlEventFilter::Attach(w, this);
        InitWidget(w);
    }
    return widget_.data();
}

// Climbs from the widget through its Qt parents to the first one registered with the event filter,
// so an inner widget of a composite control resolves to that control. Returns null when no
// ancestor is registered.
TControl* TControl::FromWidget(const QWidget* w)
{
    const auto& owners = ControlEventFilter::Owners();
    for (const QWidget* x = w; x; x = x->parentWidget()) {
        auto it = owners.constFind(x);
        if (it != owners.constEnd()) return it.value();
    }
    return nullptr;
}

QWidget* TControl::CreateWidget(QWidget* parent) { return new QWidget(parent); }

void TControl::InitWidget(QWidget* w)
{
    w->setAttribute(Qt::WA_NoMousePropagation, false);
    ApplyGeometry();
    ApplyFont();
    ApplyColor();
    ApplyText();
    ApplyEnabled();
    w->setToolTip(showHint_ ? hint_ : QString());
    w->setCursor(ToQtCursor(cursor_));
    // A control without a parent is left as it is, so creating its widget does not make a window
    // pop up.
    if (parent_) w->setVisible(visible_ && !(IsDesigning() && controlStyle_.Contains(csNoDesignVisible)));
}

void TControl::ApplyGeometry()
{
    if (widget_) widget_->setGeometry(left_, top_, width_, height_);
}

void TControl::ApplyText() {}

// Setting a font or palette on a widget costs a propagation through Qt; a
// widget that already shows the value (inherited from its parent) is left alone.
void TControl::ApplyFont()
{
    if (!widget_) return;
    const QFont& f = font_->ToQFont();
    if (widget_->font() != f) widget_->setFont(f);
    QColor c = ToQColor(font_->Color());
    // A colour that does not convert to a valid Qt colour leaves the palette alone, and the widget
    // keeps what it inherits.
    if (!c.isValid()) return;
    QPalette pal = widget_->palette();
    if (pal.color(QPalette::WindowText) == c && pal.color(QPalette::Text) == c && pal.color(QPalette::ButtonText) == c)
        return;
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::Text, c);
    pal.setColor(QPalette::ButtonText, c);
    widget_->setPalette(pal);
}

void TControl::ApplyColor()
{
    if (!widget_) return;
    QColor c = ToQColor(color_);
    if (!c.isValid()) return;
    QPalette pal = widget_->palette();
    if (pal.color(ColorRole()) == c) return;
    pal.setColor(ColorRole(), c);
    widget_->setPalette(pal);
}

void TControl::ApplyEnabled()
{
    if (widget_) widget_->setEnabled(enabled_);
}

// Negative sizes throw, then the limits are applied, and only then is the result compared with the
// current bounds. Asking for width 300 under MaxWidth 200 on a control already 200 wide therefore
// changes nothing and fires no OnResize.
void TControl::SetBounds(int left, int top, int width, int height)
{
    if (width < 0 || height < 0)
        throw EInvalidOperation(QStringLiteral("Invalid size %1 x %2 for %3").arg(width).arg(height).arg(rtti::Describe(this)));
    constraints_->Constrain(width, height);
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    bool resized = width != width_ || height != height_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    // Setting the geometry can deliver move and resize events synchronously, so the guard is
    // raised around it. It is a counter, so nested calls do not lower it too early.
    ++boundsGuard_;
    ApplyGeometry();
    --boundsGuard_;
    UpdateAnchorRules();
    if (parent_ && (align_ != alNone)) parent_->Realign();
    if (resized) Resize();
}

// Like SetBounds, but negative sizes become 0 instead of throwing, and neither the anchor base nor
// the parent's alignment is touched. A layout pass can call it without starting another Realign or
// shifting the reference that anchors are measured from.
void TControl::ChangeBoundsQuietly(int l, int t, int w, int h)
{
    if (w < 0) w = 0;
    if (h < 0) h = 0;
    constraints_->Constrain(w, h);
    if (l == left_ && t == top_ && w == width_ && h == height_) return;
    bool resized = w != width_ || h != height_;
    left_ = l; top_ = t; width_ = w; height_ = h;
    ++boundsGuard_;
    ApplyGeometry();
    --boundsGuard_;
    if (resized) Resize();
}

// Records the control's bounds together with the parent's client size at the same moment. The two
// belong together as one reference, so both are taken again whenever the bounds, parent or anchors
// are set.
void TControl::UpdateAnchorRules()
{
    if (!parent_) return;
    anchorBase = QRect(left_, top_, width_, height_);
    anchorParentSize_ = QSize(parent_->ClientWidth(), parent_->ClientHeight());
}

// Without a widget the position is summed up the parent chain: a child at (10, 5) whose parent's
// origin is (100, 50) gives (110, 55).
QPoint TControl::ClientOrigin() const
{
    if (widget_) return widget_->mapToGlobal(QPoint(0, 0));
    if (parent_) return parent_->ClientOrigin() + QPoint(left_, top_);
    return QPoint(left_, top_);
}

void TControl::Resize()
{
    if (autoSize_) AdjustSize();
    if (OnResize) OnResize.Call({QVariant::fromValue<TObject*>(this)});
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_) return;
    if (parent == this) throw EInvalidOperation(QStringLiteral("A control cannot have itself as its parent"));
    // The whole ancestor chain is checked before anything changes, so a refused parent leaves the
    // control where it was.
    for (TWinControl* p = parent; p; p = p->Parent())
        if (p == this) throw EInvalidOperation(QStringLiteral("A control cannot be a parent of its own parent"));
    if (parent_) parent_->RemoveControl(this);
    if (parent) parent->InsertControl(this);
    if (parent_ && parentFont_) ParentFontChanged();
    if (parent_ && parentColor_) ParentColorChanged();
    UpdateAnchorRules();
    // Only an aligned child moves its siblings; realigning for every other one
    // made filling a form quadratic.
    if (parent_ && align_ != alNone) parent_->Realign();
}

void TControl::SetAlign(TAlign a)
{
    if (a == align_) return;
    align_ = a;
    if (parent_) parent_->Realign();
}

void TControl::SetAnchors(TAnchors a)
{
    anchors_ = a;
    UpdateAnchorRules();
}

void TControl::SetAutoSize(bool v)
{
    if (v == autoSize_) return;
    autoSize_ = v;
    if (v) AdjustSize();
}

void TControl::SetText(const QString& s)
{
    if (s == text_) return;
    text_ = s;
    ApplyText();
    if (autoSize_) AdjustSize();
}

void TControl::SetName(const QString& newName)
{
    // Must be worked out before the rename, as it compares the text with the old name. A control
    // named Button1 that still shows "Button1" follows its new name; one showing "Save" keeps its
    // text. Nothing follows while the control or its owner is loading.
    bool changeText = controlStyle_.Contains(csSetCaption) && !IsLoading() && Name() == GetText() &&
                      !(Owner() && Owner()->IsLoading());
    TComponent::SetName(newName);
    if (changeText) SetText(newName);
}

// Following the parent is switched off before the equality test, so assigning the colour it
// already has still detaches the control from its parent's colour.
void TControl::SetColor(TColor c)
{
    parentColor_ = false;
    if (c == color_) return;
    color_ = c;
    ApplyColor();
    if (auto* w = As<TWinControl>(this)) w->NotifyChildren(&TControl::ParentColorChanged);
}

void TControl::SetParentColor(bool v)
{
    if (v == parentColor_) return;
    parentColor_ = v;
    if (v) ParentColorChanged();
}

// Passes the change on to the children only if this control's colour really changed, so the
// cascade stops at controls that have their own colour or already match.
void TControl::ParentColorChanged()
{
    if (!parentColor_ || !parent_) return;
    TColor c = parent_->Color();
    if (c != color_) {
        color_ = c;
        ApplyColor();
        if (auto* w = As<TWinControl>(this)) w->NotifyChildren(&TControl::ParentColorChanged);
    }
}

// A font change that does not come from the parent ends the following of the parent's font;
// fontFromParent_ tells the two apart.
void TControl::FontChanged()
{
    if (!fontFromParent_) parentFont_ = false;
    ApplyFont();
    if (autoSize_) AdjustSize();
}

void TControl::SetParentFont(bool v)
{
    if (v == parentFont_) return;
    parentFont_ = v;
    if (v) ParentFontChanged();
}

void TControl::ParentFontChanged()
{
    if (!parentFont_ || !parent_) return;
    // Raised around Assign so that a change callback fired by it does not make FontChanged clear
    // parentFont_.
    fontFromParent_ = true;
    font_->Assign(parent_->Font());
    fontFromParent_ = false;
}

void TControl::SetEnabled(bool v)
{
    if (v == enabled_) return;
    enabled_ = v;
    ApplyEnabled();
}

void TControl::SetVisible(bool v)
{
    if (v == visible_) return;
    visible_ = v;
    // A parentless control is hidden here but not shown: setting visible_ to true alone does not
    // open its widget.
    if (widget_ && (parent_ || !v)) widget_->setVisible(v && !(IsDesigning() && controlStyle_.Contains(csNoDesignVisible)));
    if (parent_ && align_ != alNone) parent_->Realign();
}

// Every ancestor must be visible too, and the topmost one must have a widget that Qt reports as
// visible.
bool TControl::Showing() const
{
    if (!visible_) return false;
    return parent_ ? parent_->Showing() : (widget_ && widget_->isVisible());
}

void TControl::SetHint(const QString& h)
{
    hint_ = h;
    if (widget_) widget_->setToolTip(showHint_ ? hint_ : QString());
}

void TControl::SetShowHint(bool v)
{
    showHint_ = v;
    parentShowHint_ = false;
    if (widget_) widget_->setToolTip(showHint_ ? hint_ : QString());
}

void TControl::SetParentShowHint(bool v)
{
    parentShowHint_ = v;
    if (v && parent_) {
        showHint_ = parent_->ShowHint();
        if (widget_) widget_->setToolTip(showHint_ ? hint_ : QString());
    }
}

void TControl::SetCursor(TCursor c)
{
    cursor_ = c;
    if (widget_) widget_->setCursor(ToQtCursor(c));
}

void TControl::SetPopupMenu(TPopupMenu* m) { SetReference(popupMenu_, m); }

void TControl::Invalidate()
{
    if (widget_) widget_->update();
}

void TControl::Repaint()
{
    if (widget_) widget_->repaint();
}

void TControl::Update()
{
    if (widget_) widget_->update();
}

namespace controls {
// Optional hook, tested before each call; when empty, only design mode gives an outline.
std::function<bool(const TControl*)> DesignOutlineRoutine;
}

void TControl::SetStaysOnTop(bool v)
{
    staysOnTop_ = v;
    if (parent_) parent_->RestackAll();
}

bool TControl::ShowsDesignOutline() const
{
    return IsDesigning() || (controls::DesignOutlineRoutine && controls::DesignOutlineRoutine(this));
}

// List order is stacking order, with the last entry in front. The control moves within its own
// list, windowed or not, and must already be in it, since the result of find goes straight to
// erase.
void TControl::BringToFront()
{
    if (parent_) {
        auto& list = IsWindowed(this) ? parent_->winControls_ : parent_->controls_;
        list.erase(std::find(list.begin(), list.end(), this));
        list.push_back(this);
        parent_->RestackAll();
    }
}

void TControl::SendToBack()
{
    if (parent_) {
        auto& list = IsWindowed(this) ? parent_->winControls_ : parent_->controls_;
        list.erase(std::find(list.begin(), list.end(), this));
        list.insert(list.begin(), this);
        parent_->RestackAll();
    }
}

void TControl::Click()
{
    if (OnClick) OnClick.Call({QVariant::fromValue<TObject*>(this)});
}

void TControl::DblClick()
{
    if (OnDblClick) OnDblClick.Call({QVariant::fromValue<TObject*>(this)});
}

static QVariant ShiftArg(TShiftState s) { return QVariant::fromValue<qint64>(qint64(s.Bits())); }

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown)
        OnMouseDown.Call({QVariant::fromValue<TObject*>(this), int(button), ShiftArg(shift), x, y});
}

void TControl::MouseMove(TShiftState shift, int x, int y)
{
    if (OnMouseMove) OnMouseMove.Call({QVariant::fromValue<TObject*>(this), ShiftArg(shift), x, y});
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp) OnMouseUp.Call({QVariant::fromValue<TObject*>(this), int(button), ShiftArg(shift), x, y});
}

TComponent* TControl::GetParentComponent() const { return parent_; }

void TControl::SetParentComponent(TComponent* c)
{
    // A component that is not a TWinControl is ignored and the present parent stays.
    if (auto* w = As<TWinControl>(c)) SetParent(w);
}

namespace controls {
QHash<const TWinControl*, int>& PendingTabOrders();
}

void TControl::Loaded()
{
    TComponent::Loaded();
    if (auto* w = As<TWinControl>(this)) {
        // Every sibling is there now: the tab order read from the stream applies.
        const auto pendente = controls::PendingTabOrders().constFind(w);
        if (pendente != controls::PendingTabOrders().constEnd()) {
            // Copied out first, because erasing the entry invalidates the iterator.
            const int ordem = *pendente;
            controls::PendingTabOrders().erase(pendente);
            w->SetTabOrder(ordem);
        }
    }
    UpdateAnchorRules();
    if (autoSize_) AdjustSize();
}

void TControl::RequestAlign()
{
    if (parent_) parent_->Realign();
}
