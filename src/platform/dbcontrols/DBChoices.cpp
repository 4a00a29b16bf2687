// Controls that pick a field's value from choices: check box, combo box,
// list box and radio group. A pick is written to the field at once.
#include "DBCtrls.h"
#include "Publishing.h"

#include <QApplication>

using dbcontrols::PublishWith;

namespace {
// Works on any control class with the DataField and DataSource accessors that
// VELMORA_DB_FIELD_PROPERTIES declares.
template <class C>
void DataProps(ClassBuilder<C>& b)
{
    b.template Str<&C::DataField, &C::SetDataField>("DataField");
    b.template Obj<&C::DataSource, &C::SetDataSource>("DataSource", VCL_CLASS_TYPE(TDataSource));
}

// The user's pick goes to the field now; a refusal shows the field again.
template <class Write, class Show>
void WritePick(dbcontrols::FieldLink& link, Write write, Show show)
{
    // Editing must begin before anything is written. When it cannot, the control may already show
    // the pick, so show puts the field's value back.
    if (!link.BeginUserEdit()) {
        QApplication::beep();
        show();
        return;
    }
    link.SetModified();
    try {
        write();
        link.ClearModified();
    } catch (...) {
        // A refused commit leaves the change pending, so it is dropped before the field is shown
        // again. The exception goes on to the caller, carrying the field's message.
        link.ClearModified();
        show();
        throw;
    }
}
} // namespace

// ----- TDBCheckBox ----------------------------------------------------------------------------

VCL_DEFINE_CLASS(TDBCheckBox, TButtonControl, [](ClassBuilder<TDBCheckBox>& b) {
    // Checked and State are left out because they follow the field and are not settings of the
    // control.
    PublishWith<TDBCheckBox>(b, TCheckBox::StaticClass(), {"Checked", "State"}, [](ClassBuilder<TDBCheckBox>& o) {
        DataProps(o);
        o.Str<&TDBCheckBox::ValueChecked, &TDBCheckBox::SetValueChecked>("ValueChecked");
        o.Str<&TDBCheckBox::ValueUnchecked, &TDBCheckBox::SetValueUnchecked>("ValueUnchecked");
    });
})

TDBCheckBox::TDBCheckBox(TComponent* owner) : TCheckBox(owner)
{
    SetState(cbUnchecked);
    link_.OnDataChange = [this] { DataChanged(); };
    link_.OnUpdateData = [this] { UpdateData(); };
}

// Both handlers capture this control, so they are unhooked before its members are destroyed.
TDBCheckBox::~TDBCheckBox() { link_.OnDataChange = link_.OnUpdateData = nullptr; }

void TDBCheckBox::SetValueChecked(const QString& v)
{
    valueChecked_ = v;
    // The same field value may now mean another state, so it is evaluated again.
    DataChanged();
}

void TDBCheckBox::SetValueUnchecked(const QString& v)
{
    valueUnchecked_ = v;
    DataChanged();
}

namespace {
// Entries are trimmed and case is ignored: the list "Yes; Y" contains "y". The text itself is not
// trimmed.
bool InList(const QString& list, const QString& text)
{
    for (const QString& s : list.split(u';'))
        if (s.trimmed().compare(text, Qt::CaseInsensitive) == 0) return true;
    return false;
}
} // namespace

// A null field or a text in neither list shows grayed. Boolean fields ignore the lists, and a text
// found in both counts as checked.
TCheckBoxState TDBCheckBox::StateOfField() const
{
    TField* f = link_.Field();
    if (!f || f->IsNull()) return cbGrayed;
    if (f->DataType() == ftBoolean) return f->AsBoolean() ? cbChecked : cbUnchecked;
    const QString t = f->AsString();
    if (InList(valueChecked_, t)) return cbChecked;
    if (InList(valueUnchecked_, t)) return cbUnchecked;
    return cbGrayed;
}

void TDBCheckBox::DataChanged()
{
    // While the user's own change starts the edit, the field still holds the old value; showing it
    // would undo the change. Without a field the box keeps its state.
    if (link_.StartingEdit() || !link_.Field()) return;
    ++showing_;
    SetState(StateOfField());
    --showing_;
}

