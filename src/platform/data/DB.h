#pragma once
// Datasets and fields: one in-memory engine (row buffers, states, navigation,
// fields, client-side filters, master-detail) under every dataset class. A
// descendant only says how rows arrive (FetchRow) and how posted changes leave
// (WriteRow / RemoveRow); the engine does the rest.
#include "platform/rtti/Collection.h"
#include "platform/rtti/Component.h"
#include "platform/rtti/Strings.h"
#include "RowStore.h"

#include <QDateTime>
#include <QVariant>
#include <memory>
#include <vector>

VELMORA_EXCEPTION(EDatabaseError, Exception);

VCL_ENUM(TFieldType, ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency,
         ftBCD, ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
         ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString,
         ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant,
         ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd)
VCL_ENUM(TFieldKind, fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate)
VCL_ENUM(TDataSetState, dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter,
         dsNewValue, dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening)
// The field alignment shares its stored names with the controls' alignment.
VCL_ENUM_NAMED(TFieldAlignment, "taLeftJustify, taRightJustify, taCenter",
               faLeftJustify, faRightJustify, faCenter)
VCL_ENUM(TFilterOption, foCaseInsensitive, foNoPartialCompare)
VCL_SET(TFilterOptions, TFilterOption)

class TDataSet;
class TDataSource;
class TField;

// ----- field definitions ---------------------------------------------------------------

class TFieldDef : public TCollectionItem {
    VCL_DECLARE_CLASS(TFieldDef)
public:
    const QString& Name() const { return name_; }
    void SetName(const QString& n) { name_ = n; }
    TFieldType DataType() const { return dataType_; }
    void SetDataType(TFieldType t) { dataType_ = t; }
    int Size() const { return size_; }
    void SetSize(int s) { size_ = s; }
    bool Required() const { return required_; }
    void SetRequired(bool r) { required_ = r; }
    int Precision() const { return precision_; }
    void SetPrecision(int p) { precision_ = p; }
    QString DisplayName() const override { return name_; }

private:
    QString name_;
    TFieldType dataType_ = ftUnknown;
    int size_ = 0;
    int precision_ = 0;
    bool required_ = false;
};

class TFieldDefs : public TCollection {
    VCL_DECLARE_CLASS(TFieldDefs)
public:
    explicit TFieldDefs(TDataSet* dataSet = nullptr);
    TFieldDef* Items(int i) const { return ItemAs<TFieldDef>(i); }
    TFieldDef* operator[](int i) const { return Items(i); }
    TFieldDef* AddFieldDef() { return static_cast<TFieldDef*>(TCollection::Add()); }
    void Add(const QString& name, TFieldType type, int size = 0, bool required = false);
    int IndexOf(const QString& name) const;  // case-insensitive; -1 when absent
    TFieldDef* Find(const QString& name) const;  // throws EDatabaseError
    // Reads the definitions again from the dataset's source.
    void Update();

private:
    TDataSet* dataSet_;
};

// ----- fields --------------------------------------------------------------------------

