// The field link and the text controls on it: edits, labels, memos.
#include "DBCtrls.h"
#include "Publishing.h"
#include "Rtf.h"

#include "platform/controls/ApplicationEvents.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>

namespace dbcontrols {

// Binds text controls to a dataset field. The link's data change puts the field's text in the
// control. The user's first change asks BeginUserEdit to put the dataset into edit state and marks
// the link modified, and UpdateData later writes the text back through CheckedValue. The showing_
// counter keeps text set by code from being taken for typing. Leaving for another control of the
// same window commits the change, and a refused text gets the focus back.
int LanguageId = 1046;

// Kept in a variable so that another function can take its place; it must never be left empty,
// because calling an empty std::function throws. Closing the box without an answer counts as No.
std::function<bool(const QString&)> ConfirmRoutine = [](const QString& question) {
    return QMessageBox::question(QApplication::activeWindow(), QApplication::applicationName(), question,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
};

// A field that is not fkData cannot start an edit by itself; it passes only when the dataset is
// being edited already.
bool FieldLink::CanModify() const
{
    TField* f = Field();
    TDataSet* ds = DataSet();
    return f && ds && !ReadOnly() && !f->ReadOnly() && ds->CanModify() && (f->FieldKind() == fkData || Editing());
}

// Tells whether the user's change may go on, starting the edit if needed. With an edit already
// running only the read-only flags are looked at.
bool FieldLink::BeginUserEdit()
{
    if (Editing()) return !ReadOnly() && Field() && !Field()->ReadOnly();
    if (!CanModify()) return false;
    // Edit() can raise a data change. The controls ignore it while StartingEdit() holds; otherwise
    // the field's old value would overwrite what was just typed.
    ++starting_;
    try {
        Edit();
    } catch (...) {
        // The counter has to come down on failure too, or the controls would go on ignoring data
        // changes.
        --starting_;
        throw;
    }
    --starting_;
    // Edit() can return without the dataset editing, so the state is asked again instead of
    // assumed.
    return Editing();
}

void FieldLink::Commit()
{
    if (modified_) UpdateRecord();
}

void FieldLink::UpdateData()
{
    // Only a change the user made is written; a refused one stays pending.
    if (!modified_) return;
    TFieldDataLink::UpdateData();
    // Reached only when the write above did not throw. After a refusal the flag stays set and the
    // next Commit tries again.
    modified_ = false;
}

// Turns typed text into the value to store, or throws with a message for the user. The grid uses
// it as well, both to write a cell and to try a text without writing it.
QVariant CheckedValue(TField* f, const QString& text)
{
    if (!f) throw EDatabaseError(QStringLiteral("No field to write to"));
    const TFieldType t = f->DataType();
    const bool isText = t == ftString || t == ftWideString || t == ftFixedChar || t == ftMemo || t == ftFmtMemo;
    if (text.isEmpty() && f->Required() && f->FieldKind() == fkData)
        throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->DisplayName()));
    // Empty text never gets to Convert: a text field takes an empty string, any other type a null
    // value. A required data field has already thrown above.
    if (text.isEmpty()) return isText ? QVariant(QString()) : QVariant();
    // The field itself would cut a long text to its width; the user is told instead.
    if ((t == ftString || t == ftWideString || t == ftFixedChar) && f->Size() > 0 && text.size() > f->Size())
        throw EDatabaseError(QStringLiteral("'%1' is too long for field '%2': at most %3 characters")
                                 .arg(text, f->DisplayName())
                                 .arg(f->Size()));
    // Memo types come here without a length check, and so does a text field whose Size is 0. With
    // Size 5, "abcde" passes and "abcdef" has thrown.
    return f->Convert(text);
}

// The exit handler runs while the focus is still moving, so setting it there would be undone. The
// zero timer waits for the event loop, and the QPointer covers a widget destroyed meanwhile.
void RefocusLater(TWinControl* c)
{
    if (!c->HasWidget()) return;
    QPointer<QWidget> w = c->Widget();
    QTimer::singleShot(0, w, [w] {
        if (w) w->setFocus(Qt::OtherFocusReason);
    });
}

// False when no widget of the application has the focus or when it went to another window. A
// message box or a switch to another program therefore does not commit a half-typed text.
bool LeavesForSibling(QWidget* w)
{
    QWidget* now = QApplication::focusWidget();
    return w && now && now != w && now->window() == w->window();
}

} // namespace dbcontrols

using dbcontrols::PublishWith;

