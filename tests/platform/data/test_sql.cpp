// One dataset suite run on every database the program speaks to here: SQLite,
// a PostgreSQL and a MariaDB server started by the tests, and Firebird's
// embedded engine.
#include "DataTestUtil.h"
#include "DbServers.h"

#include "platform/data/ZDataset.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <map>

namespace {

// A global environment is torn down once, after the last test of the program, so the suites can
// share the servers that dbtest::Get hands out.
class ServersEnvironment : public ::testing::Environment {
public:
    void TearDown() override { dbtest::StopAll(); }
};
// The variable exists for its initializer, which registers the environment before the tests start.
// GoogleTest takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] auto* const serversEnvironment = ::testing::AddGlobalTestEnvironment(new ServersEnvironment);

// Exposes how many rows the engine has read so far.
class ProbeQuery : public TZQuery {
public:
    using TZQuery::TZQuery;
    size_t Loaded() const { return LoadedRowCount(); }
};

// Every test runs once for each database name, on a newly made clientes table with three rows.
// Queries from the helpers share conn_, so they also see what an open transaction has not
// committed yet.
class Sql : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        const dbtest::Backend& b = dbtest::Get(GetParam());
        // A failed assertion in SetUp keeps the test body from running, so a server that did not
        // start shows up as its own error text.
        ASSERT_TRUE(b.error.isEmpty()) << b.error.toStdString();
        owner_.reset(new TComponent(nullptr));
        conn_ = Connect(b, b.password);
        // The servers outlive a single test, so the table may be left from the one before; on the
        // first run it is missing and the error is ignored.
        Exec("DROP TABLE clientes", true);
        Exec("CREATE TABLE clientes (codigo INTEGER NOT NULL PRIMARY KEY, nome VARCHAR(40), saldo FLOAT, "
             "nasc DATE, obs VARCHAR(200))");
        // Carla gets an invalid QDate, which Insert turns into a null. The column obs is never
        // filled here, so it starts null in all three rows.
        const std::tuple<int, const char*, double, QDate> rows[] = {
            {1, "Ana", 10.5, QDate(1990, 1, 2)}, {2, "Bruno", 0, QDate(1985, 5, 6)}, {3, "Carla", -3.25, {}}};
        for (auto& [c, n, s, d] : rows) Insert(c, n, s, d);
    }
    // The connection and the queries were created with this owner and go with it; tests must not
    // delete them.
    void TearDown() override { owner_.reset(); }

    TZConnection* Connect(const dbtest::Backend& b, const QString& password)
    {
        auto* c = new TZConnection(owner_.get());
        c->SetName("Conn");
        c->SetProtocol(b.protocol);
        c->SetHostName(b.host);
        c->SetPort(b.port);
        c->SetDatabase(b.database);
        c->SetUser(b.user);
        c->SetPassword(password);
        c->Connect();
        return c;
    }
    // With ignoreErrors only database errors are swallowed; any other exception still fails the
    // test.
    void Exec(const QString& sql, bool ignoreErrors = false)
    {
        Owned<TZQuery> q(new TZQuery(nullptr));
        q->SetConnection(conn_);
        q->SQL()->SetText(sql);
        if (ignoreErrors) {
            try { q->ExecSQL(); } catch (const EDatabaseError&) {}
        } else q->ExecSQL();
    }
    void Insert(int codigo, const QString& nome, double saldo, QDate nasc)
    {
        Owned<TZQuery> q(new TZQuery(nullptr));
        q->SetConnection(conn_);
        // The names in the SQL and those used to set the values differ in case on purpose, so
        // every insert also checks that parameters are found whatever their case.
        q->SQL()->SetText("INSERT INTO clientes (codigo, nome, saldo, nasc) VALUES (:codigo, :Nome, :SALDO, :nasc)");
        q->ParamByName("CODIGO")->SetAsInteger(codigo);
        q->ParamByName("nome")->SetAsString(nome);
        q->ParamByName("saldo")->SetAsFloat(saldo);
        // An empty QVariant binds a null, where an invalid date has no value to send.
        if (nasc.isValid()) q->ParamByName("NASC")->SetAsDate(nasc);
        else q->ParamByName("NASC")->SetValue(QVariant());
        q->ExecSQL();
        EXPECT_EQ(q->RowsAffected(), 1);
    }
    // Replaces the rows by `n` numbered ones (code and name 1..n), in one transaction.
    void Numera(int n)
    {
        Exec("DELETE FROM clientes");
        // One transaction spares the server a commit for each of several hundred rows.
        conn_->StartTransaction();
        Owned<TZQuery> ins(new TZQuery(nullptr));
        ins->SetConnection(conn_);
        // The text is set once and only the values change inside the loop.
        ins->SQL()->SetText("INSERT INTO clientes (codigo, nome) VALUES (:c, :n)");
        for (int i = 1; i <= n; ++i) {
            ins->ParamByName("c")->SetAsInteger(i);
            ins->ParamByName("n")->SetAsString(QString::number(i));
            ins->ExecSQL();
        }
        conn_->Commit();
    }
    // Comes back closed, so that a test can still set options that must be chosen before Open.
    TZQuery* Query(const QString& sql)
    {
        auto* q = new TZQuery(owner_.get());
        q->SetConnection(conn_);
        q->SQL()->SetText(sql);
        return q;
    }
    // A query that tells how many rows it holds.
    ProbeQuery* Probe(const QString& sql)
    {
        auto* q = new ProbeQuery(owner_.get());
        q->SetConnection(conn_);
        q->SQL()->SetText(sql);
        return q;
    }
    // Asks the database through a query of its own, so changes a dataset holds back do not show
    // here. The condition has to bring its own WHERE, and the names come in order of codigo.
    QStringList Names(const QString& where = "")
    {
        Owned<TZReadOnlyQuery> q(new TZReadOnlyQuery(nullptr));
        q->SetConnection(conn_);
        q->SQL()->SetText("SELECT nome FROM clientes " + where + " ORDER BY codigo");
        q->Open();
        QStringList out = Column(q.get(), "NOME");
        return out;
    }
    Owned<TComponent> owner_;
    TZConnection* conn_ = nullptr;
};