class TField : public TComponent {
    VCL_DECLARE_CLASS(TField)
public:
    explicit TField(TComponent* owner);
    ~TField() override;

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* ds);
    const QString& FieldName() const { return fieldName_; }
    void SetFieldName(const QString& n);
    TFieldKind FieldKind() const { return fieldKind_; }
    void SetFieldKind(TFieldKind k);
    bool Calculated() const { return fieldKind_ == fkCalculated; }
    void SetCalculated(bool c) { SetFieldKind(c ? fkCalculated : fkData); }
    bool Lookup() const { return fieldKind_ == fkLookup; }
    TFieldType DataType() const { return dataType_; }
    int Size() const { return size_; }
    void SetSize(int s);  // refused with a non-zero size on fixed-size classes
    int FieldNo() const { return fieldNo_ + 1; }
    int Index() const;

    QString DisplayLabel() const { return displayLabel_.isEmpty() ? fieldName_ : displayLabel_; }
    void SetDisplayLabel(const QString& s) { displayLabel_ = s; }
    QString StoredDisplayLabel() const { return displayLabel_; }
    QString DisplayName() const { return DisplayLabel(); }
    int DisplayWidth() const { return displayWidth_ >= 0 ? displayWidth_ : DefaultWidth(); }
    void SetDisplayWidth(int w) { displayWidth_ = w; }
    TFieldAlignment Alignment() const { return alignment_; }
    void SetAlignment(TFieldAlignment a) { alignment_ = a; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool r) { readOnly_ = r; }
    bool Required() const { return required_; }
    void SetRequired(bool r) { required_ = r; }
    const QString& DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const QString& f) { displayFormat_ = f; }
    const QString& EditFormat() const { return editFormat_; }
    void SetEditFormat(const QString& f) { editFormat_ = f; }

    // Lookup settings, resolved whenever the value is read.
    TDataSet* LookupDataSet() const { return lookupDataSet_; }
    void SetLookupDataSet(TDataSet* ds);
    const QString& KeyFields() const { return keyFields_; }
    void SetKeyFields(const QString& s) { keyFields_ = s; }
    const QString& LookupKeyFields() const { return lookupKeyFields_; }
    void SetLookupKeyFields(const QString& s) { lookupKeyFields_ = s; }
    const QString& LookupResultField() const { return lookupResultField_; }
    void SetLookupResultField(const QString& s) { lookupResultField_ = s; }

    // Values. A null value is an invalid QVariant. The value read stays
    // valid until the dataset moves, changes the record or reads the field again.
    const QVariant& Value() const;
    void SetValue(const QVariant& v);
    bool IsNull() const
    {
        const QVariant& v = Value();
        return !v.isValid() || v.isNull();
    }
    void Clear() { SetValue(QVariant()); }
    QString AsString() const;
    void SetAsString(const QString& s);
    int AsInteger() const;
    void SetAsInteger(int v) { SetValue(v); }
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 v) { SetValue(v); }
    double AsFloat() const;
    void SetAsFloat(double v) { SetValue(v); }
    double AsCurrency() const { return AsFloat(); }
    void SetAsCurrency(double v) { SetValue(v); }
    bool AsBoolean() const;
    void SetAsBoolean(bool v) { SetValue(v); }
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime& v) { SetValue(v); }
    QVariant AsVariant() const { return Value(); }
    void SetAsVariant(const QVariant& v) { SetValue(v); }
    QString DisplayText() const;  // formatted by DisplayFormat
    // A value of this field's type as DisplayText / Text would show it (grids show other rows).
    QString DisplayTextOf(const QVariant& v) const;
    QString TextOf(const QVariant& v) const;
    QString Text() const;         // formatted by EditFormat

    // Converts a value to the field's own type; throws EConvertError naming the field.
    QVariant Convert(const QVariant& v) const;
    bool IsFixedSize() const;

    // Stream hooks: fields are written inside their dataset.
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* c) override;
    void Notification(TComponent* c, TOperation op) override;

    bool DisplayWidthSet() const { return displayWidth_ >= 0; }
    // The precise type of a blob or a field made for a related type (ftFixedChar as a string).
    void SetDataTypeInternal(TFieldType t) { dataType_ = t; }

protected:
    TField(TComponent* owner, TFieldType type, int size);
    virtual int DefaultWidth() const;

private:
    friend class TDataSet;
    TDataSet* dataSet_ = nullptr;
    QString fieldName_;
    TFieldKind fieldKind_ = fkData;
    TFieldType dataType_ = ftUnknown;
    int size_ = 0;
    int fieldNo_ = -1;     // column in the row buffer; -1 for calculated and lookup fields
    int calcSlot_ = -1;    // slot in the current record's calculated values
    QString displayLabel_;
    int displayWidth_ = -1;
    TFieldAlignment alignment_ = faLeftJustify;
    bool visible_ = true;
    bool readOnly_ = false;
    bool required_ = false;
    QString displayFormat_, editFormat_;
    TDataSet* lookupDataSet_ = nullptr;
    QString keyFields_, lookupKeyFields_, lookupResultField_;
    bool defaultField_ = false;  // made by the dataset on open, freed on close
    mutable QVariant computed_;  // the last value read that the dataset does not hold (a lookup)
};

