#pragma once
// Datasets on a TZConnection: queries with parameters, tables, stored
// procedures and custom update statements. Rows are read on demand from a
// forward-only Qt query; posted changes are written back with parameterised
// statements on the table's key.
#include "ZConnection.h"

#include <QSqlQuery>

VCL_ENUM(TParamType, ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult)

class TParam : public TCollectionItem {
    VCL_DECLARE_CLASS(TParam)
public:
    const QString& Name() const { return name_; }
    void SetName(const QString& n) { name_ = n; }
    TFieldType DataType() const { return dataType_; }
    void SetDataType(TFieldType t) { dataType_ = t; }
    TParamType ParamType() const { return paramType_; }
    void SetParamType(TParamType t) { paramType_ = t; }
    const QVariant& Value() const { return value_; }
    void SetValue(const QVariant& v) { value_ = v; }
    bool IsNull() const { return !value_.isValid() || value_.isNull(); }
    void Clear() { value_ = QVariant(); }
    QString AsString() const { return value_.toString(); }
    void SetAsString(const QString& s) { value_ = s; if (dataType_ == ftUnknown) dataType_ = ftString; }
    void SetAsInteger(int v) { value_ = v; if (dataType_ == ftUnknown) dataType_ = ftInteger; }
    void SetAsFloat(double v) { value_ = v; if (dataType_ == ftUnknown) dataType_ = ftFloat; }
    void SetAsDateTime(const QDateTime& v) { value_ = v; if (dataType_ == ftUnknown) dataType_ = ftDateTime; }
    void SetAsDate(const QDate& v) { value_ = v; if (dataType_ == ftUnknown) dataType_ = ftDate; }
    void SetAsBoolean(bool v) { value_ = v; if (dataType_ == ftUnknown) dataType_ = ftBoolean; }
    QString DisplayName() const override { return name_; }

private:
    QString name_;
    TFieldType dataType_ = ftUnknown;
    TParamType paramType_ = ptUnknown;
    QVariant value_;
};

class TParams : public TCollection {
    VCL_DECLARE_CLASS(TParams)
public:
    explicit TParams(TPersistent* owner = nullptr);
    TParam* Items(int i) const { return ItemAs<TParam>(i); }
    TParam* operator[](int i) const { return Items(i); }
    TParam* FindParam(const QString& name) const;    // ignores case
    TParam* ParamByName(const QString& name) const;  // ignores case; throws EDatabaseError
    TParam* CreateParam(TFieldType type, const QString& name, TParamType kind);
};

namespace data {
// Replaces every :name placeholder outside quotes and comments by "?" and
// returns the names in order ("::" casts are left alone).
QString ParseParams(const QString& sql, QStringList& names);
class DirectReader;
} // namespace data

class TZUpdateSQL;

// Read-only base: SQL, parameters, the connection and fetching.
class TZAbstractRODataset : public TDataSet {
    VCL_DECLARE_CLASS(TZAbstractRODataset)
public:
    explicit TZAbstractRODataset(TComponent* owner);
    ~TZAbstractRODataset() override;

    TZConnection* Connection() const { return connection_; }
    void SetConnection(TZConnection* c);
    TStrings* SQL() const { return sql_.get(); }
    void SetSQL(TStrings* s) { sql_->Assign(s); }
    TParams* Params() const { return params_.get(); }
    void SetParams(TParams* p) { params_->Assign(p); }
    TParam* ParamByName(const QString& name) const { return params_->ParamByName(name); }
    bool ParamCheck() const { return paramCheck_; }
    void SetParamCheck(bool p) { paramCheck_ = p; }
    int RowsAffected() const { return rowsAffected_; }

    // Runs the SQL without a result set; throws with the server's message.
    void ExecSQL();
    // Reads the rest of the current result (the connection asks before another statement).
    void FinishReading() { FetchAll(); }

    void Notification(TComponent* c, TOperation op) override;

protected:
    // The statement a dataset opens with (TZTable builds its own).
    virtual QString SelectStatement() const;
    void OpenSource() override;
    bool FetchRow(QVariant* values) override;
    bool FetchCells(data::Cell* row) override;
    // A text column SQLite keeps as a date or time, read as one.
    void ConvertColumn(int col, QVariant& v) const;
    void CloseSource() override;
    void InitFieldDefs() override;
    // Runs one parameterised statement; returns the rows it affected.
    int RunStatement(const QString& sql, const QVariantList& values, const QString& what);
    QString ErrorPrefix() const;
    void RefreshParams();
    // The one table the rows come from (and posted rows go to); empty when it cannot be told.
    virtual QString UpdateTable() const;
    // SQLite reports little of its columns; their declared types tell more.
    void DescribeSqliteColumns();
    // Finds the columns of the update table whose values the database generates
    // (auto-increment, serial, identity); they need no value on insert.
    QStringList GeneratedColumnNames();
    std::vector<uint8_t> convertColumn_;  // columns whose text values are read as dates or times
    std::vector<int> generated_;          // columns the database fills on insert

