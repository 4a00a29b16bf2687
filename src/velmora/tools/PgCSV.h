#pragma once
// TPgCSV: moves data between a dataset of the form and a comma-separated text
// file. CSVToDataset appends a record per line of the file, DatasetToCSV
// writes a line per record. The column map lists one entry per column; an
// entry that starts with FieldIndicator names a field, any other is written
// as it is and, when it equals IgnoreString, skipped when reading.
#include "platform/rtti/Component.h"
#include "platform/rtti/Exceptions.h"

#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class TDataSet;
class TField;
class TZDirectInsert;

VCL_ENUM(TPgCSVErrorResponse, pgcsvAbort, pgcsvIgnore)
VELMORA_EXCEPTION(EInOutError, Exception);

class TPgCSV : public TComponent {
    VCL_DECLARE_CLASS(TPgCSV)
public:
    explicit TPgCSV(TComponent* owner);
    ~TPgCSV() override;

    TDataSet* Dataset() const { return dataset_; }
    void SetDataset(TDataSet* d);
    const QString& CSVMap() const { return csvMap_; }
    void SetCSVMap(const QString& m) { csvMap_ = m; }
    const QString& CSVFile() const { return csvFile_; }
    void SetCSVFile(const QString& f) { csvFile_ = f; }
    char16_t Seprator() const { return seprator_; }
    void SetSeprator(char16_t c) { seprator_ = c; }
    char16_t FieldIndicator() const { return fieldIndicator_; }
    void SetFieldIndicator(char16_t c) { fieldIndicator_ = c; }
    bool AutoOpen() const { return autoOpen_; }
    void SetAutoOpen(bool b) { autoOpen_ = b; }
    const QString& IgnoreString() const { return ignoreString_; }
    void SetIgnoreString(const QString& s) { ignoreString_ = s; }
    char16_t Delimiter() const { return delimiter_; }
    void SetDelimiter(char16_t c) { delimiter_ = c; }
    bool EmptyTable() const { return emptyTable_; }
    void SetEmptyTable(bool b) { emptyTable_ = b; }
    bool UseDelimiter() const { return useDelimiter_; }
    void SetUseDelimiter(bool b) { useDelimiter_ = b; }
    bool SilentExport() const { return silentExport_; }
    void SetSilentExport(bool b) { silentExport_ = b; }
    const QString& DateFormat() const { return dateFormat_; }
    void SetDateFormat(const QString& f) { dateFormat_ = f; }
    bool TrimData() const { return trimData_; }
    void SetTrimData(bool b) { trimData_ = b; }
    int DefaultInt() const { return defaultInt_; }
    void SetDefaultInt(int v) { defaultInt_ = v; }
    int BufferSize() const { return bufferSize_; }
    void SetBufferSize(int v) { bufferSize_ = v; }

    // Reads the file into the dataset (a record per line).
    void CSVToDataset();
    // Writes the dataset to the file (a line per record).
    void DatasetToCSV();

    MethodRef BeforeOpenTable, AfterOpenTable, BeforeCloseTable, AfterCloseTable, BeforeEmptyTable, AfterEmptyTable,
        BeforeImport, AfterImport, BeforeExport, AfterExport, OnAddRecord;
    // (Sender, AProgress, var StopIt)
    MethodRef ExportProgress, ImportProgress;
    // (Sender, Mess, RecNo, var Response)
    MethodRef ExportError;

    void Notification(TComponent* c, TOperation op) override;

    static const TypeInfo* ProgressEventType();
    static const TypeInfo* ExportErrorEventType();

private:
    void Notify(const MethodRef& m);
    bool Progress(const MethodRef& m, int n);
    void LoadMap();
    void OpenTable();
    void CloseTable();
    void DesfazUmaVia();
    void FillRecord(const QStringList& values);
    QVariant TextValue(const TField* f, const QString& value) const;
    std::unique_ptr<TZDirectInsert> OpenDirect();
    void FillDirect(const QStringList& values);

    TDataSet* dataset_ = nullptr;
    QString csvMap_, csvFile_;
    char16_t seprator_ = u',';
    char16_t fieldIndicator_ = u'$';
    bool autoOpen_ = true;
    QString ignoreString_ = QStringLiteral("(ignore)");
    char16_t delimiter_ = u'"';
    bool emptyTable_ = false;
    bool useDelimiter_ = true;
    bool silentExport_ = false;
    QString dateFormat_ = QStringLiteral("MM/DD/YY");
    bool trimData_ = false;
    int defaultInt_ = 0;
    int bufferSize_ = 1024;

    bool stopped_ = false;

    bool umaVia_ = false;  // the dataset was opened one way for the copy
    QStringList map_;  // the entries of the map, each cut to 255 characters
    std::vector<TField*> fields_;  // while reading: the field of each entry, once found
    // While reading straight into the table: the field of each entry (nullptr: skipped),
    // the fields that must have a value, and the row of values by column.
    std::vector<TField*> directFields_;
    std::vector<TField*> required_;
    std::vector<QVariant> row_;
};
