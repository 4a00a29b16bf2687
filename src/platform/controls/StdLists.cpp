// List boxes and combo boxes over their Qt item widgets.
#include "ControlWidgets.h"
#include "ApplicationEvents.h"
#include "StdCtrls.h"
#include "platform/rtti/PropAccess.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

namespace {
// The explicit TObject* type makes the variant hold the base pointer whichever control sends it,
// so the first argument of these events has one type for handlers.
QVariant SenderArg(TObject* o) { return QVariant::fromValue<TObject*>(o); }

// Never returns, so callers can index straight after their range check. Index 7 in a list of 3
// reads "item index 7 out of range (3 items)" after the control's description.
[[noreturn]] void IndexError(const TObject* c, int index, int count)
{
    throw EListError(QStringLiteral("%1: item index %2 out of range (%3 items)")
                         .arg(rtti::Describe(c)).arg(index).arg(count));
}
} // namespace

// ----- TCustomListBox -------------------------------------------------------------------

VCL_DEFINE_ABSTRACT_CLASS(TCustomListBox, TWinControl, NoProperties<TCustomListBox>)

const PropInfo* TCustomListBox::ProtectedProperty(const char* name)
{
    // The table is built on the first call and never deleted, so later calls only look a name up
    // in it. These properties stay out of TCustomListBox's own class entry, which declares none.
    static const ClassInfo* info = [] {
        auto* ci = new ClassInfo(QStringLiteral("(published by list boxes)"), nullptr, nullptr);
        ClassBuilder<TCustomListBox> b(*ci);
        b.Enum<&TCustomListBox::BorderStyle, &TCustomListBox::SetBorderStyle>("BorderStyle", bsSingle);
        b.Int<&TCustomListBox::Columns, &TCustomListBox::SetColumns>("Columns", 0);
        b.Bool<&TCustomListBox::ExtendedSelect, &TCustomListBox::SetExtendedSelect>("ExtendedSelect", true);
        b.Bool<&TCustomListBox::IntegralHeight, &TCustomListBox::SetIntegralHeight>("IntegralHeight", false);
        b.Int<&TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight>("ItemHeight", 16);
        b.Int<&TCustomListBox::ItemIndex, &TCustomListBox::SetItemIndex>("ItemIndex", -1);
        b.Obj<&TCustomListBox::Items, &TCustomListBox::SetItems>("Items", VCL_CLASS_TYPE(TStrings));
        b.Bool<&TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect>("MultiSelect", false);
        b.Bool<&TCustomListBox::Sorted, &TCustomListBox::SetSorted>("Sorted", false);
        b.Enum<&TCustomListBox::Style, &TCustomListBox::SetStyle>("Style", lbStandard);
        b.Int<&TCustomListBox::TabWidth, &TCustomListBox::SetTabWidth>("TabWidth", 0);
        b.Event<&TCustomListBox::OnDrawItem>("OnDrawItem", rtti::TypeDrawItemEvent());
        b.Event<&TCustomListBox::OnMeasureItem>("OnMeasureItem");
        return ci;
    }();
    return info->FindPropertyExact(QString::fromLatin1(name));
}

VCL_DEFINE_CLASS(TListBox, TCustomListBox, [](ClassBuilder<TListBox>& b) {
    using namespace controls;
    Publish(b, {"Align", "Anchors", "BiDiMode"});
    Publish(b, {"BorderStyle"});
    Publish(b, {"Color"});
    Publish(b, {"Columns"});
    Publish(b, {"Constraints", "Ctl3D", "DragCursor", "DragKind", "DragMode", "Enabled"});
    Publish(b, {"ExtendedSelect"});
    Publish(b, {"Font"});
    Publish(b, {"IntegralHeight"});
    Publish(b, {"ItemHeight"});
    Publish(b, {"ItemIndex"});
    Publish(b, {"Items"});
    Publish(b, {"MultiSelect"});
    Publish(b, {"ParentBiDiMode"});
    Publish(b, "ParentColor", false);
    Publish(b, {"ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint"});
    Publish(b, {"Sorted"});
    Publish(b, {"Style"});
    Publish(b, {"TabOrder"});
    // Agrees with the SetTabStop(true) in the constructor; change the two together, or the
    // declared default no longer matches a newly made list box.
    Publish(b, "TabStop", true);
    Publish(b, {"TabWidth"});
    Publish(b, {"Visible", "OnClick", "OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver"});
    Publish(b, {"OnDrawItem"});
    Publish(b, {"OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp"});
    Publish(b, {"OnMeasureItem"});
    Publish(b, {"OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDrag"});
})

