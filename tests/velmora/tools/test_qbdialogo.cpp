// The query builder dialog driven as a person drives it (tables dragged in,
// fields ticked, joins drawn, sort and criteria, run, model files, OK), on a
// real SQLite database; and the project window's SQL wizard storing the SQL
// in the selected query.
#include "AmbienteProjeto.h"

#include "platform/data/ZDataset.h"
#include "platform/controls/Menus.h"
#include "velmora/app/FormDados.h"
#include "velmora/app/Modal.h"
#include "velmora/dialogs/UErro.h"
#include "velmora/tools/QBEZEOS.h"
#include "velmora/tools/QBuilder.h"

#include "support/QtGTest.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTabWidget>

namespace {

// The folder is emptied and made on the first call and then shared by every test in the process,
// which is why tests remove their own files before using them.
QString Pasta()
{
    static const QString p = [] {
        // The offscreen and the X server runs may run at once: each has its own folder.
        QString d = QStringLiteral(VELMORA_BINARY_DIR "/tests/velmora/tools/qbdialogo/") +
                    qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("default")).section(u':', 0, 0);
        // Leftovers of an earlier run go away here. The platform name is cut at the first colon,
        // so a value with options still gives a plain folder name.
        QDir(d).removeRecursively();
        QDir().mkpath(d);
        return d;
    }();
    return p;
}

// A SQLite database with customers and their orders.
void CriaBanco(TZConnection* c)
{
    c->SetProtocol(QStringLiteral("sqlite"));
    c->SetDatabase(Pasta() + "/vendas.db");
    // Every test's SetUp comes through here with the same path. With the old file in place, CREATE
    // TABLE would fail on tables that already exist.
    QFile::remove(c->Database());
    c->Connect();
    QSqlQuery q(c->SqlDatabase());
    // The second table has spaces and an accent in its name, so any SQL built for it must quote
    // the name. Caio has two orders and the others one each, which makes the joined result differ
    // from a plain list of customers.
    for (const char* s : {"CREATE TABLE clientes (id integer primary key, nome text, cidade text)",
                          "CREATE TABLE \"pedidos do mês\" (numero integer, cliente_id integer, valor real)",
                          "INSERT INTO clientes VALUES (1, 'Ana', 'Recife'), (2, 'Bia', 'Natal'), (3, 'Caio', 'Recife')",
                          "INSERT INTO \"pedidos do mês\" VALUES (10, 1, 5.5), (11, 2, 7), (12, 3, 1), (13, 3, 2)"})
        ASSERT_TRUE(q.exec(QString::fromUtf8(s))) << s << q.lastError().text().toStdString();
}

// What a person does in the dialog.
namespace pessoa {
// The point is in viewport coordinates, so callers send the mouse to the list's viewport() and not
// to the list. An unknown text records a failure and gives the point 0,0, and the test goes on.
QPoint Centro(QListWidget* l, const QString& texto)
{
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->text() == texto) return l->visualItemRect(l->item(i)).center();
    ADD_FAILURE() << "no row " << texto.toStdString();
    return {};
}

void Clica(QWidget* w) { realinput::Click(w, w->rect().center()); }

// Drags a table from the list to `onde` on the work area's visible part.
void ArrastaTabela(TFormQBuilder& f, const QString& tabela, QPoint onde)
{
    // The press and first short move go to the list, and the rest to the scroll area's viewport.
    // The drag thus begins on the row before the pointer crosses to the other widget.
    QWidget* lista = f.LTabelas->viewport();
    QWidget* area = f.Rolagem->viewport();
    realinput::Press(lista, Centro(f.LTabelas, tabela));
    realinput::Move(lista, Centro(f.LTabelas, tabela) + QPoint(12, 0));
    realinput::Move(area, onde);
    realinput::Release(area, onde);
    // Lets pending events run, so that the new box is there when the caller looks at Caixas.
    QApplication::processEvents();
}

