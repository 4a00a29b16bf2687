// Radio groups, scroll boxes and check list boxes.
#include "ControlWidgets.h"
#include "ApplicationEvents.h"
#include "ExtCtrls.h"
#include "platform/rtti/PropAccess.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollArea>

// ----- TRadioGroup ----------------------------------------------------------------------

VCL_DEFINE_ABSTRACT_CLASS(TCustomRadioGroup, TCustomGroupBox, NoProperties<TCustomRadioGroup>)

VCL_DEFINE_CLASS(TRadioGroup, TCustomRadioGroup, [](ClassBuilder<TRadioGroup>& b) {
    using namespace controls;
    Publish(b, {"Align", "Anchors", "BiDiMode", "Caption", "Color"});
    b.Int<&TCustomRadioGroup::Columns, &TCustomRadioGroup::SetColumns>("Columns", 1);
    Publish(b, {"Constraints", "Ctl3D", "DragCursor", "DragKind", "DragMode", "Enabled", "Font"});
    b.Int<&TCustomRadioGroup::ItemIndex, &TCustomRadioGroup::SetItemIndex>("ItemIndex", -1);
    b.Obj<&TCustomRadioGroup::Items, &TCustomRadioGroup::SetItems>("Items", VCL_CLASS_TYPE(TStrings));
    Publish(b, {"ParentBiDiMode", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu",
                "ShowHint", "TabOrder", "TabStop", "Visible", "OnClick", "OnContextPopup", "OnDragDrop",
                "OnDragOver", "OnEndDrag", "OnEnter", "OnExit", "OnStartDrag"});
})

TCustomRadioGroup::TCustomRadioGroup(TComponent* owner) : TCustomGroupBox(owner), items_(new TStringList)
{
    controlStyle_ = {csSetCaption, csDoubleClicks};
    // Edits made directly on the list that Items returns, as well as SetItems, reach the buttons
    // through this handler.
    items_->OnChange = [this] { ItemsChanged(); };
}

// The list's handler captures this, so it is cleared before the members are destroyed.
TCustomRadioGroup::~TCustomRadioGroup() { items_->OnChange = nullptr; }

TStrings* TCustomRadioGroup::Items() const { return items_.get(); }
// The strings are assigned into the group's own list; the caller's list is not kept.
void TCustomRadioGroup::SetItems(TStrings* s) { items_->Assign(s); }

void TCustomRadioGroup::ItemsChanged()
{
    // An index that no longer exists becomes -1, without a click event. With three items and index
    // 2, removing one leaves a count of 2 and clears the selection. A smaller index stays, even if
    // a different text now stands at that position.
    if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
    RebuildButtons();
}

void TCustomRadioGroup::InitWidget(QWidget* w)
{
    TCustomGroupBox::InitWidget(w);
    // Items set before the widget existed were only stored; their buttons are made here.
    RebuildButtons();
}

// Throws away the buttons and makes one per item. It runs for each change of the list, which keeps
// button i and item i matched.
void TCustomRadioGroup::RebuildButtons()
{
    if (!widget_) return;
    for (QRadioButton* b : buttons_) delete b;
    buttons_.clear();
    for (int i = 0; i < items_->Count(); ++i) {
        auto* b = new QRadioButton(items_->Get(i), widget_);
        // With Qt's own exclusivity on, a checked button could not be cleared to show index -1. It
        // is off, and ArrangeButtons keeps at most one button checked by setting each one from
        // itemIndex_.
        b->setAutoExclusive(false);
        b->setAutoFillBackground(true);
        ControlEventFilter::AttachChild(b, this);
        // The index is captured by value, which holds because a changed list replaces every
        // button. The clicked signal is used since setChecked does not emit it, so redrawing the
        // checks does not look like a click.
        QObject::connect(b, &QRadioButton::clicked, b, Guarded([this, i] { ButtonClicked(i); }));
        buttons_.push_back(b);
        b->show();
    }
    // New buttons start with Qt's defaults, so the group's font, enabled state, layout and check
    // marks have to be applied to them again.
    ApplyFont();
    ApplyEnabled();
    ArrangeButtons();
}