TEST_P(Sql, OpensReadsAndKeepsDefinitions)
{
    // The columns are listed by name so that their order, checked below, is the same on every
    // database.
    TZQuery* q = Query("SELECT codigo, nome, saldo, nasc FROM clientes ORDER BY codigo");
    TStringList names;
    q->GetFieldNames(&names);  // closed: the definitions come from the server
    // Compared in upper case because servers fold unquoted names differently: PostgreSQL to lower
    // case, Firebird to upper case.
    EXPECT_EQ(names.ToStringList().join(u',').toUpper(), "CODIGO,NOME,SALDO,NASC");
    EXPECT_FALSE(q->Active());
    q->Open();
    ASSERT_EQ(q->FieldDefs()->Count(), 4);
    EXPECT_EQ(q->FieldByName("codigo")->DataType(), ftInteger);
    EXPECT_EQ(q->FieldByName("NOME")->DataType(), ftString);
    EXPECT_EQ(q->FieldByName("SALDO")->DataType(), ftFloat);
    EXPECT_EQ(q->FieldByName("NASC")->DataType(), ftDate);
    EXPECT_EQ(q->FieldByName("NOME")->Size(), 40);
    EXPECT_EQ(Column(q, "NOME"), QStringList({"Ana", "Bruno", "Carla"}));
    q->First();
    EXPECT_EQ(q->FieldByName("SALDO")->AsFloat(), 10.5);
    EXPECT_EQ(q->FieldByName("NASC")->AsString(), "1990-01-02");
    q->Last();
    EXPECT_TRUE(q->FieldByName("NASC")->IsNull());
    EXPECT_EQ(q->RecordCount(), 3);
    q->Close();
    // Closing drops the rows but keeps the definitions, so the columns can still be looked up.
    EXPECT_EQ(q->FieldDefs()->Count(), 4);
    EXPECT_EQ(q->FieldDefs()->Items(1)->Name().toUpper(), "NOME");
}

TEST_P(Sql, ParametersAreBoundNeverSpliced)
{
    // Put into the SQL as text, this would close the literal and empty the table; bound, it is
    // just an odd name.
    const QString hostile = "x'); DELETE FROM clientes; --";
    Insert(4, hostile, 1, {});
    // The colon inside the SQL comment is no parameter. The line break ends that comment, so
    // :minimo counts again, which makes two.
    TZQuery* q = Query("SELECT codigo FROM clientes WHERE nome = :NOME -- :ignored\n AND codigo > :minimo");
    EXPECT_EQ(q->Params()->Count(), 2);
    q->ParamByName("nome")->SetAsString(hostile);
    q->ParamByName("Minimo")->SetAsInteger(0);
    q->Open();
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("CODIGO")->AsInteger(), 4);
    // The three rows from SetUp and the one with the odd name: nothing was deleted.
    EXPECT_EQ(Names().size(), 4);
    EXPECT_THROW(q->ParamByName("nada"), EDatabaseError);
    // Changing the text keeps the values of parameters that remain.
    q->SQL()->SetText("SELECT codigo FROM clientes WHERE nome = :nome");
    EXPECT_EQ(q->ParamByName("NOME")->AsString(), hostile);
    EXPECT_EQ(q->Params()->Count(), 1);
}

TEST_P(Sql, PostedChangesAreWrittenBack)
{
    // The ordering matters: Next lands on Bruno, and First, later on, on Ana.
    TZQuery* q = Query("SELECT * FROM clientes ORDER BY codigo");
    q->Open();
    q->Next();
    q->Edit();
    // The apostrophe would end a quoted literal if the value were pasted into the statement.
    q->FieldByName("NOME")->SetAsString("Bruno O'Neil");
    q->FieldByName("OBS")->SetAsString("editado");
    q->Post();
    q->Append();
    q->FieldByName("CODIGO")->SetAsInteger(9);
    q->FieldByName("NOME")->SetAsString("Nova");
    q->FieldByName("NASC")->SetValue(QDate(2001, 2, 3));
    q->Post();
    q->First();
    q->Delete();
    EXPECT_EQ(Names(), QStringList({"Bruno O'Neil", "Carla", "Nova"}));
    // Finding rows by the new values makes the server itself confirm the edited text and, next,
    // the date.
    EXPECT_EQ(Names("WHERE obs = 'editado'"), QStringList({"Bruno O'Neil"}));
    EXPECT_EQ(Names("WHERE nasc = '2001-02-03'"), QStringList({"Nova"}));
    EXPECT_EQ(q->RecordCount(), 3);
}

TEST_P(Sql, TablesWriteBackAndFilterOnTheClient)
{
    auto* t = new TZTable(owner_.get());
    t->SetConnection(conn_);
    t->SetTableName("clientes");
    // Ana (10.5) and Bruno (0) pass both conditions. Carla fails both: her balance is -3.25 and
    // her name has no n.
    t->SetFilter("SALDO >= 0 AND NOME LIKE '%n%'");
    t->SetFiltered(true);
    t->Open();
    EXPECT_EQ(t->RecordCount(), 2);
    ASSERT_TRUE(t->Locate("CODIGO", {2}));
    t->Edit();
    t->FieldByName("SALDO")->SetAsFloat(-1);
    t->Post();
    EXPECT_EQ(t->RecordCount(), 1);  // the edited row left the filter
    // Bruno now has -1 and joins Carla, so the post reached the server although the filter hides
    // the row.
    EXPECT_EQ(Names("WHERE saldo < 0"), QStringList({"Bruno", "Carla"}));
    TStringList tables;
    conn_->GetTableNames("", &tables);
    EXPECT_GE(tables.IndexOf("clientes"), 0) << tables.Text().toStdString();
    // One name is left, so the pattern matches whatever the case and the list is filled afresh
    // instead of being added to.
    conn_->GetTableNames("CLI%", &tables);
    EXPECT_EQ(tables.Count(), 1);
}