TCustomListBox::TCustomListBox(TComponent* owner) : TWinControl(owner), items_(new TItemStrings(this))
{
    controlStyle_ = {csSetCaption, csDoubleClicks};
    SetBounds(0, 0, 121, 97);
    SetTabStop(true);
    SetColor(clWindow);
}

TCustomListBox::~TCustomListBox() = default;

TStrings* TCustomListBox::Items() const { return items_.get(); }
void TCustomListBox::SetItems(TStrings* s) { items_->Assign(s); }
int TCustomListBox::Count() const { return items_->Count(); }
bool TCustomListBox::Sorted() const { return items_->Sorted(); }
void TCustomListBox::SetSorted(bool v) { items_->SetSorted(v); }

// Null until the widget has been created, which is why the item callbacks test it first. The cast
// is unchecked and relies on CreateWidget having made a QListWidget.
QListWidget* TCustomListBox::List() const { return static_cast<QListWidget*>(widget_.data()); }

QWidget* TCustomListBox::CreateWidget(QWidget* parent)
{
    auto* l = new QListWidget(parent);
    // In a Qt item view the mouse events go to the viewport, not to the view itself, so the
    // control has to listen there too.
    ControlEventFilter::AttachChild(l->viewport(), this);
    // Selection signals raised by the control's own changes are dropped while updating_ is above
    // zero; only the rest count as the user's. With the widget as context, the connection ends
    // when the widget does.
    QObject::connect(l, &QListWidget::itemSelectionChanged, l, Guarded([this] {
        if (!updating_) UserSelected();
    }));
    return l;
}

// Strings, index and layout may all have been set before there was a widget. The two calls bring
// them over, since the earlier setters could only store them.
void TCustomListBox::InitWidget(QWidget* w)
{
    TWinControl::InitWidget(w);
    ItemsReset();
    ApplyLayout();
}

