#pragma once
// Data-aware controls: each shows one field of the record under its data
// source and writes what the user typed back through its field link. A value
// the field refuses keeps the user's text in the control, writes nothing and
// ends in the field's message.
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/data/DB.h"

namespace dbcontrols {

// The link of a control that shows one field, with what editing needs on top
// of the data layer's field link: the user's pending change and its commit.
class FieldLink : public TFieldDataLink {
public:
    explicit FieldLink(TControl* control) : control_(control) {}
    TControl* Control() const { return control_; }
    // Whether the user may change the field now, or after an automatic Edit.
    bool CanModify() const;
    // Starts editing for a change the user is making (the data source's
    // AutoEdit); false when the field cannot be changed now.
    bool BeginUserEdit();
    bool IsModified() const { return modified_; }
    void SetModified() { modified_ = true; }
    void ClearModified() { modified_ = false; }
    // Writes the user's pending change now (leaving the control). Throws the
    // field's message and keeps the change pending when the field refuses it.
    void Commit();
    // True while BeginUserEdit runs: the data change it causes is the user's own.
    bool StartingEdit() const { return starting_ > 0; }

protected:
    void UpdateData() override;

private:
    TControl* control_;
    bool modified_ = false;
    int starting_ = 0;
};

// Checks a text the user typed against a field: required, length, type. Throws
// the field's message when it is refused; returns the value to write.
QVariant CheckedValue(TField* f, const QString& text);
// Whether a focus change leaves `w` for another control of its window (not
// for another window, nor the window's deactivation): only then is a pending
// change committed.
bool LeavesForSibling(QWidget* w);
// Gives the focus back to a control whose value was refused, once the event
// that took it away is over.
void RefocusLater(TWinControl* c);
// The routine that asks the user to confirm a deletion; replaceable for tests.
extern std::function<bool(const QString& question)> ConfirmRoutine;
// The interface language for the texts these controls set themselves
// (1033 English, anything else Portuguese); the program sets it.
extern int LanguageId;
inline bool English() { return LanguageId == 1033; }
// Adds the published properties of `from` to a class being described, except
// those named in `skip`; the copies work on any descendant of `from`'s class.
void CopyProperties(ClassInfo& to, const ClassInfo* from, std::initializer_list<const char*> skip);

} // namespace dbcontrols

// The published DataSource/DataField pair every field control has.
#define VELMORA_DB_FIELD_PROPERTIES                                         \
public:                                                                     \
    const QString& DataField() const { return link_.FieldName(); }          \
    void SetDataField(const QString& n) { link_.SetFieldName(n); }          \
    TDataSource* DataSource() const { return link_.DataSource(); }          \
    void SetDataSource(TDataSource* s) { link_.SetDataSource(s); }          \
    TField* Field() const { return link_.Field(); }                         \
                                                                            \
protected:                                                                  \
    dbcontrols::FieldLink link_{this};                                      \
                                                                            \
private:

class TDBEdit : public TEdit {
    VCL_DECLARE_CLASS(TDBEdit)
    VELMORA_DB_FIELD_PROPERTIES
public:
    explicit TDBEdit(TComponent* owner);
    ~TDBEdit() override;
    void Change() override;
    void KeyDown(int& key, TShiftState shift) override;
    void KeyPress(QChar& key) override;
    void DoEnter() override;
    void DoExit() override;
    // Shows the field again, dropping what the user typed.
    void Reset();

protected:
    void InitWidget(QWidget* w) override;

private:
    void DataChanged();
    void UpdateData();
    void ShowText(const QString& s);
    int showing_ = 0;
    bool focused_ = false;
};

class TDBText : public TLabel {
    VCL_DECLARE_CLASS(TDBText)
    VELMORA_DB_FIELD_PROPERTIES
public:
    explicit TDBText(TComponent* owner);
    ~TDBText() override;
};

class TDBMemo : public TMemo {
    VCL_DECLARE_CLASS(TDBMemo)
    VELMORA_DB_FIELD_PROPERTIES
public:
    explicit TDBMemo(TComponent* owner);
    ~TDBMemo() override;
    void Change() override;
    void KeyDown(int& key, TShiftState shift) override;
    void KeyPress(QChar& key) override;
    void DoExit() override;

protected:
    void DataChanged();
    void UpdateData();
    int showing_ = 0;
};

