// TZConnection on Qt SQL: protocol to driver mapping, connecting, session
// settings (search path, isolation level), transactions and catalog listings.
#include "ZConnection.h"
#include "ZDataset.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

// One row of the protocol table. The package name goes only into the message about a driver that
// is not installed, so rows without a driver leave it null too.
struct ProtocolInfo {
    const char* name;
    const char* driver;  // nullptr: no driver on this platform
    const char* package;
};

// Registration order of the original drivers: Oracle, SQLite, InterBase/Firebird,
// PostgreSQL, MySQL, DBLib (Sybase, SQL Server), ADO.
constexpr ProtocolInfo Protocols[] = {
    {"oracle", nullptr, nullptr},
    {"oracle-9i", nullptr, nullptr},
    {"sqlite", "QSQLITE", "libqt6sql6-sqlite"},
    {"sqlite-2.8", "QSQLITE", "libqt6sql6-sqlite"},
    {"interbase-5", "QIBASE", "libqt6sql6-ibase"},
    {"interbase-6", "QIBASE", "libqt6sql6-ibase"},
    {"firebird-1.0", "QIBASE", "libqt6sql6-ibase"},
    {"firebird-1.5", "QIBASE", "libqt6sql6-ibase"},
    {"postgresql", "QPSQL", "libqt6sql6-psql"},
    {"postgresql-7.3", "QPSQL", "libqt6sql6-psql"},
    {"postgresql-7.4", "QPSQL", "libqt6sql6-psql"},
    {"postgresql-8.x", "QPSQL", "libqt6sql6-psql"},
    {"mysql", "QMYSQL", "libqt6sql6-mysql"},
    {"mysql-3.20", "QMYSQL", "libqt6sql6-mysql"},
    {"mysql-3.23", "QMYSQL", "libqt6sql6-mysql"},
    {"mysql-4.0", "QMYSQL", "libqt6sql6-mysql"},
    {"mysql-4.1", "QMYSQL", "libqt6sql6-mysql"},
    {"sybase", "QODBC", "libqt6sql6-odbc and tdsodbc"},
    {"mssql", "QODBC", "libqt6sql6-odbc and tdsodbc"},
    {"ado", nullptr, nullptr},
};