TEST_P(Sql, KeysTheDatabaseGeneratesReachThePostedRow)
{
    // Each database spells a self-numbering key in its own way. A new database in the suite needs
    // an entry here, or at() throws.
    const std::map<std::string, const char*> keyColumn = {
        {"sqlite", "id INTEGER PRIMARY KEY"},
        {"postgresql", "id SERIAL PRIMARY KEY"},
        {"mariadb", "id INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY"},
        {"firebird", "id INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"},
    };
    // A TZTable and a TZQuery must both bring the key back, so the same steps run on each with the
    // table made anew.
    for (bool table : {true, false}) {
        SCOPED_TRACE(table ? "table" : "query");
        Exec("DROP TABLE pedidos", true);
        Exec(QStringLiteral("CREATE TABLE pedidos (%1, descricao VARCHAR(40) NOT NULL)").arg(keyColumn.at(GetParam())));
        TZAbstractDataset* ds;
        if (table) {
            auto* t = new TZTable(owner_.get());
            t->SetConnection(conn_);
            t->SetTableName("pedidos");
            ds = t;
        } else ds = Query("SELECT * FROM pedidos");
        ds->Open();
        QVariant keys[2];
        for (int i : {0, 1}) {
            ds->Append();
            ds->FieldByName("DESCRICAO")->SetAsString(i == 0 ? "primeiro" : "segundo");
            ds->Post();
            // The test never sets ID: the value can only have come back from the server during
            // Post.
            keys[i] = ds->FieldByName("ID")->Value();
            ASSERT_FALSE(ds->FieldByName("ID")->IsNull()) << i;
        }
        // Compared as numbers, with no assumption about the first key or the step between keys.
        EXPECT_GT(keys[1].toLongLong(), keys[0].toLongLong());

        // The keys are the database's: the rows can be changed and removed by them.
        ASSERT_TRUE(ds->Locate("ID", {keys[0]}));
        ds->Edit();
        ds->FieldByName("DESCRICAO")->SetAsString("primeiro, editado");
        ds->Post();
        ASSERT_TRUE(ds->Locate("ID", {keys[1]}));
        ds->Delete();

        // A separate query reads the table, so the result does not depend on what ds has in
        // memory.
        Owned<TZReadOnlyQuery> check(new TZReadOnlyQuery(nullptr));
        check->SetConnection(conn_);
        check->SQL()->SetText("SELECT id, descricao FROM pedidos ORDER BY id");
        check->Open();
        EXPECT_EQ(Column(check.get(), "ID"), QStringList({keys[0].toString()}));
        EXPECT_EQ(Column(check.get(), "DESCRICAO"), QStringList({"primeiro, editado"}));
        ds->Close();
    }
}

TEST_P(Sql, UpdateObjectStatementsAreUsed)
{
    // The fixed texts 'via update' and 'inserido' leave a mark in obs, which proves that these
    // statements ran and not ones the dataset made up.
    auto* upd = new TZUpdateSQL(owner_.get());
    // A plain name carries the new value and the OLD_ prefix the one from before the edit, so the
    // row would be found even if its key had been changed.
    upd->ModifySQL()->SetText("UPDATE clientes SET nome = :NOME, obs = 'via update' WHERE codigo = :OLD_CODIGO");
    upd->InsertSQL()->SetText("INSERT INTO clientes (codigo, nome, obs) VALUES (:CODIGO, :NOME, 'inserido')");
    upd->DeleteSQL()->SetText("DELETE FROM clientes WHERE codigo = :OLD_CODIGO");
    TZQuery* q = Query("SELECT c.codigo, c.nome FROM clientes c ORDER BY c.codigo");
    q->SetUpdateObject(upd);
    q->Open();
    // The dataset opens on its first row, so this edits Ana.
    q->Edit();
    q->FieldByName("NOME")->SetAsString("Ana Maria");
    q->Post();
    q->Append();
    q->FieldByName("CODIGO")->SetAsInteger(7);
    q->FieldByName("NOME")->SetAsString("Sete");
    q->Post();
    q->Locate("CODIGO", {3});
    q->Delete();
    EXPECT_EQ(Names("WHERE obs = 'via update'"), QStringList({"Ana Maria"}));
    EXPECT_EQ(Names("WHERE obs = 'inserido'"), QStringList({"Sete"}));
    EXPECT_EQ(Names(), QStringList({"Ana Maria", "Bruno", "Sete"}));
}

TEST_P(Sql, FailuresQuoteTheServerAndChangeNothing)
{
    TZQuery* bad = Query("SELECT * FROM tabela_que_nao_existe");
    try {
        bad->Open();
        FAIL() << "opened a missing table";
    } catch (const EDatabaseError& e) {
        // The case is ignored because a server may report the name folded to upper case.
        EXPECT_TRUE(e.Message().contains("tabela_que_nao_existe", Qt::CaseInsensitive)) << e.Message().toStdString();
    }
    EXPECT_FALSE(bad->Active());
    bad->SQL()->SetText("INSERT INTO clientes (codigo) VALUES (1)");  // duplicate key
    EXPECT_THROW(bad->ExecSQL(), EDatabaseError);

    TZQuery* q = Query("SELECT * FROM clientes ORDER BY codigo");
    q->Open();
    Exec("DELETE FROM clientes WHERE codigo = 1");  // behind the dataset's back
    q->Edit();
    // Ana is still in the dataset but no longer in the table, so the update on Post has no row to
    // change, and that must count as an error.
    q->FieldByName("NOME")->SetAsString("Fantasma");
    try {
        q->Post();
        FAIL() << "posted over a deleted row";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("another user")) << e.Message().toStdString();
    }
    // A refused post stays in edit, so the values typed are kept until they are corrected or
    // cancelled.
    EXPECT_EQ(q->State(), dsEdit);
    q->Cancel();
    // Cancel goes back to the values as they were read; it does not ask the server, where this row
    // no longer exists.
    EXPECT_EQ(q->FieldByName("NOME")->AsString(), "Ana");
    q->Next();
    q->Edit();
    q->FieldByName("CODIGO")->SetAsInteger(3);  // duplicate key: the server refuses
    EXPECT_THROW(q->Post(), EDatabaseError);
    EXPECT_EQ(q->State(), dsEdit);
    q->Cancel();
    // Ana is missing because of the delete behind the dataset's back; neither of the two refused
    // posts left anything.
    EXPECT_EQ(Names(), QStringList({"Bruno", "Carla"}));
    EXPECT_THROW(q->FieldByName("NAO_EXISTE"), EDatabaseError);
}