// Rich text held in the field as RTF, shown formatted; what the user edits
// goes back as RTF. A field holding plain text (or RTF too damaged to read)
// is shown as it is and stays plain unless the user formats it. Ctrl+B,
// Ctrl+I and Ctrl+U switch bold, italic and underline.
class TDBRichEdit : public TDBMemo {
    VCL_DECLARE_CLASS(TDBRichEdit)
public:
    explicit TDBRichEdit(TComponent* owner);
    ~TDBRichEdit() override;
    // Shows and stores the field as plain text, never as RTF.
    bool PlainText() const { return plainText_; }
    void SetPlainText(bool v);
    // Whether the field's text is shown formatted now.
    bool ShowingRich() const { return rich_; }
    void KeyDown(int& key, TShiftState shift) override;

protected:
    void InitWidget(QWidget* w) override;

private:
    void RichDataChanged();
    void RichUpdateData();
    void ShowValue();
    QString value_;  // the field's text as last shown
    bool plainText_ = false;
    bool rich_ = false;
    bool wasPlain_ = false;
};

class TDBCheckBox : public TCheckBox {
    VCL_DECLARE_CLASS(TDBCheckBox)
    VELMORA_DB_FIELD_PROPERTIES
public:
    explicit TDBCheckBox(TComponent* owner);
    ~TDBCheckBox() override;
    // Texts that mean checked and unchecked; several may be given, separated by ';'.
    const QString& ValueChecked() const { return valueChecked_; }
    void SetValueChecked(const QString& v);
    const QString& ValueUnchecked() const { return valueUnchecked_; }
    void SetValueUnchecked(const QString& v);
    void Toggle() override;

private:
    void DataChanged();
    void UpdateData();
    TCheckBoxState StateOfField() const;
    QString valueChecked_ = QStringLiteral("True");
    QString valueUnchecked_ = QStringLiteral("False");
    int showing_ = 0;
};

class TDBComboBox : public TComboBox {
    VCL_DECLARE_CLASS(TDBComboBox)
    VELMORA_DB_FIELD_PROPERTIES
public:
    explicit TDBComboBox(TComponent* owner);
    ~TDBComboBox() override;
    void KeyPress(QChar& key) override;
    void DoExit() override;

protected:
    void Change() override;

private:
    void DataChanged();
    void UpdateData();
    int showing_ = 0;
};

class TDBListBox : public TListBox {
    VCL_DECLARE_CLASS(TDBListBox)
    VELMORA_DB_FIELD_PROPERTIES
public:
    explicit TDBListBox(TComponent* owner);
    ~TDBListBox() override;
    void Click() override;

private:
    void DataChanged();
    void UpdateData();
    int showing_ = 0;
};

class TDBRadioGroup : public TRadioGroup {
    VCL_DECLARE_CLASS(TDBRadioGroup)
    VELMORA_DB_FIELD_PROPERTIES
public:
    explicit TDBRadioGroup(TComponent* owner);
    ~TDBRadioGroup() override;
    // The value stored for each item; an item without one stores its caption.
    TStrings* Values() const { return values_.get(); }
    void SetValues(TStrings* s) { values_->Assign(s); }
    QString Value() const;
    void Click() override;

private:
    void DataChanged();
    void UpdateData();
    QString ValueOf(int index) const;
    std::unique_ptr<TStringList> values_;
    int showing_ = 0;
};

// A picture held in a blob field: shown, replaced by pasting one, cleared by Delete.
class TDBImage : public TCustomControl {
    VCL_DECLARE_CLASS(TDBImage)
    VELMORA_DB_FIELD_PROPERTIES
public:
    explicit TDBImage(TComponent* owner);
    ~TDBImage() override;
    bool Center() const { return center_; }
    void SetCenter(bool v) { center_ = v; Invalidate(); }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v) { stretch_ = v; Invalidate(); }
    bool ReadOnly() const { return link_.ReadOnly(); }
    void SetReadOnly(bool v) { link_.SetReadOnly(v); }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle s) { borderStyle_ = s; Invalidate(); }
    const QImage& Image() const { return image_; }
    // Stores a picture in the field (PNG bytes); an empty one clears it.
    void LoadPicture(const QImage& img);
    void PasteFromClipboard();
    void Paint(QPainter& p) override;
    void KeyDown(int& key, TShiftState shift) override;

