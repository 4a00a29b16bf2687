// The query builder's engine on real servers (PostgreSQL started by the test,
// SQLite files), the SQL its model builds, run on the server, and its model file.
#include "DbServers.h"

#include "platform/data/ZDataset.h"
#include "velmora/tools/QBEZEOS.h"
#include "velmora/tools/QBModelo.h"

#include "support/QtGTest.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
// TearDown of a global environment runs once, after the last test of the program, so servers
// started by one test stay up for the others.
class Servidores : public ::testing::Environment {
public:
    void TearDown() override { dbtest::StopAll(); }
};
// Initialising this variable registers the environment before main runs the tests. GoogleTest
// takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] auto* const servidores = ::testing::AddGlobalTestEnvironment(new Servidores);

struct Libera {
    void operator()(TComponent* c) const { c->Free(); }
};
// Owns a component and releases it with Free(). Tests declare the connection before the engine, so
// the engine is released first.
template <class T> using Proprio = std::unique_ptr<T, Libera>;

// Opens a new connection from the backend's data. The catalog selects the schema on PostgreSQL;
// left empty, the connection works on the default one. It must be set before Connect().
Proprio<TZConnection> Conecta(const dbtest::Backend& b, const QString& catalogo = {})
{
    Proprio<TZConnection> c(new TZConnection(nullptr));
    c->SetProtocol(b.protocol);
    c->SetHostName(b.host);
    c->SetPort(b.port);
    c->SetDatabase(b.database);
    c->SetUser(b.user);
    c->SetPassword(b.password);
    c->SetCatalog(catalogo);
    c->Connect();
    return c;
}

// Runs the commands in order and stops at the first that fails. ASSERT_TRUE returns only from
// here, so the calling test goes on.
void Executa(TZConnection* c, const QStringList& comandos)
{
    QSqlQuery q(c->SqlDatabase());
    for (const QString& s : comandos) ASSERT_TRUE(q.exec(s)) << s.toStdString() << ": " << q.lastError().text().toStdString();
}

QStringList Lista(TStrings* s) { return s->ToStringList(); }

// Runs `sql` and returns its rows, each as its values joined by "|".
QStringList Linhas(TZConnection* c, const QString& sql)
{
    // The query is local, so it is freed on return, before the caller's connection can go.
    Proprio<TZQuery> q(new TZQuery(nullptr));
    q->SetConnection(c);
    q->SQL()->SetText(sql);
    q->Open();
    QStringList linhas;
    for (q->First(); !q->Eof(); q->Next()) {
        QStringList v;
        for (int i = 0; i < q->FieldCount(); ++i) v << q->Fields().Fields(i)->AsString();
        linhas << v.join(u'|');
    }
    return linhas;
}

// The tests run in a folder of their own: the engine writes into the current one.
class EngineQB : public ::testing::Test {
protected:
    // Read when the fixture is constructed, before SetUp changes the folder, so that TearDown can
    // go back to it.
    QString anterior = QDir::currentPath();
    QString pasta = QStringLiteral(VELMORA_BINARY_DIR "/tests/velmora/tools/qbengine");
    void SetUp() override
    {
        // Emptied for every test, so a querybuilder.tmp found or missing there says something
        // about that test alone.
        QDir(pasta).removeRecursively();
        QDir().mkpath(pasta);
        QDir::setCurrent(pasta);
    }
    void TearDown() override { QDir::setCurrent(anterior); }
    // Gives the server with its tables made. They are created only once per process and outlive
    // each test, so a test that needs certain rows must delete the old ones itself. When the
    // server has an error it is returned unprepared, and the caller has to check `error`.
    static const dbtest::Backend& Postgres()
    {
        const dbtest::Backend& pg = dbtest::Get("postgresql");
        if (pg.error.isEmpty()) {
            static bool pronto = false;
            if (!pronto) {
                Proprio<TZConnection> c = Conecta(pg);
                // The names cover the cases listed later: mixed case and a space need quotes,
                // "avulsa" lies in the default schema, and "escondida" sits in a third schema that
                // neither listing may show.
                Executa(c.get(), {"CREATE SCHEMA vendas", "CREATE TABLE vendas.pedidos (numero integer, cliente integer)",
                                  "CREATE TABLE vendas.\"Clientes\" (\"Codigo\" integer, \"Nome Completo\" text)",
                                  "CREATE TABLE vendas.itens (pedido integer)", "CREATE TABLE avulsa (x integer)",
                                  "CREATE SCHEMA outro", "CREATE TABLE outro.escondida (y integer)"});
                pronto = true;
            }
        }
        return pg;
    }
};