#define VELMORA_FIELD_CLASS(Cls)            \
    class Cls : public TField {             \
        VCL_DECLARE_CLASS(Cls)              \
    public:                                 \
        explicit Cls(TComponent* owner);    \
    protected:                              \
        Cls(TComponent* owner, TFieldType t, int size) : TField(owner, t, size) {} \
    };

VELMORA_FIELD_CLASS(TStringField)
VELMORA_FIELD_CLASS(TIntegerField)
VELMORA_FIELD_CLASS(TFloatField)
VELMORA_FIELD_CLASS(TBooleanField)
VELMORA_FIELD_CLASS(TBCDField)
VELMORA_FIELD_CLASS(TDateTimeField)
VELMORA_FIELD_CLASS(TBytesField)
VELMORA_FIELD_CLASS(TLargeintField)
VELMORA_FIELD_CLASS(TArrayField)

#define VELMORA_FIELD_SUBCLASS(Cls, Base)  \
    class Cls : public Base {              \
        VCL_DECLARE_CLASS(Cls)             \
    public:                                \
        explicit Cls(TComponent* owner);   \
    protected:                             \
        Cls(TComponent* owner, TFieldType t, int size) : Base(owner, t, size) {} \
    };

VELMORA_FIELD_SUBCLASS(TWideStringField, TStringField)
VELMORA_FIELD_SUBCLASS(TSmallintField, TIntegerField)
VELMORA_FIELD_SUBCLASS(TWordField, TIntegerField)
VELMORA_FIELD_SUBCLASS(TAutoIncField, TIntegerField)
VELMORA_FIELD_SUBCLASS(TCurrencyField, TFloatField)
VELMORA_FIELD_SUBCLASS(TDateField, TDateTimeField)
VELMORA_FIELD_SUBCLASS(TTimeField, TDateTimeField)
VELMORA_FIELD_SUBCLASS(TVarBytesField, TBytesField)

class TBlobField : public TField {
    VCL_DECLARE_CLASS(TBlobField)
public:
    explicit TBlobField(TComponent* owner);
    // The blob kind: ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftOraBlob, ftOraClob.
    TFieldType BlobType() const { return DataType(); }
    void SetBlobType(TFieldType t);

protected:
    TBlobField(TComponent* owner, TFieldType t, int size) : TField(owner, t, size) {}
};
VELMORA_FIELD_SUBCLASS(TMemoField, TBlobField)
VELMORA_FIELD_SUBCLASS(TGraphicField, TBlobField)

namespace data {
// The field class for a field type; nullptr for types without one.
const ::ClassInfo* FieldClassFor(TFieldType type);
// A field of the class for `type`, owned by `owner`; nullptr for types without one.
TField* CreateField(TFieldType type, TComponent* owner);
} // namespace data

// The dataset's fields in order.
class TFields {
public:
    int Count() const { return int(list_.size()); }
    TField* operator[](int i) const { return list_.at(size_t(i)); }
    TField* Fields(int i) const { return list_.at(size_t(i)); }
    TField* FindField(const QString& name) const;  // case-insensitive
    auto begin() const { return list_.begin(); }
    auto end() const { return list_.end(); }

private:
    friend class TDataSet;
    std::vector<TField*> list_;
};

// ----- datasets ------------------------------------------------------------------------

VCL_ENUM(TDataEvent, deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange,
         deUpdateRecord, deUpdateState, deCheckBrowseMode, dePropertyChange, deFieldListChange,
         deFocusControl, deParentScroll)
VCL_ENUM(TLocateOption, loCaseInsensitive, loPartialKey)
VCL_SET(TLocateOptions, TLocateOption)

// A position a dataset can return to while the row exists.
using TBookmark = const void*;

namespace data {
class FilterExpression;
class MasterLink;
} // namespace data

class TDataSet : public TComponent {
    VCL_DECLARE_CLASS(TDataSet)
public:
    explicit TDataSet(TComponent* owner);
    ~TDataSet() override;
    void BeforeDestruction() override;

    // Opening and closing.
    bool Active() const { return state_ != dsInactive; }
    void SetActive(bool value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return state_; }
    void Refresh();