TEST_P(Sql, RowsArriveOnDemand)
{
    Numera(600);
    ProbeQuery* q = Probe("SELECT * FROM clientes ORDER BY codigo");
    q->Open();
    // The bound allows the current row and one read ahead, far from the 600 in the table.
    EXPECT_LE(q->Loaded(), 2u);
    // Nine steps from the first row reach the tenth, so at most eleven rows may have been read.
    q->MoveBy(9);
    EXPECT_EQ(q->FieldByName("CODIGO")->AsInteger(), 10);
    EXPECT_LE(q->Loaded(), 11u);
    // A second dataset on the same connection does not cut the first one short.
    TZQuery* other = Query("SELECT COUNT(*) AS n FROM clientes");
    other->Open();
    EXPECT_EQ(other->Fields()[0]->AsInteger(), 600);
    // The walk already stands on row 10. The last Next only sets Eof and is not counted, which
    // leaves 590 more rows and a total of 600.
    int count = 10;
    while (!q->Eof()) {
        q->Next();
        if (!q->Eof()) ++count;
    }
    EXPECT_EQ(count, 600);
    // Only after the end has been reached are all the rows known to the dataset, so the full count
    // is checked here and not after Open.
    EXPECT_EQ(q->RecordCount(), 600);
}

TEST_P(Sql, OneWayWalkAndAppendHoldOnlyTheCurrentRow)
{
    Numera(300);
    ProbeQuery* q = Probe("SELECT * FROM clientes ORDER BY codigo");
    // Has to be chosen before Open; the line after Open shows that it cannot be changed later.
    q->SetUniDirectional(true);
    q->Open();
    EXPECT_THROW(q->SetUniDirectional(false), EDatabaseError);  // not while open
    q->First();  // nothing dropped yet: allowed
    long long soma = 0;
    size_t maisLinhas = 0;
    while (!q->Eof()) {
        soma += q->FieldByName("CODIGO")->AsInteger();
        maisLinhas = std::max(maisLinhas, q->Loaded());
        q->Next();
    }
    // The sum of 1 to 300 is 45150, so no row was skipped or seen twice.
    EXPECT_EQ(soma, 300LL * 301 / 2);
    // One row being shown and one read ahead are all that may be held at a time.
    EXPECT_LE(maisLinhas, 2u);
    // The record number counts the rows walked over, not those still in memory.
    EXPECT_EQ(q->RecNo(), 300);
    EXPECT_EQ(q->FieldByName("CODIGO")->AsInteger(), 300);
    // Going back is refused, and leaves the dataset where it was.
    EXPECT_THROW(q->First(), EDatabaseError);
    EXPECT_THROW(q->Prior(), EDatabaseError);
    EXPECT_THROW(q->Locate("CODIGO", {5}), EDatabaseError);
    EXPECT_THROW(q->SetFiltered(true), EDatabaseError);
    // Each refused call must leave the last row current, with its values still readable.
    EXPECT_EQ(q->FieldByName("CODIGO")->AsInteger(), 300);

    // An import: rows appended one way are written, and none stays behind.
    q->Close();
    q->Open();
    q->Next();
    for (int i = 301; i <= 400; ++i) {
        q->Append();
        q->FieldByName("CODIGO")->SetAsInteger(i);
        q->FieldByName("NOME")->SetAsString(QString::number(i));
        q->Post();
        EXPECT_EQ(q->FieldByName("CODIGO")->AsInteger(), i);
        // The row just posted is the only one kept, so the memory used does not grow with the
        // number of rows imported.
        ASSERT_LE(q->Loaded(), 1u);
    }
    // A cancelled append comes back to the last row posted.
    q->Append();
    q->FieldByName("CODIGO")->SetAsInteger(999);
    q->Cancel();
    EXPECT_EQ(q->FieldByName("CODIGO")->AsInteger(), 400);
    q->Close();
    TZQuery* conta = Query("SELECT COUNT(*) AS n, MAX(codigo) AS m FROM clientes");
    conta->Open();
    // 300 numbered rows and 100 appended. A maximum of 400 shows that the cancelled 999 was never
    // sent.
    EXPECT_EQ(conta->Fields()[0]->AsInteger(), 400);
    EXPECT_EQ(conta->Fields()[1]->AsInteger(), 400);
    // Closed again, the dataset walks both ways once more.
    q->SetUniDirectional(false);
    q->Open();
    q->Last();
    q->First();
    EXPECT_EQ(q->FieldByName("CODIGO")->AsInteger(), 1);
}

TEST_P(Sql, TransactionsRollBack)
{
    conn_->StartTransaction();
    EXPECT_TRUE(conn_->InTransaction());
    Insert(10, "Temporario", 0, {});
    // Names runs on the same connection, so it sees the fourth row before any commit.
    EXPECT_EQ(Names().size(), 4);
    conn_->Rollback();
    EXPECT_EQ(Names().size(), 3);
    // The rollback ended the transaction, and a commit with none open is an error rather than a
    // silent success.
    EXPECT_THROW(conn_->Commit(), EDatabaseError);
}

TEST_P(Sql, ReadOnlyQueriesRefuseEdits)
{
    auto* q = new TZReadOnlyQuery(owner_.get());
    q->SetConnection(conn_);
    q->SQL()->SetText("SELECT * FROM clientes");
    q->Open();
    EXPECT_THROW(q->Edit(), EDatabaseError);
    EXPECT_EQ(q->State(), dsBrowse);
    // Disconnecting closes the datasets on the connection, and opening one afterwards fails
    // instead of connecting again by itself.
    conn_->Disconnect();
    EXPECT_FALSE(q->Active());
    EXPECT_THROW(q->Open(), EDatabaseError);
}