// Boxes are numbered in the order they were dropped, and those after a closed one move down by
// one. The EXPECT does not stop a bad index, but at() then throws instead of reading past the end.
QBCaixaTabela* Caixa(TFormQBuilder& f, int i)
{
    EXPECT_LT(i, int(f.Caixas.size()));
    return f.Caixas.at(size_t(i));
}

// Clicking a field switches its tick, so calling this twice for the same field leaves it unticked.
void Marca(TFormQBuilder& f, int tabela, const QString& campo)
{
    QListWidget* l = Caixa(f, tabela)->LCampos;
    realinput::Click(l->viewport(), Centro(l, campo));
}

// Draws a join from a field of one table to a field of another.
void Junta(TFormQBuilder& f, int de, const QString& campoDe, int para, const QString& campoPara)
{
    // Both lists are looked up before the press. As with dragging a table, a first move of 10
    // pixels stays inside the starting list.
    QListWidget* a = Caixa(f, de)->LCampos;
    QListWidget* b = Caixa(f, para)->LCampos;
    realinput::Press(a->viewport(), Centro(a, campoDe));
    realinput::Move(a->viewport(), Centro(a, campoDe) + QPoint(10, 0));
    realinput::Move(b->viewport(), Centro(b, campoPara));
    realinput::Release(b->viewport(), Centro(b, campoPara));
}

// Picks the sort of the grid's row `linha` from its drop-down.
void Ordem(TFormQBuilder& f, int linha, int descidas)
{
    // The sort drop-down is a widget set into column 2, not an item. The ASSERT leaves this helper
    // if it is absent, but the calling test continues.
    auto* combo = qobject_cast<QComboBox*>(f.GColunas->cellWidget(linha, 2));
    ASSERT_NE(combo, nullptr);
    Clica(combo);
    // descidas counts steps down from the entry now selected: two from a new row's entry reach
    // "Decrescente".
    for (int i = 0; i < descidas; ++i) realinput::Key(Qt::Key_Down);
    realinput::Key(Qt::Key_Return);
}

void Criterio(TFormQBuilder& f, int linha, const QString& texto)
{
    // Column 3 is edited in place: the double click opens the editor and Return commits the text.
    // What is typed includes the operator, as in <> 'Bia', and goes after the column name in the
    // WHERE.
    QTableWidgetItem* it = f.GColunas->item(linha, 3);
    ASSERT_NE(it, nullptr);
    realinput::DoubleClick(f.GColunas->viewport(), f.GColunas->visualItemRect(it).center());
    realinput::Type(texto);
    realinput::Key(Qt::Key_Return);
}

// Gives each row as "a|b". A cell without an item counts as empty text, so every row keeps the
// same number of parts.
QStringList Grade(QTableWidget* g)
{
    QStringList linhas;
    for (int r = 0; r < g->rowCount(); ++r) {
        QStringList v;
        for (int c = 0; c < g->columnCount(); ++c) v << (g->item(r, c) ? g->item(r, c)->text() : QString());
        linhas << v.join(u'|');
    }
    return linhas;
}
} // namespace pessoa

// The dialog on its own: a connection, an engine, the dialog component, and
// the person's actions run while the dialog is up.
class DialogoQB : public ::testing::Test {
protected:
    struct Libera {
        void operator()(TComponent* c) const { c->Free(); }
    };
    // The order of these three matters: members are destroyed in reverse, so the dialog goes
    // before the engine it uses, and the engine before its connection.
    std::unique_ptr<TZConnection, Libera> con{new TZConnection(nullptr)};
    std::unique_ptr<TOQBEngineZEOS, Libera> engine{new TOQBEngineZEOS(nullptr)};
    std::unique_ptr<TOQBuilderDialog, Libera> dialogo{new TOQBuilderDialog(nullptr)};
    // What the person does during the next Execute(). A test sets it again before each opening,
    // and an empty one just leaves the dialog to be cancelled.
    std::function<void(TFormQBuilder&)> acao;
    QStringList erros, titulos;
    RotinaMensagem erroAnterior;
    std::function<QString(QWidget*, bool)> arquivoAnterior;
    // Saved when the fixture is built, because a test may replace this routine itself. TearDown
    // puts it back in every case.
    std::function<QString(QWidget*)> resultadoAnterior = EscolheArquivoResultadoRotina;
    QString arquivo;  // the file the person picks in the file dialogs