// Places the buttons column by column and sets their colour and check marks from the group's
// state. Five items in 2 columns give 3 per column: items 0 to 2 on the left, 3 and 4 on the
// right. At a group width of 210 a column is 100 wide, and the second starts at 108.
void TCustomRadioGroup::ArrangeButtons()
{
    if (buttons_.empty()) return;
    // While this counter is above zero, ButtonClicked ignores what the buttons report.
    ++updating_;
    const int count = int(buttons_.size());
    // Division rounded up, so a last, shorter column still gets its place. Both divisors are at
    // least 1: SetColumns refuses less, and an empty group has already returned.
    const int perCol = (count + columns_ - 1) / columns_;
    const int fh = QFontMetrics(Font()->ToQFont()).height();
    const int buttonWidth = (Width() - 10) / columns_;
    const int room = Height() - fh - 5;
    const int buttonHeight = std::max(0, room / perCol);
    // Pixels that do not divide evenly are split so that half go above the first row. With height
    // 105, font height 13 and 5 rows, room is 87, each row gets 17, and the remainder 2 moves the
    // top from 14 to 15.
    const int topMargin = fh + 1 + (room % perCol) / 2;
    QPalette pal = widget_->palette();
    // The buttons fill their own background, and Qt takes that fill from the Window role, so it
    // has to carry the group's colour.
    pal.setColor(QPalette::Window, ToQColor(Color()));
    for (int i = 0; i < count; ++i) {
        QRadioButton* b = buttons_[size_t(i)];
        b->setGeometry((i / perCol) * buttonWidth + 8, (i % perCol) * buttonHeight + topMargin,
                       std::max(0, buttonWidth), buttonHeight);
        b->setPalette(pal);
        b->setChecked(i == itemIndex_);
    }
    --updating_;
}

void TCustomRadioGroup::Resize()
{
    TCustomGroupBox::Resize();
    ArrangeButtons();
}

void TCustomRadioGroup::ApplyFont()
{
    TCustomGroupBox::ApplyFont();
    for (QRadioButton* b : buttons_) b->setFont(Font()->ToQFont());
    // Row height and top margin depend on the font height, so a new font needs a new layout.
    ArrangeButtons();
}

void TCustomRadioGroup::ApplyEnabled()
{
    TCustomGroupBox::ApplyEnabled();
    for (QRadioButton* b : buttons_) b->setEnabled(Enabled());
}

// Qt has already toggled the button when this runs. SetItemIndex then stores the index and lets
// ArrangeButtons uncheck the previous button.
void TCustomRadioGroup::ButtonClicked(int i)
{
    if (updating_) return;
    if (i == itemIndex_) {
        ArrangeButtons();  // a click on the checked one leaves it checked
        return;
    }
    SetItemIndex(i);
}

void TCustomRadioGroup::SetItemIndex(int i)
{
    // ItemIndex is published before Items, so while a form loads the list may still be empty and
    // the range check would fail. The value waits for Loaded.
    if (IsLoading()) {
        pendingIndex_ = i;
        return;
    }
    // -1 is allowed and means that nothing is selected.
    if (i < -1 || i >= items_->Count())
        throw EListError(QStringLiteral("%1: item index %2 out of range (%3 items)")
                             .arg(rtti::Describe(this)).arg(i).arg(items_->Count()));
    if (i == itemIndex_) return;
    itemIndex_ = i;
    ArrangeButtons();
    // The index and check marks are already updated when the handler runs. A change made by code
    // raises the click just as a user's does; clearing the selection does not.
    if (i >= 0) Click();
}

void TCustomRadioGroup::SetColumns(int n)
{
    // Besides limiting the layout, this keeps columns_ from being zero, since ArrangeButtons
    // divides by it.
    if (n < 1 || n > 16) throw EInvalidOperation(QStringLiteral("Columns must be between 1 and 16 (%1)").arg(n));
    columns_ = n;
    ArrangeButtons();
}

// Applies the index held back during loading, now that the items are there. It writes itemIndex_
// directly, so loading raises no click, and an index outside the list is dropped without an
// exception.
void TCustomRadioGroup::Loaded()
{
    TCustomGroupBox::Loaded();
    const int i = pendingIndex_;
    // -2 marks that nothing is pending; -1 could not, as it is a real index value.
    pendingIndex_ = -2;
    if (i >= 0 && i < items_->Count()) {
        itemIndex_ = i;
        ArrangeButtons();
    }
}

// ----- TScrollBox -----------------------------------------------------------------------