void TDBCheckBox::Toggle()
{
    WritePick(link_, [this] {
        // The box changes state inside the write step, so a refused edit leaves it as it was and a
        // refused value is put back by DataChanged.
        TCheckBox::Toggle();
        link_.Commit();
    }, [this] { DataChanged(); });
}

void TDBCheckBox::UpdateData()
{
    TField* f = link_.Field();
    if (State() == cbGrayed) {
        // Grayed stands for null, the reverse of StateOfField.
        f->Clear();
        return;
    }
    if (f->DataType() == ftBoolean) {
        f->SetAsBoolean(Checked());
        return;
    }
    // Only the first entry is written: with "Yes;Y" a checked box stores "Yes", even if the record
    // held "Y" before.
    const QString list = Checked() ? valueChecked_ : valueUnchecked_;
    f->SetValue(dbcontrols::CheckedValue(f, list.section(u';', 0, 0).trimmed()));
}

// ----- TDBComboBox ----------------------------------------------------------------------------

VCL_DEFINE_CLASS(TDBComboBox, TWinControl, [](ClassBuilder<TDBComboBox>& b) {
    PublishWith<TDBComboBox>(b, TComboBox::StaticClass(), {"Text", "ItemIndex"},
                             [](ClassBuilder<TDBComboBox>& o) { DataProps(o); });
})

TDBComboBox::TDBComboBox(TComponent* owner) : TComboBox(owner)
{
    link_.OnDataChange = [this] { DataChanged(); };
    link_.OnUpdateData = [this] { UpdateData(); };
}

TDBComboBox::~TDBComboBox() { link_.OnDataChange = link_.OnUpdateData = nullptr; }

void TDBComboBox::DataChanged()
{
    if (link_.StartingEdit()) return;
    // The field's value replaces whatever was typed, so nothing is left to commit.
    link_.ClearModified();
    TField* f = link_.Field();
    ++showing_;
    const QString t = f ? f->Text() : QString();
    const int i = Items()->IndexOf(t);
    // A drop-down list can show only its items, so a text that is not among them clears the
    // selection; the other styles show it as it is.
    if (Style() == csDropDownList) SetItemIndex(i >= 0 ? i : -1);
    else SetText(t);
    --showing_;
}

void TDBComboBox::KeyPress(QChar& key)
{
    TComboBox::KeyPress(key);
    // The inherited handler may have consumed the key by setting it to null; then no edit is
    // started. If the field cannot be edited, the key is swallowed before it changes the text.
    if (!key.isNull() && !link_.BeginUserEdit()) {
        key = QChar();
        QApplication::beep();
    }
}

void TDBComboBox::Change()
{
    if (!showing_) {
        // Remembered before the edit starts, because starting it can make the control show the
        // field's old text; the block below then restores the user's input, with showing_ raised
        // so it does not count as another change.
        const QString typed = GetText();
        const int index = ItemIndex();
        // The first change starts the edit; later ones find it pending and skip this.
        if (!link_.IsModified() && !link_.BeginUserEdit()) {
            QApplication::beep();
            DataChanged();
            return;
        }
        if (GetText() != typed) {
            ++showing_;
            if (index >= 0) SetItemIndex(index);
            else SetText(typed);
            --showing_;
        }
        link_.SetModified();
        // A pick from the list is written at once; typed text when the user leaves.
        if (index >= 0 && Items()->Get(index) == typed) link_.Commit();
    }
    TComboBox::Change();
}

void TDBComboBox::DoExit()
{
    // Moving to another window leaves the text pending. On a refusal the focus comes back and the
    // inherited exit is not run.
    if (dbcontrols::LeavesForSibling(widget_)) {
        try {
            link_.Commit();
        } catch (...) {
            dbcontrols::RefocusLater(this);
            throw;
        }
    }
    TComboBox::DoExit();
}

void TDBComboBox::UpdateData()
{
    TField* f = link_.Field();
    f->SetValue(dbcontrols::CheckedValue(f, GetText()));
}

// ----- TDBListBox -----------------------------------------------------------------------------