    // Navigation. Rows arrive from the source only as far as navigation needs.
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    int MoveBy(int distance);
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    bool IsEmpty();
    int RecNo() const;   // 1-based; 0 when there is no current record
    void SetRecNo(int n);
    int RecordCount();   // reads to the end
    // Rows for grids and lists: the visible rows read so far, reading more on
    // demand, and a field's value on any of them without moving the record.
    int FetchedRecordCount() const { return Active() ? int(VisibleCount()) : 0; }
    bool AllRecordsFetched() const { return sourceDone_; }
    int FetchMoreRecords(int count);  // how many visible rows arrived
    QVariant FieldValueAt(int recNo, TField* f);  // 1-based; the current record shows its edits
    TBookmark GetBookmark() const;
    void GotoBookmark(TBookmark b);
    bool BookmarkValid(TBookmark b) const;
    bool Locate(const QString& keyFields, const QVariantList& values, TLocateOptions options = {});
    QVariant Lookup(const QString& keyFields, const QVariantList& values, const QString& resultField);

    // Changing data.
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode();  // posts a pending edit
    bool Modified() const { return modified_; }
    // A modified record in edit or insert state, or cached changes not yet applied.
    virtual bool UpdatesPending() const;
    virtual bool CanModify() const { return !readOnly_; }
    // Cached updates: while on, posted edits, inserts and deletes stay in the
    // dataset, shown as posted, and nothing reaches the source until
    // ApplyUpdates writes them all. Turning them off puts back the rows of
    // the changes still waiting. A one-way dataset keeps the rows it reads
    // while they are on.
    bool CachedUpdates() const { return cachedUpdates_; }
    void SetCachedUpdates(bool c);
    // Writes every waiting change, in the order the rows were first changed,
    // as one unit: a failure undoes what was written, keeps every change
    // waiting and raises with the source's message.
    void ApplyUpdates();
    // Forgets the waiting changes as if they were written.
    void CommitUpdates();
    // Puts the changed, inserted and deleted rows back as they were read.
    void CancelUpdates();
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool r) { readOnly_ = r; }
    // One way: the rows behind the current one are dropped as the dataset
    // moves on, so a walk or an append of any length holds a row or two.
    // Going back (First after the first move, Prior, a bookmark or Locate on
    // a dropped row) is refused; Append skips the rows not read yet. Set
    // while closed.
    bool IsUniDirectional() const { return uniDirectional_; }
    virtual void SetUniDirectional(bool u);
    // How many rows a one-way walk keeps behind the current one (0 unless
    // set), so a reader that looks one record back can still step there.
    size_t RowsKeptBehind() const { return keptBehind_; }
    void SetRowsKeptBehind(size_t n);

    // Controls.
    void DisableControls() { ++disableCount_; }
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    // Fields and their definitions.
    TFieldDefs* FieldDefs() const { return fieldDefs_.get(); }
    const TFields& Fields() const { return fields_; }
    int FieldCount() const { return fields_.Count(); }
    TField* FieldByName(const QString& name) const;  // throws EDatabaseError
    TField* FindField(const QString& name) const;    // nullptr when absent
    void GetFieldNames(TStrings* list);
    QVariant FieldValues(const QString& name) const { return FieldByName(name)->Value(); }

    // Client-side filtering and master-detail.
    const QString& Filter() const { return filterText_; }
    void SetFilter(const QString& text);  // a text that does not parse is refused while filtered
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool f);
    TFilterOptions FilterOptions() const { return filterOptions_; }
    void SetFilterOptions(TFilterOptions o);
    TDataSource* MasterSource() const;
    void SetMasterSource(TDataSource* ds);
    const QString& MasterFields() const { return masterFields_; }
    void SetMasterFields(const QString& s);
    const QString& LinkedFields() const { return linkedFields_; }
    void SetLinkedFields(const QString& s);

    // Events.
    MethodRef BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert, AfterInsert, BeforeEdit,
        AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete,
        BeforeScroll, AfterScroll, BeforeRefresh, AfterRefresh, OnCalcFields, OnNewRecord;

    // Stream hooks and ownership of fields.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    void SetChildOrder(TComponent* child, int order) override;
    void Loaded() override;
    void Notification(TComponent* c, TOperation op) override;

    // Engine entry points for fields, sources and links.
    QVariant GetFieldValue(const TField* f) const
    {
        const QVariant* v = FieldValueRef(f);
        return v ? *v : FieldValueSlow(f);
    }
    void SetFieldValue(TField* f, const QVariant& v);
    void AttachField(TField* f);
    void DetachField(TField* f);
    void AttachSource(TDataSource* s);
    void DetachSource(TDataSource* s);
    void DataEvent(TDataEvent event, TField* field = nullptr);
    void MasterChanged();

