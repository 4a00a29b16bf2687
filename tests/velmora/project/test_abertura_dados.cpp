// The datasets of a running form on real SQLite and PostgreSQL databases: which open by
// class and Tag, master values in detail filters (quoted safely), action
// queries recognised ignoring case or refused with a message, the error texts
// of tables and queries, and tables and queries with unsaved or cached changes
// left open.
#include "velmora/project/AberturaDados.h"

#include "platform/controls/Forms.h"
#include "platform/data/DBClient.h"
#include "platform/data/ZConnection.h"
#include "platform/data/ZDataset.h"
#include "velmora/dialogs/UErro.h"
#include "support/QtGTest.h"
#include "DataTestUtil.h"
#include "DbServers.h"

#include <gtest/gtest.h>

namespace {

// Runs the start and stop of a form's datasets against live databases and checks what opened, what
// was reported and which filters are left. A fixture, run once per database kind, builds a form
// that owns a connection and the datasets a test adds, and creates the tables afresh. AbreDados
// and FechaDados wrap the routines under test in the order they need: filters are saved, action
// queries run, datasets open, and later datasets close and filters come back. Messages go to
// erros_ through a replaced global routine, which TearDown puts back. The environment class stops
// the database servers once, after the last test.
class ServidoresAmbiente : public ::testing::Environment {
public:
    void TearDown() override { dbtest::StopAll(); }
};
// The initialiser is there for its side effect: it registers the environment before RUN_ALL_TESTS
// starts. GoogleTest then owns the object, so it must not be deleted here.
[[maybe_unused]] auto* const servidores = ::testing::AddGlobalTestEnvironment(new ServidoresAmbiente);

// The same run-mode data rules on the embedded SQLite and on a PostgreSQL
// server started by the test.
class AberturaDados : public ::testing::TestWithParam<const char*> {
protected:
    // Builds the tables anew for each test, so rows written by one do not reach the next. A
    // backend that could not start fails the test here, before the form exists.
    void SetUp() override
    {
        InitApplication();
        const dbtest::Backend& b = dbtest::Get(GetParam());
        ASSERT_TRUE(b.error.isEmpty()) << b.error.toStdString();
        anterior_ = MensagemErroRotina;
        // Records each message as "title|text" in place of the program's own routine. The lambda
        // holds this fixture's address, so it must not stay installed after the fixture is gone.
        MensagemErroRotina = [this](const QString& titulo, const QString& m, bool) { erros_ << titulo + "|" + m; };
        forma_ = new TForm(nullptr);
        // The form owns the connection as it owns the datasets; freeing the form in TearDown
        // releases them together.
        conn_ = new TZConnection(forma_);
        conn_->SetName("Conexao");
        conn_->SetProtocol(b.protocol);
        conn_->SetHostName(b.host);
        conn_->SetPort(b.port);
        conn_->SetDatabase(b.database);
        conn_->SetUser(b.user);
        conn_->SetPassword(b.password);
        conn_->Connect();
        // Read back from the connection because the expected error texts quote the database as
        // "Base " + path_.
        path_ = conn_->Database();
        // Errors are ignored because a table may not exist yet. t_nada and nada are not created
        // again below: tests rely on them being missing.
        for (const char* t : {"clientes", "pedidos", "registro", "t_nada", "nada"}) Sql({QString("DROP TABLE ") + t}, true);
        // The one client matches only the first of the two orders in codigo, nome and numero, so a
        // detail filter on these fields leaves 1 row of 2. The doubled quote in the SQL stores the
        // name O'Brien with a single one.
        Sql({"CREATE TABLE clientes (codigo VARCHAR(10), nome VARCHAR(40), numero INTEGER)",
             "INSERT INTO clientes VALUES ('12', 'O''Brien', 7)",
             "CREATE TABLE pedidos (id INTEGER, codigo VARCHAR(10), nome VARCHAR(40), numero INTEGER)",
             "INSERT INTO pedidos VALUES (1, '12', 'O''Brien', 7), (2, '13', 'Ana', 8)",
             "CREATE TABLE registro (n INTEGER)"});
    }
    void TearDown() override
    {
        // The form is still null when SetUp stopped at the backend check, and TearDown runs even
        // then.
        if (forma_) forma_->Free();
        MensagemErroRotina = anterior_;
        // The saved filters are global, so entries left by one test would otherwise be seen by the
        // next.
        FiltrosGuardados.clear();
    }
    bool Postgres() const { return QString(GetParam()) == "postgresql"; }
    // The server's own words for a table that is not there.
    QString SemTabela(const QString& t) const
    {
        return Postgres() ? QString("relation \"%1\" does not exist").arg(t) : "no such table: " + t;
    }
    // Runs each statement through a query of its own. A failure is recorded without stopping the
    // loop, so the remaining statements still run.
    void Sql(const QStringList& comandos, bool ignoraErros = false)
    {
        for (const QString& c : comandos) {
            Owned<TZQuery> q(new TZQuery(nullptr));
            q->SetConnection(conn_);
            q->SQL()->SetText(c);
            try {
                q->ExecSQL();
            } catch (const EDatabaseError& e) {
                if (!ignoraErros) ADD_FAILURE() << c.toStdString() << ": " << e.Message().toStdString();
            }
        }
    }
    int Conta(const QString& tabela)
    {
        Owned<TZQuery> q(new TZQuery(nullptr));
        q->SetConnection(conn_);
        // The alias gives the count the same field name on both databases, which name an unaliased
        // COUNT(*) differently.
        q->SQL()->SetText("SELECT COUNT(*) AS n FROM " + tabela);
        q->Open();
        return q->FieldByName("n")->AsInteger();
    }
    // Creates a named dataset owned by the form and tied to the test connection. For a TZTable the
    // second argument is the table's name, for other classes the SQL text; the branch is chosen at
    // compile time, so T needs only the setter it uses. The default Tag 0 makes the dataset open
    // with the form, while -1 marks an action query.
    template <class T> T* Novo(const QString& nome, const QString& sql = {}, int tag = 0)
    {
        auto* d = new T(forma_);
        d->SetName(nome);
        d->SetConnection(conn_);
        if constexpr (std::is_same_v<T, TZTable>) d->SetTableName(sql);
        else d->SQL()->SetText(sql);
        d->SetTag(tag);
        return d;
    }
    // Builds a master query, its data source and a filtered detail, all still closed. The
    // component names are fixed, so a test that calls this again on the same form has to free the
    // earlier set first.
    TZQuery* Detalhe(const QString& filtro)
    {
        auto* mestre = Novo<TZQuery>("Mestre", "SELECT * FROM clientes");
        auto* fonte = new TDataSource(forma_);
        fonte->SetName("FonteMestre");
        fonte->SetDataSet(mestre);
        auto* det = Novo<TZQuery>("Detalhe", "SELECT * FROM pedidos");
        det->SetFilter(filtro);
        det->SetFiltered(true);
        det->SetMasterSource(fonte);
        return det;
    }
    // Filters are saved first because opening replaces their placeholders with values. A failed
    // action query short-circuits the condition, so nothing is opened and the designed filters
    // return at once. True does not mean that every dataset opened: a failed open is reported in
    // erros_ and the start goes on.
    bool AbreDados()
    {
        GuardaFiltros(forma_);
        if (ExecutaTodos(forma_) && AbreTodos(forma_)) return true;
        RestauraFiltros(forma_);
        return false;
    }
    // Ends a start that succeeded. After a failed one the filters have already been restored by
    // AbreDados.
    void FechaDados()
    {
        FechaTodos(forma_);
        RestauraFiltros(forma_);
    }
    QString path_;
    TForm* forma_ = nullptr;
    TZConnection* conn_ = nullptr;
    QStringList erros_;
    RotinaMensagem anterior_;
};

// The master's values fill the placeholders while the form runs; text is
// quoted with its own quotes doubled, numbers go as they are; the filter is
// the designed one again afterwards.
TEST_P(AberturaDados, FiltroMestreDuranteEDepoisDaExecucao)
{
    struct Caso { const char* filtro; const char* durante; int linhas; };
    const Caso casos[] = {
        {"codigo = :codigo", "codigo = '12'", 1},
        {"numero = :numero", "numero = 7", 1},
        {"nome = :nome", "nome = 'O''Brien'", 1},
        {"nome = :nome AND numero = :numero", "nome = 'O''Brien' AND numero = 7", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.filtro);
        TZQuery* det = Detalhe(c.filtro);
        ASSERT_TRUE(AbreDados());
        EXPECT_EQ(det->Filter(), c.durante);
        EXPECT_TRUE(det->Active());
        EXPECT_EQ(det->RecordCount(), c.linhas);
        FechaDados();
        EXPECT_EQ(det->Filter(), c.filtro);
        EXPECT_FALSE(det->Active());
        EXPECT_TRUE(erros_.isEmpty()) << erros_.join("\n").toStdString();
        // Frees this case's datasets so that Detalhe can use the same names again, and keeps the
        // connection for the next case. Counting down keeps the remaining indexes valid while
        // components leave the list.
        for (int i = forma_->ComponentCount() - 1; i >= 0; --i)
            if (forma_->Components(i) != conn_) forma_->Components(i)->Free();
    }
}

TEST_P(AberturaDados, PlaceholderSemCampoNoMestreDizOErroDoFiltro)
{
    TZQuery* det = Detalhe("codigo = :NADA");
    // A placeholder that the master cannot fill is reported but does not stop the start, so this
    // is still true.
    ASSERT_TRUE(AbreDados());
    // Then the open itself fails on the filter it was left with, and says so too.
    ASSERT_EQ(erros_.size(), 2);
    EXPECT_TRUE(erros_[0].startsWith("ERRO|Ocorreu o Seguinte Erro na Configuração do Filtro, para o Objeto \"Detalhe\" !\r\n\""))
        << erros_[0].toStdString();
    FechaDados();
    // The designed text comes back even though the detail never opened.
    EXPECT_EQ(det->Filter(), "codigo = :NADA");
}

// Tag -1 queries run once per start, whatever the case of their verb; one that
// is not an action statement stops the start with a message that names it.
TEST_P(AberturaDados, QueriesDeAcao)
{
    auto* insere = Novo<TZQuery>("Insere", "insert into registro values (1)", -1);
    ASSERT_TRUE(AbreDados());
    FechaDados();
    ASSERT_TRUE(AbreDados());
    FechaDados();
    // One row for each of the two starts: the lower-case insert was recognised and did not run
    // twice in either.
    EXPECT_EQ(Conta("registro"), 2);
    EXPECT_FALSE(insere->Active());

    // The verb comes after spaces and a line comment, which have to be skipped to find it.
    Novo<TZQuery>("Atualiza", "  -- zera\n update registro set n = 0", -1);
    ASSERT_TRUE(AbreDados());
    FechaDados();
    // The third start runs the insert again beside the update, so 2 rows become 3; the update
    // itself adds none.
    EXPECT_EQ(Conta("registro"), 3);

    Novo<TZQuery>("Consulta", "SELECT * FROM registro", -1);
    auto* aberta = Novo<TZQuery>("Aberta", "SELECT * FROM clientes");
    // The refused SELECT ends the start before the opening step, which is why Aberta, a valid
    // query, stays closed.
    EXPECT_FALSE(AbreDados());
    EXPECT_FALSE(aberta->Active());
    ASSERT_EQ(erros_.size(), 1);
    EXPECT_TRUE(erros_[0].contains("\"Consulta\"")) << erros_[0].toStdString();

    erros_.clear();
    insere->SQL()->SetText("INSERT INTO nada VALUES (1)");
    EXPECT_FALSE(AbreDados());
    // Consulta would still be refused, yet there is one message: the start ends at the first
    // action query that fails.
    ASSERT_EQ(erros_.size(), 1);
    EXPECT_TRUE(erros_[0].startsWith("ERRO|Na Execução do Query \"Insere\"\r\nBase " + path_
                                     + ".\r\nOu Comando de SQL Errado ou Disco Cheio!\r\nO Erro ocorrido foi o seguinte:\r\n\""))
        << erros_[0].toStdString();
    EXPECT_TRUE(erros_[0].contains(SemTabela("nada"))) << erros_[0].toStdString();
}

TEST_P(AberturaDados, TextosDeErroDeTabelasEQueries)
{
    // Both tables are missing, but the advice differs: t_nada leads to the text about this
    // computer, nada to the one about the server.
    Novo<TZTable>("Local", "t_nada");
    Novo<TZTable>("Servidor", "nada");
    Novo<TZQuery>("Consulta", "SELECT * FROM nada");
    // Failed opens do not stop the start. Each dataset is tried and reports its own message, in
    // the order of creation.
    ASSERT_TRUE(AbreDados());
    ASSERT_EQ(erros_.size(), 3);
    const QString base = "Base " + path_;
    EXPECT_TRUE(erros_[0].startsWith("ERRO|Na Abertura da Tabela de Dados\r\n" + base
                                     + ", Tabela t_nada.\r\nVocê deve Reorganizar a Base de Dados NESTE Computador.\r\n"
                                       "O Erro ocorrido foi o seguinte:\r\n\""))
        << erros_[0].toStdString();
    EXPECT_TRUE(erros_[1].contains(", Tabela nada.\r\nVocê deve pedir a todos Usuários para Sairem do Sistema e "
                                   "Reorganizar a Base de Dados no \"Sevidor\".\r\n"))
        << erros_[1].toStdString();
    EXPECT_TRUE(erros_[2].startsWith("ERRO|Na Abertura do Query \"Consulta\"\r\n" + base
                                     + ".\r\nOu Comando de Consulta Errado ou Disco Cheio!\r\n"))
        << erros_[2].toStdString();
}

// Which datasets open by class and Tag; a table with typed, unsaved changes
// stays open; a client dataset without a file is left alone.
TEST_P(AberturaDados, QuemAbreEQuemFica)
{
    auto* tabela = Novo<TZTable>("Tabela", "clientes");
    // Tag 5 is neither 0 nor -1, so this query is left closed although its SQL is valid.
    auto* outraTag = Novo<TZQuery>("OutraTag", "SELECT * FROM clientes", 5);
    auto* somenteLeitura = Novo<TZReadOnlyQuery>("SomenteLeitura", "SELECT * FROM clientes");
    auto* proc = new TZStoredProc(forma_);
    proc->SetName("Proc");
    auto* semArquivo = new TClientDataSet(forma_);
    semArquivo->SetName("SemArquivo");
    ASSERT_TRUE(AbreDados());
    EXPECT_TRUE(tabela->Active());
    EXPECT_FALSE(outraTag->Active());
    EXPECT_TRUE(somenteLeitura->Active());
    EXPECT_FALSE(proc->Active());
    EXPECT_FALSE(semArquivo->Active());
    tabela->Edit();
    tabela->FieldByName("nome")->SetAsString("Mudou");
    // Closing passes over the table with a pending edit, so the typed value is not lost, while the
    // read-only query beside it does close.
    FechaDados();
    EXPECT_TRUE(tabela->Active());
    EXPECT_EQ(tabela->State(), dsEdit);
    EXPECT_FALSE(somenteLeitura->Active());
    // Posting ends the edit, and the same call that skipped the table before now closes it.
    tabela->Post();
    FechaDados();
    EXPECT_FALSE(tabela->Active());
    // Datasets that are skipped, at the start or at the close, are skipped without a message.
    EXPECT_TRUE(erros_.isEmpty()) << erros_.join("\n").toStdString();
}

// Cached changes not yet applied count as unsaved: the table and the query
// stay open until they are applied or cancelled.
TEST_P(AberturaDados, AlteracoesEmCacheFicamAbertas)
{
    auto* tabela = Novo<TZTable>("Tabela", "clientes");
    tabela->SetCachedUpdates(true);
    auto* consulta = Novo<TZQuery>("Consulta", "SELECT * FROM pedidos ORDER BY id");
    consulta->SetCachedUpdates(true);
    ASSERT_TRUE(AbreDados());
    tabela->Edit();
    tabela->FieldByName("nome")->SetAsString("Em cache");
    tabela->Post();
    consulta->Delete();
    FechaDados();
    EXPECT_TRUE(tabela->Active());
    EXPECT_TRUE(consulta->Active());
    EXPECT_EQ(Conta("pedidos"), 2);
    tabela->ApplyUpdates();
    consulta->CancelUpdates();
    FechaDados();
    EXPECT_FALSE(tabela->Active());
    EXPECT_FALSE(consulta->Active());
    EXPECT_EQ(Conta("pedidos"), 2);
    EXPECT_EQ(Conta("clientes WHERE nome = 'Em cache'"), 1);
    EXPECT_TRUE(erros_.isEmpty()) << erros_.join("\n").toStdString();
}

// The verb is returned in upper case, after spaces, both comment styles and an opening parenthesis
// are skipped. Empty text gives an empty verb.
TEST(VerboSql, PrimeiraPalavraDepoisDeComentarios)
{
    EXPECT_EQ(VerboSql("insert into x"), "INSERT");
    EXPECT_EQ(VerboSql("/* a */ -- b\n  Delete from x"), "DELETE");
    EXPECT_EQ(VerboSql("(select 1)"), "SELECT");
    EXPECT_EQ(VerboSql(""), "");
}

// The parameter is both the key for dbtest::Get and the suffix of the test's name, so a new value
// must keep to letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Bases, AberturaDados, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