VCL_DEFINE_CLASS(TDBListBox, TCustomListBox, [](ClassBuilder<TDBListBox>& b) {
    PublishWith<TDBListBox>(b, TListBox::StaticClass(), {"ItemIndex", "MultiSelect", "ExtendedSelect"},
                            [](ClassBuilder<TDBListBox>& o) { DataProps(o); });
})

TDBListBox::TDBListBox(TComponent* owner) : TListBox(owner)
{
    link_.OnDataChange = [this] { DataChanged(); };
    link_.OnUpdateData = [this] { UpdateData(); };
}

TDBListBox::~TDBListBox() { link_.OnDataChange = link_.OnUpdateData = nullptr; }

void TDBListBox::DataChanged()
{
    if (link_.StartingEdit()) return;
    TField* f = link_.Field();
    ++showing_;
    // A text that is not in the list, or no field at all, leaves nothing selected.
    SetItemIndex(f ? Items()->IndexOf(f->Text()) : -1);
    --showing_;
}

void TDBListBox::Click()
{
    // The list has already moved its selection, so the write step is just the commit. With
    // showing_ raised, the selection was set by DataChanged and must not be written back.
    if (!showing_) WritePick(link_, [this] { link_.Commit(); }, [this] { DataChanged(); });
    TListBox::Click();
}

void TDBListBox::UpdateData()
{
    TField* f = link_.Field();
    // Without a selection an empty text is checked, so a required field can refuse it.
    f->SetValue(dbcontrols::CheckedValue(f, ItemIndex() >= 0 ? Items()->Get(ItemIndex()) : QString()));
}

// ----- TDBRadioGroup --------------------------------------------------------------------------

VCL_DEFINE_CLASS(TDBRadioGroup, TCustomGroupBox, [](ClassBuilder<TDBRadioGroup>& b) {
    PublishWith<TDBRadioGroup>(b, TRadioGroup::StaticClass(), {"ItemIndex"}, [](ClassBuilder<TDBRadioGroup>& o) {
        DataProps(o);
        o.Obj<&TDBRadioGroup::Values, &TDBRadioGroup::SetValues>("Values", VCL_CLASS_TYPE(TStrings));
    });
})

TDBRadioGroup::TDBRadioGroup(TComponent* owner) : TRadioGroup(owner), values_(new TStringList)
{
    // Values decide which item matches the field, so editing the list selects the item anew.
    values_->OnChange = [this] { DataChanged(); };
    link_.OnDataChange = [this] { DataChanged(); };
    link_.OnUpdateData = [this] { UpdateData(); };
}

TDBRadioGroup::~TDBRadioGroup()
{
    values_->OnChange = nullptr;
    link_.OnDataChange = link_.OnUpdateData = nullptr;
}

// With the items A, B, C and the values 1, 2, item 0 stores "1" and item 2 stores its caption "C".
// An index outside both lists gives an empty text.
QString TDBRadioGroup::ValueOf(int index) const
{
    if (index < 0) return {};
    if (index < values_->Count()) return values_->Get(index);
    return index < Items()->Count() ? Items()->Get(index) : QString();
}

QString TDBRadioGroup::Value() const { return ValueOf(ItemIndex()); }

void TDBRadioGroup::DataChanged()
{
    if (link_.StartingEdit()) return;
    TField* f = link_.Field();
    int index = -1;
    // The first item whose value matches wins, ignoring case. A null field selects none, even if
    // some item has an empty value.
    if (f && !f->IsNull())
        for (int i = 0; i < Items()->Count() && index < 0; ++i)
            if (ValueOf(i).compare(f->Text(), Qt::CaseInsensitive) == 0) index = i;
    ++showing_;
    SetItemIndex(index);
    --showing_;
}

void TDBRadioGroup::Click()
{
    if (!showing_) WritePick(link_, [this] { link_.Commit(); }, [this] { DataChanged(); });
    TRadioGroup::Click();
}

void TDBRadioGroup::UpdateData()
{
    TField* f = link_.Field();
    f->SetValue(dbcontrols::CheckedValue(f, Value()));
}