// Matches the whole name, ignoring case: "MySQL" finds "mysql", while "mysql-5" finds nothing. The
// pointer leads into the static table and is nullptr for an unknown or empty name.
const ProtocolInfo* FindProtocol(const QString& name)
{
    for (const ProtocolInfo& p : Protocols)
        if (name.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

// nullptr for tiNone: the caller then sends no statement and the session keeps the server's own
// level.
const char* IsolationSql(TZTransactIsolationLevel l)
{
    switch (l) {
    case tiReadUncommitted: return "READ UNCOMMITTED";
    case tiReadCommitted: return "READ COMMITTED";
    case tiRepeatableRead: return "REPEATABLE READ";
    case tiSerializable: return "SERIALIZABLE";
    default: return nullptr;
    }
}

} // namespace

// Qt keeps its connections in one table for the whole process, by name, and adding a name again
// replaces the earlier one. The UUID keeps several TZConnection objects apart.
TZConnection::TZConnection(TComponent* owner)
    : TComponent(owner), properties_(std::make_unique<TStringList>()),
      connectionName_(QStringLiteral("velmora-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

TZConnection::~TZConnection()
{
    // Still connected here only if BeforeDestruction did not run or its Disconnect threw. An
    // exception must not leave a destructor, so it ends here.
    if (connected_) {
        try { Disconnect(); } catch (...) {}
    }
    // Datasets can outlive the connection, so each one drops its pointer to it. The loop runs over
    // a copy because a dataset may unregister itself during the call.
    for (TZAbstractRODataset* ds : std::vector<TZAbstractRODataset*>(dataSets_)) ds->SetConnection(nullptr);
}

// Disconnects while the object is still whole, so the disconnect events and the closing datasets
// can use it. An error is dropped so that destruction goes on.
void TZConnection::BeforeDestruction()
{
    if (connected_) {
        try { Disconnect(); } catch (...) {}
    }
    TComponent::BeforeDestruction();
}

QStringList TZConnection::SupportedProtocols()
{
    QStringList out;
    for (const ProtocolInfo& p : Protocols) out << QLatin1String(p.name);
    return out;
}

QString TZConnection::DriverFor(const QString& protocol)
{
    const ProtocolInfo* p = FindProtocol(protocol);
    if (!p) {
        if (protocol.isEmpty()) throw EDatabaseError(QStringLiteral("No database protocol chosen"));
        // Both texts go in with a single arg call, which fills the markers in one pass: a "%2"
        // typed as part of the protocol name stays plain text.
        throw EDatabaseError(QStringLiteral("Unknown database protocol \"%1\"; the supported protocols are: %2")
                                 .arg(protocol, SupportedProtocols().join(QStringLiteral(", "))));
    }
    // Two families have no driver, Oracle and ADO. Whatever does not begin with "oracle" gets the
    // ADO message, so a new row without a driver needs a branch of its own.
    if (!p->driver) {
        if (protocol.startsWith(u"oracle", Qt::CaseInsensitive))
            throw EDatabaseError(QStringLiteral("The protocol \"%1\" needs Qt's Oracle driver (QOCI) and the Oracle client "
                                                "libraries, which are not available on this platform")
                                     .arg(protocol));
        throw EDatabaseError(QStringLiteral("The protocol \"%1\" needs Microsoft's ActiveX Data Objects, which exist only "
                                            "on Windows; use \"mssql\" (ODBC through FreeTDS) instead")
                                 .arg(protocol));
    }
    QString driver = QLatin1String(p->driver);
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw EDatabaseError(QStringLiteral("The protocol \"%1\" needs the Qt SQL driver %2, which is not installed "
                                            "(Debian package %3)")
                                 .arg(protocol, driver, QLatin1String(p->package)));
    return driver;
}

bool TZConnection::LoadDriver(const QString& protocol) noexcept
{
    try {
        const QString driver = DriverFor(protocol);
        // Qt loads a driver's plugin with the first connection made with it
        // and keeps it loaded after the connection goes.
        const QString nome = QStringLiteral("velmora-carga-") + driver;
        bool carregado = false;
        {
            // The handle lives only in this block: Qt warns that a connection is still in use when
            // it is removed while a QSqlDatabase refers to it.
            const QSqlDatabase db = QSqlDatabase::addDatabase(driver, nome);
            carregado = db.isValid();
        }
        QSqlDatabase::removeDatabase(nome);
        return carregado;
    } catch (const std::exception&) {
        return false;
    }
}

// Guards the setters of the values that Connect hands over when it opens the connection (protocol,
// host, port, database, user, password); changed later, they would no longer describe the open
// connection.
void TZConnection::CheckDisconnected() const
{
    if (connected_) throw EDatabaseError(QStringLiteral("%1: Cannot change the settings of an open connection").arg(Name()));
}

void TZConnection::SetCatalog(const QString& c)
{
    catalog_ = c;
    // Runs all the session settings again, not just the search path, and throws if the server
    // refuses one; catalog_ already has the new value then.
    if (connected_) ApplySessionSettings();
}

void TZConnection::SetConnected(bool c)
{
    // While a form loads, Connected may be read before the host or the database. Connecting at
    // once would use half the settings, and the setters that follow would throw in
    // CheckDisconnected, so Loaded connects instead.
    if (IsLoading()) { connectAfterLoad_ = c; return; }
    if (c) Connect();
    else Disconnect();
}

void TZConnection::Loaded()
{
    TComponent::Loaded();
    if (connectAfterLoad_) {
        // Cleared before connecting, so a failed Connect leaves no pending request behind.
        connectAfterLoad_ = false;
        Connect();
    }
}

// The handler gets the connection as its only argument. What it throws passes on to Connect or
// Disconnect and stops them at that point.
void TZConnection::DoEvent(const MethodRef& m)
{
    if (!m.HasCode()) return;
    QVariantList args{QVariant::fromValue<TObject*>(this)};
    m.Invoke(args);
}

QString TZConnection::ErrorText(const QString& what, const QString& serverText) const
{
    QString text = serverText.trimmed();
    // Some client libraries repeat parts of the connection settings in their
    // messages; the password must never be shown.
    if (password_.size() >= 3) text.replace(password_, QStringLiteral("********"));
    QString where = database_.isEmpty() ? protocol_ : QStringLiteral("%1 database \"%2\"").arg(protocol_, database_);
    // Gives, for example, Connection failed (postgresql database "shop"): followed by the server's
    // text. One arg call fills all three markers, so a percent sign with a digit in the server's
    // text is not taken for a marker.
    return QStringLiteral("%1 (%2): %3").arg(what, where, text);
}

// With no host, port or database set, "sybase" gives
// DRIVER={FreeTDS};SERVER=localhost;PORT=5000;TDS_Version=5.0, and "mssql" gives port 1433 and
// version 7.4. The user and password are not part of it; Connect sets them separately.
QString TZConnection::OdbcConnectionString() const
{
    bool sybase = protocol_.compare(u"sybase", Qt::CaseInsensitive) == 0;
    QString s = QStringLiteral("DRIVER={FreeTDS};SERVER=%1;PORT=%2;TDS_Version=%3")
                    .arg(hostName_.isEmpty() ? QStringLiteral("localhost") : hostName_)
                    .arg(port_ > 0 ? port_ : (sybase ? 5000 : 1433))
                    .arg(sybase ? QStringLiteral("5.0") : QStringLiteral("7.4"));
    if (!database_.isEmpty()) s += QStringLiteral(";DATABASE=") + database_;
    return s;
}

void TZConnection::Connect()
{
    if (connected_) return;
    // Comes before the event, so BeforeConnect fires only when a driver was found.
    QString driver = DriverFor(protocol_);
    DoEvent(BeforeConnect);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, connectionName_);
        if (driver == u"QODBC") {
            db.setDatabaseName(OdbcConnectionString());
        } else if (driver == u"QIBASE" && !hostName_.isEmpty()) {
            // The Firebird client takes the server as part of the database name: host db1, port
            // 3051 and file shop.fdb give "db1/3051:shop.fdb", and without a port "db1:shop.fdb".
            // With no host the branch below passes the bare file name.
            db.setDatabaseName(port_ > 0 ? QStringLiteral("%1/%2:%3").arg(hostName_).arg(port_).arg(database_)
                                         : QStringLiteral("%1:%2").arg(hostName_, database_));
        } else {
            db.setDatabaseName(database_);
            if (driver != u"QSQLITE" && driver != u"QIBASE") {
                db.setHostName(hostName_);
                // Port 0 means not set and leaves the driver's default.
                if (port_ > 0) db.setPort(port_);
            }
        }
        db.setUserName(user_);
        db.setPassword(password_);
        QStringList options;
        for (int i = 0; i < properties_->Count(); ++i)
            if (!properties_->Get(i).trimmed().isEmpty()) options << properties_->Get(i).trimmed();
        // With this flag MySQL counts the rows an UPDATE matched instead of those it changed;
        // without it, writing back equal values would report 0 rows, as if the record were gone.
        if (driver == u"QMYSQL" && !options.join(u';').contains(u"CLIENT_FOUND_ROWS")) options << QStringLiteral("CLIENT_FOUND_ROWS");
        if (driver == u"QODBC") options << QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=5");
        db.setConnectOptions(options.join(u';'));
        if (!db.open()) {
            // The error text is taken before the handle is let go, and the handle is let go before
            // the removal, which wants no user left. The name is then free for another attempt,
            // and connected_ is still false.
            QString err = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName_);
            throw EDatabaseError(ErrorText(QStringLiteral("Connection failed"), err));
        }
    }
    // Both are set before the session settings run: SqlDatabase throws while connected_ is false,
    // and the settings are chosen by driver_.
    driver_ = driver;
    connected_ = true;
    try {
        ApplySessionSettings();
    } catch (...) {
        // A connection whose settings failed is not kept. Disconnect fires its two events here
        // although AfterConnect has not fired.
        Disconnect();
        throw;
    }
    DoEvent(AfterConnect);
}