VCL_DEFINE_CLASS(TControlScrollBar, TPersistent, [](ClassBuilder<TControlScrollBar>& b) {
    // Each property names the same data member for reading and writing, so no setter of this class
    // stands between the property and the field. The change event comes from Assign.
    b.Int<&TControlScrollBar::buttonSize, &TControlScrollBar::buttonSize>("ButtonSize", 0);
    b.Ord<&TControlScrollBar::color, &TControlScrollBar::color>("Color", rtti::TypeColor(), clBtnHighlight);
    b.Int<&TControlScrollBar::increment, &TControlScrollBar::increment>("Increment", 8);
    b.Int<&TControlScrollBar::margin, &TControlScrollBar::margin>("Margin", 0);
    b.Bool<&TControlScrollBar::parentColor, &TControlScrollBar::parentColor>("ParentColor", true);
    b.Int<&TControlScrollBar::position, &TControlScrollBar::position>("Position", 0);
    b.Int<&TControlScrollBar::range, &TControlScrollBar::range>("Range", 0);
    b.Bool<&TControlScrollBar::smooth, &TControlScrollBar::smooth>("Smooth", false);
    b.Int<&TControlScrollBar::size, &TControlScrollBar::size>("Size", 0);
    b.Enum<&TControlScrollBar::style, &TControlScrollBar::style>("Style", ssRegular);
    b.Int<&TControlScrollBar::thumbSize, &TControlScrollBar::thumbSize>("ThumbSize", 0);
    b.Bool<&TControlScrollBar::tracking, &TControlScrollBar::tracking>("Tracking", false);
    b.Bool<&TControlScrollBar::visible, &TControlScrollBar::visible>("Visible", true);
})

void TControlScrollBar::Assign(TPersistent* source)
{
    // Copies the settings of another scroll bar but not its OnChange handler, which belongs to
    // whoever owns that object. Assigning an object to itself changes nothing and raises no event.
    if (auto* s = As<TControlScrollBar>(source)) {
        if (s == this) return;
        increment = s->increment; margin = s->margin; range = s->range; position = s->position;
        smooth = s->smooth; size = s->size; style = s->style; thumbSize = s->thumbSize; tracking = s->tracking;
        visible = s->visible; color = s->color; parentColor = s->parentColor; buttonSize = s->buttonSize;
        // Raised once, after the last field, so the handler never sees a half-copied set of
        // values.
        if (OnChange) OnChange();
        return;
    }
    // Sources of another type are left to the base class.
    TPersistent::Assign(source);
}