TEST_F(EngineQB, PostgresComEsquemaListaSoAsTabelasDeleQualificadasEmOrdemEDeixaOArquivo)
{
    const dbtest::Backend& pg = Postgres();
    ASSERT_TRUE(pg.error.isEmpty()) << pg.error.toStdString();
    Proprio<TZConnection> c = Conecta(pg, "vendas");
    Proprio<TOQBEngineZEOS> e(new TOQBEngineZEOS(nullptr));
    e->SetDatabaseName(c.get());
    // A leftover line that must be gone afterwards: ReadTableList replaces the list and does not
    // add to it.
    e->TableList()->Add("resto de antes");
    e->ReadTableList();
    // Only the tables of the chosen schema, each with its schema in front and in name order;
    // "avulsa" and "outro.escondida" are left out.
    const QStringList esperadas{"vendas.Clientes", "vendas.itens", "vendas.pedidos"};
    EXPECT_EQ(Lista(e->TableList()), esperadas);
    QFile f(pasta + "/querybuilder.tmp");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the list stays in the current folder";
    // The pattern takes both kinds of line end, so the check holds on every platform.
    EXPECT_EQ(QString::fromUtf8(f.readAll()).split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts), esperadas);
    EXPECT_TRUE(e->SchemaQuery()->Active()) << "the schema query is left open";

    // A schema-qualified, mixed-case name is quoted part by part and finds its columns.
    e->ReadFieldList("vendas.Clientes");
    // "*" comes first, then the columns in the order of the table's definition.
    EXPECT_EQ(Lista(e->FieldList()), QStringList({"*", "Codigo", "Nome Completo"}));
    EXPECT_EQ(e->QuoteTable("vendas.Clientes"), "\"vendas\".\"Clientes\"");

    // A folder where the file cannot be written still gets the tables.
    f.close();
    ASSERT_TRUE(QFile::remove(pasta + "/querybuilder.tmp"));
    // A folder with the file's own name makes opening it for writing fail whatever rights the user
    // running the test has.
    ASSERT_TRUE(QDir(pasta).mkdir("querybuilder.tmp"));
    // Cleared so the names checked next can only come from the second read.
    e->TableList()->Clear();
    e->ReadTableList();
    EXPECT_EQ(Lista(e->TableList()), esperadas);
}

