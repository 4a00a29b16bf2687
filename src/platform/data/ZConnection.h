#pragma once
// The database connection on Qt SQL. The login's protocol names are mapped to
// Qt drivers; a protocol without a driver here fails with a message naming
// what is missing. The password is kept in memory only: it is never stored in
// a form file and never appears in a message.
#include "DB.h"

#include <QSqlDatabase>

VCL_ENUM(TZTransactIsolationLevel, tiNone, tiReadUncommitted, tiReadCommitted, tiRepeatableRead, tiSerializable)

class TZAbstractRODataset;

class TZConnection : public TComponent {
    VCL_DECLARE_CLASS(TZConnection)
public:
    explicit TZConnection(TComponent* owner);
    ~TZConnection() override;
    void BeforeDestruction() override;

    // The protocols the driver manager offers, driver by driver, in order.
    static QStringList SupportedProtocols();
    // The Qt driver for a protocol; throws EDatabaseError saying what is missing.
    static QString DriverFor(const QString& protocol);
    // Loads the Qt driver a protocol goes through, so the first connection
    // finds it in memory; a protocol without a driver is left for Connect to
    // report. Returns whether the driver is loaded.
    static bool LoadDriver(const QString& protocol) noexcept;

    const QString& Protocol() const { return protocol_; }
    void SetProtocol(const QString& p) { CheckDisconnected(); protocol_ = p; }
    const QString& HostName() const { return hostName_; }
    void SetHostName(const QString& h) { CheckDisconnected(); hostName_ = h; }
    int Port() const { return port_; }
    void SetPort(int p) { CheckDisconnected(); port_ = p; }
    const QString& Database() const { return database_; }
    void SetDatabase(const QString& d) { CheckDisconnected(); database_ = d; }
    const QString& User() const { return user_; }
    void SetUser(const QString& u) { CheckDisconnected(); user_ = u; }
    const QString& Password() const { return password_; }
    void SetPassword(const QString& p) { CheckDisconnected(); password_ = p; }
    const QString& Catalog() const { return catalog_; }
    void SetCatalog(const QString& c);
    TStrings* Properties() const { return properties_.get(); }
    void SetProperties(TStrings* s) { properties_->Assign(s); }
    TZTransactIsolationLevel TransactIsolationLevel() const { return isolation_; }
    void SetTransactIsolationLevel(TZTransactIsolationLevel l) { isolation_ = l; }
    bool AutoCommit() const { return autoCommit_; }
    void SetAutoCommit(bool a) { autoCommit_ = a; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool r) { readOnly_ = r; }

    bool Connected() const { return connected_; }
    void SetConnected(bool c);
    void Connect();     // throws EDatabaseError with the server's message
    void Disconnect();  // closes the datasets first

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return inTransaction_; }

    // Table names matching a LIKE-style pattern (empty: all); throws when not connected.
    void GetTableNames(const QString& pattern, TStrings* list);
    void GetSchemaNames(TStrings* list);

    // The ODBC connection string for the protocols that go through FreeTDS.
    QString OdbcConnectionString() const;
    // The Qt connection, for the datasets. Throws when not connected.
    QSqlDatabase SqlDatabase() const;
    QString DriverName() const { return driver_; }
    // Bytes per character of the connection's character set, as column lengths count them.
    int BytesPerChar() const { return bytesPerChar_; }
    // Quotes an identifier ("schema.table" part by part) for this connection's server.
    QString QuoteIdentifier(const QString& name, bool table) const;
    // A message naming the connection, with the server's text, never the password.
    QString ErrorText(const QString& what, const QString& serverText) const;

    MethodRef BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;

    void Loaded() override;
    // Datasets register so they are closed with the connection and can be
    // asked to finish reading before another statement runs.
    void RegisterDataSet(TZAbstractRODataset* ds);
    void UnregisterDataSet(TZAbstractRODataset* ds);
    void BeforeStatement(TZAbstractRODataset* except);

private:
    void CheckDisconnected() const;
    void ApplySessionSettings();
    void DoEvent(const MethodRef& m);

    QString protocol_, hostName_, database_, user_, password_, catalog_;
    int port_ = 0;
    std::unique_ptr<TStringList> properties_;
    TZTransactIsolationLevel isolation_ = tiNone;
    bool autoCommit_ = true;
    bool readOnly_ = false;
    bool connected_ = false;
    bool connectAfterLoad_ = false;
    bool inTransaction_ = false;
    int bytesPerChar_ = 1;
    QString connectionName_, driver_;
    std::vector<TZAbstractRODataset*> dataSets_;
};
