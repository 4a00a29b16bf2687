#pragma once
// In-memory datasets kept in files in the XML data-packet format: the field
// descriptions followed by the rows. Files are written to a temporary file
// that replaces the old one only when complete.
#include "DB.h"

class TClientDataSet : public TDataSet {
    VCL_DECLARE_CLASS(TClientDataSet)
public:
    explicit TClientDataSet(TComponent* owner);

    // Empty dataset from FieldDefs (or from the persistent fields when there are none).
    void CreateDataSet();
    // Opening loads FileName when it exists; closing writes the rows back to it.
    const QString& FileName() const { return fileName_; }
    void SetFileName(const QString& f) { fileName_ = f; }
    // Loads a file and opens the dataset on it; on failure the dataset stays closed.
    void LoadFromFile(const QString& path);
    // Writes the rows (posting a pending edit first); throws EDatabaseError on failure.
    void SaveToFile(const QString& path);
    void EmptyDataSet();
    void SetFieldDefs(TFieldDefs* d) { FieldDefs()->Assign(d); }

    // The packet as bytes, for tests and copies.
    QByteArray SaveToBytes();
    void LoadFromBytes(const QByteArray& packet, const QString& source = QStringLiteral("data packet"));

protected:
    void OpenSource() override;
    bool FetchRow(QVariant*) override { return false; }
    void BeforeCloseData() override;
    // Its rows are its file's contents: none may be dropped.
    void SetUniDirectional(bool u) override;
    void InitFieldDefs() override {}

private:
    void ParsePacket(const QByteArray& bytes, const QString& source);
    QString fileName_;
    QString loadPath_;
    QByteArray loadBytes_;
    bool fromBytes_ = false;
    bool creating_ = false;
    bool skipWrite_ = false;
};