// Pushes border, selection mode and column settings to the widget, and does nothing without one,
// so setters can call it at any time. updating_ is a counter rather than a flag, so guarded
// sections may nest.
void TCustomListBox::ApplyLayout()
{
    QListWidget* l = List();
    if (!l) return;
    ++updating_;
    l->setFrameShape(borderStyle_ == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
    // ExtendedSelect matters only together with MultiSelect; without the latter the mode is single
    // selection whatever the former says.
    l->setSelectionMode(!multiSelect_ ? QAbstractItemView::SingleSelection
                        : extendedSelect_ ? QAbstractItemView::ExtendedSelection
                                          : QAbstractItemView::MultiSelection);
    if (columns_ > 0) {
        // Items run down a column and on into the next, each column a fixed width.
        l->setFlow(QListView::TopToBottom);
        l->setWrapping(true);
        // Four pixels are taken off for the frame before dividing: a width of 121 with 3 columns
        // gives cells of 117 / 3 = 39 pixels. The lower bound of 1 keeps the size valid when the
        // control is narrower than its column count.
        l->setGridSize(QSize(std::max(1, (Width() - 4) / columns_), std::max(1, l->fontMetrics().height() + 2)));
    } else {
        l->setFlow(QListView::TopToBottom);
        l->setWrapping(false);
        // An empty grid size turns the fixed cells off again after columns were in use.
        l->setGridSize(QSize());
    }
    --updating_;
}

// Does nothing here. It is called for an item once its text is in the widget, with updating_
// raised, so changes made to the item at that point are not taken for a user's selection.
void TCustomListBox::SetupItem(int) {}

// The string must already be in items_, because its text is fetched from there. Index and flags
// move even without a widget, so that both still fit the list when one is created.
void TCustomListBox::ItemInserted(int index)
{
    // Keeps the same string selected: with index 2 selected, an insertion at 1 or at 2 moves it to
    // 3. An index of -1 stays, being below any position.
    if (itemIndex_ >= index) ++itemIndex_;
    selected_.insert(selected_.begin() + std::min<size_t>(size_t(index), selected_.size()), false);
    if (!List()) return;
    ++updating_;
    List()->insertItem(index, items_->Get(index));
    SetupItem(index);
    --updating_;
}

// Deleting the selected string leaves nothing selected, and deleting an earlier one moves the
// index down: 4 becomes 3 when item 1 goes. No Click follows, as this is not the user's doing.
void TCustomListBox::ItemDeleted(int index)
{
    if (itemIndex_ == index) itemIndex_ = -1;
    else if (itemIndex_ > index) --itemIndex_;
    if (size_t(index) < selected_.size()) selected_.erase(selected_.begin() + index);
    if (!List()) return;
    ++updating_;
    // takeItem hands ownership of the item to the caller, so it must be deleted here or it would
    // leak.
    delete List()->takeItem(index);
    --updating_;
}

void TCustomListBox::ItemChanged(int index)
{
    if (!List()) return;
    ++updating_;
    List()->item(index)->setText(items_->Get(index));
    SetupItem(index);
    --updating_;
}

// Used when the strings change as a whole. The selection flags are all dropped, while the index
// survives if it is still in range: with 3 strings left, 2 stays and 5 becomes -1.
void TCustomListBox::ItemsReset()
{
    selected_.assign(size_t(items_->Count()), false);
    if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
    if (!List()) return;
    ++updating_;
    List()->clear();
    for (int i = 0; i < items_->Count(); ++i) {
        List()->addItem(items_->Get(i));
        SetupItem(i);
    }
    List()->setCurrentRow(itemIndex_);
    // Row -1 stands for no current row; clearing the selection as well leaves nothing highlighted.
    if (itemIndex_ < 0) List()->clearSelection();
    --updating_;
}

// Takes the widget's state over into the control after the user acted. The flags are copied every
// time, but Click runs only when the current row moved, so toggling the current row in a multiple
// selection updates selected_ silently.
void TCustomListBox::UserSelected()
{
    QListWidget* l = List();
    for (int i = 0; i < l->count() && size_t(i) < selected_.size(); ++i) selected_[size_t(i)] = l->item(i)->isSelected();
    const int row = l->currentRow();
    if (row == itemIndex_) return;
    // Stored before Click, so that a handler reading ItemIndex sees the new row.
    itemIndex_ = row;
    Click();
}

// Sets the index from code, without a Click. While loading, the strings may not have arrived yet,
// so the value is held unchecked for Loaded. Afterwards -1 is allowed and means no item; anything
// else outside the list throws.
void TCustomListBox::SetItemIndex(int i)
{
    if (IsLoading()) {
        pendingIndex_ = i;
        return;
    }
    if (i < -1 || i >= items_->Count()) IndexError(this, i, items_->Count());
    itemIndex_ = i;
    // In single selection the old flag must go first. In multiple selection the other flags stay,
    // and the new item joins them.
    if (!multiSelect_) std::fill(selected_.begin(), selected_.end(), false);
    if (i >= 0) selected_[size_t(i)] = true;
    if (QListWidget* l = List()) {
        ++updating_;
        l->setCurrentRow(i);
        if (i < 0) l->clearSelection();
        --updating_;
    }
}

// -2 marks that no index is waiting, because -1 is itself a value that can be stored. The base
// call comes first: as long as IsLoading holds, SetItemIndex would merely put the index back on
// hold. A stored index beyond the list is dropped here instead of throwing.
void TCustomListBox::Loaded()
{
    TWinControl::Loaded();
    if (pendingIndex_ != -2) {
        const int i = pendingIndex_;
        pendingIndex_ = -2;
        if (i >= -1 && i < items_->Count()) SetItemIndex(i);
    }
}

// Relies on selected_ holding one flag per string, which ItemInserted, ItemDeleted and ItemsReset
// maintain.
bool TCustomListBox::Selected(int index) const
{
    if (index < 0 || index >= items_->Count()) IndexError(this, index, items_->Count());
    return selected_[size_t(index)];
}

void TCustomListBox::SetSelected(int index, bool v)
{
    if (index < 0 || index >= items_->Count()) IndexError(this, index, items_->Count());
    if (!multiSelect_) {
        // With one selection, flag and index are the same thing. If item 2 is selected, clearing 2
        // gives -1, while clearing 5 sets 2 again and changes nothing.
        SetItemIndex(v ? index : (itemIndex_ == index ? -1 : itemIndex_));
        return;
    }
    selected_[size_t(index)] = v;
    if (QListWidget* l = List()) {
        ++updating_;
        l->item(index)->setSelected(v);
        --updating_;
    }
}

// Outside multiple selection the answer is -1, even with an item selected, so callers must not use
// it as a plain count there.
int TCustomListBox::SelCount() const
{
    if (!multiSelect_) return -1;
    return int(std::count(selected_.begin(), selected_.end(), true));
}

void TCustomListBox::Clear() { items_->Clear(); }

void TCustomListBox::SetBorderStyle(TBorderStyle s) { borderStyle_ = s; ApplyLayout(); }
void TCustomListBox::SetExtendedSelect(bool v) { extendedSelect_ = v; ApplyLayout(); }
void TCustomListBox::SetMultiSelect(bool v) { multiSelect_ = v; ApplyLayout(); }

void TCustomListBox::SetColumns(int n)
{
    if (n < 0) throw EInvalidOperation(QStringLiteral("Columns cannot be negative (%1)").arg(n));
    columns_ = n;
    ApplyLayout();
}

void TCustomListBox::SetItemHeight(int v)
{
    if (v <= 0) throw EInvalidOperation(QStringLiteral("ItemHeight must be positive (%1)").arg(v));
    itemHeight_ = v;
}

// ----- TComboBox ------------------------------------------------------------------------

VCL_DEFINE_CLASS(TComboBox, TWinControl, [](ClassBuilder<TComboBox>& b) {
    using namespace controls;
    Publish(b, {"Anchors", "BiDiMode"});
    b.Enum<&TComboBox::CharCase, &TComboBox::SetCharCase>("CharCase", ecNormal);
    Publish(b, {"Color", "Constraints", "Ctl3D", "DragCursor", "DragKind", "DragMode"});
    b.Int<&TComboBox::DropDownCount, &TComboBox::SetDropDownCount>("DropDownCount", 8);
    Publish(b, {"Enabled", "Font"});
    b.Int<&TComboBox::ItemHeight, &TComboBox::SetItemHeight>("ItemHeight", 16);
    // ItemIndex stands ahead of Items in this list. A reader that follows the order meets the
    // index before the strings, which is why SetItemIndex holds it back while loading.
    b.Int<&TComboBox::ItemIndex, &TComboBox::SetItemIndex>("ItemIndex", -1);
    b.Obj<&TComboBox::Items, &TComboBox::SetItems>("Items", VCL_CLASS_TYPE(TStrings));
    b.Int<&TComboBox::MaxLength, &TComboBox::SetMaxLength>("MaxLength", 0);
    Publish(b, {"ParentBiDiMode"});
    Publish(b, "ParentColor", false);
    Publish(b, {"ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint"});
    b.Bool<&TComboBox::Sorted, &TComboBox::SetSorted>("Sorted", false);
    b.Enum<&TComboBox::Style, &TComboBox::SetStyle>("Style", csDropDown);
    Publish(b, {"TabOrder"});
    Publish(b, "TabStop", true);
    Publish(b, {"Text", "Visible"});
    b.Event<&TComboBox::OnChange>("OnChange");
    Publish(b, {"OnClick"});
    b.Event<&TComboBox::OnCloseUp>("OnCloseUp");
    Publish(b, {"OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver"});
    b.Event<&TComboBox::OnDrawItem>("OnDrawItem", rtti::TypeDrawItemEvent());
    b.Event<&TComboBox::OnDropDown>("OnDropDown");
    Publish(b, {"OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp"});
    b.Event<&TComboBox::OnMeasureItem>("OnMeasureItem");
    b.Event<&TComboBox::OnSelect>("OnSelect");
    Publish(b, {"OnStartDrag"});
})

// The drop-down's opening and closing are events of the control.
class ComboWidget : public QComboBox {
public:
    ComboWidget(TComboBox* c, QWidget* parent) : QComboBox(parent), c_(c) {}
    // OnDropDown runs before the list opens, so strings a handler adds to Items are in the combo
    // when it appears.
    void showPopup() override
    {
        if (c_->OnDropDown) c_->OnDropDown.Call({SenderArg(c_)});
        QComboBox::showPopup();
    }
    // The reverse order of showPopup: the base closes the list first, and OnCloseUp is told
    // afterwards.
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (c_->OnCloseUp) c_->OnCloseUp.Call({SenderArg(c_)});
    }

private:
    TComboBox* c_;
};

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner), items_(new TItemStrings(this))
{
    controlStyle_ = {csCaptureMouse, csSetCaption, csDoubleClicks, csFixedHeight, csReplicatable};
    SetBounds(0, 0, 145, 21);
    SetTabStop(true);
    SetColor(clWindow);
}

