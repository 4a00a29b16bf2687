// Logging in to real servers started by the test: PostgreSQL and MariaDB on
// private ports, a Firebird database for the embedded engine; a refused
// login that leaves the dialog ready for another attempt.
#include "LoginTeste.h"
#include "DbServers.h"

#include "platform/data/ZDataset.h"

#include <QSqlQuery>

namespace {
class Servidores : public ::testing::Environment {
public:
    // Runs once after all tests, so the servers are shared between tests instead of being started
    // for each one.
    void TearDown() override { dbtest::StopAll(); }
};
// Registered while static objects are initialised, before the tests run. googletest owns and
// deletes the object; the variable exists only so that the call is made.
[[maybe_unused]] auto* const servidores = ::testing::AddGlobalTestEnvironment(new Servidores);

// Types a backend's settings into the dialog after choosing `protocolo`.
void Preenche(TfrmLogin& l, const QString& protocolo, const dbtest::Backend& b, const QString& senha)
{
    // The type must be chosen first, because choosing it loads that profile's values and would
    // overwrite texts already typed. The password is a separate argument so that a test can give a
    // wrong one.
    LoginTeste::Escolhe(l.List, protocolo);
    LoginTeste::Digita(l.edtHost, b.host);
    LoginTeste::Digita(l.edtPort, QString::number(b.port));
    LoginTeste::Digita(l.edtDatabase, b.database);
    LoginTeste::Digita(l.edtLogin, b.user);
    LoginTeste::Digita(l.edtPassword, senha);
}
} // namespace

TEST_F(LoginTeste, PostgreSqlEntraComOsParametrosDoDatEGuardaOPerfilSemASenha)
{
    const dbtest::Backend& pg = dbtest::Get("postgresql");
    ASSERT_TRUE(pg.error.isEmpty()) << pg.error.toStdString();
    // This name is read back from the server session below, which proves that the entry reached
    // the connection itself.
    EscreveArquivo(locais.Dat, "application_name=velmora-login\n");
    // A different user is stored beforehand, so finding the server's user afterwards shows that
    // vUser was rewritten.
    EscreveArquivo(locais.Ini, "[BancoDataBase]\nvUser=ninguem\n");
    EXPECT_TRUE(Login([&](TfrmLogin& l) {
        Preenche(l, "postgresql-8.x", pg, pg.password);
        Digita(l.edtEsquema, "public");
        realinput::KeyTo(l.edtEsquema, Qt::Key_Return);
    })) << falhas.join('\n').toStdString();
    ASSERT_TRUE(conexao->Connected());
    QSqlQuery q(conexao->SqlDatabase());
    ASSERT_TRUE(q.exec("SELECT current_setting('application_name')") && q.next());
    EXPECT_EQ(q.value(0).toString(), "velmora-login");
    EXPECT_EQ(Ini("PgSqlHost"), pg.host);
    EXPECT_EQ(Ini("PgSqlPort").toInt(), pg.port);
    EXPECT_EQ(Ini("PgSqlDatabase"), pg.database);
    EXPECT_EQ(Ini("PgSqlLogin"), pg.user);
    EXPECT_EQ(Ini("PgSqlEsquema"), "public");
    EXPECT_EQ(Ini("vUser"), pg.user);
    EXPECT_EQ(Ini("MySqlPort"), "3306") << "profiles not used are written with their values";
    // Searches the raw bytes of the file, so the password would be found under any key.
    EXPECT_FALSE(ConteudoIni().contains(pg.password.toUtf8()));
}