TEST_P(Sql, CachedUpdatesWaitForApplyAndCancelPutsTheRowsBack)
{
    TZQuery* q = Query("SELECT * FROM clientes ORDER BY codigo");
    q->SetCachedUpdates(true);
    q->Open();
    // A row inserted and deleted again leaves nothing to write.
    q->Append();
    q->FieldByName("CODIGO")->SetAsInteger(10);
    q->Post();
    EXPECT_TRUE(q->UpdatesPending());
    q->Delete();
    EXPECT_FALSE(q->UpdatesPending());

    // Covers an update, a delete, an insert and a second update of the same row. It counts on
    // finding Ana, Bruno and Carla in that order, so the second call works only if the cancel
    // before it put everything back.
    auto change = [&] {
        q->First();
        q->Edit();
        q->FieldByName("NOME")->SetAsString("Ana Paula");
        q->Post();
        q->Next();
        q->Delete();  // Bruno
        q->Append();
        q->FieldByName("CODIGO")->SetAsInteger(9);
        q->FieldByName("NOME")->SetAsString("Nova");
        q->Post();
        q->First();
        q->Edit();
        q->FieldByName("OBS")->SetAsString("duas vezes");  // a second edit of the same row
        q->Post();
    };
    change();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_TRUE(q->UpdatesPending());
    // Column reads the dataset and Names the database: until the changes are applied the two must
    // differ.
    EXPECT_EQ(Column(q, "NOME"), QStringList({"Ana Paula", "Carla", "Nova"}));
    EXPECT_EQ(Names(), QStringList({"Ana", "Bruno", "Carla"}));  // nothing written yet

    // Carla is the row the changes leave alone, so the cancel has a row to stay on.
    q->Locate("CODIGO", {3});
    q->CancelUpdates();
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(q->FieldByName("NOME")->AsString(), "Carla");  // the record stays on its row
    EXPECT_EQ(Column(q, "NOME"), QStringList({"Ana", "Bruno", "Carla"}));
    q->First();
    // Ana was posted twice; a null here shows that the cancel went back to the row as read and not
    // just to the first of the two edits.
    EXPECT_TRUE(q->FieldByName("OBS")->IsNull());
    EXPECT_EQ(Names(), QStringList({"Ana", "Bruno", "Carla"}));

    change();
    q->ApplyUpdates();
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(Names(), QStringList({"Ana Paula", "Carla", "Nova"}));
    // Name and obs were changed by separate posts, and both are in the one row after the apply.
    EXPECT_EQ(Names("WHERE obs = 'duas vezes'"), QStringList({"Ana Paula"}));
    // Applied changes are the rows as read now: a cancel leaves them.
    q->CancelUpdates();
    EXPECT_EQ(Column(q, "NOME"), QStringList({"Ana Paula", "Carla", "Nova"}));

    // Committed without applying, the changes are forgotten as written.
    q->Last();
    q->Delete();
    EXPECT_TRUE(q->UpdatesPending());
    q->CommitUpdates();
    EXPECT_FALSE(q->UpdatesPending());
    // Nova was deleted in the dataset only, so the server still has the row.
    EXPECT_EQ(Names(), QStringList({"Ana Paula", "Carla", "Nova"}));
    // Off again, a post goes straight to the database.
    q->SetCachedUpdates(false);
    q->First();
    q->Edit();
    q->FieldByName("NOME")->SetAsString("Ana");
    q->Post();
    EXPECT_FALSE(q->UpdatesPending());
    // The new name arrives without an apply, and Nova is still there: the forgotten delete does
    // not come back.
    EXPECT_EQ(Names(), QStringList({"Ana", "Carla", "Nova"}));
}

TEST_P(Sql, FailedApplyLeavesTheDatabaseAsItWasAndTheChangesPending)
{
    auto* t = new TZTable(owner_.get());
    t->SetConnection(conn_);
    t->SetTableName("clientes");
    t->SetCachedUpdates(true);
    t->Open();
    // The update and the delete are valid and come before the insert that fails, so there is
    // something to undo.
    ASSERT_TRUE(t->Locate("CODIGO", {1}));
    t->Edit();
    t->FieldByName("NOME")->SetAsString("Ana Paula");
    t->Post();
    ASSERT_TRUE(t->Locate("CODIGO", {3}));
    t->Delete();
    t->Append();
    t->FieldByName("CODIGO")->SetAsInteger(2);  // Bruno's key: the server refuses the insert
    t->FieldByName("NOME")->SetAsString("Duplicado");
    t->Post();
    try {
        t->ApplyUpdates();
        FAIL() << "applied a duplicate key";
    } catch (const EDatabaseError& e) {
        // Each server words the error its own way; one of these words is enough to tell that the
        // refusal is the server's.
        static const QRegularExpression server(QStringLiteral("unique|duplicate|primary"),
                                               QRegularExpression::CaseInsensitiveOption);
        EXPECT_TRUE(e.Message().contains(server)) << e.Message().toStdString();
    }
    // The update and the delete before the insert were rolled back.
    EXPECT_EQ(Names(), QStringList({"Ana", "Bruno", "Carla"}));
    // The apply must close the transaction it opened for itself also when it fails.
    EXPECT_FALSE(conn_->InTransaction());
    EXPECT_TRUE(t->UpdatesPending());
    // The dataset goes on showing its changed rows, the refused one included, so that the user can
    // correct it.
    EXPECT_EQ(Column(t, "NOME"), QStringList({"Ana Paula", "Bruno", "Duplicado"}));

    // Put right, the same changes go in.
    ASSERT_TRUE(t->Locate("NOME", {"Duplicado"}));
    // Only the key of the refused row is corrected. The earlier update and delete are still
    // pending and go in with it.
    t->Edit();
    t->FieldByName("CODIGO")->SetAsInteger(20);
    t->Post();
    t->ApplyUpdates();
    EXPECT_FALSE(t->UpdatesPending());
    EXPECT_EQ(Names(), QStringList({"Ana Paula", "Bruno", "Duplicado"}));
    EXPECT_EQ(Names("WHERE codigo = 20"), QStringList({"Duplicado"}));
}