void TZConnection::ApplySessionSettings()
{
    QSqlDatabase db = SqlDatabase();
    QSqlQuery q(db);
    // For settings the connection must not go without: a failure throws, and during Connect it
    // closes the connection again.
    auto run = [&](const QString& sql) {
        if (!q.exec(sql)) throw EDatabaseError(ErrorText(QStringLiteral("Session setting failed"), q.lastError().text()));
    };
    if (driver_ == u"QPSQL") {
        // The catalog is a comma-separated list: "sales, Public" becomes "sales","Public", each
        // name trimmed and quoted, so its case counts. A blank catalog sends nothing.
        if (!catalog_.trimmed().isEmpty()) {
            QStringList schemas;
            for (const QString& s : catalog_.split(u',', Qt::SkipEmptyParts))
                schemas << db.driver()->escapeIdentifier(s.trimmed(), QSqlDriver::TableName);
            run(QStringLiteral("SET search_path TO ") + schemas.join(u','));
        }
        if (const char* iso = IsolationSql(isolation_))
            run(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL ") + QLatin1String(iso));
    } else if (driver_ == u"QMYSQL") {
        if (const char* iso = IsolationSql(isolation_))
            run(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL ") + QLatin1String(iso));
        // Unlike the settings above, a failure here is no error: the value stays 1. With utf8mb4
        // the query gives 4, and the lower bound of 1 also covers a value that does not convert to
        // a number.
        bytesPerChar_ = 1;
        if (q.exec(QStringLiteral("SELECT MAXLEN FROM information_schema.CHARACTER_SETS "
                                  "WHERE CHARACTER_SET_NAME = @@character_set_results"))
            && q.next())
            bytesPerChar_ = std::max(1, q.value(0).toInt());
    } else if (driver_ == u"QIBASE") {
        // Qt talks to Firebird in UTF-8 unless the properties choose another set.
        QString ctype = properties_->Values(QStringLiteral("ISC_DPB_LC_CTYPE"));
        bytesPerChar_ = ctype.isEmpty() || ctype.compare(u"UTF8", Qt::CaseInsensitive) == 0 ? 4 : 1;
    } else if (driver_ == u"QSQLITE") {
        // SQLite leaves foreign keys unchecked by default and keeps this switch per connection, so
        // it is set after each opening.
        run(QStringLiteral("PRAGMA foreign_keys = ON"));
    }
}

void TZConnection::Disconnect()
{
    if (!connected_) return;
    // The handler still finds an open connection. If it throws, nothing has been closed and
    // connected_ stays true.
    DoEvent(BeforeDisconnect);
    // Open results go before the connection they read from. The loop runs over a copy, since
    // closing a dataset may change the list.
    for (TZAbstractRODataset* ds : std::vector<TZAbstractRODataset*>(dataSets_))
        if (ds->Active()) ds->Close();
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        // Work that was not committed is discarded; the result is not checked, as the connection
        // closes next.
        if (inTransaction_) db.rollback();
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
    // Changed only after the removal, so AfterDisconnect already sees Connected as false and may
    // connect again.
    connected_ = false;
    inTransaction_ = false;
    DoEvent(AfterDisconnect);
}

QSqlDatabase TZConnection::SqlDatabase() const
{
    if (!connected_) throw EDatabaseError(QStringLiteral("%1: Not connected to a database").arg(Name().isEmpty() ? QStringLiteral("TZConnection") : Name()));
    // With false Qt does not reopen a closed connection by itself, which would skip the session
    // settings. Callers should keep the handle only briefly, as Disconnect removes the connection.
    return QSqlDatabase::database(connectionName_, false);
}

// On PostgreSQL the table Public.Orders becomes "public"."orders", while the column Total keeps
// its case as "Total". A name that comes already quoted is stripped and quoted anew, also with its
// case kept.
QString TZConnection::QuoteIdentifier(const QString& name, bool table) const
{
    QSqlDatabase db = SqlDatabase();
    // Only a table name is split at its dots; a column called a.b is one name.
    QStringList parts = table ? name.split(u'.') : QStringList{name};
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    for (QString& p : parts) {
        QString bare = p;
        if (db.driver()->isIdentifierEscaped(bare, QSqlDriver::FieldName)) bare = db.driver()->stripDelimiters(bare, QSqlDriver::FieldName);
        // A table name written without quotes means what the server makes of it
        // unquoted: PostgreSQL folds it to lower case, Firebird to upper case.
        else if (table && plain.match(bare).hasMatch()) {
            if (driver_ == u"QPSQL") bare = bare.toLower();
            else if (driver_ == u"QIBASE") bare = bare.toUpper();
        }
        p = db.driver()->escapeIdentifier(bare, table ? QSqlDriver::TableName : QSqlDriver::FieldName);
        // Qt leaves some names unquoted; quote characters inside a name are doubled.
        if (p == bare) {
            // MySQL quotes with backticks, the others with double quotes. The name a"b becomes
            // "a""b", so a quote inside it cannot end it early.
            QChar q = driver_ == u"QMYSQL" ? u'`' : u'"';
            p = q + QString(bare).replace(q, QString(2, q)) + q;
        }
    }
    return parts.join(u'.');
}

// Transactions do not nest: a second start throws. The flag is set only once the driver has
// started one, so a failed start leaves the state as it was.
void TZConnection::StartTransaction()
{
    QSqlDatabase db = SqlDatabase();
    if (inTransaction_) throw EDatabaseError(QStringLiteral("%1: A transaction is already active").arg(Name()));
    BeforeStatement(nullptr);
    if (!db.transaction()) throw EDatabaseError(ErrorText(QStringLiteral("Cannot start a transaction"), db.lastError().text()));
    inTransaction_ = true;
}

void TZConnection::Commit()
{
    QSqlDatabase db = SqlDatabase();
    if (!inTransaction_) throw EDatabaseError(QStringLiteral("%1: No transaction is active").arg(Name()));
    BeforeStatement(nullptr);
    // After a failed commit the transaction still counts as active, so the caller can call
    // Rollback, or Disconnect will.
    if (!db.commit()) throw EDatabaseError(ErrorText(QStringLiteral("Commit failed"), db.lastError().text()));
    inTransaction_ = false;
}

void TZConnection::Rollback()
{
    QSqlDatabase db = SqlDatabase();
    if (!inTransaction_) throw EDatabaseError(QStringLiteral("%1: No transaction is active").arg(Name()));
    BeforeStatement(nullptr);
    // Here too the flag stays set on failure, and Disconnect then tries the rollback once more.
    if (!db.rollback()) throw EDatabaseError(ErrorText(QStringLiteral("Rollback failed"), db.lastError().text()));
    inTransaction_ = false;
}

void TZConnection::GetTableNames(const QString& pattern, TStrings* list)
{
    QSqlDatabase db = SqlDatabase();
    BeforeStatement(nullptr);
    QStringList names = db.tables(QSql::Tables) + db.tables(QSql::Views);
    if (driver_ == u"QPSQL") {
        // Qt lists the tables of the search path unqualified and others as schema.table.
        QStringList inPath;
        for (const QString& n : names)
            if (!n.contains(u'.')) inPath << n;
        // Names with a schema are kept only when the search path holds no table at all; otherwise
        // they are left out.
        if (!inPath.isEmpty()) names = inPath;
    }
    QString rx;
    // Turns the pattern into a regular expression: "T_X%" becomes T.X.* and, matched whole and
    // without regard to case, finds "tax_2". Other characters are escaped, so a dot stands for
    // itself.
    for (QChar ch : pattern)
        rx += ch == u'%' ? QStringLiteral(".*") : ch == u'_' ? QStringLiteral(".") : QRegularExpression::escape(QString(ch));
    QRegularExpression re(QRegularExpression::anchoredPattern(rx), QRegularExpression::CaseInsensitiveOption);
    names.removeDuplicates();
    names.sort(Qt::CaseInsensitive);
    // The names are complete by now, so an error further up leaves the caller's list untouched.
    list->BeginUpdate();
    list->Clear();
    for (const QString& n : names)
        if (pattern.isEmpty() || re.match(n).hasMatch()) list->Add(n);
    list->EndUpdate();
}

void TZConnection::GetSchemaNames(TStrings* list)
{
    QSqlDatabase db = SqlDatabase();
    BeforeStatement(nullptr);
    list->BeginUpdate();
    list->Clear();
    QString sql;
    // The backslash makes the underscore literal, so schemas beginning with "pg_", such as
    // pg_catalog, are left out; information_schema is listed.
    if (driver_ == u"QPSQL")
        sql = QStringLiteral("SELECT nspname FROM pg_namespace WHERE nspname NOT LIKE 'pg\\_%' ORDER BY nspname");
    else if (driver_ == u"QMYSQL")
        sql = QStringLiteral("SELECT schema_name FROM information_schema.schemata ORDER BY schema_name");
    else if (driver_ == u"QODBC")
        sql = QStringLiteral("SELECT name FROM sys.schemas ORDER BY name");
    // No query means no schemas to ask for: SQLite gets its fixed "main", and Firebird an empty
    // list.
    if (sql.isEmpty()) {
        if (driver_ == u"QSQLITE") list->Add(QStringLiteral("main"));
    } else {
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            // Ends the update before throwing, to pair with BeginUpdate. The list has already been
            // cleared, so it stays empty after a failure.
            list->EndUpdate();
            throw EDatabaseError(ErrorText(QStringLiteral("Cannot list the schemas"), q.lastError().text()));
        }
        while (q.next()) list->Add(q.value(0).toString());
    }
    list->EndUpdate();
}

// A dataset is entered once however often it registers, so one UnregisterDataSet is enough. The
// pointers are not owned: a dataset has to unregister before it is destroyed.
void TZConnection::RegisterDataSet(TZAbstractRODataset* ds)
{
    if (std::find(dataSets_.begin(), dataSets_.end(), ds) == dataSets_.end()) dataSets_.push_back(ds);
}

void TZConnection::UnregisterDataSet(TZAbstractRODataset* ds)
{
    dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), ds), dataSets_.end());
}