    void SetUp() override
    {
        if (!Application) InitApplication();
        CriaBanco(con.get());
        engine->SetDatabaseName(con.get());
        // The expected SQL in these tests spells out full table names, which depends on aliases
        // being off.
        engine->SetUseTableAliases(false);
        dialogo->SetOQBEngine(engine.get());
        erroAnterior = MensagemErroRotina;
        // Messages are gathered in erros, so a test can count them and read their text.
        MensagemErroRotina = [this](const QString&, const QString& m, bool) { erros << m; };
        arquivoAnterior = EscolheArquivoModeloRotina;
        EscolheArquivoModeloRotina = [this](QWidget*, bool) { return arquivo; };
        // Takes the place of exec(): the dialog is shown and activated first, since the mouse and
        // keyboard input needs a window that is up and active, and then acao runs to its end. A
        // dialog still visible afterwards is rejected. One closed by OK is left alone, because
        // rejecting it would overwrite the accepted result.
        ExecutaModalRotina = [this](QDialog& d) {
            d.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            EXPECT_TRUE(realinput::Activate(&d));
            auto* f = dynamic_cast<TFormQBuilder*>(&d);
            EXPECT_NE(f, nullptr);
            if (f) titulos << f->windowTitle();
            if (f && acao) acao(*f);
            if (d.isVisible()) d.reject();
            return d.result();
        };
    }
    void TearDown() override
    {
        // The routines set in SetUp capture this fixture, so they must not stay in the globals
        // after the test.
        ExecutaModalRotina = [](QDialog& d) { return d.exec(); };
        MensagemErroRotina = erroAnterior;
        EscolheArquivoModeloRotina = arquivoAnterior;
        EscolheArquivoResultadoRotina = resultadoAnterior;
    }
};

TEST_F(DialogoQB, ArrastaMarcaJuntaOrdenaFiltraRodaEDevolveOSqlNoOk)
{
    QString visto;
    QStringList resultado;
    acao = [&](TFormQBuilder& f) {
        EXPECT_EQ(f.LTabelas->count(), 2);
        // The two drop points are far enough apart for both field lists to be reached by the mouse
        // in the steps that follow.
        pessoa::ArrastaTabela(f, "clientes", {20, 20});
        pessoa::ArrastaTabela(f, "pedidos do mês", {320, 30});
        ASSERT_EQ(f.Caixas.size(), 2u);
        EXPECT_EQ(pessoa::Caixa(f, 0)->LCampos->item(0)->text(), "*") << "every field list starts with \"*\"";
        pessoa::Marca(f, 0, "nome");
        pessoa::Marca(f, 1, "numero");
        pessoa::Marca(f, 1, "valor");
        pessoa::Marca(f, 1, "valor");  // a second click unticks
        EXPECT_EQ(pessoa::Caixa(f, 1)->Item("valor")->checkState(), Qt::Unchecked);
        pessoa::Junta(f, 1, "cliente_id", 0, "id");
        EXPECT_EQ(f.LJuncoes->count(), 1);
        // Grid rows follow the ticked fields: nome is row 0 and numero row 1. valor was unticked
        // again and has no row.
        pessoa::Ordem(f, 1, 2);  // "Decrescente"
        pessoa::Criterio(f, 0, "<> 'Bia'");
        pessoa::Clica(f.BExecutar);
        EXPECT_EQ(f.Abas->currentWidget(), f.GResultado);
        // The grid and the SQL are copied out before OK, for checking after Execute() has
        // returned.
        resultado = pessoa::Grade(f.GResultado);
        visto = f.MSQL->toPlainText();
        pessoa::Clica(f.BOk);
    };
    ASSERT_TRUE(dialogo->Execute());
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(titulos, QStringList({"Velmora - QBuilder  []"}));
    // The join was drawn from the orders to the customers, yet clientes, dropped first, stands in
    // FROM and the other table is joined to it.
    EXPECT_EQ(visto, "SELECT \"clientes\".\"nome\", \"pedidos do mês\".\"numero\"\n"
                     "FROM \"clientes\"\n"
                     "  INNER JOIN \"pedidos do mês\" ON \"clientes\".\"id\" = \"pedidos do mês\".\"cliente_id\"\n"
                     "WHERE \"clientes\".\"nome\" <> 'Bia'\n"
                     "ORDER BY \"pedidos do mês\".\"numero\" DESC");
    // The orders are 10 Ana, 11 Bia, 12 Caio and 13 Caio. The criterion drops 11, and the
    // descending sort leaves 13, 12, 10.
    EXPECT_EQ(resultado, QStringList({"Caio|13", "Caio|12", "Ana|10"}));
    EXPECT_EQ(dialogo->SQL()->ToStringList().join('\n'), visto);
    EXPECT_FALSE(engine->ResultQuery()->Active()) << "closing the dialog closes the result query";
}