TEST_P(Sql, ApplyInsideAnOpenTransactionUndoesOnlyItsOwnWrites)
{
    conn_->StartTransaction();
    // This row belongs to the caller's transaction and is not committed. It shows whether a failed
    // apply undoes more than it wrote.
    Insert(50, "Da transacao", 0, {});
    TZQuery* q = Query("SELECT * FROM clientes ORDER BY codigo");
    q->SetCachedUpdates(true);
    q->Open();
    q->Edit();
    q->FieldByName("NOME")->SetAsString("Ana Paula");
    q->Post();
    q->Append();
    q->FieldByName("CODIGO")->SetAsInteger(2);  // refused: Bruno's key
    q->FieldByName("NOME")->SetAsString("Duplicado");
    q->Post();
    EXPECT_THROW(q->ApplyUpdates(), EDatabaseError);
    // The apply's own update is undone; the transaction and its row stay.
    EXPECT_TRUE(conn_->InTransaction());
    // Ana has her old name again although her update had gone through, and row 50 is still there:
    // the undo stops where the apply began.
    EXPECT_EQ(Names(), QStringList({"Ana", "Bruno", "Carla", "Da transacao"}));
    EXPECT_TRUE(q->UpdatesPending());

    ASSERT_TRUE(q->Locate("NOME", {"Duplicado"}));
    q->Edit();
    q->FieldByName("CODIGO")->SetAsInteger(20);
    q->Post();
    q->ApplyUpdates();
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_TRUE(conn_->InTransaction());  // its owner decides
    // Sorted by codigo, so Duplicado (20) comes before the row with 50.
    EXPECT_EQ(Names(), QStringList({"Ana Paula", "Bruno", "Carla", "Duplicado", "Da transacao"}));
    // The rollback also takes away the applied changes, because they were written inside the
    // caller's transaction.
    conn_->Rollback();
    EXPECT_EQ(Names(), QStringList({"Ana", "Bruno", "Carla"}));
}

TEST_P(Sql, OneWayWalkKeepsTheRowsOfCachedChanges)
{
    Numera(40);
    ProbeQuery* q = Probe("SELECT * FROM clientes ORDER BY codigo");
    q->SetUniDirectional(true);
    q->SetCachedUpdates(true);
    q->Open();
    while (!q->Eof()) {
        // Picks the codes 5, 15, 25 and 35, spread over the walk so that changes wait while later
        // rows are read.
        if (q->FieldByName("CODIGO")->AsInteger() % 10 == 5) {
            q->Edit();
            q->FieldByName("NOME")->SetAsString("mudou " + q->FieldByName("CODIGO")->AsString());
            q->Post();
        }
        q->Next();
    }
    EXPECT_EQ(q->Loaded(), 40u);  // nothing dropped while changes wait
    // The walk posted four changes, but none may reach the table before the apply.
    EXPECT_EQ(Names("WHERE nome LIKE 'mudou%'"), QStringList());
    q->ApplyUpdates();
    // The order is that of the numeric codigo; sorted as text, 'mudou 15' would come before 'mudou
    // 5'.
    EXPECT_EQ(Names("WHERE nome LIKE 'mudou%'"), QStringList({"mudou 5", "mudou 15", "mudou 25", "mudou 35"}));
}

// The dataset keeps its rows in its own compact form, read on SQLite and
// PostgreSQL from the driver's handle: every value must be the one Qt's driver
// gives for the same row, also after walking away and back, and after a post.
TEST_P(Sql, ValuesAreTheOnesTheDriverGives)
{
    const bool firebird = std::string(GetParam()) == "firebird";
    Exec("DROP TABLE valores", true);
    // Firebird alone needs other column types: a character set named for the text and a text BLOB
    // in place of TEXT.
    Exec(QStringLiteral("CREATE TABLE valores (id INTEGER NOT NULL PRIMARY KEY, grande BIGINT, real_ DOUBLE PRECISION, "
                        "texto VARCHAR(60)%1, longo %2, preco NUMERIC(10,2))")
             .arg(firebird ? " CHARACTER SET UTF8" : "",
                  std::string(GetParam()) == "sqlite" ? "TEXT" : firebird ? "BLOB SUB_TYPE TEXT CHARACTER SET UTF8" : "TEXT"));
    // Long enough not to pass as a short text, and ending in a letter of two UTF-8 bytes, so that
    // a cut or a wrong length shows at the end.
    const QString longText = QString(12000, u'y') + QString("\u00e9");
    // Plain ASCII, accented letters, characters outside Latin-1, an empty text and a null. Over
    // ten rows each comes twice, and empty and null must remain different.
    const QVariantList texts = {QString("simples"), QString("a\u00e7\u00e3o"), QString("\u20ac 5 \u0152uvre"),
                                QString(""), QVariant()};
    for (int i = 0; i < 10; ++i) {
        Owned<TZQuery> ins(new TZQuery(nullptr));
        ins->SetConnection(conn_);
        ins->SQL()->SetText("INSERT INTO valores VALUES (:id, :g, :r, :t, :l, :p)");
        ins->ParamByName("id")->SetAsInteger(i);
        // Rows 0, 3, 6 and 9 are null. The others do not fit in 32 bits: row 1 holds 9999999993.
        ins->ParamByName("g")->SetValue(i % 3 == 0 ? QVariant() : QVariant(qlonglong(i) * 10000000000LL - 7));
        // Thirds have no exact binary form, so a value that lost digits on the way would not
        // compare equal.
        ins->ParamByName("r")->SetValue(i % 4 == 0 ? QVariant() : QVariant(i / 3.0 - 1e-7));
        ins->ParamByName("t")->SetValue(texts[i % texts.size()]);
        ins->ParamByName("l")->SetValue(i % 2 ? QVariant(longText) : QVariant());
        ins->ParamByName("p")->SetValue(QVariant(i * 1.25));
        ins->ExecSQL();
    }
    const QString sql = "SELECT id, grande, real_, texto, longo, preco FROM valores ORDER BY id";
    std::vector<QVariantList> expected;
    {
        // The reference rows are read in full and the raw query is gone before the dataset opens
        // on the same connection.
        QSqlQuery raw(conn_->SqlDatabase());
        raw.setForwardOnly(true);
        // Asks Qt to give NUMERIC values as doubles, the form in which the dataset's own values
        // are compared.
        raw.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        ASSERT_TRUE(raw.exec(sql)) << raw.lastError().text().toStdString();
        while (raw.next()) {
            QVariantList row;
            // Qt's null still carries the column's type. It is replaced by an empty QVariant,
            // since the types are compared as well.
            for (int c = 0; c < 6; ++c) row << (raw.value(c).isNull() ? QVariant() : raw.value(c));
            expected.push_back(row);
        }
    }
    ASSERT_EQ(expected.size(), 10u);
    TZQuery* q = Query(sql);
    q->Open();
    auto check = [&](const char* when) {
        // The rows are visited out of order, with jumps from one end to the other, so each must be
        // found again where it is kept and not just as it was read.
        for (int r : {0, 9, 3, 1, 8, 2, 7, 4, 6, 5}) {
            q->SetRecNo(r + 1);
            for (int c = 0; c < 6; ++c) {
                const QVariant& v = q->Fields()[c]->Value();
                // Checked apart from the value because QVariant can call an integer and a double
                // equal.
                EXPECT_EQ(v.typeId(), expected[size_t(r)][c].typeId()) << when << " row " << r << " column " << c;
                EXPECT_EQ(v, expected[size_t(r)][c]) << when << " row " << r << " column " << c;
            }
        }
    };
    check("read");
    // Record 3 is the row with id 2, index 2 in expected. Its text grows past plain ASCII and its
    // number 19999999993 becomes null, so the stored row changes size.
    q->SetRecNo(3);
    q->Edit();
    q->FieldByName("TEXTO")->SetAsString("mudado \u20ac");
    q->FieldByName("GRANDE")->SetValue(QVariant());
    q->Post();
    expected[2][3] = QString("mudado \u20ac");
    expected[2][1] = QVariant();
    check("posted");
    EXPECT_EQ(Names(), QStringList({"Ana", "Bruno", "Carla"}));  // the other table untouched
    q->Close();
    // Opened again, the row comes from the server and no longer from the posted copy in memory.
    q->Open();
    q->SetRecNo(3);
    EXPECT_EQ(q->FieldByName("TEXTO")->AsString(), QString("mudado \u20ac"));
    EXPECT_TRUE(q->FieldByName("GRANDE")->IsNull());
}

