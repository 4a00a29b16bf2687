// Query, table and stored-procedure datasets: statements with bound
// parameters, on-demand fetching and write-back of posted rows.
#include "ZDataset.h"
#include "ZDirectInsert.h"
#include "ZDirectRead.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlRecord>
#include <QRegularExpression>
#include <unordered_map>

// ----- parameters ------------------------------------------------------------------------------

TParams::TParams(TPersistent* owner) : TCollection(TParam::StaticClass(), owner) {}

// Compares names without regard to case and returns the first match. Null means no such name,
// which RefreshParams relies on to spot a name it has already added.
TParam* TParams::FindParam(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Name().compare(name, Qt::CaseInsensitive) == 0) return Items(i);
    return nullptr;
}

// The throwing form of FindParam, so OpenSource and ExecSQL can use the result without a null
// check.
TParam* TParams::ParamByName(const QString& name) const
{
    if (TParam* p = FindParam(name)) return p;
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

// Add() makes an item of the class handed to the TCollection constructor, which is TParam, so the
// static cast holds.
TParam* TParams::CreateParam(TFieldType type, const QString& name, TParamType kind)
{
    auto* p = static_cast<TParam*>(Add());
    p->SetName(name);
    p->SetDataType(type);
    p->SetParamType(kind);
    return p;
}

// Turns :name parameters into positional marks in one pass. Names are appended in the order they
// occur, repeats included, so the n-th name belongs to the n-th mark: "a = :x OR b = :x" gives "a
// = ? OR b = ?" with x, x. Callers bind one value per entry of the list.
QString data::ParseParams(const QString& sql, QStringList& names)
{
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        QChar c = sql[i];
        // Quoted text and quoted identifiers are copied whole, so a colon inside them is not a
        // parameter. A doubled quote, as in 'it''s', stays inside the literal instead of ending
        // it.
        if (c == u'\'' || c == u'"' || c == u'`') {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            // If the closing quote is missing, j has reached n; mid() then clips at the end of the
            // text and the loop finishes.
            out += sql.mid(i, j + 1 - i);
            i = j + 1;
        } else if ((c == u'-' && i + 1 < n && sql[i + 1] == u'-') || (c == u'/' && i + 1 < n && sql[i + 1] == u'*')) {
            qsizetype j = c == u'-' ? sql.indexOf(u'\n', i) : sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : (c == u'-' ? j : j + 2);
            // Qt's own placeholder scan does not know comments: a colon there must not look like one.
            QString comment = sql.mid(i, j - i);
            static const QRegularExpression colonName(QStringLiteral(":(?=[\\w])"));
            out += comment.replace(colonName, QStringLiteral(": "));
            i = j;
        } else if (c == u':' && i + 1 < n && sql[i + 1] == u':') {
            // Both colons of a cast are taken at once; otherwise the second colon of "x::int"
            // would start a parameter named int.
            out += QStringLiteral("::");
            i += 2;
        } else if (c == u':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == u'_')) {
            // A name starts with a letter or an underscore and may then hold digits, so the colon
            // in 12:30 is copied as plain text.
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_')) ++j;
            names << sql.mid(i + 1, j - i - 1);
            out += u'?';
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// ----- read-only base ---------------------------------------------------------------------------

TZAbstractRODataset::TZAbstractRODataset(TComponent* owner)
    : TDataSet(owner), sql_(std::make_unique<TStringList>()), params_(std::make_unique<TParams>(this))
{
    // A new SQL text makes the open rows and the field definitions out of date, so both go before
    // the parameters are rebuilt from the new text.
    sql_->OnChange = [this] {
        if (Active()) Close();
        FieldDefs()->Clear();
        RefreshParams();
    };
}

namespace {
// The last INSERT of each dataset, prepared once: appending many rows (a CSV
// import) then costs a bind and a step each instead of a statement built and
// parsed again. Dropped when the dataset closes, before its connection goes.
struct InsertPreparado {
    // Together with columns this is the key WriteRow compares to decide whether the prepared
    // statement still fits the row.
    QString table;
    std::vector<bool> columns;  // the columns with a value, which make the statement
    std::vector<int> readBack;  // generated columns left empty, read back after the insert
    // Null in an entry that has just been made, which tells WriteRow to prepare the statement.
    std::unique_ptr<QSqlQuery> query;
};
// Entries are keyed by the address of the dataset, so the destructor has to erase its own: a later
// dataset at the same address would otherwise find a stale statement.
std::unordered_map<const TZAbstractRODataset*, InsertPreparado>& InsertsPreparados()
{
    static std::unordered_map<const TZAbstractRODataset*, InsertPreparado> m;
    return m;
}
} // namespace

TZAbstractRODataset::~TZAbstractRODataset()
{
    InsertsPreparados().erase(this);
    DropQuery();
    if (connection_) connection_->UnregisterDataSet(this);
}

// Rebuilds the parameter list from the SQL text, carrying type and value over by name. Going from
// "a = :x" to "a = :X and b = :y" keeps the value of x under X, while y starts as ftUnknown with
// no value set here.
void TZAbstractRODataset::RefreshParams()
{
    // With ParamCheck off the text is not parsed, so a list filled by hand stays untouched.
    if (!paramCheck_) return;
    QStringList names;
    data::ParseParams(SelectStatement(), names);
    // Types and values are copied out first, because the Clear() below empties the list they are
    // read from.
    std::vector<std::pair<QString, std::pair<TFieldType, QVariant>>> old;
    for (int i = 0; i < params_->Count(); ++i)
        old.push_back({params_->Items(i)->Name(), {params_->Items(i)->DataType(), params_->Items(i)->Value()}});
    params_->Clear();
    for (const QString& n : names) {
        // A name used several times in the text gets one TParam; the binding loops look it up
        // again for each mark.
        if (params_->FindParam(n)) continue;
        TParam* p = params_->CreateParam(ftUnknown, n, ptInput);
        for (auto& [name, v] : old)
            if (name.compare(n, Qt::CaseInsensitive) == 0) {
                p->SetDataType(v.first);
                p->SetValue(v.second);
            }
    }
}

// The dataset closes and leaves the old connection before the new one is set, so that CloseSource
// still works against the connection that opened the rows.
void TZAbstractRODataset::SetConnection(TZConnection* c)
{
    if (c == connection_) return;
    if (Active()) Close();
    if (connection_) connection_->UnregisterDataSet(this);
    SetReference(connection_, c);
    if (c) c->RegisterDataSet(this);
}

// When the connection is being removed, the dataset closes while the pointer is still valid. An
// error from closing is swallowed so that the pointer is cleared in any case.
void TZAbstractRODataset::Notification(TComponent* c, TOperation op)
{
    if (op == opRemove && c == connection_) {
        if (Active()) {
            try { Close(); } catch (...) {}
        }
        connection_->UnregisterDataSet(this);
        connection_ = nullptr;
    }
    TDataSet::Notification(c, op);
}

// OpenSource, ExecSQL and RefreshParams take their text from here; tables and stored procedures
// return a statement they build themselves.
QString TZAbstractRODataset::SelectStatement() const { return sql_->Text(); }

QString TZAbstractRODataset::ErrorPrefix() const { return DescribeSelf(); }

namespace {

// Chooses the field type from the value type the driver reports. Unsigned 32-bit values go to
// ftLargeint because 4294967295 does not fit a signed 32-bit integer.
TFieldType FieldTypeOf(const QSqlField& f, const QString& driver)
{
    switch (f.metaType().id()) {
    case QMetaType::Bool: return ftBoolean;
    case QMetaType::Short: case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar: return ftSmallint;
    case QMetaType::UShort: return ftWord;
    case QMetaType::Int: return ftInteger;
    case QMetaType::UInt: return ftLargeint;
    case QMetaType::LongLong: case QMetaType::ULongLong:
        // SQLite reports every INTEGER column as 64-bit.
        return driver == u"QSQLITE" ? ftInteger : ftLargeint;
    case QMetaType::Double: case QMetaType::Float: return ftFloat;
    case QMetaType::QDate: return ftDate;
    case QMetaType::QTime: return ftTime;
    case QMetaType::QDateTime: return ftDateTime;
    case QMetaType::QByteArray: return ftBlob;
    case QMetaType::QString:
        // A length from 1 to 8192 makes a plain string. Longer or unknown lengths become memos,
        // except on SQLite, where DescribeSqliteColumns looks at the declared type afterwards.
        if (f.length() > 0 && f.length() <= 8192) return ftString;
        return driver == u"QSQLITE" ? ftString : ftMemo;
    default: return ftString;
    }
}

} // namespace

// Runs the statement, then builds the field definitions from the record it returns, then notes the
// generated and text-date columns, and last starts the direct reader. Each stage uses what the one
// before it left. Rows are fetched later by FetchRow or FetchCells.
void TZAbstractRODataset::OpenSource()
{
    if (!connection_) throw EDatabaseError(QStringLiteral("%1: Connection is not set").arg(ErrorPrefix()));
    QSqlDatabase db = connection_->SqlDatabase();
    QString text = SelectStatement();
    if (text.trimmed().isEmpty()) throw EDatabaseError(QStringLiteral("%1: The SQL statement is empty").arg(ErrorPrefix()));
    connection_->BeforeStatement(this);
    // Asked before the rows start arriving: a server may stream them on the one connection.
    const QStringList generatedNames = CanModify() ? GeneratedColumnNames() : QStringList();
    QStringList names;
    // Without ParamCheck the text goes as written (procedure bodies hold their own colons).
    QString sql = paramCheck_ ? data::ParseParams(text, names) : text;
    DropQuery();
    query_ = std::make_unique<QSqlQuery>(db);
    // Rows are read once, front to back, so the driver need not keep earlier ones for going back.
    // This has to be set before the statement runs.
    query_->setForwardOnly(true);
    // Exact numerics then arrive as doubles, which FieldTypeOf maps to ftFloat, rather than as
    // strings.
    query_->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    // Without parameters the statement runs here; with them it is only prepared, and it runs after
    // the values are bound below.
    bool ok = names.isEmpty() ? query_->exec(sql) : query_->prepare(sql);
    if (!ok) {
        // The message is copied before DropQuery, which destroys the query that holds it.
        QString err = query_->lastError().text();
        DropQuery();
        throw EDatabaseError(connection_->ErrorText(ErrorPrefix(), err));
    }
    // The list has one name per mark in text order, so adding the values one after the other puts
    // each at its place.
    for (const QString& n : names) query_->addBindValue(params_->ParamByName(n)->Value());
    if (!names.isEmpty() && !query_->exec()) {
        QString err = query_->lastError().text();
        DropQuery();
        throw EDatabaseError(connection_->ErrorText(ErrorPrefix(), err));
    }
    // Whether there is a result set is asked after the statement has run, so its effects have
    // already happened when this error is raised.
    if (!query_->isSelect()) {
        DropQuery();
        throw EDatabaseError(QStringLiteral("%1: The statement returns no result set (use ExecSQL)").arg(ErrorPrefix()));
    }
    QSqlRecord rec = query_->record();
    TFieldDefs* defs = FieldDefs();
    defs->BeginUpdate();
    defs->Clear();
    for (int i = 0; i < rec.count(); ++i) {
        QSqlField f = rec.field(i);
        TFieldDef* d = defs->AddFieldDef();
        QString name = f.name();
        // Unnamed or repeated columns get the platform's numbered names.
        if (name.isEmpty()) name = QStringLiteral("COLUMN%1").arg(i + 1);
        // The new definition is already last in the list, so a match at another index means the
        // name is taken. Three columns named ID become ID, ID_1 and ID_2.
        for (int k = 1; defs->IndexOf(name) >= 0 && defs->IndexOf(name) != defs->Count() - 1; ++k)
            name = f.name() + u'_' + QString::number(k);
        d->SetName(name);
        TFieldType t = FieldTypeOf(f, connection_->DriverName());
        d->SetDataType(t);
        int bpc = connection_->BytesPerChar();
        // A length that divides evenly by the bytes per character is taken as bytes, any other as
        // characters. With 4 bytes per character, 80 gives a size of 20 while 30 stays 30. Types
        // other than ftString get 0.
        d->SetSize(t == ftString && f.length() > 0 ? (f.length() % bpc == 0 ? f.length() / bpc : f.length()) : 0);
        d->SetRequired(f.requiredStatus() == QSqlField::Required);
        d->SetPrecision(f.precision() > 0 ? f.precision() : 0);
    }
    defs->EndUpdate();
    // One flag for each result column, all off; DescribeSqliteColumns switches on those whose text
    // has to become a date or time.
    convertColumn_.assign(size_t(rec.count()), 0);
    generated_.clear();
    for (int i = 0; i < rec.count(); ++i)
        if (rec.field(i).isAutoValue()) generated_.push_back(i);  // MySQL tells its auto-increment columns
    // Generated columns that the SELECT does not return are skipped, and one already noted from
    // the record is not added twice.
    for (const QString& n : generatedNames)
        if (int c = defs->IndexOf(n); c >= 0 && std::find(generated_.begin(), generated_.end(), c) == generated_.end())
            generated_.push_back(c);
    // Has to follow the steps above, since it corrects the finished field definitions and adds to
    // both convertColumn_ and generated_.
    if (connection_->DriverName() == u"QSQLITE") DescribeSqliteColumns();
    // An empty vector stands for "nothing to convert", so FetchRow can skip its conversion loop
    // altogether.
    if (std::find(convertColumn_.begin(), convertColumn_.end(), 1) == convertColumn_.end()) convertColumn_.clear();
    // The server fills these columns, so a row must be postable with them left empty.
    for (int c : generated_) FieldDefs()->Items(c)->SetRequired(false);
    // Started last because it is given the final conversion flags. FetchCells goes through the
    // base class when there is no reader.
    reader_ = data::StartDirectRead(*query_, connection_->DriverName(), convertColumn_);
}

// Asks the catalogue of PostgreSQL or Firebird which columns the server fills. Other drivers get
// an empty list here: OpenSource finds theirs through the record's auto-value flag or
// DescribeSqliteColumns.
QStringList TZAbstractRODataset::GeneratedColumnNames()
{
    const QString driver = connection_->DriverName();
    if (driver != u"QPSQL" && driver != u"QIBASE") return {};
    QString table = UpdateTable();
    if (table.isEmpty()) return {};
    QSqlQuery info(connection_->SqlDatabase());
    info.setForwardOnly(true);
    QVariant name;
    if (driver == u"QPSQL") {
        // Serial columns default to their sequence; identity columns say so. An unknown
        // name finds nothing rather than failing (which would end an open transaction).
        info.prepare(QStringLiteral(
            "SELECT a.attname FROM pg_catalog.pg_attribute a "
            "LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
            "WHERE a.attrelid = pg_catalog.to_regclass(?) AND a.attnum > 0 AND NOT a.attisdropped "
            "AND (a.attidentity <> '' OR pg_catalog.pg_get_expr(d.adbin, d.adrelid) LIKE 'nextval(%')"));
        // to_regclass reads its argument as an identifier and folds unquoted names to lower case,
        // so the name is passed in quoted form even though it is bound as a value.
        name = connection_->QuoteIdentifier(table, true);
    } else {
        // The catalogue keeps the name as the server made it: unquoted names in upper case.
        QString stored = connection_->QuoteIdentifier(table, true).section(u'.', -1);
        // The catalogue column holds the bare name, so the outer quotes are cut off and doubled
        // ones made single. The line above has already dropped a schema prefix.
        stored = stored.mid(1, stored.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        // System names are stored padded with blanks; without TRIM they would not match the field
        // definitions.
        info.prepare(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                    "WHERE RDB$RELATION_NAME = ? AND RDB$IDENTITY_TYPE IS NOT NULL"));
        name = stored;
    }
    info.addBindValue(name);
    // A catalogue that cannot be read only means no generated values are read back.
    QStringList out;
    if (!info.exec()) return out;
    while (info.next()) out << info.value(0).toString();
    return out;
}

// SQLite's driver tells little about text columns, so size and type are refined from the declared
// column types. In each row of table_info, value 1 is the column name, 2 the declared type and 5
// its position in the primary key, 0 if it is not part of it.
void TZAbstractRODataset::DescribeSqliteColumns()
{
    QString table = UpdateTable();
    if (table.isEmpty()) return;
    QSqlQuery info(connection_->SqlDatabase());
    if (!info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(connection_->QuoteIdentifier(table, true)))) return;
    // Takes the length from declarations such as NVARCHAR(40) or CHARACTER VARYING(20), giving 40
    // and 20.
    static const QRegularExpression sized(QStringLiteral("^\\s*(?:N?VAR)?CHAR(?:ACTER)?(?:\\s+VARYING)?\\s*\\(\\s*(\\d+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    int keyCol = -1, keyCount = 0;
    bool integerKey = false;
    while (info.next()) {
        int col = FieldDefs()->IndexOf(info.value(1).toString());
        // Key columns are counted before the test for columns outside the result, so a two-column
        // key with one part selected still counts as two and is not taken for a row id.
        if (info.value(5).toInt() > 0) {
            ++keyCount;
            keyCol = col;
            // The declared type has to be exactly INTEGER: in SQLite an INT PRIMARY KEY is an
            // ordinary column that is not filled by itself.
            integerKey = info.value(2).toString().trimmed().compare(u"INTEGER", Qt::CaseInsensitive) == 0;
        }
        if (col < 0) continue;
        TFieldDef* d = FieldDefs()->Items(col);
        // A column the driver has already given a type other than string keeps it.
        if (d->DataType() != ftString) continue;
        QString type = info.value(2).toString().trimmed().toUpper();
        auto m = sized.match(type);
        if (m.hasMatch()) d->SetSize(m.captured(1).toInt());
        else if (type == u"TEXT" || type == u"CLOB" || type.startsWith(u"LONG")) d->SetDataType(ftMemo);
        else if (type == u"DATE") d->SetDataType(ftDate);
        else if (type == u"TIME") d->SetDataType(ftTime);
        else if (type == u"DATETIME" || type == u"TIMESTAMP") d->SetDataType(ftDateTime);
        else continue;
        // These values still arrive as text, so the column is flagged for ConvertColumn.
        if (d->DataType() == ftDate || d->DataType() == ftTime || d->DataType() == ftDateTime) convertColumn_[size_t(col)] = 1;
    }
    // A single INTEGER PRIMARY KEY is the row id, which an insert without it makes.
    if (keyCount == 1 && integerKey && keyCol >= 0 && std::find(generated_.begin(), generated_.end(), keyCol) == generated_.end())
        generated_.push_back(keyCol);
}

// Reads one row as variants. False means either no open query or the end of the rows; a driver
// error throws instead.
bool TZAbstractRODataset::FetchRow(QVariant* values)
{
    if (!query_) return false;
    if (!query_->next()) {
        // next() returns false both at the end and on failure, and only the error tells them
        // apart.
        if (query_->lastError().isValid()) {
            QString err = query_->lastError().text();
            DropQuery();
            throw EDatabaseError(connection_ ? connection_->ErrorText(ErrorPrefix(), err) : err);
        }
        return false;
    }
    int n = RowWidth();
    for (int i = 0; i < n; ++i) {
        values[i] = query_->value(i);
        if (values[i].data_ptr().is_null) values[i] = QVariant();  // a typed null reads as no value
    }
    if (!convertColumn_.empty())
        for (int i = 0; i < n; ++i) ConvertColumn(i, values[i]);
    return true;
}

void TZAbstractRODataset::DropQuery()
{
    // The reader works on the query, so it goes first.
    reader_.reset();
    query_.reset();
}

// Applies to flagged columns whose value came as text; numbers and nulls pass through unchanged.
void TZAbstractRODataset::ConvertColumn(int i, QVariant& v) const
{
    if (size_t(i) >= convertColumn_.size() || !convertColumn_[size_t(i)] || v.typeId() != QMetaType::QString) return;
    // SQLite keeps dates as text; a text that is no date stays as it is.
    QString t = v.toString();
    // The ISO parser is given a T between date and time: "2024-03-05 10:20:30" has its blank at
    // index 10 and becomes "2024-03-05T10:20:30". A date column uses just the first ten
    // characters.
    if (t.size() > 10 && t[10] == u' ') t[10] = u'T';
    TFieldType type = FieldDefs()->Items(i)->DataType();
    QVariant d = type == ftDate ? QVariant(QDate::fromString(t.left(10), Qt::ISODate))
               : type == ftTime ? QVariant(QTime::fromString(t, Qt::ISODateWithMs))
                                : QVariant(QDateTime::fromString(t, Qt::ISODateWithMs));
    if (d.isValid() && !d.isNull() && (type != ftDate || d.toDate().isValid())) v = d;
}

// Lets the direct reader fill the cells and falls back to the base class when there is no reader
// or the reader hands the row over. On failure the error text is taken before DropQuery destroys
// the reader.
bool TZAbstractRODataset::FetchCells(data::Cell* row)
{
    if (!query_) return false;
    if (!reader_) return TDataSet::FetchCells(row);
    switch (reader_->Next(*query_, row, Rows(), RowWidth())) {
    case data::DirectReader::ThroughQuery: return TDataSet::FetchCells(row);
    case data::DirectReader::End: return false;
    case data::DirectReader::Failed: {
        QString err = reader_->Error();
        DropQuery();
        throw EDatabaseError(connection_ ? connection_->ErrorText(ErrorPrefix(), err) : err);
    }
    case data::DirectReader::Read: break;
    }
    // Columns the reader left pending are fetched as variants, with nulls and dates treated as in
    // FetchRow, and then stored in their cells.
    for (int i : reader_->Pending()) {
        QVariant v = reader_->Value(*query_, i);
        if (v.isNull()) v = QVariant();
        ConvertColumn(i, v);
        Rows().Store(row[i], v);
    }
    return true;
}

void TZAbstractRODataset::CloseSource()
{
    data::EndDirectInsert(this);
    InsertsPreparados().erase(this);
    DropQuery();
}

// Finding out the fields really runs the statement; the query is then dropped without a row being
// fetched.
void TZAbstractRODataset::InitFieldDefs()
{
    OpenSource();
    DropQuery();
}

// Runs a statement outside the open result set and returns the affected row count, which Qt gives
// as -1 when it cannot tell. WriteRow and RemoveRow therefore treat exactly 0 as "row not found".
// The prefix in what goes into the error message.
int TZAbstractRODataset::RunStatement(const QString& text, const QVariantList& values, const QString& what)
{
    if (!connection_) throw EDatabaseError(QStringLiteral("%1: Connection is not set").arg(ErrorPrefix()));
    QSqlDatabase db = connection_->SqlDatabase();
    connection_->BeforeStatement(nullptr);
    QSqlQuery q(db);
    // Without parameters the text goes as it is, so scripts of several statements run too.
    bool ok = values.isEmpty() ? q.exec(text) : q.prepare(text);
    if (!ok) throw EDatabaseError(connection_->ErrorText(what, q.lastError().text()));
    if (!values.isEmpty()) {
        for (const QVariant& v : values) q.addBindValue(v);
        if (!q.exec()) throw EDatabaseError(connection_->ErrorText(what, q.lastError().text()));
    }
    return q.numRowsAffected();
}

// Uses the same text as opening does, so ExecProc can run its built call through here. A parameter
// that occurs twice puts its value in the list twice, one for each mark.
void TZAbstractRODataset::ExecSQL()
{
    QStringList names;
    QString text = SelectStatement();
    if (text.trimmed().isEmpty()) throw EDatabaseError(QStringLiteral("%1: The SQL statement is empty").arg(ErrorPrefix()));
    QString sql = paramCheck_ ? data::ParseParams(text, names) : text;
    QVariantList values;
    for (const QString& n : names) values << params_->ParamByName(n)->Value();
    rowsAffected_ = RunStatement(sql, values, ErrorPrefix());
}

// ----- editable datasets ------------------------------------------------------------------------

TZAbstractDataset::TZAbstractDataset(TComponent* owner) : TZAbstractRODataset(owner) {}

// OpenSource asks this too: on a read-only connection it does not query the catalogue for
// generated columns.
bool TZAbstractDataset::CanModify() const
{
    return TDataSet::CanModify() && !(Connection() && Connection()->ReadOnly());
}

void TZAbstractDataset::Notification(TComponent* c, TOperation op)
{
    // Once the pointer is cleared, WriteRow and RemoveRow go back to building their own
    // statements.
    if (op == opRemove && c == updateObject_) updateObject_ = nullptr;
    TZAbstractRODataset::Notification(c, op);
}

// Finds the one table that rows can be written back to, or returns an empty string when the text
// does not show a single one. 'select * from "a"."b" where x = 1' gives a.b, while a join, a union
// or "from a, b" gives nothing. WriteRow and RemoveRow then demand an update object.
QString TZAbstractRODataset::UpdateTable() const
{
    // A single-table SELECT names its table after FROM.
    static const QRegularExpression from(QStringLiteral(R"(\bfrom\s+((?:"[^"]+"|`[^`]+`|[\w$]+)(?:\.(?:"[^"]+"|`[^`]+`|[\w$]+))?)\s*(?:$|where|order|group|having|limit|;|as\s+\w+\s*(?:$|where|order)|\w+\s*(?:$|where|order)))"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression several(QStringLiteral(R"(\bjoin\b|\bunion\b|,\s*[\w"`]+\s*(?:where|$))"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Line breaks and runs of blanks become single spaces, so the patterns can treat the statement
    // as one line.
    QString text = SQL()->Text().simplified();
    if (text.contains(several)) return {};
    auto m = from.match(text);
    if (!m.hasMatch()) return {};
    QString t = m.captured(1);
    // Quotes are removed here because callers quote the name again for the connected driver.
    t.remove(u'"').remove(u'`');
    return t;
}

// Chooses the columns that identify a row: the primary key if the result holds all of it,
// otherwise the columns that can be compared by equality. Blobs, memos, graphics and floats are
// left out of that fallback, since an equality test on them is unsupported or inexact.
std::vector<int> TZAbstractDataset::KeyColumns(const QString& table, const QVariant*) const
{
    std::vector<int> keys;
    QSqlDatabase db = Connection()->SqlDatabase();
    QSqlIndex pk = db.primaryIndex(table);
    for (int i = 0; i < pk.count(); ++i) {
        int c = FieldDefs()->IndexOf(pk.fieldName(i));
        // Part of a key could match several rows, so one missing key column discards the whole
        // key.
        if (c < 0) { keys.clear(); break; }
        keys.push_back(c);
    }
    if (keys.empty())
        for (int c = 0; c < RowWidth(); ++c) {
            TFieldType t = FieldDefs()->Items(c)->DataType();
            if (t != ftBlob && t != ftMemo && t != ftGraphic && t != ftFloat) keys.push_back(c);
        }
    return keys;
}

// Adds one condition per key column and binds the values behind those already in the list, so a
// WHERE must follow the SET part. In SQL "= NULL" is never true, so an empty value becomes IS NULL
// without a bind: ID 7 and an empty CODE give "ID = ? AND CODE IS NULL" with the single value 7.
void TZAbstractDataset::AppendWhere(QString& sql, QVariantList& binds, const std::vector<int>& keys, const QVariant* row) const
{
    QStringList conds;
    for (int c : keys) {
        QString col = Connection()->QuoteIdentifier(FieldDefs()->Items(c)->Name(), false);
        if (!row[c].isValid() || row[c].isNull()) conds << col + QStringLiteral(" IS NULL");
        else {
            conds << col + QStringLiteral(" = ?");
            binds << row[c];
        }
    }
    sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
}

// Fills the parameters of a hand-written statement from the row, matching them to fields by name.
// The prefix OLD_ selects the value before the edit: in "SET ID = :ID WHERE ID = :OLD_ID" the
// first takes the new key, the second the stored one. With no old row, as on insert, OLD_
// parameters are null.
void TZAbstractDataset::RunUpdateObject(const QString& text, const QVariant* old, const QVariant* values, const QString& what)
{
    QStringList names;
    QString sql = data::ParseParams(text, names);
    QVariantList binds;
    for (const QString& n : names) {
        bool isOld = n.startsWith(QStringLiteral("OLD_"), Qt::CaseInsensitive);
        QString fieldName = isOld ? n.mid(4) : n;
        int c = FieldDefs()->IndexOf(fieldName);
        if (c < 0) throw EDatabaseError(QStringLiteral("%1: Parameter '%2' names no field").arg(ErrorPrefix(), n));
        const QVariant* src = isOld ? old : values;
        binds << (src ? src[c] : QVariant());
    }
    RunStatement(sql, binds, what);
}

// Writes one posted row: a null old means insert, otherwise update. values is writable because an
// insert puts server-generated values back into it.
void TZAbstractDataset::WriteRow(const QVariant* old, QVariant* values)
{
    if (!Connection()) throw EDatabaseError(QStringLiteral("%1: Connection is not set").arg(ErrorPrefix()));
    FinishReading();
    // An update object takes precedence over generated SQL, and on this path nothing is read back
    // into the row.
    if (updateObject_) {
        TStrings* s = old ? updateObject_->ModifySQL() : updateObject_->InsertSQL();
        if (s->Text().trimmed().isEmpty())
            throw EDatabaseError(QStringLiteral("%1: The update object has no %2 statement").arg(ErrorPrefix(), old ? QStringLiteral("modify") : QStringLiteral("insert")));
        RunUpdateObject(s->Text(), old, values, ErrorPrefix());
        return;
    }
    QString table = UpdateTable();
    if (table.isEmpty()) throw EDatabaseError(QStringLiteral("%1: Cannot tell which table to update; set an update object").arg(ErrorPrefix()));
    auto qtable = [&] { return Connection()->QuoteIdentifier(table, true); };
    QVariantList binds;
    if (old) {
        QStringList sets;
        for (int c = 0; c < RowWidth(); ++c) {
            // Validity is compared as well as value, so going from no value to 0 or to an empty
            // text counts as a change.
            bool same = (old[c].isValid() == values[c].isValid()) && old[c] == values[c];
            if (same) continue;
            sets << Connection()->QuoteIdentifier(FieldDefs()->Items(c)->Name(), false) + QStringLiteral(" = ?");
            binds << values[c];
        }
        // Without a changed column there is no SET list to send, and the post succeeds without a
        // statement.
        if (sets.isEmpty()) return;
        QString sql = QStringLiteral("UPDATE %1 SET %2").arg(qtable(), sets.join(QStringLiteral(", ")));
        // The key comes from the old row, because the edit may have changed the key columns
        // themselves.
        AppendWhere(sql, binds, KeyColumns(table, old), old);
        int n = RunStatement(sql, binds, ErrorPrefix());
        if (n == 0)
            throw EDatabaseError(QStringLiteral("%1: The record was changed or deleted by another user; nothing was updated").arg(ErrorPrefix()));
    } else {
        // Empty columns are left out of the INSERT instead of being sent as NULL, so the table's
        // defaults and generated values can apply.
        std::vector<bool> present(static_cast<size_t>(RowWidth()));
        for (int c = 0; c < RowWidth(); ++c) {
            present[size_t(c)] = values[c].isValid() && !values[c].isNull();
            if (present[size_t(c)]) binds << values[c];
        }
        const QString driver = Connection()->DriverName();
        // PostgreSQL and Firebird hand generated values back from the insert itself.
        const bool returning = driver == u"QPSQL" || driver == u"QIBASE";
        // Makes an empty entry on first use. The reference stays good while other datasets add
        // entries, but it dies with the erase calls below, so nothing may use it after them.
        InsertPreparado& cache = InsertsPreparados()[this];
        Connection()->BeforeStatement(nullptr);
        // The statement is reused while table and set of filled columns stay the same. Rows that
        // fill NAME and CODE share one; a row with CODE empty causes a new prepare.
        if (!cache.query || cache.table != table || cache.columns != present) {
            QStringList cols, marks, back;
            for (int c = 0; c < RowWidth(); ++c) {
                if (!present[size_t(c)]) continue;
                cols << Connection()->QuoteIdentifier(FieldDefs()->Items(c)->Name(), false);
                marks << QStringLiteral("?");
            }
            cache.readBack.clear();
            // Generated columns for which the row brought its own value are not read back.
            for (int c : generated_)
                if (!present[size_t(c)]) {
                    cache.readBack.push_back(c);
                    back << Connection()->QuoteIdentifier(FieldDefs()->Items(c)->Name(), false);
                }
            // The row id and LAST_INSERT_ID name one column only.
            if (!returning && cache.readBack.size() > 1) cache.readBack.clear();
            // A row with no values at all needs a form without a column list, which MySQL spells
            // differently.
            QString sql = cols.isEmpty() ? (driver == u"QMYSQL" ? QStringLiteral("INSERT INTO %1 () VALUES ()") : QStringLiteral("INSERT INTO %1 DEFAULT VALUES")).arg(qtable())
                                         : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(qtable(), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
            if (returning && !back.isEmpty()) sql += QStringLiteral(" RETURNING ") + back.join(QStringLiteral(", "));
            cache.query = std::make_unique<QSqlQuery>(Connection()->SqlDatabase());
            cache.table = table;
            cache.columns = present;
            if (!cache.query->prepare(sql)) {
                // Copied first, because the erase destroys the query the text is read from.
                const QString error = cache.query->lastError().text();
                InsertsPreparados().erase(this);
                throw EDatabaseError(Connection()->ErrorText(ErrorPrefix(), error));
            }
        }
        // Binding by position replaces the values of the previous row in a reused statement.
        for (int i = 0; i < binds.size(); ++i) cache.query->bindValue(i, binds[i]);
        if (!cache.query->exec()) throw EDatabaseError(Connection()->ErrorText(ErrorPrefix(), cache.query->lastError().text()));
        // The generated values go into the posted row, so it can be edited, deleted or linked to at once.
        auto typed = [&](int c, const QVariant& v) -> QVariant {
            if (!v.isValid() || v.isNull()) return {};
            switch (FieldDefs()->Items(c)->DataType()) {
            // The id can arrive in a wider type than the field has, so it is brought to the
            // field's own type before it is stored.
            case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: return v.toInt();
            case ftLargeint: return v.toLongLong();
            default: return v;
            }
        };
        // The RETURNING list was built in the order of readBack, so result column i belongs to
        // readBack[i].
        if (returning && !cache.readBack.empty()) {
            if (cache.query->next())
                for (size_t i = 0; i < cache.readBack.size(); ++i)
                    values[cache.readBack[i]] = typed(cache.readBack[i], cache.query->value(int(i)));
        } else if (cache.readBack.size() == 1) {
            const QVariant id = cache.query->lastInsertId();
            // An id of 0 means the server made none; the column then stays empty.
            if (id.isValid() && id.toLongLong() != 0) values[cache.readBack[0]] = typed(cache.readBack[0], id);
        }
        // Qt's Firebird driver takes an insert that returns values for a query and
        // commits its own transaction only when the statement goes.
        if (returning && !cache.readBack.empty() && driver == u"QIBASE") {
            // The erase destroys the query and the entry behind cache, hence the return before
            // finish() below.
            InsertsPreparados().erase(this);
            return;
        }
        // Ends the result but keeps the statement prepared for the next row.
        cache.query->finish();
    }
}

void TZAbstractDataset::RemoveRow(const QVariant* values)
{
    if (!Connection()) throw EDatabaseError(QStringLiteral("%1: Connection is not set").arg(ErrorPrefix()));
    FinishReading();
    if (updateObject_) {
        if (updateObject_->DeleteSQL()->Text().trimmed().isEmpty())
            throw EDatabaseError(QStringLiteral("%1: The update object has no delete statement").arg(ErrorPrefix()));
        // The row serves as both old and new, so a delete statement may use :ID or :OLD_ID.
        RunUpdateObject(updateObject_->DeleteSQL()->Text(), values, values, ErrorPrefix());
        return;
    }
    QString table = UpdateTable();
    if (table.isEmpty()) throw EDatabaseError(QStringLiteral("%1: Cannot tell which table to delete from; set an update object").arg(ErrorPrefix()));
    QString sql = QStringLiteral("DELETE FROM ") + Connection()->QuoteIdentifier(table, true);
    QVariantList binds;
    AppendWhere(sql, binds, KeyColumns(table, values), values);
    // No row matched the values as they were read, so the row has changed or gone.
    if (RunStatement(sql, binds, ErrorPrefix()) == 0)
        throw EDatabaseError(QStringLiteral("%1: The record was changed or deleted by another user; nothing was deleted").arg(ErrorPrefix()));
}

namespace {
enum class Savepoint { Set, Undo, Release };
// SQL Server names its savepoints its own way and has no release.
QString SavepointSql(const QString& driver, Savepoint step)
{
    const bool odbc = driver == u"QODBC";
    switch (step) {
    case Savepoint::Set: return odbc ? QStringLiteral("SAVE TRANSACTION velmora_apply") : QStringLiteral("SAVEPOINT velmora_apply");
    case Savepoint::Undo:
        return odbc ? QStringLiteral("ROLLBACK TRANSACTION velmora_apply") : QStringLiteral("ROLLBACK TO SAVEPOINT velmora_apply");
    // The empty string tells EndApplyUpdates that there is nothing to release.
    default: return odbc ? QString() : QStringLiteral("RELEASE SAVEPOINT velmora_apply");
    }
}
} // namespace

// Opens its own transaction, or sets a savepoint when the caller already has one open, so a failed
// apply undoes its own changes and not the caller's earlier work. The scope is recorded after the
// step succeeds, for EndApplyUpdates to close the same thing.
void TZAbstractDataset::StartApplyUpdates()
{
    if (!Connection()) throw EDatabaseError(QStringLiteral("%1: Connection is not set").arg(ErrorPrefix()));
    if (!Connection()->InTransaction()) {
        Connection()->StartTransaction();
        applyScope_ = ApplyScope::Transaction;
    } else {
        RunStatement(SavepointSql(Connection()->DriverName(), Savepoint::Set), {}, ErrorPrefix());
        applyScope_ = ApplyScope::Savepoint;
    }
}

// Ends what StartApplyUpdates began. When committing or releasing throws, the scope is still set,
// so a second call with commit false can undo the work.
void TZAbstractDataset::EndApplyUpdates(bool commit)
{
    const ApplyScope scope = applyScope_;
    if (Connection() && scope == ApplyScope::Transaction) {
        if (commit) {
            Connection()->Commit();  // throws: still open, the caller rolls it back
            applyScope_ = ApplyScope::None;
            return;
        }
        // Cleared before the rollback, so an error there does not leave a scope behind that is
        // already finished.
        applyScope_ = ApplyScope::None;
        if (Connection()->InTransaction()) Connection()->Rollback();
    } else if (Connection() && scope == ApplyScope::Savepoint) {
        const QString release = SavepointSql(Connection()->DriverName(), Savepoint::Release);
        if (commit) {
            if (!release.isEmpty()) RunStatement(release, {}, ErrorPrefix());  // throws: the caller undoes it
            applyScope_ = ApplyScope::None;
            return;
        }
        applyScope_ = ApplyScope::None;
        RunStatement(SavepointSql(Connection()->DriverName(), Savepoint::Undo), {}, ErrorPrefix());
        // Undoing to a savepoint leaves the savepoint itself in place, so it is released
        // separately.
        if (!release.isEmpty()) RunStatement(release, {}, ErrorPrefix());
    }
    applyScope_ = ApplyScope::None;
    // The insert was prepared inside what failed: the next one starts afresh.
    if (!commit) InsertsPreparados().erase(this);
}

// ----- tables and stored procedures ---------------------------------------------------------------

void TZAbstractTable::SetTableName(const QString& t)
{
    if (t == tableName_) return;
    if (Active()) Close();
    tableName_ = t;
    // The definitions described the former table and are built again at the next open.
    FieldDefs()->Clear();
}

QString TZAbstractTable::SelectStatement() const
{
    // An empty text makes OpenSource and ExecSQL report an empty statement instead of sending half
    // of one.
    if (tableName_.trimmed().isEmpty()) return {};
    // Quoting is left to a connected connection; before that the name goes in as written.
    if (!Connection() || !Connection()->Connected()) return QStringLiteral("SELECT * FROM ") + tableName_;
    return QStringLiteral("SELECT * FROM ") + Connection()->QuoteIdentifier(tableName_, true);
}

// MySQL returns no rows from a prepared CALL: the values go into session
// variables through bound statements, and the CALL names the variables.
bool TZStoredProc::ThroughVariables() const
{
    return Connection() && Connection()->Connected() && Connection()->DriverName() == u"QMYSQL";
}

// Numbers just the parameters that are passed in, by the same rule as SelectStatement, so both
// agree on the variables. With a result parameter R followed by A and B, A is @velmora_p1 and B is
// @velmora_p2.
void TZStoredProc::SetVariables()
{
    for (int i = 0, n = 0; i < Params()->Count(); ++i) {
        TParam* p = Params()->Items(i);
        if (p->ParamType() == ptResult || p->ParamType() == ptOutput) continue;
        RunStatement(QStringLiteral("SET @velmora_p%1 = ?").arg(++n), {p->Value()}, ErrorPrefix());
    }
}

void TZStoredProc::OpenSource()
{
    // The variables belong to the session, so they are set through the same connection before the
    // CALL that reads them.
    if (ThroughVariables()) SetVariables();
    TZAbstractDataset::OpenSource();
}

void TZStoredProc::ExecProc()
{
    if (ThroughVariables()) SetVariables();
    ExecSQL();
}

// Builds the call from the input parameters: "CALL P(@velmora_p1, @velmora_p2)" on MySQL,
// otherwise "SELECT * FROM P(:A, :B)". ParseParams later turns the second form into marks; the
// first holds no :name, so OpenSource runs it directly without preparing it.
QString TZStoredProc::SelectStatement() const
{
    if (procName_.isEmpty()) return {};
    QStringList marks;
    for (int i = 0, n = 0; i < Params()->Count(); ++i)
        if (Params()->Items(i)->ParamType() != ptResult && Params()->Items(i)->ParamType() != ptOutput)
            marks << (ThroughVariables() ? QStringLiteral("@velmora_p%1").arg(++n) : u':' + Params()->Items(i)->Name());
    QString name = Connection() && Connection()->Connected() ? Connection()->QuoteIdentifier(procName_, true) : procName_;
    bool call = Connection() && Connection()->Connected() && Connection()->DriverName() == u"QMYSQL";
    return (call ? QStringLiteral("CALL %1(%2)") : QStringLiteral("SELECT * FROM %1(%2)")).arg(name, marks.join(QStringLiteral(", ")));
}


// The three statements start out empty; WriteRow and RemoveRow refuse to run one that is still
// blank.
TZUpdateSQL::TZUpdateSQL(TComponent* owner)
    : TComponent(owner), modify_(std::make_unique<TStringList>()), insert_(std::make_unique<TStringList>()),
      delete_(std::make_unique<TStringList>())
{
}