TComboBox::~TComboBox() = default;

TStrings* TComboBox::Items() const { return items_.get(); }
void TComboBox::SetItems(TStrings* s) { items_->Assign(s); }
bool TComboBox::Sorted() const { return items_->Sorted(); }
void TComboBox::SetSorted(bool v) { items_->SetSorted(v); }
QComboBox* TComboBox::Combo() const { return static_cast<QComboBox*>(widget_.data()); }

QWidget* TComboBox::CreateWidget(QWidget* parent)
{
    auto* c = new ComboWidget(this, parent);
    // QComboBox emits activated only for a choice made by the user, even when the same item is
    // picked again, and not for an index set from code.
    QObject::connect(c, &QComboBox::activated, c, Guarded([this](int i) {
        if (!updating_) UserSelected(i);
    }));
    return c;
}

void TComboBox::InitWidget(QWidget* w)
{
    TWinControl::InitWidget(w);
    ApplyStyle();
}

// Rebuilds the widget's side from the stored style, limits and strings. Switching editability
// creates or removes the line edit, so its filter, length and connection have to be set up again
// here.
void TComboBox::ApplyStyle()
{
    QComboBox* c = Combo();
    if (!c) return;
    ++updating_;
    const bool editable = style_ == csDropDown || style_ == csSimple;
    c->setEditable(editable);
    if (editable) {
        QLineEdit* e = c->lineEdit();
        ControlEventFilter::AttachChild(e, this);
        // Zero stands for no limit in the control but would forbid all input in QLineEdit, so it
        // becomes 32767, that class's own default.
        e->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
        // A combo that was already editable keeps its line edit. Without this disconnect, each
        // further call would add a connection, and one keystroke would run UserEdited several
        // times.
        QObject::disconnect(e, &QLineEdit::textEdited, nullptr, nullptr);
        QObject::connect(e, &QLineEdit::textEdited, c, Guarded([this](const QString& s) {
            if (!updating_) UserEdited(s);
        }));
    }
    c->setMaxVisibleItems(dropDownCount_);
    c->clear();
    for (int i = 0; i < items_->Count(); ++i) c->addItem(items_->Get(i));
    --updating_;
    // Clearing and refilling made the combo choose its own index and text; this puts the control's
    // back.
    ApplyCurrent();
}