TEST_F(EngineQB, PostgresSemEsquemaEOutrosBancosListamOsNomesSimples)
{
    const dbtest::Backend& pg = Postgres();
    ASSERT_TRUE(pg.error.isEmpty()) << pg.error.toStdString();
    Proprio<TZConnection> c = Conecta(pg);
    Proprio<TOQBEngineZEOS> e(new TOQBEngineZEOS(nullptr));
    e->SetDatabaseName(c.get());
    e->ReadTableList();
    // Without a schema only the default one is listed, with no prefix; "vendas" and "outro" do not
    // appear.
    EXPECT_EQ(Lista(e->TableList()), QStringList({"avulsa"}));
    // The list is written to disk only when a PostgreSQL schema is set. SetUp emptied the folder,
    // so no older file can be there.
    EXPECT_FALSE(QFile::exists(pasta + "/querybuilder.tmp"));
    e->ReadFieldList("avulsa");
    EXPECT_EQ(Lista(e->FieldList()), QStringList({"*", "x"}));

    const dbtest::Backend& lite = dbtest::Get("sqlite");
    Proprio<TZConnection> s = Conecta(lite, "vendas");  // a catalog means nothing outside PostgreSQL
    // The first table is named ordem de "serviço": its inner quotes have to be doubled when the
    // engine quotes it. IF NOT EXISTS is needed because another test creates "alfa" too.
    Executa(s.get(), {"CREATE TABLE IF NOT EXISTS \"ordem de \"\"serviço\"\"\" (\"nº\" integer, descricao text)",
                      "CREATE TABLE IF NOT EXISTS alfa (a integer)"});
    // The same engine is moved to another connection; the lists that follow must hold nothing from
    // the server before.
    e->SetDatabaseName(s.get());
    e->ReadTableList();
    EXPECT_EQ(Lista(e->TableList()), QStringList({"alfa", "ordem de \"serviço\""}));
    EXPECT_FALSE(QFile::exists(pasta + "/querybuilder.tmp"));
    e->ReadFieldList("ordem de \"serviço\"");
    EXPECT_EQ(Lista(e->FieldList()), QStringList({"*", "nº", "descricao"}));
    e->ReadFieldList("alfa");
    EXPECT_EQ(Lista(e->FieldList()), QStringList({"*", "a"}));

    // MySQL quotes with backquotes: a double-quoted name would be a string there.
    const dbtest::Backend& my = dbtest::Get("mariadb");
    ASSERT_TRUE(my.error.isEmpty()) << my.error.toStdString();
    Proprio<TZConnection> m = Conecta(my);
    Executa(m.get(), {"CREATE TABLE IF NOT EXISTS `itens do pedido` (`quantidade pedida` integer, preco decimal(10,2))"});
    e->SetDatabaseName(m.get());
    e->ReadTableList();
    EXPECT_EQ(Lista(e->TableList()), QStringList({"itens do pedido"}));
    e->ReadFieldList("itens do pedido");
    EXPECT_EQ(Lista(e->FieldList()), QStringList({"*", "quantidade pedida", "preco"}));
    QBModelo modelo;
    modelo.AdicionaTabela("itens do pedido", {}, false);
    modelo.MarcaColuna(0, "quantidade pedida", true);
    modelo.colunas[0].criterio = "> 0";
    // The model knows no server's quoting. It takes two functions, one for table names and one for
    // field names, so the backquotes here come from the engine.
    const QString sql = modelo.MontaSql({[&](const QString& n) { return e->QuoteTable(n); },
                                         [&](const QString& n) { return e->QuoteField(n); }});
    EXPECT_EQ(sql, "SELECT `itens do pedido`.`quantidade pedida`\nFROM `itens do pedido`\n"
                   "WHERE `itens do pedido`.`quantidade pedida` > 0");
    e->SetQuerySQL(sql);
    // The server must accept the text too; comparing strings alone would not prove that it runs.
    EXPECT_NO_THROW(e->OpenResultQuery());
    e->CloseResultQuery();
}

TEST_F(EngineQB, OperacoesDoResultadoEConexaoRetirada)
{
    const dbtest::Backend& lite = dbtest::Get("sqlite");
    Proprio<TZConnection> s = Conecta(lite);
    Executa(s.get(), {"CREATE TABLE IF NOT EXISTS alfa (a integer)"});
    Proprio<TOQBEngineZEOS> e(new TOQBEngineZEOS(nullptr));
    e->SetDatabaseName(s.get());
    EXPECT_TRUE(e->SelectDatabase());
    e->SetQuerySQL("SELECT 1 AS um");
    e->OpenResultQuery();
    ASSERT_NE(e->ResultQuery(), nullptr);
    EXPECT_TRUE(e->ResultQuery()->Active());
    EXPECT_EQ(e->ResultQuery()->Fields().Fields(0)->AsString(), "1");
    // Closing only deactivates the query: the object stays and can be asked for its state.
    e->CloseResultQuery();
    EXPECT_FALSE(e->ResultQuery()->Active());
    e->ClearQuerySQL();
    // ClearQuerySQL emptied the text, so opening throws instead of running the earlier SELECT
    // again.
    EXPECT_THROW(e->OpenResultQuery(), EDatabaseError) << "an empty query cannot run";

    // A connection freed under the engine is forgotten by it and its queries.
    s.reset();
    EXPECT_EQ(e->DatabaseName(), nullptr);
    EXPECT_EQ(e->FieldQuery()->Connection(), nullptr);
    // With no connection left the read throws an ordinary database error.
    EXPECT_THROW(e->ReadTableList(), EDatabaseError);
}

// ---- the SQL the model builds, run on the server

QBAspas AspasDe(TOQBEngine* e)
{
    // Both functions keep the plain pointer, so the engine must outlive the result.
    return {[e](const QString& n) { return e->QuoteTable(n); }, [e](const QString& n) { return e->QuoteField(n); }};
}