namespace {
template <class C>
void DataProps(ClassBuilder<C>& b)
{
    // Any control passed as C needs these four accessors, with the same names.
    b.template Str<&C::DataField, &C::SetDataField>("DataField");
    b.template Obj<&C::DataSource, &C::SetDataSource>("DataSource", VCL_CLASS_TYPE(TDataSource));
}
} // namespace

// ----- TDBEdit --------------------------------------------------------------------------------

VCL_DEFINE_CLASS(TDBEdit, TCustomEdit, [](ClassBuilder<TDBEdit>& b) {
    PublishWith<TDBEdit>(b, TEdit::StaticClass(), {"Text"}, [](ClassBuilder<TDBEdit>& o) { DataProps(o); });
})

TDBEdit::TDBEdit(TComponent* owner) : TEdit(owner)
{
    link_.OnDataChange = [this] { DataChanged(); };
    link_.OnUpdateData = [this] { UpdateData(); };
}

// The callbacks hold this. Clearing them keeps a late notification from the link out of an object
// that is being torn down.
TDBEdit::~TDBEdit() { link_.OnDataChange = link_.OnUpdateData = nullptr; }

void TDBEdit::InitWidget(QWidget* w)
{
    TEdit::InitWidget(w);
    // DataChanged sets the alignment only when a widget exists, so a field attached earlier gets
    // it here. Centred fields are shown left aligned.
    if (auto* l = qobject_cast<QLineEdit*>(w))
        l->setAlignment(Field() && Field()->Alignment() == faRightJustify ? Qt::AlignRight | Qt::AlignVCenter
                                                                          : Qt::AlignLeft | Qt::AlignVCenter);
}

// SetText can lead to Change(), which must not start an edit for text put there by code. Being a
// counter, showing_ also stands nested calls.
void TDBEdit::ShowText(const QString& s)
{
    ++showing_;
    SetText(s);
    SetModified(false);
    --showing_;
}