// The database name becomes the end of the test name, so a failure tells where it happened.
INSTANTIATE_TEST_SUITE_P(Databases, Sql, ::testing::Values("sqlite", "postgresql", "mariadb", "firebird"),
                         [](const auto& info) { return std::string(info.param); });

// A row that fails on the server while the rows are being read (SQLite and
// PostgreSQL read them from the driver's handle): the error quotes the server,
// the rows read before it stay, and the dataset goes on as one that has ended.
class SqlLeitura : public Sql {};

TEST_P(SqlLeitura, UmErroNoMeioDaLeituraCitaOServidorEGuardaAsLinhasLidas)
{
    Numera(5);
    // The two databases need different statements to fail on the third row, and their error texts
    // differ too.
    const bool sqlite = std::string(GetParam()) == "sqlite";
    // SQLite divides by zero quietly; the absolute value of the smallest integer overflows.
    ProbeQuery* q = Probe(sqlite ? "SELECT codigo, CASE WHEN codigo = 3 THEN abs(-9223372036854775807 - 1) ELSE codigo END AS v "
                               "FROM clientes ORDER BY codigo"
                             // A series streams its rows; a sort would compute them all before the first.
                             : "SELECT codigo, 10 / (codigo - 3) AS v FROM generate_series(1, 5) AS codigo");
    // Rows 1 and 2 are good. Open must not run into the failing third row, so the query has to
    // deliver its rows one at a time.
    q->Open();
    q->Next();
    EXPECT_EQ(q->FieldByName("CODIGO")->AsInteger(), 2);
    try {
        q->Next();
        ADD_FAILURE() << "the third row should fail";
    } catch (const EDatabaseError& e) {
        const QString m = e.Message();
        EXPECT_TRUE(m.contains(sqlite ? "integer overflow" : "division by zero", Qt::CaseInsensitive)) << m.toStdString();
    }
    // The failed step closes nothing and does not move: row 2 stays current and is still readable.
    EXPECT_TRUE(q->Active());
    EXPECT_EQ(q->FieldByName("CODIGO")->AsInteger(), 2);
    EXPECT_EQ(q->Loaded(), 2u);
    // The second try reaches the end instead of raising the error again, so a loop that carries on
    // after the error finishes.
    q->Next();
    EXPECT_TRUE(q->Eof());
    EXPECT_EQ(q->RecordCount(), 2);
    q->First();
    // On SQLite row 1 gives its own code; on PostgreSQL it gives 10 / (1 - 3) = -5.
    EXPECT_EQ(q->FieldByName("V")->AsInteger(), sqlite ? 1 : -5);
    // The connection is still good for the next statement.
    EXPECT_EQ(Names().size(), 5);
}

INSTANTIATE_TEST_SUITE_P(LeituraDireta, SqlLeitura, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return std::string(info.param); });

// Servers that check logins.
class ServerLogin : public ::testing::TestWithParam<const char*> {};

TEST_P(ServerLogin, RefusedLoginQuotesTheServerWithoutThePassword)
{
    const dbtest::Backend& b = dbtest::Get(GetParam());
    ASSERT_TRUE(b.error.isEmpty()) << b.error.toStdString();
    Owned<TZConnection> c(new TZConnection(nullptr));
    c->SetProtocol(b.protocol);
    c->SetHostName(b.host);
    c->SetPort(b.port);
    c->SetDatabase(b.database);
    c->SetUser(b.user);
    c->SetPassword("wrong-Secret-123");
    try {
        c->Connect();
        FAIL() << "connected with a wrong password";
    } catch (const EDatabaseError& e) {
        // The message may be shown or logged, so it must not repeat the password it was given.
        EXPECT_FALSE(e.Message().contains("wrong-Secret-123")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("velmora")) << e.Message().toStdString();  // the server names the user
        EXPECT_TRUE(e.Message().contains(b.protocol)) << e.Message().toStdString();
    }
    EXPECT_FALSE(c->Connected());
    auto* q = new TZQuery(c.get());
    q->SetConnection(c.get());
    q->SQL()->SetText("SELECT 1");
    // Opening a query on the connection that was refused must fail too, and leave the query
    // closed.
    EXPECT_THROW(q->Open(), EDatabaseError);
    EXPECT_FALSE(q->Active());
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerLogin, ::testing::Values("postgresql", "mariadb"),
                         [](const auto& info) { return std::string(info.param); });