TEST_F(EngineQB, SqlMontadoCitaOsNomesJuntaOrdenaFiltraERodaNoServidor)
{
    const dbtest::Backend& pg = Postgres();
    ASSERT_TRUE(pg.error.isEmpty()) << pg.error.toStdString();
    Proprio<TZConnection> c = Conecta(pg, "vendas");
    // The tables are shared by the tests of this process, so old rows are deleted before the known
    // ones go in.
    Executa(c.get(), {"DELETE FROM vendas.pedidos", "DELETE FROM vendas.\"Clientes\"", "DELETE FROM vendas.itens",
                      "INSERT INTO vendas.\"Clientes\" VALUES (1, 'Ana'), (2, 'Bia'), (3, 'Caio')",
                      "INSERT INTO vendas.pedidos VALUES (10, 1), (11, 2), (12, 2), (13, 3)",
                      "INSERT INTO vendas.itens VALUES (11), (11), (12)"});
    Proprio<TOQBEngineZEOS> e(new TOQBEngineZEOS(nullptr));
    e->SetDatabaseName(c.get());

    QBModelo m;
    // AdicionaTabela returns the table's index, which columns and joins use to refer to it.
    const int cli = m.AdicionaTabela("vendas.Clientes", {}, false);
    const int ped = m.AdicionaTabela("vendas.pedidos", {}, false);
    m.MarcaColuna(cli, "Nome Completo", true);
    m.MarcaColuna(ped, "numero", true);
    // A join is written as table, field, table, field: here it goes from pedidos.cliente to
    // Clientes.Codigo.
    ASSERT_TRUE(m.AdicionaJuncao({ped, "cliente", cli, "Codigo"}));
    EXPECT_FALSE(m.AdicionaJuncao({cli, "Codigo", ped, "cliente"})) << "the same join drawn back";
    // A field joined to itself is refused, and the list of joins stays as it was.
    EXPECT_FALSE(m.AdicionaJuncao({cli, "Codigo", cli, "Codigo"}));
    // Columns are numbered in the order they were marked: 0 is the name and 1 is the order number.
    m.colunas[1].ordem = OrdemColuna::Decrescente;
    m.colunas[0].criterio = "<> 'Caio'";
    const QString sql = m.MontaSql(AspasDe(e.get()));
    EXPECT_EQ(sql, "SELECT \"vendas\".\"Clientes\".\"Nome Completo\", \"vendas\".\"pedidos\".\"numero\"\n"
                   "FROM \"vendas\".\"Clientes\"\n"
                   "  INNER JOIN \"vendas\".\"pedidos\" ON \"vendas\".\"Clientes\".\"Codigo\" = \"vendas\".\"pedidos\".\"cliente\"\n"
                   "WHERE \"vendas\".\"Clientes\".\"Nome Completo\" <> 'Caio'\n"
                   "ORDER BY \"vendas\".\"pedidos\".\"numero\" DESC");
    // Order 10 is Ana's, 11 and 12 are Bia's, 13 is Caio's. The criterion drops 13 and the
    // descending sort leaves 12, 11, 10.
    EXPECT_EQ(Linhas(c.get(), sql), QStringList({"Bia|12", "Bia|11", "Ana|10"}));

    // The same table twice gets an alias; a table joined only to the later
    // one still comes after it; an unjoined one is listed apart.
    const int ped2 = m.AdicionaTabela("vendas.pedidos", {}, false);
    EXPECT_EQ(m.tabelas[size_t(ped2)].alias, "pedidos_2");
    const int itens = m.AdicionaTabela("vendas.itens", {}, false);
    // The new table comes after pedidos_2 but is joined to the earlier "pedidos", so the FROM
    // cannot simply follow the order in which tables were added.
    ASSERT_TRUE(m.AdicionaJuncao({itens, "pedido", ped, "numero"}));
    m.MarcaColuna(ped2, "*", true);
    m.colunas[0].criterio.clear();
    m.colunas[1].ordem = OrdemColuna::Crescente;
    m.colunas[2].criterio = "= 99";  // criteria on "*" mean nothing
    const QString outro = m.MontaSql(AspasDe(e.get()));
    EXPECT_TRUE(outro.contains("\"pedidos_2\".*")) << outro.toStdString();
    EXPECT_TRUE(outro.contains(",\n  \"vendas\".\"pedidos\" \"pedidos_2\"")) << outro.toStdString();
    EXPECT_FALSE(outro.contains("99")) << outro.toStdString();
    // Three orders times the four of the cross product, sorted.
    const QStringList linhas = Linhas(c.get(), outro);
    // The items 11, 11 and 12 match three order rows, and the unjoined pedidos_2 repeats each of
    // them for its four rows: 3 x 4 = 12. Caio's order has no item, so he stays out although his
    // criterion was cleared.
    EXPECT_EQ(linhas.size(), 12);
    EXPECT_TRUE(linhas.first().startsWith("Bia|11|")) << linhas.join('\n').toStdString();

    m.RemoveTabela(ped);
    // Both joins ended at "pedidos", so none is left.
    EXPECT_EQ(m.juncoes.size(), 0u) << "joins of a removed table go with it";
    EXPECT_EQ(m.colunas.size(), 2u);
    // The column on "numero" went with its table. The "*" column moved from place 2 to 1, and the
    // table it refers to also went from index 2 to 1; an index left as it was would now mean
    // "itens".
    EXPECT_EQ(m.colunas[1].tabela, 1) << "later tables move down";
    // With no joins left every row meets every other: 3 customers x 4 orders x 3 items = 36.
    EXPECT_EQ(Linhas(c.get(), m.MontaSql(AspasDe(e.get()))).size(), 3 * 4 * 3);
}