protected:
    // Descendants: prepare the source and describe its columns in FieldDefs.
    virtual void OpenSource() = 0;
    // Fills `values` (FieldDefs().Count() entries) with the next row; false at the end.
    virtual bool FetchRow(QVariant* values) = 0;
    // Fills a new row's cells (all Null) with the next row; false at the end.
    // By default through FetchRow; a descendant may read its source straight into the cells.
    virtual bool FetchCells(data::Cell* row);
    data::RowStore& Rows() { return store_; }
    virtual void CloseSource() {}
    // Runs before a close drops the rows (a client dataset writes its file); throwing keeps it open.
    virtual void BeforeCloseData() {}
    // Fills FieldDefs of a closed dataset; by default opens and closes the source.
    virtual void InitFieldDefs();
    // Writes a posted row to the source; `old` is nullptr for an inserted row. Throws to refuse.
    virtual void WriteRow(const QVariant* old, QVariant* values) { (void)old; (void)values; }
    virtual void RemoveRow(const QVariant* values) { (void)values; }
    // Raises the error for an operation that needs an open dataset.
    void CheckActive() const;
    void CheckInactive() const;
    QString DescribeSelf() const;
    // Row storage, for datasets that keep their rows themselves (client datasets).
    size_t LoadedRowCount() const { return rows_.size(); }
    QVariant LoadedValue(size_t row, int col) const { return data::RowStore::Value(rows_[row][col]); }
    // Takes a row of FieldDefs()->Count() values, read by OpenSource.
    void AppendLoadedRow(std::unique_ptr<QVariant[]> row);
    void FetchAll();
    int RowWidth() const { return width_; }
    void DoEvent(const MethodRef& m);
    // Around the writes of ApplyUpdates: a database dataset runs them in one
    // transaction, committed by EndApplyUpdates(true), rolled back by
    // EndApplyUpdates(false). A failed commit throws.
    virtual void StartApplyUpdates() {}
    virtual void EndApplyUpdates(bool commit) { (void)commit; }

