// Edits, memos, check boxes, radio buttons, group boxes and scroll bars.
#include "ControlWidgets.h"
#include "ApplicationEvents.h"
#include "StdCtrls.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextEdit>

namespace {
// Stores the pointer as TObject* whatever the sender's class, so the receiver can read the same
// type from the variant each time.
QVariant SenderArg(TObject* o) { return QVariant::fromValue<TObject*>(o); }
} // namespace

// ----- TCustomEdit ----------------------------------------------------------------------

VCL_DEFINE_ABSTRACT_CLASS(TCustomEdit, TWinControl, NoProperties<TCustomEdit>)

const PropInfo* TCustomEdit::ProtectedProperty(const char* name)
{
    // Built on the first call and kept for the life of the program, because callers hold pointers
    // to the properties inside it. This class publishes none of them itself; TEdit and TMemo pick
    // the ones they want by name.
    static const ClassInfo* info = [] {
        auto* ci = new ClassInfo(QStringLiteral("(published by edits)"), nullptr, nullptr);
        ClassBuilder<TCustomEdit> b(*ci);
        b.Bool<&TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect>("AutoSelect", true);
        b.Enum<&TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle>("BorderStyle", bsSingle);
        b.Enum<&TCustomEdit::CharCase, &TCustomEdit::SetCharCase>("CharCase", ecNormal);
        b.Bool<&TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection>("HideSelection", true);
        b.Int<&TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength>("MaxLength", 0);
        b.Bool<&TCustomEdit::OEMConvert, &TCustomEdit::SetOEMConvert>("OEMConvert", false);
        b.Ord<&TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar>("PasswordChar", rtti::TypeChar(), 0);
        b.Bool<&TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly>("ReadOnly", false);
        b.Event<&TCustomEdit::OnChange>("OnChange");
        return ci;
    }();
    return info->FindPropertyExact(QString::fromLatin1(name));
}

VCL_DEFINE_CLASS(TEdit, TCustomEdit, [](ClassBuilder<TEdit>& b) {
    using namespace controls;
    Publish(b, {"Align", "Anchors"});
    Publish(b, {"AutoSelect"});
    Publish(b, "AutoSize", true);
    Publish(b, {"BiDiMode"});
    Publish(b, {"BorderStyle"});
    Publish(b, {"CharCase"});
    Publish(b, {"Color", "Constraints", "Ctl3D", "DragCursor", "DragKind", "DragMode", "Enabled", "Font"});
    Publish(b, {"HideSelection"});
    Publish(b, {"MaxLength"});
    Publish(b, {"OEMConvert"});
    Publish(b, {"ParentBiDiMode"});
    Publish(b, "ParentColor", false);
    Publish(b, {"ParentCtl3D", "ParentFont", "ParentShowHint"});
    Publish(b, {"PasswordChar"});
    Publish(b, {"PopupMenu"});
    Publish(b, {"ReadOnly"});
    Publish(b, {"ShowHint", "TabOrder"});
    Publish(b, "TabStop", true);
    Publish(b, {"Text", "Visible"});
    Publish(b, {"OnChange"});
    Publish(b, {"OnClick", "OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter",
                "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp",
                "OnStartDrag"});
})

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner)
{
    // Edits ask for csClickEvents, unlike the buttons, since QLineEdit and QTextEdit have no
    // clicked signal to take a click from.
    controlStyle_ = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight};
    SetBounds(0, 0, 121, 21);
    SetTabStop(true);
    SetColor(clWindow);
    autoSize_ = true;
}

QString TCustomEdit::Cased(const QString& s) const
{
    switch (charCase_) {
    case ecUpperCase: return s.toUpper();
    case ecLowerCase: return s.toLower();
    default: return s;
    }
}

