#pragma once
// The query builder's database side. TOQBEngine is what the builder dialog
// talks to: it owns the table list and the field list the dialog shows and
// answers a fixed set of operations. TOQBEngineZEOS serves them from a
// TZConnection through three queries of its own.
#include "platform/data/ZDataset.h"

#include <memory>

class TOQBEngine : public TComponent {
    VCL_DECLARE_CLASS(TOQBEngine)
public:
    explicit TOQBEngine(TComponent* owner);
    ~TOQBEngine() override;

    TStringList* TableList() const { return tableList_.get(); }
    TStringList* FieldList() const { return fieldList_.get(); }
    bool UseTableAliases() const { return useTableAliases_; }
    void SetUseTableAliases(bool v) { useTableAliases_ = v; }
    // The database name the dialog shows in its caption.
    const QString& DatabaseText() const { return databaseText_; }
    void SetDatabaseText(const QString& t) { databaseText_ = t; }

    // The operations, in the order the dialog knows them.
    virtual void SetQuerySQL(const QString&) {}
    virtual void ReadTableList() {}
    virtual void ReadFieldList(const QString&) {}
    virtual bool SelectDatabase() { return true; }
    virtual void ClearQuerySQL() {}
    virtual TDataSet* ResultQuery() { return nullptr; }
    virtual void OpenResultQuery() {}
    virtual void CloseResultQuery() {}
    virtual void SaveResultQueryData() {}

    // An identifier as the SQL the dialog builds writes it: always quoted,
    // exactly as listed (a listed "schema.table" keeps its two parts).
    virtual QString QuoteTable(const QString& name) const;
    virtual QString QuoteField(const QString& name) const;
    static QString QuoteWith(const QString& part, QChar quote);

private:
    std::unique_ptr<TStringList> tableList_, fieldList_;
    bool useTableAliases_ = true;
    QString databaseText_;
};

class TOQBEngineZEOS : public TOQBEngine {
    VCL_DECLARE_CLASS(TOQBEngineZEOS)
public:
    explicit TOQBEngineZEOS(TComponent* owner);
    ~TOQBEngineZEOS() override;

    TZConnection* DatabaseName() const { return connection_; }
    void SetDatabaseName(TZConnection* c);

    void SetQuerySQL(const QString& text) override;
    void ReadTableList() override;
    void ReadFieldList(const QString& table) override;
    bool SelectDatabase() override { return true; }
    void ClearQuerySQL() override;
    TDataSet* ResultQuery() override { return resultQuery_; }
    void OpenResultQuery() override;
    void CloseResultQuery() override;
    void SaveResultQueryData() override {}

    QString QuoteTable(const QString& name) const override;
    QString QuoteField(const QString& name) const override;

    TZQuery* FieldQuery() const { return fieldQuery_; }
    TZQuery* SchemaQuery() const { return schemaQuery_; }

    // Where the schema's table list is written while reading it.
    static QString ArquivoTemporario() { return QStringLiteral("querybuilder.tmp"); }

    void Notification(TComponent* c, TOperation op) override;

private:
    bool EsquemaPostgres() const;
    QChar Aspas() const;
    TZConnection* connection_ = nullptr;
    TZQuery* resultQuery_ = nullptr;
    TZQuery* fieldQuery_ = nullptr;
    TZQuery* schemaQuery_ = nullptr;
};