private:
    friend class TFieldDefs;
    friend class data::MasterLink;
    using Row = std::unique_ptr<QVariant[]>;
    // One step of the cached-updates log, undone in reverse order by CancelUpdates.
    struct CachedChange {
        enum Kind : uint8_t { Modified, Inserted, Deleted } kind;
        data::Cell* row;  // the row changed; a deleted one keeps its slot until the log goes
        Row kept;       // Modified: the values before the edit
        size_t at;      // Inserted, Deleted: the row's index in rows_
    };
    // What a row's changes amount to, for ApplyUpdates.
    struct NetChange {
        data::Cell* row;
        const QVariant* kept;  // the values before the first edit; nullptr when the row is as read, or inserted
        bool inserted, deleted;
    };
    std::vector<NetChange> NetChanges() const;
    void LogChange(CachedChange::Kind kind, data::Cell* row, Row kept, size_t at);
    void ForgetUpdates();  // the log goes; the deleted rows it kept are freed
    // Row storage: rows are slots of width_ cells carved from the store's
    // blocks, so a row costs no allocation of its own; a freed slot (a deleted
    // row, a row a one-way walk passed) is cleared and taken by the next row.
    data::Cell* NewRow();
    void FreeRow(data::Cell* row);
    void StoreRow(data::Cell* row, const QVariant* values);
    void ReleaseRows();  // every row and block goes
    bool FetchOne();
    bool Matches(const data::Cell* row);
    bool MatchesPosted(const data::Cell* row);
    void RebuildView();
    // Replaces the filter; when it cannot be parsed or evaluated the previous one stays.
    void ApplyFilter(QString text, bool filtered);
    // A field's value for a row other than the current record, its calculated
    // values computed for it; no events, the current record stays.
    QVariant ValueOnRow(const TField* f, const data::Cell* row);
    void CalculateRow(const data::Cell* row);
    bool ViewActive() const { return view_ != nullptr; }
    size_t VisibleCount() const { return view_ ? view_->size() : rowBase_ + rows_.size(); }
    size_t RowIndex(size_t pos) const { return view_ ? (*view_)[pos] : pos - rowBase_; }
    size_t FirstKept() const { return view_ ? 0 : rowBase_; }  // the first position whose row is still held
    void DropPassedRows();
    void DropFront(size_t n);  // forgets the first `n` rows held
    void CheckCanGoTo(size_t pos) const;
    bool EnsureVisible(size_t pos);  // fetches until pos is visible or the source ends
    friend class TField;
    // Where the dataset holds the field's value now; nullptr for a value it
    // computes (a lookup) and for no value at all.
    const QVariant* FieldValueRef(const TField* f) const
    {
        if (state_ == dsInactive) return nullptr;
        if (f->fieldNo_ >= 0) {
            if (rowOverride_) return rowOverride_ + f->fieldNo_;
            if (state_ == dsEdit || state_ == dsInsert) return editBuf_.data() + f->fieldNo_;
            const data::Cell* row = CurrentRow();
            return row ? CurrentValue(row, f->fieldNo_) : nullptr;
        }
        if (f->calcSlot_ >= 0) return calcValues_.data() + f->calcSlot_;
        return nullptr;
    }
    QVariant FieldValueSlow(const TField* f) const;  // lookups and no value
    // The current record's values are built from its cells when first read
    // and kept until the record moves or its row changes.
    const QVariant* CurrentValue(const data::Cell* row, int col) const
    {
        if (row != decodedRow_) {
            decodedRow_ = row;
            if (++decodedGen_ == 0) ResetDecoded();
        }
        if (size_t(col) >= decodedAt_.size() || decodedAt_[size_t(col)] != decodedGen_) DecodeCurrent(row, col);
        return decoded_.data() + col;
    }
    void DecodeCurrent(const data::Cell* row, int col) const;
    void ResetDecoded() const;
    // A row's cells are about to change or go: what was built from them is read again.
    void RowChanging(const data::Cell* row)
    {
        if (row == decodedRow_) decodedRow_ = nullptr;
    }
    data::Cell* CurrentRow() const
    {
        if (state_ == dsInactive || pos_ >= VisibleCount() || pos_ < FirstKept()) return nullptr;
        return rows_[RowIndex(pos_)];
    }
    void DoOpen();
    void DoClose();
    void BindFields();
    void FreeDefaultFields();
    void SetState(TDataSetState s);
    void Scrolled(size_t newPos, bool bof, bool eof);
    void CalculateFields();
    void CheckCanModify() const;
    void BeginChange(TDataSetState target, size_t insertAt);
    std::vector<int> ColumnsOf(const QString& names) const;
    std::vector<int> FieldPositions(const QString& names, TDataSet* ds) const;
    std::unique_ptr<data::FilterExpression> ParseFilter(const QString& text);
    static bool SameValue(const QVariant& a, const QVariant& b, bool caseInsensitive, bool partial);

    TDataSetState state_ = dsInactive;
    std::unique_ptr<TFieldDefs> fieldDefs_;
    TFields fields_;
    std::vector<data::Cell*> rows_;  // the rows read and posted, in order; slots of store_
    data::RowStore store_;
    std::vector<QVariant> fetchBuf_;  // a row as the source gives it
    mutable std::vector<QVariant> decoded_;  // the current record's values built so far
    mutable std::vector<uint32_t> decodedAt_;
    mutable const data::Cell* decodedRow_ = nullptr;
    mutable uint32_t decodedGen_ = 1;
    std::vector<QVariant> filterRow_;  // the columns a filter reads, built for the row it looks at
    const data::Cell* filterCells_ = nullptr;
    std::unique_ptr<std::vector<uint32_t>> view_;  // visible rows while filtered or linked
    bool uniDirectional_ = false;
    size_t keptBehind_ = 0;
    size_t rowBase_ = 0;  // rows dropped from the front by a one-way walk
    int width_ = 0;
    bool sourceDone_ = true;
    size_t pos_ = 0;
    bool bof_ = true, eof_ = true;
    std::vector<QVariant> editBuf_;
    size_t insertAt_ = 0;
    bool modified_ = false;
    bool readOnly_ = false;
    std::vector<QVariant> calcValues_;
    const QVariant* rowOverride_ = nullptr;  // the row fields read while another row is computed
    const data::Cell* rowCalcFor_ = nullptr;  // the row whose calculated values rowCalc_ holds
    std::vector<QVariant> rowCalc_;
    int disableCount_ = 0;
    bool changedWhileDisabled_ = false;
    std::vector<TDataSource*> sources_;
    QString filterText_;
    bool filtered_ = false;
    TFilterOptions filterOptions_;
    std::unique_ptr<data::FilterExpression> filterExpr_;
    std::unique_ptr<data::MasterLink> masterLink_;
    QString masterFields_, linkedFields_;
    bool openAfterLoad_ = false;
    bool cachedUpdates_ = false;
    std::vector<CachedChange> cache_;
};