void TCustomEdit::SetText(const QString& s)
{
    // Convert before comparing, or text that differs only by its case would count as a change
    // again and again.
    const QString v = Cased(s);
    if (v == text_) return;
    // Store first: ApplyText reads the text back through GetText, and an OnChange handler must see
    // the new value.
    text_ = v;
    ApplyText();
    // Loading a form fills in the text without raising OnChange.
    if (!IsLoading()) Change();
}

void TCustomEdit::WidgetTextEdited(const QString& s)
{
    // The widget already shows this text, so there is no ApplyText here. Writing it back would
    // only risk moving the cursor.
    text_ = s;
    modified_ = true;
    Change();
}

void TCustomEdit::Change()
{
    if (OnChange) OnChange.Call({SenderArg(this)});
}

void TCustomEdit::SetBorderStyle(TBorderStyle s)
{
    borderStyle_ = s;
    ApplyEditOptions();
    AdjustSize();
}

void TCustomEdit::SetCharCase(TEditCharCase c)
{
    if (c == charCase_) return;
    charCase_ = c;
    // Runs the present text through Cased() again. GetText and SetText are virtual, so in a memo
    // this converts the lines.
    SetText(GetText());
}

void TCustomEdit::SetMaxLength(int v)
{
    // Checked before anything is stored, so a value such as -1 leaves both the old limit and the
    // widget untouched.
    if (v < 0) throw EInvalidOperation(QStringLiteral("MaxLength cannot be negative (%1)").arg(v));
    maxLength_ = v;
    ApplyEditOptions();
}

void TCustomEdit::SetPasswordChar(char16_t c)
{
    passwordChar_ = c;
    ApplyEditOptions();
}

void TCustomEdit::SetReadOnly(bool v)
{
    readOnly_ = v;
    ApplyEditOptions();
}

void TCustomEdit::SelectAll()
{
    // The actual widget class decides, so TEdit and TMemo share this method. Without a widget both
    // casts give null and nothing happens.
    if (auto* l = qobject_cast<QLineEdit*>(widget_.data())) l->selectAll();
    else if (auto* t = qobject_cast<QTextEdit*>(widget_.data())) t->selectAll();
}

void TCustomEdit::InitWidget(QWidget* w)
{
    TWinControl::InitWidget(w);
    // Options set before the widget existed were only stored; this passes them on. The call is
    // virtual and reaches the version in TEdit or TMemo.
    ApplyEditOptions();
}

void TCustomEdit::ApplyEditOptions() {}

void TCustomEdit::AdjustSize()
{
    if (!autoSize_ || IsLoading()) return;
    // The height the font needs, plus the 3-D border.
    const int h = QFontMetrics(Font()->ToQFont()).height() + (borderStyle_ == bsSingle ? 8 : 2);
    // Only the height changes. A font 13 pixels high gives 21 with a border and 15 without, which
    // is why SetBorderStyle calls this too.
    SetBounds(Left(), Top(), Width(), h);
}

// ----- TEdit ----------------------------------------------------------------------------

TEdit::TEdit(TComponent* owner) : TCustomEdit(owner) {}

QLineEdit* TEdit::Line() const { return static_cast<QLineEdit*>(widget_.data()); }

QWidget* TEdit::CreateWidget(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    // QLineEdit emits textEdited for the user's changes and not for setText, so text set from code
    // does not come through here.
    QObject::connect(e, &QLineEdit::textEdited, e, Guarded([this, e](const QString& s) {
        if (updatingWidget_) return;
        QString v = Cased(s);
        if (v != s) {
            // setText moves the cursor to the end. If "b" is typed into "AC" under ecUpperCase,
            // the widget holds "AbC" with the cursor at 2; the text becomes "ABC" and the cursor
            // returns to 2 instead of jumping to 3.
            const int pos = e->cursorPosition();
            ++updatingWidget_;
            e->setText(v);
            e->setCursorPosition(pos);
            --updatingWidget_;
        }
        // Called after the counter is back down, with the converted text, so an OnChange handler
        // sees what the widget shows.
        WidgetTextEdited(v);
    }));
    return e;
}