TEST_F(DialogoQB, SqlEditadoAMaoVoltaECancelarNadaDevolve)
{
    acao = [](TFormQBuilder& f) {
        pessoa::ArrastaTabela(f, "clientes", {40, 40});
        pessoa::Clica(f.BOk);
    };
    ASSERT_TRUE(dialogo->Execute());
    // With no field ticked the query asks for every column.
    EXPECT_EQ(dialogo->SQL()->ToStringList(), QStringList({"SELECT *", "FROM \"clientes\""}));

    acao = [](TFormQBuilder& f) {
        f.Abas->setCurrentWidget(f.MSQL);
        realinput::Click(f.MSQL->viewport(), {10, 10});
        // Selecting the whole text first makes the typing replace whatever the editor holds.
        realinput::Key(Qt::Key_A, Qt::ControlModifier);
        realinput::Type("select cidade from clientes");
        pessoa::Clica(f.BExecutar);
        EXPECT_EQ(f.GResultado->rowCount(), 3);
        pessoa::Clica(f.BOk);
    };
    ASSERT_TRUE(dialogo->Execute());
    EXPECT_EQ(dialogo->SQL()->ToStringList(), QStringList({"select cidade from clientes"}));

    acao = [](TFormQBuilder& f) {
        pessoa::ArrastaTabela(f, "clientes", {40, 40});
        pessoa::Clica(f.BCancelar);
    };
    EXPECT_FALSE(dialogo->Execute());
    // The previous run left a SELECT in SQL(), so the empty list shows that cancelling clears it
    // instead of leaving the old text.
    EXPECT_TRUE(dialogo->SQL()->ToStringList().isEmpty());
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(DialogoQB, GradeMostraMilLinhasEOResultadoSalvoTemTodas)
{
    const QString csv = Pasta() + "/resultado.csv";
    QFile::remove(csv);
    EscolheArquivoResultadoRotina = [&](QWidget*) { return csv; };
    acao = [](TFormQBuilder& f) {
        EXPECT_FALSE(f.BSalvarResultado->isEnabled()) << "nothing to save before a run";
        f.Abas->setCurrentWidget(f.MSQL);
        realinput::Click(f.MSQL->viewport(), {10, 10});
        // The recursion starts at 1 and adds a row while i is below 1005, so it gives 1005 rows,
        // five more than the grid shows. The constant a;"b holds both the separator and a quote,
        // to test the quoting in the saved file.
        realinput::Type("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1005) "
                        "select i, 'a;\"b' as t from n");
        pessoa::Clica(f.BExecutar);
        EXPECT_EQ(f.GResultado->rowCount(), TFormQBuilder::kMaximoLinhas);
        EXPECT_EQ(f.LSituacao->text(), "Mostrando as primeiras 1000 linhas.");
        pessoa::Clica(f.BSalvarResultado);
        // The result was saved before Cancel, so Execute() returns false while the file stays.
        pessoa::Clica(f.BCancelar);
    };
    EXPECT_FALSE(dialogo->Execute());
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList linhas = QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    // One header line and 1005 rows make 1006. The last CR LF leaves an empty part, which the
    // split skips.
    ASSERT_EQ(linhas.size(), 1006);
    EXPECT_EQ(linhas[0], "i;t");
    // The separator forces quotes around the value and its own quote is doubled: a;"b becomes
    // "a;""b".
    EXPECT_EQ(linhas[1], "1;\"a;\"\"b\"");
    EXPECT_EQ(linhas[1005], "1005;\"a;\"\"b\"");
}

TEST_F(DialogoQB, ErrosDoBancoViramMensagemEODialogoContinua)
{
    acao = [](TFormQBuilder& f) {
        f.Abas->setCurrentWidget(f.MSQL);
        realinput::Click(f.MSQL->viewport(), {10, 10});
        realinput::Type("select * from nada_disso");
        // The failed run leaves the grid empty and the dialog open, so the Cancel click that
        // follows still has a window to act on.
        pessoa::Clica(f.BExecutar);
        EXPECT_EQ(f.GResultado->rowCount(), 0);
        pessoa::Clica(f.BCancelar);
    };
    EXPECT_FALSE(dialogo->Execute());
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].contains("nada_disso")) << erros[0].toStdString();

    // Without a connection nothing opens, and the person is told why.
    erros.clear();
    // Disconnecting makes the table list unreadable. Execute() must then return false before the
    // modal routine runs, or the action below records a failure.
    con->Disconnect();
    acao = [](TFormQBuilder&) { ADD_FAILURE() << "the dialog opened without tables"; };
    EXPECT_FALSE(dialogo->Execute());
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].startsWith("Não foi possível ler as tabelas")) << erros[0].toStdString();
}