// ---- the model file

TEST(ModeloQB, GravaELeOMesmoModelo)
{
    QBModelo m;
    m.AdicionaTabela("clientes", {40, 20}, false);
    // The last argument asks for an alias even though the name occurs once, which gives
    // "pedidos_1" below.
    m.AdicionaTabela("pedidos", {300, 20}, true);
    m.MarcaColuna(0, "nome", true);
    m.MarcaColuna(1, "*", true);
    m.colunas[0].ordem = OrdemColuna::Crescente;
    m.colunas[0].criterio = "like 'A%'";
    m.AdicionaJuncao({1, "cliente", 0, "id"});
    m.sql = "SELECT 1";
    const QBModelo l = QBModelo::Le(m.Grava());
    // Comparing the written bytes covers every stored value at once. The checks after it catch a
    // value that both writings would lose alike.
    EXPECT_EQ(l.Grava(), m.Grava());
    ASSERT_EQ(l.tabelas.size(), 2u);
    EXPECT_EQ(l.tabelas[1].alias, "pedidos_1");
    EXPECT_EQ(l.tabelas[1].posicao, QPoint(300, 20));
    EXPECT_EQ(l.colunas[0].ordem, OrdemColuna::Crescente);
    EXPECT_EQ(l.juncoes[0].campoPara, "id");
}

TEST(ModeloQB, ArquivoDanificadoERecusadoDizendoPorque)
{
    QBModelo m;
    m.AdicionaTabela("clientes", {40, 20}, false);
    m.AdicionaTabela("pedidos", {300, 20}, false);
    m.MarcaColuna(0, "nome", true);
    m.AdicionaJuncao({1, "cliente", 0, "id"});
    const QByteArray bom = m.Grava();
    struct Caso { QByteArray bytes; const char* diz; };
    // Changes a copy, so each case starts from the good file and carries one kind of damage. If
    // the text to replace were not found, the file would stay valid and the loop would report it
    // as accepted.
    auto troca = [&](const char* de, const char* para) { return QByteArray(bom).replace(de, para); };
    // Each case pairs the damaged bytes with words the message must contain. Messages count from
    // 1, so index 0 is "coluna 1". Table 5 is out of range with two tables, and "de" changed from
    // 1 to 0 joins table 0 to itself.
    const Caso casos[] = {
        {bom.left(bom.size() / 2), "JSON"},
        {QByteArray(), "JSON"},
        {"[1, 2]", "objeto"},
        {troca("velmora-querybuilder", "outra-coisa"), "não é um modelo"},
        {troca("\"versao\": 1", "\"versao\": 7"), "versão 7"},
        {troca("\"tabela\": 0", "\"tabela\": 5"), "coluna 1"},
        {troca("\"de\": 1", "\"de\": 0"), "junção 1"},
        {troca("\"x\": 40", "\"x\": -3"), "tabela 1"},
        {troca("\"nome\": \"clientes\"", "\"nome\": 12"), "tabela 1"},
        {troca("\"campo\": \"nome\"", "\"campo\": \"\""), "coluna 1"},
        {troca("\"juncoes\"", "\"juncoez\""), "juncoes"},
    };
    for (const Caso& c : casos) {
        try {
            // Le must throw, so its result is not used; reaching the next line means the damage
            // went unnoticed.
            QBModelo::Le(c.bytes);
            ADD_FAILURE() << "accepted: " << c.bytes.toStdString();
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().startsWith("Modelo danificado")) << e.Message().toStdString();
            // The expected words have accents and are stored as UTF-8 bytes, so they are decoded
            // before the search.
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.diz))) << e.Message().toStdString();
        }
    }
}

} // namespace