// Called ahead of each transaction step and catalog listing with nullptr, which spares no dataset;
// a dataset passed as except is left as it is.
void TZConnection::BeforeStatement(TZAbstractRODataset* except)
{
    // Client libraries stream one result at a time per connection (libpq's
    // single-row mode, MySQL's use_result): a result still being read must be
    // read to its end before another statement runs, or its rows would be lost.
    if (driver_ == u"QSQLITE") return;
    for (TZAbstractRODataset* ds : std::vector<TZAbstractRODataset*>(dataSets_))
        if (ds != except && ds->Active()) ds->FinishReading();
}

// The defaults given here repeat the members' initial values in ZConnection.h, such as AutoCommit
// true and Port 0, so both change together. Connected is set through SetConnected, which waits for
// Loaded while a form is being read.
VCL_DEFINE_CLASS(TZConnection, TComponent, [](ClassBuilder<TZConnection>& b) {
    b.Bool<&TZConnection::AutoCommit, &TZConnection::SetAutoCommit>("AutoCommit", true);
    b.Str<&TZConnection::Catalog, &TZConnection::SetCatalog>("Catalog");
    b.Obj<&TZConnection::Properties, &TZConnection::SetProperties>("Properties", VCL_CLASS_TYPE(TStrings));
    b.Str<&TZConnection::Protocol, &TZConnection::SetProtocol>("Protocol");
    b.Str<&TZConnection::HostName, &TZConnection::SetHostName>("HostName");
    b.Int<&TZConnection::Port, &TZConnection::SetPort>("Port", 0);
    b.Str<&TZConnection::Database, &TZConnection::SetDatabase>("Database");
    b.Str<&TZConnection::User, &TZConnection::SetUser>("User");
    // Kept for scripts and the inspector, never written to a form file.
    b.Str<&TZConnection::Password, &TZConnection::SetPassword>("Password").NoStore();
    b.Bool<&TZConnection::ReadOnly, &TZConnection::SetReadOnly>("ReadOnly", false);
    b.Enum<&TZConnection::TransactIsolationLevel, &TZConnection::SetTransactIsolationLevel>("TransactIsolationLevel", tiNone);
    b.Bool<&TZConnection::Connected, &TZConnection::SetConnected>("Connected", false);
    b.Event<&TZConnection::BeforeConnect>("BeforeConnect");
    b.Event<&TZConnection::AfterConnect>("AfterConnect");
    b.Event<&TZConnection::BeforeDisconnect>("BeforeDisconnect");
    b.Event<&TZConnection::AfterDisconnect>("AfterDisconnect");
})