TEST_F(LoginTeste, MySql41GuardaAsChavesDoMySqlEOvUserENuncaASenha)
{
    const dbtest::Backend& my = dbtest::Get("mariadb");
    ASSERT_TRUE(my.error.isEmpty()) << my.error.toStdString();
    EXPECT_TRUE(Login([&](TfrmLogin& l) {
        Preenche(l, "mysql-4.1", my, my.password);
        realinput::KeyTo(l.edtPassword, Qt::Key_Return);
    })) << falhas.join('\n').toStdString();
    ASSERT_TRUE(conexao->Connected());
    // The connection keeps the exact variant chosen, while the settings use the keys shared by the
    // MySQL types.
    EXPECT_EQ(conexao->Protocol(), "mysql-4.1");
    EXPECT_EQ(Ini("MySqlHost"), my.host);
    EXPECT_EQ(Ini("MySqlPort").toInt(), my.port);
    EXPECT_EQ(Ini("MySqlDatabase"), my.database);
    EXPECT_EQ(Ini("MySqlLogin"), my.user);
    EXPECT_EQ(Ini("vUser"), my.user);
    EXPECT_FALSE(ConteudoIni().contains(my.password.toUtf8()));
    // Besides the value, no key may even mention a password, whatever its case.
    EXPECT_FALSE(ConteudoIni().toLower().contains("password"));
}

TEST_F(LoginTeste, SenhaRecusadaMostraAFalhaSemASenhaEOutraTentativaEntra)
{
    const dbtest::Backend& pg = dbtest::Get("postgresql");
    ASSERT_TRUE(pg.error.isEmpty()) << pg.error.toStdString();
    // Both attempts happen inside one Login call: the refused one leaves the dialog open, and the
    // true result comes from the second.
    EXPECT_TRUE(Login([&](TfrmLogin& l) {
        Preenche(l, "postgresql", pg, "senha-errada-123");
        realinput::KeyTo(l.edtPassword, Qt::Key_Return);
        EXPECT_TRUE(l.isVisible());
        EXPECT_FALSE(QFile::exists(locais.Ini)) << "a refused login writes nothing";
        ASSERT_EQ(falhas.size(), 1);
        EXPECT_FALSE(falhas[0].contains("senha-errada-123")) << falhas[0].toStdString();
        // The refused text stays in the field, and Digita must replace it, not add to it, for the
        // second attempt to succeed.
        EXPECT_FALSE(l.edtPassword->text().isEmpty());
        Digita(l.edtPassword, pg.password);
        realinput::KeyTo(l.edtPassword, Qt::Key_Return);
    })) << falhas.join('\n').toStdString();
    EXPECT_TRUE(conexao->Connected());
    EXPECT_EQ(Ini("PgSqlLogin"), pg.user);
}

TEST_F(LoginTeste, PortaDoInterbase6VoltaNoFirebird10NoInicioSeguinte)
{
    const dbtest::Backend& fb = dbtest::Get("firebird");
    ASSERT_TRUE(fb.error.isEmpty()) << fb.error.toStdString();
    EXPECT_TRUE(Login([&](TfrmLogin& l) {
        Escolhe(l.List, "interbase-6");
        Digita(l.edtHost, "");  // the embedded engine: the port is kept but not used
        // Not the default 3050, so when 3051 shows up later it can only have come from the saved
        // profile.
        Digita(l.edtPort, "3051");
        Digita(l.edtDatabase, fb.database);
        Digita(l.edtLogin, fb.user);
        Digita(l.edtPassword, "");
        realinput::KeyTo(l.edtPassword, Qt::Key_Return);
    })) << falhas.join('\n').toStdString();
    EXPECT_EQ(Ini("IbSqlPort"), "3051");
    // A new connection and a second dialog stand for the next start; only the settings file links
    // the two.
    conexao = std::make_unique<TZConnection>(nullptr);
    Login([&](TfrmLogin& l) {
        // A different type from the one used to log in: both share the IbSql keys, so the port,
        // database and user saved under interbase-6 must come back here.
        Escolhe(l.List, "firebird-1.0");
        EXPECT_EQ(l.edtPort->text(), "3051");
        EXPECT_EQ(l.edtDatabase->text(), fb.database);
        EXPECT_EQ(l.edtLogin->text(), fb.user);
    });
}
