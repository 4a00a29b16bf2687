/*
 * Declares controls whose property values live in their own fields, so they can be set before a Qt
 * widget exists. Where a widget holds a copy, Apply methods write to it, and InitWidget brings a
 * new widget up to date. Input travels the other way, from the widget's signal or event handler
 * into the field and on to Click() or Change(), which lead to the events. Labels and group boxes
 * paint themselves and need just a repaint when something changes. Update counters keep a
 * control's own writes to its widget from being taken for user input.
 */
#pragma once
// Standard controls: labels, buttons, edits, lists.
#include "Controls.h"
#include "ItemStrings.h"

// Draws its caption itself in Paint. No widget holds a copy of the text or colour, so the Apply
// hooks below ask for a repaint instead of passing values on.
class TCustomLabel : public TGraphicControl {
    VCL_DECLARE_CLASS(TCustomLabel)
public:
    explicit TCustomLabel(TComponent* owner);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout l);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool v);
    TWinControl* FocusControl() const { return focusControl_; }
    // The label does not own this control: no destructor here deletes it, and the pointer is
    // changed through SetReference rather than by plain assignment.
    void SetFocusControl(TWinControl* c) { SetReference(focusControl_, c); }
    MethodRef OnMouseEnter, OnMouseLeave;

    void Paint(QPainter& p) override;

protected:
    // Fits the bounds to the text when autoSize_ is on. Wrapped text keeps its width and changes
    // its height; unwrapped text takes the measured width.
    void AdjustSize() override;
    void ApplyText() override { Invalidate(); }
    void ApplyColor() override { Invalidate(); }
    void ApplyFont() override { TGraphicControl::ApplyFont(); Invalidate(); }
    // A flag added here changes both what Paint draws and the size AdjustSize measures.
    int TextFlags() const;

private:
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool wordWrap_ = false;
    bool transparent_ = false;
    bool showAccelChar_ = true;
    TWinControl* focusControl_ = nullptr;
};

class TLabel : public TCustomLabel {
    VCL_DECLARE_CLASS(TLabel)
public:
    using TCustomLabel::TCustomLabel;
};

// Push buttons: a click comes from the widget (mouse or keyboard) and passes the
// button's ModalResult to its form.
class TButtonControl : public TWinControl {
    VCL_DECLARE_CLASS(TButtonControl)
public:
    explicit TButtonControl(TComponent* owner);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v) { wordWrap_ = v; }
    // The widget reports its own clicks, through the clicked signal of a push button or
    // nextCheckState of a check box or radio button, so the mouse handling must not produce a
    // second one.
    bool ClickFromMouse() const override { return false; }

private:
    bool wordWrap_ = false;
};

class TButton : public TButtonControl {
    VCL_DECLARE_CLASS(TButton)
public:
    explicit TButton(TComponent* owner);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool v) { cancel_ = v; }
    bool Default() const { return default_; }
    // Takes effect on the widget at once if there is one; otherwise InitWidget applies the stored
    // value later.
    void SetDefault(bool v);
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult r) { modalResult_ = r; }
    void Click() override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void InitWidget(QWidget* w) override;
    void ApplyText() override;
    // Qt paints a push button's face from the Button role, while edits and lists use Base, the
    // role behind text entry.
    QPalette::ColorRole ColorRole() const override { return QPalette::Button; }

private:
    bool cancel_ = false;
    bool default_ = false;
    // With mrNone, Click() leaves the form's ModalResult alone, so the button just runs its
    // handler.
    TModalResult modalResult_ = mrNone;
};

// ----- edits ----------------------------------------------------------------------------

class QLineEdit;
class QTextEdit;
class TItemStrings;