void TEdit::ApplyText()
{
    if (!widget_) return;
    ++updatingWidget_;
    // Equal text is not written again, because setText would move the cursor and drop the
    // selection and the undo history.
    if (Line()->text() != TCustomEdit::GetText()) Line()->setText(TCustomEdit::GetText());
    --updatingWidget_;
}

void TEdit::ApplyEditOptions()
{
    if (!widget_) return;
    QLineEdit* e = Line();
    e->setReadOnly(ReadOnly());
    // MaxLength 0 means no limit for the control but would allow no characters in QLineEdit, so
    // Qt's own default of 32767 takes its place.
    e->setMaxLength(MaxLength() > 0 ? MaxLength() : 32767);
    // Only zero or non-zero matters here. Qt draws its own mask character, not the one stored in
    // PasswordChar.
    e->setEchoMode(PasswordChar() ? QLineEdit::Password : QLineEdit::Normal);
    e->setFrame(BorderStyle() == bsSingle);
}

// ----- TMemo ----------------------------------------------------------------------------

class TMemo::MemoLines : public TStringList {
public:
    // Routes changes to the list to the memo, whether they come through Lines, SetText or the
    // memo's own update after typing.
    explicit MemoLines(TMemo* memo) { OnChange = [memo] { memo->LinesChanged(); }; }
};

// Return and Tab go to the form when the memo does not want them.
class MemoWidget : public QTextEdit {
public:
    MemoWidget(TMemo* memo, QWidget* parent) : QTextEdit(parent), memo_(memo) {}

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Ignoring the event lets Qt offer the key to the parent widget. With Ctrl held, the key
        // still goes to QTextEdit. Tab is not handled here but by setTabChangesFocus in
        // ApplyEditOptions.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !memo_->WantReturns() &&
            !(e->modifiers() & Qt::ControlModifier)) {
            e->ignore();
            return;
        }
        QTextEdit::keyPressEvent(e);
    }

private:
    TMemo* memo_;
};

// Takes what TEdit publishes from the shared edit properties except AutoSelect and PasswordChar,
// and adds the memo's own.
VCL_DEFINE_CLASS(TMemo, TCustomEdit, [](ClassBuilder<TMemo>& b) {
    using namespace controls;
    Publish(b, {"Align"});
    b.Enum<&TMemo::Alignment, &TMemo::SetAlignment>("Alignment", taLeftJustify);
    Publish(b, {"Anchors", "BiDiMode"});
    Publish(b, {"BorderStyle"});
    Publish(b, {"CharCase"});
    Publish(b, {"Color", "Constraints", "Ctl3D", "DragCursor", "DragKind", "DragMode", "Enabled", "Font"});
    Publish(b, {"HideSelection"});
    b.Obj<&TMemo::Lines, &TMemo::SetLines>("Lines", VCL_CLASS_TYPE(TStrings));
    Publish(b, {"MaxLength"});
    Publish(b, {"OEMConvert"});
    Publish(b, {"ParentBiDiMode"});
    Publish(b, "ParentColor", false);
    Publish(b, {"ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu"});
    Publish(b, {"ReadOnly"});
    b.Enum<&TMemo::ScrollBars, &TMemo::SetScrollBars>("ScrollBars", ssNone);
    Publish(b, {"ShowHint", "TabOrder"});
    Publish(b, "TabStop", true);
    Publish(b, {"Visible"});
    b.Bool<&TMemo::WantReturns, &TMemo::SetWantReturns>("WantReturns", true);
    b.Bool<&TMemo::WantTabs, &TMemo::SetWantTabs>("WantTabs", false);
    b.Bool<&TMemo::WordWrap, &TMemo::SetWordWrap>("WordWrap", true);
    Publish(b, {"OnChange"});
    Publish(b, {"OnClick", "OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter",
                "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp",
                "OnStartDrag"});
})