inline const QVariant& TField::Value() const
{
    if (dataSet_)
        if (const QVariant* v = dataSet_->FieldValueRef(this)) return *v;
    computed_ = dataSet_ ? dataSet_->GetFieldValue(this) : QVariant();
    return computed_;
}

// ----- data sources and links -------------------------------------------------------------

class TDataLink;

class TDataSource : public TComponent {
    VCL_DECLARE_CLASS(TDataSource)
public:
    explicit TDataSource(TComponent* owner);
    ~TDataSource() override;
    void BeforeDestruction() override;

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* ds);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e);
    bool AutoEdit() const { return autoEdit_; }
    void SetAutoEdit(bool a) { autoEdit_ = a; }
    TDataSetState State() const { return dataSet_ && enabled_ ? dataSet_->State() : dsInactive; }
    void Edit();  // puts the dataset in edit state when AutoEdit allows it

    MethodRef OnDataChange, OnStateChange, OnUpdateData;

    void Notification(TComponent* c, TOperation op) override;
    void AddLink(TDataLink* l);
    void RemoveLink(TDataLink* l);
    // Called by the dataset.
    void DataEvent(TDataEvent event, TField* field);

private:
    TDataSet* dataSet_ = nullptr;
    bool enabled_ = true;
    bool autoEdit_ = true;
    TDataSetState lastState_ = dsInactive;
    std::vector<TDataLink*> links_;
};

// The connection of a data-aware control to a data source. Controls override
// the virtual hooks; the link keeps itself registered while it lives.
class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* s);
    TDataSet* DataSet() const { return dataSource_ ? dataSource_->DataSet() : nullptr; }
    bool Active() const;
    bool Editing() const;
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool r) { readOnly_ = r; }
    bool Edit();  // true when the dataset is (now) in edit or insert state
    void UpdateRecord();  // asks the control to write its value before a post

    // Called by the data source.
    void DataEvent(TDataEvent event, TField* field);

protected:
    virtual void ActiveChanged() {}
    virtual void EditingChanged() {}
    virtual void RecordChanged(TField*) {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int) { DataSetChanged(); }
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void UpdateData() {}
    virtual void CheckBrowseMode() {}

private:
    TDataSource* dataSource_ = nullptr;
    bool readOnly_ = false;
    bool active_ = false;
    bool editing_ = false;
    bool updating_ = false;
};

// A data link that follows one field by name (TDBEdit, TDBText, ...).
class TFieldDataLink : public TDataLink {
public:
    const QString& FieldName() const { return fieldName_; }
    void SetFieldName(const QString& n);
    TField* Field() const { return field_; }
    std::function<void()> OnDataChange, OnEditingChange, OnUpdateData, OnActiveChange;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void RecordChanged(TField* f) override;
    void LayoutChanged() override;
    void UpdateData() override;

private:
    void UpdateField();
    QString fieldName_;
    TField* field_ = nullptr;
};

namespace data {
// Every dataset, field and data source class that form files may hold; twice is harmless.
void RegisterDataClasses();
// The type of the events that receive the dataset.
const TypeInfo* DataSetNotifyEventType();
} // namespace data