// What single-line and multi-line edits share. Text lives here; the widget
// follows it, and what the user types comes back through WidgetTextEdited().
class TCustomEdit : public TWinControl {
    VCL_DECLARE_CLASS(TCustomEdit)
public:
    explicit TCustomEdit(TComponent* owner);
    // The properties edits publish (Publish finds them by name).
    static const PropInfo* ProtectedProperty(const char* name);
    QString GetText() const override { return text_; }
    // Applies CharCase first and compares afterwards. Under ecUpperCase, setting "abc" when the
    // text is already "ABC" changes nothing and raises no OnChange.
    void SetText(const QString& s) override;

    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool v) { autoSelect_ = v; }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle s);
    TEditCharCase CharCase() const { return charCase_; }
    // Converts the existing text as well. Going back to ecNormal does not bring the earlier
    // letters back, because only the converted text is kept.
    void SetCharCase(TEditCharCase c);
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool v) { hideSelection_ = v; }
    int MaxLength() const { return maxLength_; }
    // 0 means no limit. A negative value raises EInvalidOperation and leaves the old limit in
    // place.
    void SetMaxLength(int v);
    bool OEMConvert() const { return oemConvert_; }
    void SetOEMConvert(bool v) { oemConvert_ = v; }
    char16_t PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char16_t c);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    bool Modified() const { return modified_; }
    // Typing turns the flag on. Setting the text from code does not turn it off, so a caller that
    // wants a fresh start resets it here.
    void SetModified(bool v) { modified_ = v; }
    MethodRef OnChange;

    void Clear() { SetText(QString()); }
    // Works on the widget's selection, so it has no effect before the widget exists.
    void SelectAll();
    // Raises OnChange for typing and for changes made by code outside loading, so an override sees
    // both.
    virtual void Change();

    // The text the user typed (already through CharCase and MaxLength).
    void WidgetTextEdited(const QString& s);

protected:
    void InitWidget(QWidget* w) override;
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    void AdjustSize() override;
    // Returns the text as CharCase wants it. Text from code and text from typing both pass through
    // here before they are stored.
    QString Cased(const QString& s) const;
    virtual void ApplyEditOptions();  // read-only, max length, password, border on the widget
    // Above zero while the control itself writes to the widget, so that the widget's change
    // signals are not treated as typing. It is a counter, so updates may nest; each increment
    // needs its decrement.
    int updatingWidget_ = 0;

private:
    // The text of a single-line edit, already converted by Cased(). TMemo overrides GetText and
    // SetText and keeps its text in lines_ instead.
    QString text_;
    bool autoSelect_ = true;
    TBorderStyle borderStyle_ = bsSingle;
    TEditCharCase charCase_ = ecNormal;
    bool hideSelection_ = true;
    int maxLength_ = 0;
    bool oemConvert_ = false;
    // 0 shows the text as typed; TEdit switches to password echo for any other value.
    char16_t passwordChar_ = 0;
    bool readOnly_ = false;
    bool modified_ = false;
};

// Single-line edit over a QLineEdit. The widget enforces the length limit and the password echo,
// while the signal handler set up in CreateWidget applies CharCase.
class TEdit : public TCustomEdit {
    VCL_DECLARE_CLASS(TEdit)
public:
    explicit TEdit(TComponent* owner);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void ApplyText() override;
    void ApplyEditOptions() override;
    // Null until the widget exists, so callers test widget_ first. The cast relies on CreateWidget
    // returning a QLineEdit.
    QLineEdit* Line() const;
};

// Multi-line edit whose text is a list of lines. A change from code goes from lines_ through
// LinesChanged and ApplyText to the widget; typing goes from the widget through UserEdited to
// lines_.
class TMemo : public TCustomEdit {
    VCL_DECLARE_CLASS(TMemo)
public:
    explicit TMemo(TComponent* owner);
    // Defined in the source file, where MemoLines is a complete type; the unique_ptr below cannot
    // delete it from here.
    ~TMemo() override;
    // Joins the lines with CR LF, although the widget uses a single LF. The lines "a", "b" and "c"
    // give a string of 7 characters.
    QString GetText() const override;
    void SetText(const QString& s) override;

    // Gives out the memo's own list, not a copy, so edits to it show up in the widget and raise
    // OnChange.
    TStrings* Lines() const;
    // Fills the memo's list from s through Assign. The memo keeps its own list object and does not
    // take over s.
    void SetLines(TStrings* s);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle s);
    bool WantReturns() const { return wantReturns_; }
    // Storing is enough: the widget asks for this value on each press of Return or Enter. WantTabs
    // differs, as it has to be passed on to Qt.
    void SetWantReturns(bool v) { wantReturns_ = v; }
    bool WantTabs() const { return wantTabs_; }
    void SetWantTabs(bool v);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void ApplyText() override;
    void ApplyEditOptions() override;
    // A memo's height does not follow its font, so the single-line sizing of the base class is
    // switched off.
    void AdjustSize() override {}

private:
    friend class MemoWidget;
    class MemoLines;
    void LinesChanged();
    void UserEdited();
    QTextEdit* Edit() const;
    std::unique_ptr<MemoLines> lines_;
    TAlignment alignment_ = taLeftJustify;
    TScrollStyle scrollBars_ = ssNone;
    bool wantReturns_ = true;
    bool wantTabs_ = false;
    bool wordWrap_ = true;
};

// ----- check boxes and radio buttons -----------------------------------------------------