TMemo::TMemo(TComponent* owner) : TCustomEdit(owner), lines_(new MemoLines(this))
{
    SetBounds(0, 0, 185, 89);
    // The TCustomEdit constructor has just turned this on for single-line edits.
    autoSize_ = false;
}

TMemo::~TMemo()
{
    // The callback holds a plain pointer to this memo. Cutting it first means nothing the list
    // does while it is being destroyed can call back into a memo that is half gone.
    lines_->OnChange = nullptr;
}

TStrings* TMemo::Lines() const { return lines_.get(); }
void TMemo::SetLines(TStrings* s) { lines_->Assign(s); }

QString TMemo::GetText() const { return lines_->ToStringList().join(QStringLiteral("\r\n")); }

void TMemo::SetText(const QString& s)
{
    QString v = Cased(s);
    // CR LF must be replaced before the lone CR, or each CR LF would become two line breaks.
    // "a\r\nb\rc" ends up as the three lines a, b and c.
    v.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    // Splitting an empty string would give one empty line, so empty text is turned into an empty
    // list. The widget and OnChange follow through LinesChanged.
    lines_->SetStrings(v.isEmpty() ? QStringList() : v.split(u'\n'));
}

QTextEdit* TMemo::Edit() const { return static_cast<QTextEdit*>(widget_.data()); }

void TMemo::LinesChanged()
{
    // The change came from UserEdited: the widget already shows the text, and UserEdited raises
    // OnChange itself.
    if (updatingWidget_) return;
    ApplyText();
    if (!IsLoading()) Change();
}

void TMemo::UserEdited()
{
    QTextEdit* e = Edit();
    QString t = e->toPlainText();
    QString v = Cased(t);
    // A line break counts as one character here. With MaxLength 5, "ab\ncde" has 6 and is cut to
    // "ab\ncd". QTextEdit has no length limit of its own, so the cut is made after the edit.
    if (MaxLength() > 0 && v.size() > MaxLength()) v.truncate(MaxLength());
    // Covers both writes below: setPlainText emits textChanged again, and SetStrings calls
    // LinesChanged. Without the count, the first would re-enter this method.
    ++updatingWidget_;
    if (v != t) {
        // The cut may have removed the place where the cursor stood, and setPlainText resets it,
        // so the old position is limited to the new length and set again.
        const int pos = std::min<int>(e->textCursor().position(), int(v.size()));
        e->setPlainText(v);
        QTextCursor c = e->textCursor();
        c.setPosition(pos);
        e->setTextCursor(c);
    }
    lines_->SetStrings(v.isEmpty() ? QStringList() : v.split(u'\n'));
    // Must come before Change(): if an OnChange handler edits Lines while the count is up,
    // LinesChanged ignores it and the widget does not follow.
    --updatingWidget_;
    SetModified(true);
    Change();
}

QWidget* TMemo::CreateWidget(QWidget* parent)
{
    auto* e = new MemoWidget(this, parent);
    // Pasted text loses its formatting, which the plain lines in lines_ could not hold.
    e->setAcceptRichText(false);
    // textChanged, unlike a line edit's textEdited, is also emitted when code sets the text, so
    // the counter has to tell the two apart.
    QObject::connect(e, &QTextEdit::textChanged, e, Guarded([this] {
        if (!updatingWidget_) UserEdited();
    }));
    // A QTextEdit receives mouse input on its viewport, a child widget, so that has to be attached
    // to the control as well.
    ControlEventFilter::AttachChild(e->viewport(), this);
    return e;
}

void TMemo::ApplyText()
{
    if (!widget_) return;
    ++updatingWidget_;
    // Joined with a single LF because toPlainText uses it. Comparing with GetText(), which has CR
    // LF, would find a difference in any text of two or more lines and reset cursor and undo
    // history for nothing.
    const QString t = lines_->ToStringList().join(u'\n');
    if (Edit()->toPlainText() != t) Edit()->setPlainText(t);
    --updatingWidget_;
}