// The field's value wins here: a pending change is dropped and the text replaced. DoEnter and
// DoExit therefore call this only when nothing is pending.
void TDBEdit::DataChanged()
{
    if (link_.StartingEdit()) return;
    link_.ClearModified();
    TField* f = link_.Field();
    if (widget_) {
        auto* l = static_cast<QLineEdit*>(widget_.data());
        l->setAlignment(f && f->Alignment() == faRightJustify ? Qt::AlignRight | Qt::AlignVCenter
                                                              : Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (!f) {
        ShowText(IsDesigning() ? Name() : QString());
        return;
    }
    // The edit format while the user works in the control, the display format otherwise.
    ShowText(focused_ && link_.CanModify() ? f->Text() : f->DisplayText());
}

// Drops the typed text only. The dataset is not cancelled, so changes made to its other fields
// stay.
void TDBEdit::Reset()
{
    link_.ClearModified();
    DataChanged();
    SelectAll();
}

void TDBEdit::Change()
{
    // After a key press the edit is already running and BeginUserEdit returns quickly. Once the
    // link is modified, later changes skip this block.
    if (!showing_ && !link_.IsModified()) {
        // A change that did not come through the keys (a paste): start editing now.
        const QString typed = GetText();
        if (!link_.BeginUserEdit()) {
            // Editing was refused, so the field's text replaces the pasted one.
            DataChanged();
            return;
        }
        // Starting the edit may have run code that replaced the text, so what the user entered is
        // put back.
        if (GetText() != typed) ShowText(typed);
    }
    if (!showing_) link_.SetModified();
    TEdit::Change();
}

// The inherited call goes first so that a handler can change the key or set it to 0. Escape is
// consumed only when there is a change to undo; otherwise it stays available to others.
void TDBEdit::KeyDown(int& key, TShiftState shift)
{
    TEdit::KeyDown(key, shift);
    if (key == dbcontrols::kVkEscape && link_.IsModified()) {
        Reset();
        key = 0;
    } else if ((key == dbcontrols::kVkBack || key == dbcontrols::kVkDelete) && !ReadOnly()) {
        // The edit must start before the widget removes a character. A refusal zeroes the key so
        // that the text stays as it is.
        if (!link_.BeginUserEdit()) {
            key = 0;
            QApplication::beep();
        }
    }
}

void TDBEdit::KeyPress(QChar& key)
{
    TEdit::KeyPress(key);
    // A null key was already consumed by a handler.
    if (key.isNull() || ReadOnly()) return;
    if (!link_.BeginUserEdit()) {
        key = QChar();
        QApplication::beep();
    }
}

void TDBEdit::DoEnter()
{
    // Set before DataChanged, which picks the edit or the display format by this flag.
    focused_ = true;
    if (!link_.IsModified()) DataChanged();
    TEdit::DoEnter();
}

void TDBEdit::DoExit()
{
    // With the focus gone elsewhere nothing is written and focused_ stays true, so the text keeps
    // its edit format and any pending change.
    if (!dbcontrols::LeavesForSibling(widget_)) {
        TEdit::DoExit();
        return;
    }
    try {
        link_.Commit();
    } catch (...) {
        // The text stays for correction; the focus comes back to it.
        SelectAll();
        dbcontrols::RefocusLater(this);
        throw;
    }
    // Only a successful commit gets here. The flag falls before DataChanged so that the text turns
    // to the display format.
    focused_ = false;
    if (!link_.IsModified()) DataChanged();
    TEdit::DoExit();
}

void TDBEdit::UpdateData()
{
    TField* f = link_.Field();
    // Without a field, CheckedValue throws while the argument is worked out, before SetValue is
    // called.
    f->SetValue(dbcontrols::CheckedValue(f, GetText()));
}

// ----- TDBText --------------------------------------------------------------------------------

VCL_DEFINE_CLASS(TDBText, TCustomLabel, [](ClassBuilder<TDBText>& b) {
    PublishWith<TDBText>(b, TLabel::StaticClass(), {"Caption"}, [](ClassBuilder<TDBText>& o) { DataProps(o); });
})

TDBText::TDBText(TComponent* owner) : TLabel(owner)
{
    // The label keeps its bounds whatever the length of the field's text.
    SetAutoSize(false);
    SetBounds(0, 0, 65, 17);
    // Display only: there is no OnUpdateData callback, so nothing is ever written from here.
    link_.OnDataChange = [this] {
        TField* f = link_.Field();
        SetCaption(f ? f->DisplayText() : IsDesigning() ? Name() : QString());
    };
}

TDBText::~TDBText() { link_.OnDataChange = nullptr; }

// ----- TDBMemo --------------------------------------------------------------------------------

VCL_DEFINE_CLASS(TDBMemo, TCustomEdit, [](ClassBuilder<TDBMemo>& b) {
    PublishWith<TDBMemo>(b, TMemo::StaticClass(), {"Lines"}, [](ClassBuilder<TDBMemo>& o) { DataProps(o); });
})

TDBMemo::TDBMemo(TComponent* owner) : TMemo(owner)
{
    link_.OnDataChange = [this] { DataChanged(); };
    link_.OnUpdateData = [this] { UpdateData(); };
}

TDBMemo::~TDBMemo() { link_.OnDataChange = link_.OnUpdateData = nullptr; }

// Same rules as in the edit, but a memo shows one format whether focused or not. It therefore
// needs no focus flag and no refresh on entering or leaving.
void TDBMemo::DataChanged()
{
    if (link_.StartingEdit()) return;
    link_.ClearModified();
    TField* f = link_.Field();
    ++showing_;
    SetText(f ? f->AsString() : IsDesigning() ? Name() : QString());
    SetModified(false);
    --showing_;
}

void TDBMemo::Change()
{
    if (!showing_ && !link_.IsModified()) {
        const QString typed = GetText();
        if (!link_.BeginUserEdit()) {
            DataChanged();
            return;
        }
        // Puts the typed text back if starting the edit replaced it, with showing_ raised so that
        // this is not taken for another change.
        if (GetText() != typed) {
            ++showing_;
            SetText(typed);
            --showing_;
        }
    }
    if (!showing_) link_.SetModified();
    TMemo::Change();
}

void TDBMemo::KeyDown(int& key, TShiftState shift)
{
    TMemo::KeyDown(key, shift);
    // Undoes the memo's text only; the dataset stays in its edit state.
    if (key == dbcontrols::kVkEscape && link_.IsModified()) {
        link_.ClearModified();
        DataChanged();
        // Return is listed below with Backspace and Delete because in a memo it changes the text
        // by adding a line.
        key = 0;
    } else if ((key == dbcontrols::kVkBack || key == dbcontrols::kVkDelete || key == dbcontrols::kVkReturn) &&
               !ReadOnly() && !link_.BeginUserEdit()) {
        key = 0;
        QApplication::beep();
    }
}

void TDBMemo::KeyPress(QChar& key)
{
    TMemo::KeyPress(key);
    if (key.isNull() || ReadOnly()) return;
    if (!link_.BeginUserEdit()) {
        key = QChar();
        QApplication::beep();
    }
}

void TDBMemo::DoExit()
{
    if (dbcontrols::LeavesForSibling(widget_)) {
        try {
            // Commits before the inherited exit, so a refused text throws and the exit handling
            // does not run.
            link_.Commit();
        } catch (...) {
            dbcontrols::RefocusLater(this);
            throw;
        }
    }
    TMemo::DoExit();
}

void TDBMemo::UpdateData()
{
    TField* f = link_.Field();
    // Lines are joined with a single line feed and none at the end: "a" and "b" are stored as
    // "a\nb".
    f->SetValue(dbcontrols::CheckedValue(f, Lines()->ToStringList().join(u'\n')));
}

// ----- TDBRichEdit ----------------------------------------------------------------------------

VCL_DEFINE_CLASS(TDBRichEdit, TDBMemo, [](ClassBuilder<TDBRichEdit>& b) {
    // The only addition to the memo; reading, editing and writing the field are inherited
    // unchanged.
    b.Bool<&TDBRichEdit::PlainText, &TDBRichEdit::SetPlainText>("PlainText", false);
})

TDBRichEdit::TDBRichEdit(TComponent* owner) : TDBMemo(owner)
{
    link_.OnDataChange = [this] { RichDataChanged(); };
    link_.OnUpdateData = [this] { RichUpdateData(); };
}

TDBRichEdit::~TDBRichEdit() { link_.OnDataChange = link_.OnUpdateData = nullptr; }

void TDBRichEdit::SetPlainText(bool v)
{
    if (v == plainText_) return;
    plainText_ = v;
    if (!link_.IsModified()) RichDataChanged();
}

void TDBRichEdit::RichDataChanged()
{
    if (link_.StartingEdit()) return;
    link_.ClearModified();
    TField* f = link_.Field();
    value_ = f ? f->AsString() : IsDesigning() ? Name() : QString();
    ShowValue();
}

void TDBRichEdit::ShowValue()
{
    QTextDocument read;
    auto* edit = static_cast<QTextEdit*>(widget_.data());
    if (edit) read.setDefaultFont(edit->document()->defaultFont());
    rich_ = !plainText_ && rtf::Read(value_, &read);
    wasPlain_ = !rich_ && !value_.isEmpty();
    QString plain = rich_ ? read.toPlainText() : value_;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    ++showing_;
    if (edit) {
        // The widget gets the formatted text first, so the lines below find it there already.
        // Nothing of the last value's formatting may stay for the text typed next.
        ++updatingWidget_;
        QTextDocument* doc = edit->document();
        doc->clear();
        QTextCursor c(doc);
        c.setBlockCharFormat(QTextCharFormat());
        if (rich_) c.insertFragment(QTextDocumentFragment(&read));
        else c.insertText(plain, QTextCharFormat());
        edit->setCurrentCharFormat(QTextCharFormat());
        --updatingWidget_;
    }
    SetText(plain);
    SetModified(false);
    --showing_;
}

void TDBRichEdit::InitWidget(QWidget* w)
{
    TDBMemo::InitWidget(w);
    ShowValue();
}

void TDBRichEdit::RichUpdateData()
{
    TField* f = link_.Field();
    auto* edit = static_cast<QTextEdit*>(widget_.data());
    QString text;
    if (!edit) text = Lines()->ToStringList().join(u'\n');
    else if (plainText_ || (wasPlain_ && !rtf::HasFormatting(edit->document()))) text = edit->toPlainText();
    else text = rtf::Write(edit->document());
    f->SetValue(dbcontrols::CheckedValue(f, text));
}

void TDBRichEdit::KeyDown(int& key, TShiftState shift)
{
    TDBMemo::KeyDown(key, shift);
    auto* edit = static_cast<QTextEdit*>(widget_.data());
    if (!key || !edit || plainText_ || ReadOnly() || shift != TShiftState{ssCtrl} ||
        (key != 'B' && key != 'I' && key != 'U'))
        return;
    const int k = key;
    key = 0;
    if (!link_.BeginUserEdit()) {
        QApplication::beep();
        return;
    }
    const QTextCharFormat now = edit->currentCharFormat();
    QTextCharFormat f;
    if (k == 'B') f.setFontWeight(now.fontWeight() >= QFont::DemiBold ? QFont::Normal : QFont::Bold);
    else if (k == 'I') f.setFontItalic(!now.fontItalic());
    else f.setFontUnderline(!now.fontUnderline());
    edit->mergeCurrentCharFormat(f);
}