TEST(PostgreSql, CatalogIsTheSearchPathAndSchemasAreListed)
{
    const dbtest::Backend& b = dbtest::Get("postgresql");
    ASSERT_TRUE(b.error.isEmpty()) << b.error.toStdString();
    Owned<TZConnection> c(new TZConnection(nullptr));
    // The protocol is given with a version suffix here and still has to select PostgreSQL.
    c->SetProtocol("postgresql-8.x");
    c->SetHostName(b.host);
    c->SetPort(b.port);
    c->SetDatabase(b.database);
    c->SetUser(b.user);
    c->SetPassword(b.password);
    // Set before connecting; the server is then asked, which shows that the level reached the
    // session and not just the object.
    c->SetTransactIsolationLevel(tiSerializable);
    c->Connect();
    Owned<TZQuery> q(new TZQuery(nullptr));
    q->SetConnection(c.get());
    q->SQL()->SetText("SHOW transaction_isolation");
    q->Open();
    EXPECT_EQ(q->Fields()[0]->AsString(), "serializable");
    q->Close();
    // Several statements go in one ExecSQL. Dropping the schema first lets the test run again on a
    // server that still has it, and the space and the capital in its name mean that it must be
    // quoted wherever it is used.
    q->SQL()->SetText("DROP SCHEMA IF EXISTS \"Filial 2\" CASCADE; CREATE SCHEMA \"Filial 2\"; "
                      "CREATE TABLE \"Filial 2\".vendas (id INTEGER PRIMARY KEY, valor INTEGER); "
                      "INSERT INTO \"Filial 2\".vendas VALUES (1, 42)");
    q->ExecSQL();
    // From here on an unqualified vendas is found in this schema, both for reading and for the
    // update that Post writes.
    c->SetCatalog("Filial 2");
    q->SQL()->SetText("SELECT valor FROM vendas");
    q->Open();
    EXPECT_EQ(q->FieldByName("valor")->AsInteger(), 42);
    q->Edit();
    q->FieldByName("valor")->SetAsInteger(43);
    q->Post();
    q->Close();
    // Reading again from the server shows that the 43 was stored in the table the row came from.
    q->Open();
    EXPECT_EQ(q->FieldByName("valor")->AsInteger(), 43);
    TStringList schemas;
    c->GetSchemaNames(&schemas);
    EXPECT_GE(schemas.IndexOf("Filial 2"), 0);
    EXPECT_GE(schemas.IndexOf("public"), 0);
    // An open dataset whose server connection is lost reports the server's text.
    Owned<TZConnection> admin(new TZConnection(nullptr));
    admin->SetProtocol("postgresql");
    admin->SetHostName(b.host);
    admin->SetPort(b.port);
    admin->SetDatabase(b.database);
    admin->SetUser(b.user);
    admin->SetPassword(b.password);
    admin->Connect();
    Owned<TZQuery> kill(new TZQuery(nullptr));
    kill->SetConnection(admin.get());
    // Ends every other session on this database, c's among them, and spares only the one that
    // asks.
    kill->SQL()->SetText("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> pg_backend_pid() "
                         "AND datname = current_database()");
    kill->Open();
    // Closed first, so that the next Open has to send a statement over the connection that was
    // cut.
    q->Close();
    try {
        q->Open();
        FAIL() << "opened on a terminated connection";
    } catch (const EDatabaseError& e) {
        // Only some text is required, since the wording of a lost connection is not fixed.
        EXPECT_FALSE(e.Message().trimmed().isEmpty());
    }
    EXPECT_FALSE(q->Active());
}

} // namespace

namespace {

// Stored procedures: selectable ones on PostgreSQL and Firebird, CALL on MariaDB.
class Procedures : public Sql {};

TEST_P(Procedures, StoredProcedureReturnsRowsForItsParameters)
{
    const QString kind = GetParam();
    Owned<TZQuery> ddl(new TZQuery(nullptr));
    ddl->SetConnection(conn_);
    // The Firebird body uses :p, :nome and :saldo as its own variables. With the check on they
    // would be taken for parameters of the query.
    ddl->SetParamCheck(false);
    if (kind == u"postgresql") {
        ddl->SQL()->SetText("CREATE OR REPLACE FUNCTION saldo_de(p integer) RETURNS TABLE(nome varchar, saldo float) "
                            "AS $$ SELECT nome, saldo FROM clientes WHERE codigo >= p ORDER BY codigo $$ LANGUAGE sql");
    } else if (kind == u"mariadb") {
        // The procedure may be left from an earlier run; the other two databases replace it within
        // the statement that creates it.
        Exec("DROP PROCEDURE IF EXISTS saldo_de");
        ddl->SQL()->SetText("CREATE PROCEDURE saldo_de(IN p INT) SELECT nome, saldo FROM clientes WHERE codigo >= p "
                            "ORDER BY codigo");
    } else {
        // SUSPEND hands out one row for each turn of the loop, which is what makes the procedure
        // readable like a table.
        ddl->SQL()->SetText("CREATE OR ALTER PROCEDURE saldo_de (p INTEGER) RETURNS (nome VARCHAR(40), saldo FLOAT) AS "
                            "BEGIN FOR SELECT nome, saldo FROM clientes WHERE codigo >= :p ORDER BY codigo "
                            "INTO :nome, :saldo DO SUSPEND; END");
    }
    ddl->ExecSQL();
    auto* sp = new TZStoredProc(owner_.get());
    sp->SetConnection(conn_);
    sp->SetStoredProcName("saldo_de");
    // The parameter is created by hand, with its type and direction. The value 2 selects the codes
    // from 2 up: Bruno and Carla.
    sp->Params()->CreateParam(ftInteger, "p", ptInput)->SetValue(2);
    sp->Open();
    EXPECT_EQ(Column(sp, "NOME"), QStringList({"Bruno", "Carla"}));
    EXPECT_THROW(sp->Edit(), EDatabaseError);  // no table to write to
    // Changed while the procedure is still open, the value counts from the next Open, and the name
    // is found whatever its case.
    sp->Params()->ParamByName("P")->SetValue(3);
    sp->Close();
    sp->Open();
    EXPECT_EQ(Column(sp, "NOME"), QStringList({"Carla"}));
    // MariaDB sends a further result after the rows of a CALL; left unread, it would make this
    // next statement fail.
    EXPECT_EQ(Names().size(), 3);  // the connection goes on after the call
}

// SQLite is left out because it has no stored procedures.
INSTANTIATE_TEST_SUITE_P(Databases, Procedures, ::testing::Values("postgresql", "mariadb", "firebird"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