void TMemo::ApplyEditOptions()
{
    if (!widget_) return;
    QTextEdit* e = Edit();
    e->setReadOnly(ReadOnly());
    e->setFrameShape(BorderStyle() == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
    // Reversed on purpose: a memo that wants tabs must not let Tab move the focus.
    e->setTabChangesFocus(!wantTabs_);
    e->setLineWrapMode(wordWrap_ ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    const bool h = scrollBars_ == ssHorizontal || scrollBars_ == ssBoth;
    const bool v = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
    e->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    e->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // Changes a copy of the present option, so settings other than the alignment are kept.
    QTextOption opt = e->document()->defaultTextOption();
    opt.setAlignment(alignment_ == taRightJustify ? Qt::AlignRight : alignment_ == taCenter ? Qt::AlignHCenter : Qt::AlignLeft);
    e->document()->setDefaultTextOption(opt);
}

void TMemo::SetAlignment(TAlignment a) { alignment_ = a; ApplyEditOptions(); }
void TMemo::SetScrollBars(TScrollStyle s) { scrollBars_ = s; ApplyEditOptions(); }
void TMemo::SetWantTabs(bool v) { wantTabs_ = v; ApplyEditOptions(); }
void TMemo::SetWordWrap(bool v) { wordWrap_ = v; ApplyEditOptions(); }

// ----- TCheckBox ------------------------------------------------------------------------

namespace {
// The widget's own click goes through the control, so the control decides the next state.
class CheckWidget : public QCheckBox {
public:
    CheckWidget(TCheckBox* c, QWidget* parent) : QCheckBox(parent), c_(c) {}
protected:
    // Qt calls this for a click by mouse or keyboard. The base version is not called, so the
    // widget changes only when SetState writes to it; that write does not come back here.
    void nextCheckState() override { c_->Toggle(); }
private:
    TCheckBox* c_;
};

class RadioWidget : public QRadioButton {
public:
    // The control unchecks the neighbours itself. With Qt's exclusion left on, widgets could
    // change without checked_ following.
    RadioWidget(TRadioButton* c, QWidget* parent) : QRadioButton(parent), c_(c) { setAutoExclusive(false); }
protected:
    void nextCheckState() override
    {
        // A click on a button that is already checked must not clear it, so it stays on and raises
        // no OnClick.
        if (!c_->Checked()) c_->SetChecked(true);
        else setChecked(true);
    }
private:
    TRadioButton* c_;
};

void ApplyButtonSide(QWidget* w, TAlignment a)
{
    // Text left of the box is the mirrored layout.
    w->setLayoutDirection(a == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}
} // namespace

VCL_DEFINE_CLASS(TCheckBox, TButtonControl, [](ClassBuilder<TCheckBox>& b) {
    using namespace controls;
    b.Enum<&TCheckBox::Alignment, &TCheckBox::SetAlignment>("Alignment", taRightJustify);
    b.Bool<&TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed>("AllowGrayed", false);
    Publish(b, {"Anchors", "BiDiMode", "Caption"});
    // Derived from state_ and unable to express cbGrayed, which reads as false. State, below,
    // holds the full value.
    b.Bool<&TCheckBox::Checked, &TCheckBox::SetChecked>("Checked", false).NoStore();
    Publish(b, {"Color", "Constraints", "Ctl3D", "DragCursor", "DragKind", "DragMode", "Enabled", "Font",
                "ParentBiDiMode", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu",
                "ShowHint"});
    b.Enum<&TCheckBox::State, &TCheckBox::SetState>("State", cbUnchecked);
    Publish(b, {"TabOrder"});
    Publish(b, "TabStop", true);
    Publish(b, {"Visible"});
    b.Bool<&TButtonControl::WordWrap, &TButtonControl::SetWordWrap>("WordWrap", false);
    Publish(b, {"OnClick", "OnContextPopup", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit",
                "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDrag"});
})

TCheckBox::TCheckBox(TComponent* owner) : TButtonControl(owner)
{
    controlStyle_ = {csSetCaption, csDoubleClicks};
    SetBounds(0, 0, 97, 17);
}

QWidget* TCheckBox::CreateWidget(QWidget* parent) { return new CheckWidget(this, parent); }

void TCheckBox::InitWidget(QWidget* w)
{
    TButtonControl::InitWidget(w);
    // QCheckBox does not fill the area behind its box and text, so the palette background is
    // turned on to show the control's colour.
    w->setAutoFillBackground(true);
    ApplyButtonSide(w, alignment_);
    ApplyState();
}

void TCheckBox::ApplyText()
{
    if (widget_) static_cast<QCheckBox*>(widget_.data())->setText(GetText());
}

void TCheckBox::ApplyState()
{
    if (!widget_) return;
    auto* c = static_cast<QCheckBox*>(widget_.data());
    // Code may set cbGrayed even when the user cannot reach it, so a gray box is tristate whatever
    // allowGrayed_ says.
    c->setTristate(allowGrayed_ || state_ == cbGrayed);
    c->setCheckState(state_ == cbChecked ? Qt::Checked : state_ == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
}

void TCheckBox::SetAlignment(TAlignment a)
{
    alignment_ = a;
    if (widget_) ApplyButtonSide(widget_, a);
}

void TCheckBox::SetState(TCheckBoxState s)
{
    // Setting the present state again raises no click, so a handler that repeats the assignment
    // does not loop.
    if (s == state_) return;
    state_ = s;
    ApplyState();
    // The field and the widget are already up to date, so an OnClick handler reads the new state.
    // Loading raises no click.
    if (!IsLoading()) Click();
}

void TCheckBox::Toggle()
{
    switch (state_) {
    case cbUnchecked: SetState(allowGrayed_ ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    // Leads on to checked even if gray is not allowed, so a box grayed by code is not stuck.
    case cbGrayed: SetState(cbChecked); break;
    }
}

// ----- TRadioButton -----------------------------------------------------------------------

VCL_DEFINE_CLASS(TRadioButton, TButtonControl, [](ClassBuilder<TRadioButton>& b) {
    using namespace controls;
    Publish(b, {"Align"});
    b.Enum<&TRadioButton::Alignment, &TRadioButton::SetAlignment>("Alignment", taRightJustify);
    Publish(b, {"Anchors", "BiDiMode", "Caption"});
    b.Bool<&TRadioButton::Checked, &TRadioButton::SetChecked>("Checked", false);
    Publish(b, {"Color", "Constraints", "Ctl3D", "DragCursor", "DragKind", "DragMode", "Enabled", "Font",
                "ParentBiDiMode", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu",
                "ShowHint", "TabOrder", "TabStop", "Visible"});
    b.Bool<&TButtonControl::WordWrap, &TButtonControl::SetWordWrap>("WordWrap", false);
    Publish(b, {"OnClick", "OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter",
                "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp",
                "OnStartDrag"});
})

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner)
{
    controlStyle_ = {csSetCaption, csDoubleClicks};
    SetBounds(0, 0, 113, 17);
    // Reverses the true set by the TButtonControl constructor.
    SetTabStop(false);
}

QWidget* TRadioButton::CreateWidget(QWidget* parent) { return new RadioWidget(this, parent); }

void TRadioButton::InitWidget(QWidget* w)
{
    TButtonControl::InitWidget(w);
    w->setAutoFillBackground(true);
    ApplyButtonSide(w, alignment_);
    ApplyChecked();
}

void TRadioButton::ApplyText()
{
    if (widget_) static_cast<QRadioButton*>(widget_.data())->setText(GetText());
}

void TRadioButton::ApplyChecked()
{
    if (widget_) static_cast<QRadioButton*>(widget_.data())->setChecked(checked_);
}

void TRadioButton::SetAlignment(TAlignment a)
{
    alignment_ = a;
    if (widget_) ApplyButtonSide(widget_, a);
}

void TRadioButton::SetChecked(bool v)
{
    if (v == checked_) return;
    checked_ = v;
    ApplyChecked();
    // Unchecking ends here: no OnClick, and no walk over the neighbours. This is also what stops
    // the calls below from running on without end.
    if (!v) return;
    // If A is checked and B gets clicked, B is marked first, then A is cleared while C, already
    // off, returns at once. Without a parent there is no group and only this button changes.
    if (TWinControl* p = Parent())
        for (int i = 0; i < p->ControlCount(); ++i)
            if (auto* r = As<TRadioButton>(p->Controls(i)); r && r != this) r->SetChecked(false);
    // Comes last, so the handler finds the group settled with the others already cleared.
    if (!IsLoading()) Click();
}

// ----- TGroupBox ------------------------------------------------------------------------

VCL_DEFINE_ABSTRACT_CLASS(TCustomGroupBox, TCustomControl, NoProperties<TCustomGroupBox>)

VCL_DEFINE_CLASS(TGroupBox, TCustomGroupBox, [](ClassBuilder<TGroupBox>& b) {
    using namespace controls;
    Publish(b, {"Align", "Anchors", "BiDiMode", "Caption", "Color", "Constraints", "Ctl3D", "DragCursor",
                "DragKind", "DragMode", "Enabled", "Font", "ParentBiDiMode", "ParentColor", "ParentCtl3D",
                "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible",
                "OnClick", "OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter",
                "OnExit", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDrag"});
})

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TCustomControl(owner)
{
    controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks,
                     csReplicatable};
    SetBounds(0, 0, 185, 105);
}

void TCustomGroupBox::InitWidget(QWidget* w)
{
    TCustomControl::InitWidget(w);
    // Paint fills the whole client area itself. This follows the base call so that its setting is
    // the one that stays.
    w->setAutoFillBackground(false);
}

QRect TCustomGroupBox::AdjustClientRect() const
{
    QRect r = TCustomControl::AdjustClientRect();
    // If the base gives 185 by 105 at 0, 0 and the font is 13 high, the top moves to 13 and the
    // margin of 2 makes the result 181 by 88 at 2, 15.
    r.setTop(r.top() + QFontMetrics(Font()->ToQFont()).height());
    return r.adjusted(2, 2, -2, -2);
}

void TCustomGroupBox::Paint(QPainter& p)
{
    p.fillRect(ClientRect(), ToQColor(Color()));
    QFont f = Font()->ToQFont();
    QFontMetrics fm(f);
    // The top line runs at half the text height, so the caption sits across it. With h = 13 in a
    // box of 185 by 105, r is 183 by 98 at 1, 6. drawRect covers one pixel more each way, so the
    // light lines end exactly on the last pixels, 184 and 104.
    const int h = fm.height();
    // An etched frame: a light line offset by one under the shadow line.
    QRect r(1, h / 2, Width() - 2, Height() - h / 2 - 1);
    p.setPen(ToQColor(clBtnHighlight));
    p.drawRect(r);
    p.setPen(ToQColor(clBtnShadow));
    p.drawRect(r.translated(-1, -1));
    const QString text = GetText();
    // Without a caption the frame stays unbroken.
    if (!text.isEmpty()) {
        p.setFont(f);
        QRect tr = fm.boundingRect(QRect(8, 0, Width(), h), Qt::AlignLeft | Qt::TextShowMnemonic, text);
        // One extra pixel on each side keeps the frame off the letters. The fill below wipes out
        // the line behind the caption, so it must come after the frame and before the text.
        tr.adjust(-1, 0, 1, 0);
        p.fillRect(tr, ToQColor(Color()));
        p.setPen(ToQColor(Enabled() ? Font()->Color() : clGrayText));
        p.drawText(tr, Qt::AlignCenter | Qt::TextShowMnemonic, text);
    }
}