private:
    void DataChanged();
    void UpdateData();
    QImage image_;
    bool center_ = true;
    bool stretch_ = false;
    TBorderStyle borderStyle_ = bsSingle;
};

// Lookup lists: the field holds KeyField's value of a row of ListSource; the
// control shows that row's ListField. ListField may name several fields
// separated by ';': the first is the row's text, and the list box and the
// combo's drop-down show them all as columns.
class TDBLookupControl {
public:
    virtual ~TDBLookupControl();
    TDataSource* ListSource() const { return listLink_.DataSource(); }
    void SetListSource(TDataSource* s) { listLink_.SetDataSource(s); }
    const QString& KeyField() const { return keyField_; }
    void SetKeyField(const QString& s) { keyField_ = s; ListChanged(); }
    const QString& ListField() const { return listField_; }
    void SetListField(const QString& s) { listField_ = s; ListChanged(); }
    // The keys and texts of the list's rows, in order.
    const QVariantList& Keys() const { return keys_; }
    const QStringList& Texts() const { return texts_; }
    // Every list field's text for each row when ListField names more than one; else empty.
    const QList<QStringList>& Rows() const { return rows_; }
    int IndexOfKey(const QVariant& key) const;
    // The key of the row shown (the field's value when the control has one).
    QVariant KeyValue() const { return keyValue_; }
    void SetKeyValue(const QVariant& v);

protected:
    virtual void ListChanged();
    // What the control holds: its field link, the list's texts, the row shown.
    virtual dbcontrols::FieldLink& KeyLink() = 0;
    virtual void ShowTexts(const QStringList& texts) = 0;
    virtual void ShowIndex(int index) = 0;
    // The field's value changed, the field asks for the key, the user picked a row.
    void KeyDataChanged();
    void KeyUpdateData();
    void Picked(int index);
    bool ShowingKey() const { return showing_ > 0; }

private:
    class ListLink : public TDataLink {
    public:
        explicit ListLink(TDBLookupControl* owner) : owner_(owner) {}
    protected:
        void ActiveChanged() override { owner_->ListChanged(); }
        void DataSetChanged() override { owner_->ListChanged(); }
        void DataSetScrolled(int) override {}
        void LayoutChanged() override { owner_->ListChanged(); }
        void RecordChanged(TField*) override {}
    private:
        TDBLookupControl* owner_;
    };
    void ShowKey();
    ListLink listLink_{this};
    QString keyField_, listField_;
    QVariantList keys_;
    QStringList texts_;
    QList<QStringList> rows_;
    QVariant keyValue_;
    int showing_ = 0;
};

class TDBLookupComboBox : public TComboBox, public TDBLookupControl {
    VCL_DECLARE_CLASS(TDBLookupComboBox)
    VELMORA_DB_FIELD_PROPERTIES
public:
    explicit TDBLookupComboBox(TComponent* owner);
    ~TDBLookupComboBox() override;
    void Click() override;

protected:
    dbcontrols::FieldLink& KeyLink() override { return link_; }
    void ShowTexts(const QStringList& texts) override
    {
        Items()->SetStrings(texts);
        ShowColumns();
    }
    void ShowIndex(int index) override { SetItemIndex(index); }
    void InitWidget(QWidget* w) override;

private:
    // The other list fields as more columns of the drop-down.
    void ShowColumns();
};

class TDBLookupListBox : public TListBox, public TDBLookupControl {
    VCL_DECLARE_CLASS(TDBLookupListBox)
    VELMORA_DB_FIELD_PROPERTIES
public:
    explicit TDBLookupListBox(TComponent* owner);
    ~TDBLookupListBox() override;
    void Click() override;

protected:
    dbcontrols::FieldLink& KeyLink() override { return link_; }
    void ShowTexts(const QStringList& texts) override
    {
        Items()->SetStrings(texts);
        ShowColumns();
    }
    void ShowIndex(int index) override { SetItemIndex(index); }
    void InitWidget(QWidget* w) override;

private:
    // The other list fields as more columns beside each row's text.
    void ShowColumns();
};