TEST_F(DialogoQB, ModeloSalvoAbreIgualEDanificadoNaoAbreNadaEAvisa)
{
    // Both opening and saving a model get this path, because the fixture's routine ignores its
    // bool argument.
    arquivo = Pasta() + "/consulta.qbm";
    QFile::remove(arquivo);
    QString sqlSalvo;
    acao = [&](TFormQBuilder& f) {
        pessoa::ArrastaTabela(f, "clientes", {20, 20});
        pessoa::ArrastaTabela(f, "pedidos do mês", {320, 20});
        pessoa::Marca(f, 0, "cidade");
        pessoa::Junta(f, 0, "id", 1, "cliente_id");
        // A box moves by its title; the join line follows.
        QLabel* titulo = pessoa::Caixa(f, 1)->Titulo;
        // The moves are given in the viewport's coordinates because the title itself moves with
        // the box. The box was dropped at 320,20 and is dragged by 30,40 in all, so it ends at
        // 350,60.
        QWidget* vista = f.Rolagem->viewport();
        const QPoint de = titulo->mapTo(vista, QPoint(20, 5));
        realinput::Press(titulo, {20, 5});
        realinput::Move(vista, de + QPoint(15, 20));
        realinput::Move(vista, de + QPoint(30, 40));
        realinput::Release(vista, de + QPoint(30, 40));
        EXPECT_EQ(pessoa::Caixa(f, 1)->pos(), QPoint(350, 60));
        sqlSalvo = f.MSQL->toPlainText();
        pessoa::Clica(f.BSalvarModelo);
        // Clearing the area first means that everything checked after opening the model must have
        // come from the file.
        pessoa::Clica(f.BNovo);
        EXPECT_TRUE(f.Caixas.empty());
        EXPECT_TRUE(f.MSQL->toPlainText().isEmpty());
        pessoa::Clica(f.BAbrirModelo);
        ASSERT_EQ(f.Caixas.size(), 2u);
        EXPECT_EQ(pessoa::Caixa(f, 1)->pos(), QPoint(350, 60));
        EXPECT_EQ(pessoa::Caixa(f, 0)->Item("cidade")->checkState(), Qt::Checked);
        EXPECT_EQ(f.LJuncoes->count(), 1);
        EXPECT_EQ(f.MSQL->toPlainText(), sqlSalvo);

        // A join taken away from the joins page, then a table closed by its box's button.
        f.Abas->setCurrentIndex(1);
        realinput::Click(f.LJuncoes->viewport(), f.LJuncoes->visualItemRect(f.LJuncoes->item(0)).center());
        pessoa::Clica(f.BRemoverJuncao);
        EXPECT_EQ(f.LJuncoes->count(), 0);
        EXPECT_FALSE(f.MSQL->toPlainText().contains("JOIN"));
        // With the join gone both tables remain in the query, listed in FROM with a comma between
        // them.
        EXPECT_TRUE(f.MSQL->toPlainText().contains(",\n  \"pedidos do mês\""));
        // Closing box 0 moves the orders table down to index 0. cidade was the only ticked field
        // and belonged to the closed table, so the query falls back to SELECT *.
        pessoa::Clica(pessoa::Caixa(f, 0)->BFechar);
        ASSERT_EQ(f.Caixas.size(), 1u);
        EXPECT_EQ(pessoa::Caixa(f, 0)->Titulo->text(), "pedidos do mês");
        EXPECT_EQ(f.MSQL->toPlainText(), "SELECT *\nFROM \"pedidos do mês\"");
        EXPECT_EQ(f.GColunas->rowCount(), 0) << "the closed table's column went with it";
        pessoa::Clica(f.BCancelar);
    };
    EXPECT_FALSE(dialogo->Execute());
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_TRUE(sqlSalvo.contains("INNER JOIN")) << sqlSalvo.toStdString();

    // Damaged copies of that file: each opens nothing and says so.
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bom = f.readAll();
    f.close();
    // Three kinds of damage: the end cut off by 20 bytes, a field the table does not have, and a
    // table the database does not have. replace() changes the array it is called on, so it works
    // on copies and bom stays whole for the next one.
    const QByteArray danificados[] = {bom.left(bom.size() - 20), QByteArray(bom).replace("cidade", "sumiu"),
                                      QByteArray(bom).replace("\"clientes\"", "\"inexistente\"")};
    for (const QByteArray& ruim : danificados) {
        arquivo = Pasta() + "/danificado.qbm";
        QFile g(arquivo);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly | QIODevice::Truncate));
        g.write(ruim);
        g.close();
        erros.clear();
        acao = [&](TFormQBuilder& f) {
            // A table is placed first so that the checks below can tell a model refused as a whole
            // from one that was partly loaded.
            pessoa::ArrastaTabela(f, "clientes", {20, 20});
            const QString antes = f.MSQL->toPlainText();
            pessoa::Clica(f.BAbrirModelo);
            EXPECT_EQ(f.Caixas.size(), 1u) << "what was on the area stays";
            EXPECT_EQ(f.MSQL->toPlainText(), antes);
            pessoa::Clica(f.BCancelar);
        };
        EXPECT_FALSE(dialogo->Execute());
        // Stops here unless there is exactly one message, since the next line reads erros[0].
        ASSERT_EQ(erros.size(), 1);
        EXPECT_TRUE(erros[0].contains("não foi aberto")) << erros[0].toStdString();
    }
    // A file that cannot be read says so too.
    arquivo = Pasta() + "/nao-existe.qbm";
    erros.clear();
    acao = [](TFormQBuilder& f) {
        // The dialog must survive the failed open, because the next step clicks its Cancel button.
        pessoa::Clica(f.BAbrirModelo);
        pessoa::Clica(f.BCancelar);
    };
    EXPECT_FALSE(dialogo->Execute());
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].contains("nao-existe.qbm")) << erros[0].toStdString();
}