VCL_DEFINE_CLASS(TScrollBox, TWinControl, [](ClassBuilder<TScrollBox>& b) {
    using namespace controls;
    b.Obj<&TScrollBox::HorzScrollBar, &TScrollBox::SetHorzScrollBar>("HorzScrollBar", VCL_CLASS_TYPE(TControlScrollBar));
    b.Obj<&TScrollBox::VertScrollBar, &TScrollBox::SetVertScrollBar>("VertScrollBar", VCL_CLASS_TYPE(TControlScrollBar));
    Publish(b, {"Align", "Anchors"});
    b.Bool<&TScrollBox::AutoScroll, &TScrollBox::SetAutoScroll>("AutoScroll", true);
    Publish(b, {"AutoSize", "BiDiMode"});
    b.Enum<&TScrollBox::BorderStyle, &TScrollBox::SetBorderStyle>("BorderStyle", bsSingle);
    Publish(b, {"Constraints", "DragCursor", "DragKind", "DragMode", "Enabled"});
    Publish(b, "Color", NoDefault);
    Publish(b, {"Ctl3D", "Font", "ParentBiDiMode", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint",
                "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible", "OnCanResize", "OnClick",
                "OnConstrainedResize", "OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag",
                "OnEnter", "OnExit", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnResize", "OnStartDrag"});
})

TScrollBox::TScrollBox(TComponent* owner)
    : TWinControl(owner), horz_(new TControlScrollBar), vert_(new TControlScrollBar)
{
    controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    SetBounds(0, 0, 185, 41);
}

TScrollBox::~TScrollBox() = default;

// Null until the widget exists, so callers test the result. The cast holds because CreateWidget
// returns a QScrollArea.
QScrollArea* TScrollBox::Area() const { return static_cast<QScrollArea*>(widget_.data()); }

// Builds a scroll area around an inner widget, content_, which ClientWidget hands out as the
// client surface. setWidget makes the scroll area the owner of content_.
QWidget* TScrollBox::CreateWidget(QWidget* parent)
{
    auto* a = new QScrollArea(parent);
    content_ = new QWidget;
    content_->setAutoFillBackground(true);
    a->setWidget(content_);
    // UpdateScrollRange sets the size of content_. If Qt resized it to the viewport, that size
    // would be overwritten.
    a->setWidgetResizable(false);
    // Mouse events arrive at the viewport or at the content, not at the scroll area itself, so
    // both are tied to this control.
    ControlEventFilter::AttachChild(a->viewport(), this);
    ControlEventFilter::AttachChild(content_, this);
    return a;
}

QWidget* TScrollBox::ClientWidget()
{
    // Called for its effect: content_ gets its value in CreateWidget, so the widget has to be made
    // before content_ is returned.
    Widget();
    return content_;
}

void TScrollBox::InitWidget(QWidget* w)
{
    TWinControl::InitWidget(w);
    // The setters only store their value while there is no widget. Calling them again with the
    // stored values brings the new widget into line, and the range is computed last.
    SetBorderStyle(borderStyle_);
    SetAutoScroll(autoScroll_);
    UpdateScrollRange();
}

void TScrollBox::ApplyColor()
{
    TWinControl::ApplyColor();
    if (content_) SetWidgetBackground(content_, ToQColor(Color()), true);
}

// A single border takes 4 pixels off each dimension, so the initial 185 by 41 leaves 181 by 37.
// The floor at zero covers controls smaller than their border.
int TScrollBox::ClientWidth() const { return std::max(0, Width() - (borderStyle_ == bsSingle ? 4 : 0)); }
int TScrollBox::ClientHeight() const { return std::max(0, Height() - (borderStyle_ == bsSingle ? 4 : 0)); }

void TScrollBox::SetAutoScroll(bool v)
{
    autoScroll_ = v;
    if (QScrollArea* a = Area()) {
        // With the policy off the bars stay hidden even when the content is larger than the box.
        const auto policy = v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
        a->setHorizontalScrollBarPolicy(policy);
        a->setVerticalScrollBarPolicy(policy);
    }
}

void TScrollBox::SetBorderStyle(TBorderStyle s)
{
    borderStyle_ = s;
    if (QScrollArea* a = Area()) a->setFrameShape(s == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
    // ClientWidth and ClientHeight depend on the border style, so aligned children have to be
    // placed again.
    Realign();
}

void TScrollBox::AlignControls(TControl* control, QRect& rect)
{
    TWinControl::AlignControls(control, rect);
    // Has to follow the inherited call, because the range is measured from the children's final
    // positions.
    UpdateScrollRange();
}

// Sizes the content to the client area or to the farthest right and bottom edges of the visible
// children plus margin, whichever is larger. In a 181-wide client a child at left 150 with width
// 100 and no margin gives 250, so the box scrolls sideways. The scroll bars' range fields play no
// part.
void TScrollBox::UpdateScrollRange()
{
    if (!content_) return;
    int w = ClientWidth(), h = ClientHeight();
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (!c->Visible()) continue;
        w = std::max(w, c->Left() + c->Width() + horz_->margin);
        h = std::max(h, c->Top() + c->Height() + vert_->margin);
    }
    content_->resize(w, h);
}

// ----- TCheckListBox --------------------------------------------------------------------

VCL_DEFINE_CLASS(TCheckListBox, TCustomListBox, [](ClassBuilder<TCheckListBox>& b) {
    using namespace controls;
    Publish(b, {"Align"});
    b.Bool<&TCheckListBox::AllowGrayed, &TCheckListBox::SetAllowGrayed>("AllowGrayed", false);
    Publish(b, {"Anchors", "BiDiMode"});
    Publish(b, {"BorderStyle"});
    Publish(b, {"Color"});
    Publish(b, {"Columns"});
    Publish(b, {"Constraints", "Ctl3D", "DragCursor", "DragKind", "DragMode", "Enabled"});
    b.Bool<&TCheckListBox::Flat, &TCheckListBox::SetFlat>("Flat", true);
    Publish(b, {"Font"});
    Publish(b, {"IntegralHeight"});
    Publish(b, {"ItemHeight"});
    Publish(b, {"ItemIndex"});
    Publish(b, {"Items"});
    Publish(b, {"ParentBiDiMode"});
    Publish(b, "ParentColor", false);
    Publish(b, {"ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint"});
    Publish(b, {"Sorted"});
    Publish(b, {"Style"});
    Publish(b, {"TabOrder"});
    Publish(b, "TabStop", true);
    Publish(b, {"TabWidth"});
    Publish(b, {"Visible", "OnClick"});
    b.Event<&TCheckListBox::OnClickCheck>("OnClickCheck");
    Publish(b, {"OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver"});
    Publish(b, {"OnDrawItem"});
    Publish(b, {"OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp"});
    Publish(b, {"OnMeasureItem"});
    Publish(b, {"OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDrag"});
})

TCheckListBox::TCheckListBox(TComponent* owner) : TCustomListBox(owner) {}

QWidget* TCheckListBox::CreateWidget(QWidget* parent)
{
    QWidget* w = TCustomListBox::CreateWidget(parent);
    auto* l = static_cast<QListWidget*>(w);
    // itemChanged reports any change to an item, including those made by SetupItem, so updating_
    // singles out the user's. Qt has already flipped the check mark by then, but ToggleItem works
    // from the stored state and overwrites what Qt shows.
    QObject::connect(l, &QListWidget::itemChanged, l, Guarded([this, l](QListWidgetItem* item) {
        if (!updating_) ToggleItem(l->row(item));
    }));
    return w;
}

// Copies the stored enabled and check state of one item to its row. List() must not be null here;
// SetState and SetItemEnabled test that first.
void TCheckListBox::SetupItem(int index)
{
    QListWidgetItem* item = List()->item(index);
    if (!item) return;
    // setFlags and setCheckState both emit itemChanged. Without the counter each would count as a
    // click and lead back here through ToggleItem and SetState.
    ++updating_;
    // The flags are replaced, not added to, so Qt's default drag flags go. Without ItemIsEnabled a
    // user cannot toggle the row.
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    if (items_->ItemEnabled(index)) f |= Qt::ItemIsEnabled;
    item->setFlags(f);
    const int s = items_->State(index);
    item->setCheckState(s == cbChecked ? Qt::Checked : s == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
    --updating_;
}

// Shared range check for the indexed accessors. Valid values run from 0 to Count() - 1; -1 is
// refused, as no item stands behind it.
static void CheckItem(const TCheckListBox* c, int index)
{
    if (index < 0 || index >= c->Count())
        throw EListError(QStringLiteral("%1: item index %2 out of range (%3 items)")
                             .arg(rtti::Describe(c)).arg(index).arg(c->Count()));
}

TCheckBoxState TCheckListBox::State(int index) const
{
    CheckItem(this, index);
    return TCheckBoxState(items_->State(index));
}

void TCheckListBox::SetState(int index, TCheckBoxState s)
{
    CheckItem(this, index);
    // The state lives in items_, so it can be set before the widget exists. Setting it from code
    // does not raise OnClickCheck.
    items_->SetState(index, s);
    if (List()) SetupItem(index);
}

bool TCheckListBox::ItemEnabled(int index) const
{
    CheckItem(this, index);
    return items_->ItemEnabled(index);
}

void TCheckListBox::SetItemEnabled(int index, bool v)
{
    CheckItem(this, index);
    items_->SetItemEnabled(index, v);
    if (List()) SetupItem(index);
}

// Moves an item to its next state as a user's click does. Unlike the accessors it ignores a bad
// index or a disabled item without throwing.
void TCheckListBox::ToggleItem(int index)
{
    if (index < 0 || index >= items_->Count() || !items_->ItemEnabled(index)) return;
    TCheckBoxState s = State(index);
    switch (s) {
    // With AllowGrayed the cycle is unchecked, grayed, checked, unchecked. Without it gray is
    // skipped, but an item that code made gray still goes on to checked.
    case cbUnchecked: s = allowGrayed_ ? cbGrayed : cbChecked; break;
    case cbChecked: s = cbUnchecked; break;
    case cbGrayed: s = cbChecked; break;
    }
    SetState(index, s);
    // Raised after the state is stored, so a handler reading State sees the new value.
    if (OnClickCheck) OnClickCheck.Call({QVariant::fromValue<TObject*>(this)});
}
