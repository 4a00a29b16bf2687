// The connection's protocol list and driver mapping, and the ODBC route
// (FreeTDS) for the servers that have no server here.
#include "DataTestUtil.h"
#include "DbServers.h"

#include "platform/data/ZDataset.h"
#include "support/LoadedLibraries.h"

#include <QSqlDatabase>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The lists are compared entry by entry, so a protocol that is added, renamed or moved fails the
// test.
TEST(Connection, TwentyProtocolsInTheDriversOrder)
{
    EXPECT_EQ(TZConnection::SupportedProtocols(),
              QStringList({"oracle", "oracle-9i", "sqlite", "sqlite-2.8", "interbase-5", "interbase-6", "firebird-1.0",
                           "firebird-1.5", "postgresql", "postgresql-7.3", "postgresql-7.4", "postgresql-8.x", "mysql",
                           "mysql-3.20", "mysql-3.23", "mysql-4.0", "mysql-4.1", "sybase", "mssql", "ado"}));
}

// PostgreSQL in mixed case shows that the protocol name is matched without regard to case. For the
// names without a driver, the exception text must say what is missing, and the empty name has a
// message of its own.
TEST(Connection, EachProtocolHasItsDriverOrSaysWhatIsMissing)
{
    struct Case { const char* protocol; const char* driver; };
    const Case cases[] = {
        {"sqlite", "QSQLITE"}, {"sqlite-2.8", "QSQLITE"}, {"interbase-6", "QIBASE"}, {"firebird-1.5", "QIBASE"},
        {"postgresql-7.4", "QPSQL"}, {"PostgreSQL", "QPSQL"}, {"mysql-4.1", "QMYSQL"}, {"mssql", "QODBC"}, {"sybase", "QODBC"},
    };
    for (const Case& c : cases) EXPECT_EQ(TZConnection::DriverFor(c.protocol), c.driver) << c.protocol;
    struct Missing { const char* protocol; const char* says; };
    const Missing missing[] = {{"oracle", "QOCI"}, {"oracle-9i", "not available"}, {"ado", "Windows"},
                               {"db2", "supported protocols"}, {"", "No database protocol"}};
    for (const Missing& m : missing) {
        try {
            TZConnection::DriverFor(m.protocol);
            // Reached only when DriverFor returns instead of throwing. ADD_FAILURE lets the loop
            // go on to the remaining names, where FAIL would leave the test.
            ADD_FAILURE() << m.protocol;
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(m.says)) << e.Message().toStdString();
        }
    }
    Owned<TZConnection> c(new TZConnection(nullptr));
    c->SetProtocol("oracle");
    EXPECT_THROW(c->Connect(), EDatabaseError);
    EXPECT_FALSE(c->Connected());
}

// A driver loaded ahead stays loaded, leaves no connection behind and serves
// the next connection; a protocol without a driver is left for Connect.
TEST(Connection, ADriverLoadedAheadServesTheFirstConnection)
{
    const QStringList antes = QSqlDatabase::connectionNames();
    EXPECT_TRUE(TZConnection::LoadDriver("sqlite"));
    EXPECT_TRUE(LibraryLoaded("libqsqlite"));
    EXPECT_EQ(QSqlDatabase::connectionNames(), antes);
    // The missing drivers that make DriverFor throw are reported here by a plain false.
    for (const char* semDriver : {"ado", "oracle", "db2", ""}) EXPECT_FALSE(TZConnection::LoadDriver(semDriver)) << semDriver;
    EXPECT_EQ(QSqlDatabase::connectionNames(), antes);

    Owned<TZConnection> c(new TZConnection(nullptr));
    c->SetProtocol("sqlite");
    // A database in memory needs no file and no prepared backend.
    c->SetDatabase(":memory:");
    c->Connect();
    EXPECT_TRUE(c->Connected());
}

TEST(Connection, OdbcGoesThroughFreeTdsAndQuotesARefusal)
{
    Owned<TZConnection> c(new TZConnection(nullptr));
    c->SetProtocol("mssql");
    c->SetHostName("127.0.0.1");
    c->SetDatabase("vendas");
    c->SetUser("sa");
    c->SetPassword("Odbc-Secret-9");
    // No port was set, so the 1433 comes from the protocol. The user and the password are set but
    // must not show up in this string.
    EXPECT_EQ(c->OdbcConnectionString(), "DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=1433;TDS_Version=7.4;DATABASE=vendas");
    c->SetProtocol("sybase");
    c->SetPort(4100);
    // The port set by hand replaces the default, and the protocol alone changes TDS_Version from
    // 7.4 to 5.0.
    EXPECT_EQ(c->OdbcConnectionString(), "DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=4100;TDS_Version=5.0;DATABASE=vendas");
    // Nothing listens on a port that was just free: the driver's own refusal comes back.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The port is still 0 from the initialiser, so the kernel picks one. Without it the rest of
    // the test has no meaning, hence ASSERT.
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    c->SetProtocol("mssql");
    c->SetPort(ntohs(a.sin_port));
    try {
        c->Connect();
        FAIL() << "connected to nothing";
    } catch (const EDatabaseError& e) {
        // The text comes from below the connection class, so either of two wordings is accepted.
        EXPECT_TRUE(e.Message().contains("Unable to connect", Qt::CaseInsensitive) || e.Message().contains("FreeTDS"))
            << e.Message().toStdString();
        // The error is meant to be shown to people: it has to name the protocol and must never
        // carry the password.
        EXPECT_FALSE(e.Message().contains("Odbc-Secret-9"));
        EXPECT_TRUE(e.Message().contains("mssql"));
    }
    EXPECT_FALSE(c->Connected());
}

TEST(Connection, SettingsAreFixedWhileConnectedAndDatasetsCloseWithIt)
{
    const dbtest::Backend& b = dbtest::Get("sqlite");
    Owned<TZConnection> c(new TZConnection(nullptr));
    c->SetProtocol("sqlite");
    c->SetDatabase(b.database);
    c->Connect();
    // Settings can be changed only while disconnected; here the setter throws instead of closing
    // the connection by itself.
    EXPECT_THROW(c->SetDatabase("outro.db"), EDatabaseError);
    Owned<TZReadOnlyQuery> q(new TZReadOnlyQuery(nullptr));
    q->SetConnection(c.get());
    q->SQL()->SetText("SELECT 1 AS um");
    q->Open();
    // The column was selected as um and is found as UM.
    EXPECT_EQ(q->FieldByName("UM")->AsInteger(), 1);
    c->SetConnected(false);
    EXPECT_FALSE(q->Active());
    // The query was declared later and would normally go first. Freeing the connection ahead of it
    // shows that the query drops its pointer, so the Open below throws instead of using a freed
    // object.
    c.reset();  // the query forgets the freed connection
    EXPECT_EQ(q->Connection(), nullptr);
    EXPECT_THROW(q->Open(), EDatabaseError);
}

} // namespace