    std::unique_ptr<QSqlQuery> query_;
    std::unique_ptr<data::DirectReader> reader_;  // reads query_'s rows from the driver's handle
    void DropQuery();

private:
    TZConnection* connection_ = nullptr;
    std::unique_ptr<TStringList> sql_;
    std::unique_ptr<TParams> params_;
    bool paramCheck_ = true;
    int rowsAffected_ = -1;
};

// Rows written straight into a dataset's table by one prepared INSERT, with
// no dataset record, event or row kept: for copies of many rows into a dataset
// that is closed after them (a CSV import). Values come in column order
// (FieldDefs), already of their fields' types; a null value leaves its column
// to the database, as a posted record does. With no transaction open, the rows
// go in one, committed by Finish (or, after a failure, when the writer goes:
// the rows written before it stay, as they would have one by one).
class TZDirectInsert {
public:
    virtual ~TZDirectInsert() = default;
    // Throws EDatabaseError with the server's message; the next row may follow.
    virtual void Write(const QVariant* values) = 0;
    // Commits the rows' own transaction, if one was opened; throws when that fails.
    virtual void Finish() = 0;
    // The dataset closed (or was opened again) since: the rows that follow go through records.
    virtual bool Ended() const = 0;
};

// Editable datasets: posted rows go back to the table with parameterised SQL.
class TZAbstractDataset : public TZAbstractRODataset {
    VCL_DECLARE_CLASS(TZAbstractDataset)
public:
    explicit TZAbstractDataset(TComponent* owner);
    TZUpdateSQL* UpdateObject() const { return updateObject_; }
    void SetUpdateObject(TZUpdateSQL* u) { SetReference(updateObject_, u); }
    bool CanModify() const override;
    void Notification(TComponent* c, TOperation op) override;
    // A writer of rows straight into the open dataset's table (TZDirectInsert);
    // nullptr when rows must go through records: an update object writes them,
    // the table cannot be told, or the database has no direct way (only SQLite has one).
    std::unique_ptr<TZDirectInsert> DirectInsert();

protected:
    void WriteRow(const QVariant* old, QVariant* values) override;
    void RemoveRow(const QVariant* values) override;
    // Cached updates are written in a transaction of their own or, when the
    // connection has one open already, inside it under a savepoint: a failure
    // undoes only what the apply wrote, and the transaction stays its owner's.
    void StartApplyUpdates() override;
    void EndApplyUpdates(bool commit) override;

private:
    std::vector<int> KeyColumns(const QString& table, const QVariant* row) const;
    void AppendWhere(QString& sql, QVariantList& binds, const std::vector<int>& keys, const QVariant* row) const;
    void RunUpdateObject(const QString& sql, const QVariant* old, const QVariant* values, const QString& what);
    TZUpdateSQL* updateObject_ = nullptr;
    enum class ApplyScope { None, Transaction, Savepoint } applyScope_ = ApplyScope::None;
};

class TZQuery : public TZAbstractDataset {
    VCL_DECLARE_CLASS(TZQuery)
public:
    using TZAbstractDataset::TZAbstractDataset;
};

class TZReadOnlyQuery : public TZAbstractRODataset {
    VCL_DECLARE_CLASS(TZReadOnlyQuery)
public:
    using TZAbstractRODataset::TZAbstractRODataset;
    bool CanModify() const override { return false; }
};

class TZAbstractTable : public TZAbstractDataset {
    VCL_DECLARE_CLASS(TZAbstractTable)
public:
    using TZAbstractDataset::TZAbstractDataset;
    const QString& TableName() const { return tableName_; }
    void SetTableName(const QString& t);

protected:
    QString SelectStatement() const override;
    QString UpdateTable() const override { return tableName_; }

private:
    QString tableName_;
};

class TZTable : public TZAbstractTable {
    VCL_DECLARE_CLASS(TZTable)
public:
    using TZAbstractTable::TZAbstractTable;
};

class TZStoredProc : public TZAbstractDataset {
    VCL_DECLARE_CLASS(TZStoredProc)
public:
    using TZAbstractDataset::TZAbstractDataset;
    const QString& StoredProcName() const { return procName_; }
    void SetStoredProcName(const QString& n) { CheckInactive(); procName_ = n; }
    void ExecProc();
    bool CanModify() const override { return false; }

protected:
    QString SelectStatement() const override;
    QString UpdateTable() const override { return {}; }
    void OpenSource() override;

private:
    bool ThroughVariables() const;
    void SetVariables();
    QString procName_;
};

// Custom statements for writing a dataset's rows back: :FIELD is the new value,
// :OLD_FIELD the value the row was read with.
class TZUpdateSQL : public TComponent {
    VCL_DECLARE_CLASS(TZUpdateSQL)
public:
    explicit TZUpdateSQL(TComponent* owner);
    TStrings* ModifySQL() const { return modify_.get(); }
    void SetModifySQL(TStrings* s) { modify_->Assign(s); }
    TStrings* InsertSQL() const { return insert_.get(); }
    void SetInsertSQL(TStrings* s) { insert_->Assign(s); }
    TStrings* DeleteSQL() const { return delete_.get(); }
    void SetDeleteSQL(TStrings* s) { delete_->Assign(s); }

private:
    std::unique_ptr<TStringList> modify_, insert_, delete_;
};