// Makes the widget show itemIndex_ and text_. The index has to go first, because setting it also
// overwrites the edit's text: for a typed "abc" that is no item, index -1 empties the edit and
// setEditText brings "abc" back. Equal text is left alone, since setting it would move the caret
// to the end.
void TComboBox::ApplyCurrent()
{
    QComboBox* c = Combo();
    if (!c) return;
    ++updating_;
    c->setCurrentIndex(itemIndex_);
    if (c->isEditable() && c->currentText() != text_) c->setEditText(text_);
    --updating_;
}

void TComboBox::SetText(const QString& s)
{
    QString v = charCase_ == ecUpperCase ? s.toUpper() : charCase_ == ecLowerCase ? s.toLower() : s;
    if (style_ == csDropDownList || style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable) {
        // A list without an edit shows only its items: the text picks the item.
        if (IsLoading()) { text_ = v; return; }
        int i = -1;
        for (int k = 0; k < items_->Count(); ++k)
            if (items_->Get(k) == v) { i = k; break; }
        // Text that matches no item leaves index and text as they were. The comparison is exact
        // and made after the case change, so "red" under ecUpperCase looks for "RED" and does not
        // find "Red".
        if (i >= 0) SetItemIndex(i);
        return;
    }
    text_ = v;
    // An index is kept only if the item found equals the text exactly; otherwise the text stands
    // on its own with index -1.
    itemIndex_ = items_->IndexOf(v) >= 0 && items_->Get(items_->IndexOf(v)) == v ? items_->IndexOf(v) : -1;
    ApplyCurrent();
}

void TComboBox::SetItemIndex(int i)
{
    if (IsLoading()) {
        pendingIndex_ = i;
        return;
    }
    if (i < -1 || i >= items_->Count()) IndexError(this, i, items_->Count());
    itemIndex_ = i;
    // The text follows the index, and -1 empties it. No event is fired for changes from code.
    text_ = i >= 0 ? items_->Get(i) : QString();
    ApplyCurrent();
}