VCL_ENUM(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed)

class TCheckBox : public TButtonControl {
    VCL_DECLARE_CLASS(TCheckBox)
public:
    explicit TCheckBox(TComponent* owner);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    bool AllowGrayed() const { return allowGrayed_; }
    // Toggle() reads this at the next click. A box that is already grayed stays so when the option
    // is turned off.
    void SetAllowGrayed(bool v) { allowGrayed_ = v; }
    bool Checked() const { return state_ == cbChecked; }
    // Two values mapped onto three states: a grayed box reads as not checked, yet
    // SetChecked(false) still moves it to cbUnchecked and counts as a change.
    void SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const { return state_; }
    void SetState(TCheckBoxState s);  // a change raises OnClick, as on the original platform
    // The user's click: unchecked -> (grayed when allowed) -> checked -> unchecked.
    virtual void Toggle();

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void InitWidget(QWidget* w) override;
    void ApplyText() override;
    void ApplyState();

private:
    // Tells on which side of the box the text stands, and the default puts it on the right. It
    // does not align the text within the control.
    TAlignment alignment_ = taRightJustify;
    bool allowGrayed_ = false;
    TCheckBoxState state_ = cbUnchecked;
};

// Exclusion is the control's own work: SetChecked walks the children of the parent, and Qt's
// automatic exclusion is turned off in the widget. Buttons with different parents therefore do not
// affect each other.
class TRadioButton : public TButtonControl {
    VCL_DECLARE_CLASS(TRadioButton)
public:
    explicit TRadioButton(TComponent* owner);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    bool Checked() const { return checked_; }
    // Checking one unchecks the radio buttons beside it and raises OnClick.
    void SetChecked(bool v);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void InitWidget(QWidget* w) override;
    void ApplyText() override;
    void ApplyChecked();

private:
    TAlignment alignment_ = taRightJustify;
    bool checked_ = false;
};

// ----- group box ------------------------------------------------------------------------

class TCustomGroupBox : public TCustomControl {
    VCL_DECLARE_CLASS(TCustomGroupBox)
public:
    explicit TCustomGroupBox(TComponent* owner);
    // Keeps room for the caption at the top and for the frame on all sides.
    QRect AdjustClientRect() const override;
    void Paint(QPainter& p) override;

protected:
    void ApplyText() override { Invalidate(); }
    void ApplyColor() override { Invalidate(); }
    void InitWidget(QWidget* w) override;
};

class TGroupBox : public TCustomGroupBox {
    VCL_DECLARE_CLASS(TGroupBox)
public:
    using TCustomGroupBox::TCustomGroupBox;
};

// ----- scroll bar -----------------------------------------------------------------------

VCL_ENUM(TScrollBarKind, sbHorizontal, sbVertical)
VCL_ENUM(TScrollCode, scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll)

namespace rtti {
const TypeInfo* TypeScrollEvent();
}

class TScrollBar : public TWinControl {
    VCL_DECLARE_CLASS(TScrollBar)
public:
    explicit TScrollBar(TComponent* owner);
    TScrollBarKind Kind() const { return kind_; }
    void SetKind(TScrollBarKind k);
    int Min() const { return min_; }
    // The setters for Min, Max and Position hand the other two values on unchanged, so one rule
    // covers them and their order matters. To go from 0..100 to 200..300, set Max first: Min 200
    // with Max still 100 breaks the rule stated at SetParams.
    void SetMin(int v) { SetParams(position_, v, max_); }
    int Max() const { return max_; }
    void SetMax(int v) { SetParams(position_, min_, v); }
    int Position() const { return position_; }
    void SetPosition(int v) { SetParams(v, min_, max_); }
    int PageSize() const { return pageSize_; }
    void SetPageSize(int v);
    int SmallChange() const { return smallChange_; }
    void SetSmallChange(int v);
    int LargeChange() const { return largeChange_; }
    void SetLargeChange(int v);
    // Position is brought into [Min, Max]; Max below Min or the page raises EInvalidOperation.
    void SetParams(int position, int min, int max);
    MethodRef OnChange, OnScroll;
    void Loaded() override;

    // The user moved the thumb or pressed an arrow or the track.
    void UserScrolled(TScrollCode code, int pos);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void InitWidget(QWidget* w) override;
    void ApplyRange();
    virtual void Change();

private:
    TScrollBarKind kind_ = sbHorizontal;
    // The starting values obey the rule at SetParams: position 0 lies within 0..100 and there is
    // no page.
    int min_ = 0, max_ = 100, position_ = 0, pageSize_ = 0, smallChange_ = 1, largeChange_ = 1;
    int updating_ = 0;
};

