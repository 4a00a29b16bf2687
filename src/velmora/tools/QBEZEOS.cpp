/*
 * Serves the query builder with table names, field names and identifier quoting, and runs the
 * finished SQL over a Zeos connection. The base engine holds the two string lists and a default
 * quoting with double quotes, while the Zeos engine fills the lists and adapts the quoting to the
 * server. It keeps separate queries for the result, the fields and the schema, so reading lists
 * does not disturb an open result. All three share one connection, which has to be set before the
 * table list is read.
 */
#include "QBEZEOS.h"

#include <QFile>

TOQBEngine::TOQBEngine(TComponent* owner)
    : TComponent(owner), tableList_(std::make_unique<TStringList>()), fieldList_(std::make_unique<TStringList>())
{
}

TOQBEngine::~TOQBEngine() = default;

// For example, a"b quoted with a double quote becomes "a""b".
QString TOQBEngine::QuoteWith(const QString& part, QChar quote)
{
    // A quote inside a name is doubled, so no name can end the identifier early.
    return quote + QString(part).replace(quote, QString(2, quote)) + quote;
}

QString TOQBEngine::QuoteTable(const QString& name) const { return QuoteWith(name, u'"'); }
QString TOQBEngine::QuoteField(const QString& name) const { return QuoteWith(name, u'"'); }

TOQBEngineZEOS::TOQBEngineZEOS(TComponent* owner) : TOQBEngine(owner)
{
    // Each query gets this component as its owner, which frees it; that is why the destructor
    // deletes nothing.
    resultQuery_ = new TZQuery(this);
    fieldQuery_ = new TZQuery(this);
    schemaQuery_ = new TZQuery(this);
}

TOQBEngineZEOS::~TOQBEngineZEOS() = default;

void TOQBEngineZEOS::SetDatabaseName(TZConnection* c)
{
    SetReference(connection_, c);
    for (TZQuery* q : {resultQuery_, fieldQuery_, schemaQuery_}) q->SetConnection(c);
}

void TOQBEngineZEOS::Notification(TComponent* c, TOperation op)
{
    TOQBEngine::Notification(c, op);
    if (op == opRemove && c == connection_) {
        connection_ = nullptr;
        // The queries hear of the removal themselves; taking it from them again is harmless.
        for (TZQuery* q : {resultQuery_, fieldQuery_, schemaQuery_})
            if (q && q->Connection() == c) q->SetConnection(nullptr);
    }
}

void TOQBEngineZEOS::SetQuerySQL(const QString& text) { resultQuery_->SQL()->SetText(text); }

void TOQBEngineZEOS::ClearQuerySQL() { resultQuery_->SQL()->Clear(); }

void TOQBEngineZEOS::OpenResultQuery() { resultQuery_->Open(); }

void TOQBEngineZEOS::CloseResultQuery() { resultQuery_->Close(); }

bool TOQBEngineZEOS::EsquemaPostgres() const
{
    // Compares just the first four letters, ignoring case, so a protocol such as postgresql-9
    // qualifies. An empty catalog means no schema was chosen and the full table list stands.
    return connection_ && connection_->Protocol().left(4).toUpper() == u"POST" && !connection_->Catalog().isEmpty();
}

void TOQBEngineZEOS::ReadTableList()
{
    // Thrown before the list is cleared, so a failed call leaves the previous names in place.
    if (!connection_) throw EDatabaseError(QStringLiteral("%1: Connection is not set").arg(Name()));
    TableList()->Clear();
    connection_->GetTableNames(QString(), TableList());
    if (!EsquemaPostgres()) return;

    // The catalog names a schema: only its tables, schema-qualified.
    const QString esquema = connection_->Catalog();
    schemaQuery_->SQL()->SetText(
        QStringLiteral("SELECT TableName FROM pg_tables  WHERE schemaname = :Vnome  order by tablename"));
    // The value goes in as a parameter, so a quote in the schema name cannot alter the statement.
    // The name differs from the one in the SQL by case alone, so the lookup has to ignore case.
    schemaQuery_->ParamByName(QStringLiteral("vNome"))->SetAsString(esquema);
    schemaQuery_->Close();
    schemaQuery_->Open();
    TStringList lista;
    for (schemaQuery_->First(); !schemaQuery_->Eof(); schemaQuery_->Next())
        lista.Add(esquema + u'.' + schemaQuery_->Fields().Fields(0)->AsString());

    // The list is also left in the current folder for whoever looks for it
    // there; a folder that cannot take it does not keep the tables from
    // being listed.
    QFile arquivo(ArquivoTemporario());
    if (arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate)) arquivo.write(lista.Text().toUtf8());
    // Replaces the names GetTableNames delivered. If the schema query throws, this point is not
    // reached and those names stay in the list.
    TableList()->Assign(&lista);
}

void TOQBEngineZEOS::ReadFieldList(const QString& table)
{
    fieldQuery_->SQL()->SetText(QStringLiteral("SELECT * FROM ") + QuoteTable(table));
    fieldQuery_->Close();
    // The names come from the field definitions; this method does not step through any records.
    fieldQuery_->FieldDefs()->Update();
    FieldList()->BeginUpdate();
    FieldList()->Clear();
    for (int i = 0; i < fieldQuery_->FieldDefs()->Count(); ++i) FieldList()->Add(fieldQuery_->FieldDefs()->Items(i)->Name());
    // Inserted after the loop so that it stands first. The query model treats this entry as all
    // columns of the table.
    FieldList()->Insert(0, QStringLiteral("*"));
    FieldList()->EndUpdate();
}

QChar TOQBEngineZEOS::Aspas() const
{
    // The backtick is chosen only while connected; before that even a MySQL connection gets double
    // quotes. Quote names once the connection is open.
    return connection_ && connection_->Connected() && connection_->DriverName() == u"QMYSQL" ? u'`' : u'"';
}

QString TOQBEngineZEOS::QuoteTable(const QString& name) const
{
    const QChar q = Aspas();
    if (EsquemaPostgres()) {
        const QString esquema = connection_->Catalog() + u'.';
        // With catalog vendas, vendas.itens is quoted as "vendas"."itens". In a name without that
        // prefix a dot stays inside a single quoted identifier.
        if (name.startsWith(esquema)) return QuoteWith(connection_->Catalog(), q) + u'.' + QuoteWith(name.mid(esquema.size()), q);
    }
    return QuoteWith(name, q);
}

QString TOQBEngineZEOS::QuoteField(const QString& name) const { return QuoteWith(name, Aspas()); }

VCL_DEFINE_CLASS(TOQBEngine, TComponent, [](ClassBuilder<TOQBEngine>& b) {
    b.Bool<&TOQBEngine::UseTableAliases, &TOQBEngine::SetUseTableAliases>("UseTableAliases", true);
})
VCL_DEFINE_CLASS(TOQBEngineZEOS, TOQBEngine, [](ClassBuilder<TOQBEngineZEOS>& b) {
    b.Obj<&TOQBEngineZEOS::DatabaseName, &TOQBEngineZEOS::SetDatabaseName>("DatabaseName", VCL_CLASS_TYPE(TZConnection));
})