// A valid stored index wins over stored text, since SetItemIndex replaces text_. With 5 items, a
// pending 2 is applied; a pending 7, -1 or -2 falls through to the text instead.
void TComboBox::Loaded()
{
    TWinControl::Loaded();
    const int pending = pendingIndex_;
    pendingIndex_ = -2;
    if (pending >= 0 && pending < items_->Count()) SetItemIndex(pending);
    else if (style_ == csDropDownList && !text_.isEmpty()) SetText(text_);
    else ApplyCurrent();
}

void TComboBox::SetStyle(TComboBoxStyle s)
{
    style_ = s;
    ApplyStyle();
}

void TComboBox::SetDropDownCount(int v)
{
    if (v < 1) throw EInvalidOperation(QStringLiteral("DropDownCount must be at least 1 (%1)").arg(v));
    dropDownCount_ = v;
    if (Combo()) Combo()->setMaxVisibleItems(v);
}

void TComboBox::SetMaxLength(int v)
{
    if (v < 0) throw EInvalidOperation(QStringLiteral("MaxLength cannot be negative (%1)").arg(v));
    maxLength_ = v;
    if (Combo() && Combo()->lineEdit()) Combo()->lineEdit()->setMaxLength(v > 0 ? v : 32767);
}

void TComboBox::SetCharCase(TEditCharCase c)
{
    charCase_ = c;
    // Passing the present text through SetText again applies the new case to it. A csDropDownList
    // shows its items as they are and is left out.
    if (style_ != csDropDownList) SetText(text_);
}

// Runs for each edit by the user: adjusts the case, stores the text, looks for an item equal to
// it, and reports the change.
void TComboBox::UserEdited(const QString& s)
{
    QString v = charCase_ == ecUpperCase ? s.toUpper() : charCase_ == ecLowerCase ? s.toLower() : s;
    if (v != s && Combo()->lineEdit()) {
        QLineEdit* e = Combo()->lineEdit();
        // setText moves the caret to the end, so its position is saved and put back. Typing "x"
        // between "A" and "B" in upper case gives "AXB" with the caret still after the X.
        const int pos = e->cursorPosition();
        ++updating_;
        e->setText(v);
        e->setCursorPosition(pos);
        --updating_;
    }
    text_ = v;
    // The index follows the typed text: the first item exactly equal to it, or -1.
    itemIndex_ = -1;
    for (int k = 0; k < items_->Count(); ++k)
        if (items_->Get(k) == v) { itemIndex_ = k; break; }
    Change();
}

// Index and text are stored before any handler runs. Click comes first, then OnSelect if it is
// assigned; OnChange is fired only when OnSelect is not.
void TComboBox::UserSelected(int index)
{
    if (index < 0 || index >= items_->Count()) return;
    itemIndex_ = index;
    text_ = items_->Get(index);
    Click();
    if (OnSelect) OnSelect.Call({SenderArg(this)});
    else Change();
}

void TComboBox::Change()
{
    if (OnChange) OnChange.Call({SenderArg(this)});
}

void TComboBox::ItemInserted(int index)
{
    if (itemIndex_ >= index) ++itemIndex_;
    if (!Combo()) return;
    ++updating_;
    Combo()->insertItem(index, items_->Get(index));
    --updating_;
    // Qt makes the first item added to an empty combo current. Applying the control's index again
    // undoes that when nothing was selected.
    ApplyCurrent();
}

void TComboBox::ItemDeleted(int index)
{
    if (itemIndex_ == index) itemIndex_ = -1;
    else if (itemIndex_ > index) --itemIndex_;
    if (!Combo()) return;
    ++updating_;
    Combo()->removeItem(index);
    --updating_;
    // When the current item is removed, QComboBox moves on to a neighbour; this returns it to -1.
    // text_ is untouched, so an editable combo goes on showing the old text.
    ApplyCurrent();
}

void TComboBox::ItemChanged(int index)
{
    if (!Combo()) return;
    ++updating_;
    Combo()->setItemText(index, items_->Get(index));
    --updating_;
}

void TComboBox::ItemsReset()
{
    // The index is kept by position, not by string: after a reset to 5 strings, 3 stays 3 and 7
    // becomes -1.
    if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
    if (!Combo()) return;
    ++updating_;
    Combo()->clear();
    for (int i = 0; i < items_->Count(); ++i) Combo()->addItem(items_->Get(i));
    --updating_;
    ApplyCurrent();
}