// ----- list box and combo box ------------------------------------------------------------

VCL_ENUM(TListBoxStyle, lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw)
VCL_ENUM(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable)

class QListWidget;
class QComboBox;

// Host is a protected base, so the item notifications stay out of the public interface and outside
// code cannot use a list box as a Host.
class TCustomListBox : public TWinControl, protected TItemStrings::Host {
    VCL_DECLARE_CLASS(TCustomListBox)
public:
    explicit TCustomListBox(TComponent* owner);
    // The properties list boxes publish (Publish finds them by name).
    static const PropInfo* ProtectedProperty(const char* name);
    ~TCustomListBox() override;

    TStrings* Items() const;
    void SetItems(TStrings* s);
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int i);  // -1 or an item; else EListError
    int Count() const;
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle s);
    int Columns() const { return columns_; }
    void SetColumns(int n);
    bool ExtendedSelect() const { return extendedSelect_; }
    void SetExtendedSelect(bool v);
    bool IntegralHeight() const { return integralHeight_; }
    void SetIntegralHeight(bool v) { integralHeight_ = v; }
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int v);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool v);
    bool Sorted() const;
    void SetSorted(bool v);
    TListBoxStyle Style() const { return style_; }
    void SetStyle(TListBoxStyle s) { style_ = s; Invalidate(); }
    int TabWidth() const { return tabWidth_; }
    void SetTabWidth(int v) { tabWidth_ = v; }
    MethodRef OnDrawItem, OnMeasureItem;

    bool Selected(int index) const;
    void SetSelected(int index, bool v);
    int SelCount() const;
    void Clear();
    void Loaded() override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void InitWidget(QWidget* w) override;
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    QListWidget* List() const;
    void ApplyLayout();
    virtual void SetupItem(int index);  // a new widget item takes the list's per-item look
    void ItemInserted(int index) override;
    void ItemDeleted(int index) override;
    void ItemChanged(int index) override;
    void ItemsReset() override;
    void UserSelected();
    // Owned by the control and freed with it.
    std::unique_ptr<TItemStrings> items_;
    int updating_ = 0;

private:
    int itemIndex_ = -1;
    int pendingIndex_ = -2;  // ItemIndex read before Items while loading
    std::vector<bool> selected_;
    TBorderStyle borderStyle_ = bsSingle;
    int columns_ = 0;
    bool extendedSelect_ = true;
    bool integralHeight_ = false;
    int itemHeight_ = 16;
    bool multiSelect_ = false;
    TListBoxStyle style_ = lbStandard;
    int tabWidth_ = 0;
};

class TListBox : public TCustomListBox {
    VCL_DECLARE_CLASS(TListBox)
public:
    using TCustomListBox::TCustomListBox;
};

class TComboBox : public TWinControl, protected TItemStrings::Host {
    VCL_DECLARE_CLASS(TComboBox)
public:
    explicit TComboBox(TComponent* owner);
    ~TComboBox() override;
    // Answers from the control's own field, so it works without a widget.
    QString GetText() const override { return text_; }
    void SetText(const QString& s) override;

    TStrings* Items() const;
    void SetItems(TStrings* s);
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int i);  // -1 or an item; else EListError
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle s);
    bool Sorted() const;
    void SetSorted(bool v);
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int v);
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int v);
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase c);
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int v) { itemHeight_ = v; }
    MethodRef OnChange, OnSelect, OnDropDown, OnCloseUp, OnDrawItem, OnMeasureItem;
    void Loaded() override;

    // What the user did in the widget.
    void UserEdited(const QString& s);
    void UserSelected(int index);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void InitWidget(QWidget* w) override;
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    QComboBox* Combo() const;
    void ApplyStyle();
    void ApplyCurrent();
    virtual void Change();
    void ItemInserted(int index) override;
    void ItemDeleted(int index) override;
    void ItemChanged(int index) override;
    void ItemsReset() override;

private:
    friend class ComboWidget;
    std::unique_ptr<TItemStrings> items_;
    QString text_;
    int itemIndex_ = -1;
    // The start value lies outside what SetItemIndex accepts, where -1 already stands for no item,
    // so it cannot be mistaken for an index.
    int pendingIndex_ = -2;
    TComboBoxStyle style_ = csDropDown;
    int dropDownCount_ = 8;
    int maxLength_ = 0;
    TEditCharCase charCase_ = ecNormal;
    int itemHeight_ = 16;
    int updating_ = 0;
};