// ---- the project window's command

class WizardProjeto : public AmbienteProjeto {
protected:
    std::function<void(TFormQBuilder&)> acao;
    TZQuery* consulta = nullptr;
    void SetUp() override
    {
        AmbienteProjeto::SetUp();
        // FormDados is a global that the project window's wizard uses, so it must exist, with its
        // VConnection open, before any test runs the command.
        FormDados = new TFormDados();
        CriaBanco(FormDados->VConnection);
        // Same arrangement as in DialogoQB: show, activate, run acao, then reject whatever is
        // still open and return the result.
        ExecutaModalRotina = [this](QDialog& d) {
            d.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            EXPECT_TRUE(realinput::Activate(&d));
            if (auto* f = dynamic_cast<TFormQBuilder*>(&d); f && acao) acao(*f);
            if (d.isVisible()) d.reject();
            return d.result();
        };
        consulta = new TZQuery(FormForma);
        consulta->SetName("ZQuery1");
        consulta->SetConnection(FormDados->VConnection);
        consulta->SQL()->SetText("SELECT 1");
        editor.SelecionaComponente("ZQuery1", true);
        // Cleared last, after the query has been added and selected, so that a true value later
        // can only come from the wizard.
        FormForma->Alterada = false;
    }
    void TearDown() override
    {
        ExecutaModalRotina = [](QDialog& d) { return d.exec(); };
        AmbienteProjeto::TearDown();
        // Freed after the base fixture's TearDown because ZQuery1 points at its connection. The
        // global is then set to null, so it does not keep a dangling address.
        FormDados->Free();
        FormDados = nullptr;
    }
    // The designer popup's "Sql-Wizard" item, as the selected query offers it.
    void Wizard()
    {
        TRTDesigner* d = FormProjeto->RTDesigner;
        // The menu is built again on every call, so its items match the current selection. The
        // command is found by its caption, and renaming the item would end in the failure below.
        d->BuildDesignerMenu();
        TMenuItem* itens = d->DesignerMenu()->Items();
        for (int i = 0; i < itens->Count(); ++i)
            if (itens->Items(i)->Caption() == "Sql-Wizard") return itens->Items(i)->Click();
        ADD_FAILURE() << "no Sql-Wizard item";
    }
};

TEST_F(WizardProjeto, OkGuardaOSqlNaConsultaCancelarEVazioDeixamOAntigo)
{
    acao = [](TFormQBuilder& f) {
        pessoa::ArrastaTabela(f, "clientes", {20, 20});
        pessoa::Marca(f, 0, "nome");
        pessoa::Clica(f.BOk);
    };
    Wizard();
    EXPECT_EQ(consulta->SQL()->ToStringList(), QStringList({"SELECT \"clientes\".\"nome\"", "FROM \"clientes\""}));
    // Storing new SQL marks the form as changed. The two later runs, which keep the old SQL, must
    // leave the mark off.
    EXPECT_TRUE(FormForma->Alterada);
    EXPECT_EQ(FormProjeto->OQBEngineZEOS1->DatabaseName(), FormDados->VConnection);
    EXPECT_FALSE(FormProjeto->OQBEngineZEOS1->UseTableAliases());
    // The stored SQL runs.
    consulta->Open();
    // One row for each customer, read through the same connection the wizard's engine was given.
    EXPECT_EQ(consulta->RecordCount(), 3);
    consulta->Close();

    // Reset after the first run set it, otherwise the checks after Cancel and after the emptied
    // text would prove nothing.
    FormForma->Alterada = false;
    acao = [](TFormQBuilder& f) {
        pessoa::ArrastaTabela(f, "pedidos do mês", {20, 20});
        pessoa::Clica(f.BCancelar);
    };
    Wizard();
    EXPECT_EQ(consulta->SQL()->ToStringList(), QStringList({"SELECT \"clientes\".\"nome\"", "FROM \"clientes\""}));
    EXPECT_FALSE(FormForma->Alterada);

    // OK on an emptied text puts the query's lines back.
    acao = [](TFormQBuilder& f) {
        f.Abas->setCurrentWidget(f.MSQL);
        realinput::Click(f.MSQL->viewport(), {10, 10});
        realinput::Key(Qt::Key_A, Qt::ControlModifier);
        realinput::Key(Qt::Key_Delete);
        pessoa::Clica(f.BOk);
    };
    Wizard();
    EXPECT_EQ(consulta->SQL()->ToStringList(), QStringList({"SELECT \"clientes\".\"nome\"", "FROM \"clientes\""}));
    EXPECT_FALSE(FormForma->Alterada);
    EXPECT_EQ(FormProjeto->cursor().shape(), Qt::ArrowCursor) << "the wait cursor is taken back";
}

} // namespace
