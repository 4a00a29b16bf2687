// The demo forms the build made, opened in the real project window and run
// as a person runs them ("Executa"), over a copy of the demo database: the
// entry form shows the first order with its customer and items, the reports
// prepare their pages, the chart reads its months and the script form says
// what is wrong with what was typed.
#include "platform/script/AnsiText.h"
#include "../SessaoDesigner.h"
#include "LoteTeste.h"

#include "platform/controls/StdCtrls.h"
#include "platform/data/DBClient.h"
#include "platform/data/ZConnection.h"
#include "platform/dbcontrols/DBCtrls.h"
#include "platform/report/Report.h"
#include "platform/script/Runtime.h"
#include "velmora/app/FormDados.h"
#include "velmora/app/FormParametrosValores.h"

#include <QLineEdit>

using namespace lote;

namespace {

// Runs the demo forms against a private copy of the demo database, so that nothing a test does
// reaches the built one. SetUp connects the copy and swaps two process-wide hooks, the report
// preview and the script's message box, for lambdas that fill `paginas` and `mensagens`; TearDown
// puts both back, along with the current folder. A test calls Abre, then Executa, and compares
// what the form or the collected pages hold with answers the sqlite3 shell gives from the same
// file.
class Demonstracao : public SessaoDesigner {
public:
    QString banco, pastaAntes;
    // Shared ownership keeps the prepared pages readable after the report run that made them has
    // ended.
    QList<std::shared_ptr<report::PageStorage>> paginas;
    QStringList mensagens;
    std::function<void(TRLReport*, std::shared_ptr<report::PageStorage>)> previewAnterior;
    script::HostHooks ganchosAnteriores;

    void SetUp() override
    {
        SessaoDesigner::SetUp();
        banco = pasta.filePath("demo.db");
        ASSERT_TRUE(QFile::copy(Demo("velmora-demo.db"), banco));
        TZConnection* c = FormDados->VConnection;
        c->SetProtocol("sqlite");
        c->SetDatabase(banco);
        c->Connect();
        previewAnterior = report::PreviewRoutine;
        report::PreviewRoutine = [this](TRLReport*, std::shared_ptr<report::PageStorage> p) { paginas << p; };
        // The whole set of hooks is copied, though only showMessage is replaced, so that TearDown
        // can restore it with one assignment.
        ganchosAnteriores = script::DefaultHostHooks();
        script::DefaultHostHooks().showMessage = [this](const std::string& t) { mensagens << script::FromAnsi(t); };
        // The values file of the parameters is read from the current folder.
        pastaAntes = QDir::currentPath();
        QDir::setCurrent(pasta.path());
    }
    void TearDown() override
    {
        // A form still running is stopped first, while the hooks still point at this fixture. The
        // lambdas hold `this`, so they must be gone before the fixture is destroyed.
        if (FormProjeto && FormProjeto->EmExecucao()) FormProjeto->BFormaParaClick();
        QDir::setCurrent(pastaAntes);
        report::PreviewRoutine = previewAnterior;
        script::DefaultHostHooks() = ganchosAnteriores;
        SessaoDesigner::TearDown();
    }
    void Abre(const char* nome)
    {
        ASSERT_TRUE(ArquivosForma(*FormProjeto).AbreArquivo(Demo(QString::fromLatin1(nome))));
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    }
    void Executa()
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so the tests check
        // for themselves that the form runs or that pages arrived.
        ASSERT_TRUE(realinput::Activate(FormProjeto));
        TControl* b = FormProjeto->BFormaExecuta;
        realinput::Click(b->Widget(), QPoint(b->Width() / 2, b->Height() / 2));
        QApplication::processEvents();
    }
    // Gives nullptr both when no component has that name and when the one found is not a T.
    template <class T> T* Componente(const char* nome) const { return dynamic_cast<T*>(FormForma->FindComponent(QString::fromLatin1(nome))); }
    // Gathers the texts in page order, one entry per primitive, so `contains` on the result
    // matches a primitive's whole text and not a part of it.
    QStringList Textos(const report::PageStorage& p) const
    {
        QStringList r;
        for (int i = 0; i < p.PageCount(); ++i)
            for (const report::Primitive& x : p.PageAt(i).items)
                if (!x.text.isEmpty()) r << x.text;
        return r;
    }
};

TEST_F(Demonstracao, AFormaDePedidosMostraOPrimeiroPedidoComClienteEItens)
{
    Abre("Pedidos.kvf");
    Executa();
    ASSERT_TRUE(FormProjeto->EmExecucao());
    EXPECT_TRUE(FormForma->Widget()->isVisible());
    const QString primeiro = Sqlite(banco, "SELECT MIN(NUMERO) FROM PEDIDOS");
    EXPECT_EQ(Componente<TDBEdit>("EdNumero")->Text(), primeiro);
    // The order row holds only the customer's code; the combo box must show the name that the join
    // finds for it.
    EXPECT_EQ(Componente<TDBLookupComboBox>("CbCliente")->Text(),
              Sqlite(banco, "SELECT C.NOME FROM PEDIDOS P JOIN CLIENTES C ON C.CODIGO = P.CLIENTE WHERE P.NUMERO = " + primeiro));
    auto* itens = Componente<TDataSet>("qryItens");
    ASSERT_TRUE(itens && itens->Active());
    EXPECT_EQ(QString::number(itens->RecordCount()), Sqlite(banco, "SELECT COUNT(*) FROM ITENS_PEDIDO WHERE PEDIDO = " + primeiro));
    // The navigator's "next" moves the master, and the items follow it.
    auto* pedidos = Componente<TDataSet>("qryPedidos");
    pedidos->Next();
    QApplication::processEvents();
    // Asking for the smallest number above the first, rather than adding one, allows for gaps:
    // after 1, with 2 absent, it gives 3.
    const QString segundo = Sqlite(banco, "SELECT MIN(NUMERO) FROM PEDIDOS WHERE NUMERO > " + primeiro);
    EXPECT_EQ(Componente<TDBEdit>("EdNumero")->Text(), segundo);
    EXPECT_EQ(QString::number(itens->RecordCount()), Sqlite(banco, "SELECT COUNT(*) FROM ITENS_PEDIDO WHERE PEDIDO = " + segundo));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(Demonstracao, AFaturaPreparaAsPaginasComTotaisENumeros)
{
    Abre("Fatura.kvf");
    Executa();
    ASSERT_EQ(paginas.size(), 1);
    ASSERT_TRUE(paginas[0]);
    const int n = paginas[0]->PageCount();
    EXPECT_GT(n, 5);
    const QStringList textos = Textos(*paginas[0]);
    // arg() fills both %1 marks with the page count, so with 7 pages this looks for "Página 7/7",
    // the text of the last page.
    EXPECT_TRUE(textos.contains(QStringLiteral("Página %1/%1").arg(n)));
    EXPECT_TRUE(textos.contains("Total geral: " + Moeda(Sqlite(banco, "SELECT SUM(QUANTIDADE * PRECO) FROM ITENS_PEDIDO").toDouble())));
    EXPECT_FALSE(FormProjeto->EmExecucao());  // a report run ends with its preview
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(Demonstracao, OPeriodoDosParametrosEscolheAsVendasDoRelatorio)
{
    TClientDataSet valores(nullptr);
    CriaTabelaValoresPadrao(&valores);
    valores.Edit();
    valores.FieldByName("DataInicial")->SetValue(QDate(2025, 6, 1));
    valores.FieldByName("DataFinal")->SetValue(QDate(2025, 6, 30));
    valores.Post();
    // The relative name lands in `pasta`, made the current folder by SetUp. The file must be
    // written after Post and before the form runs.
    valores.SaveToFile("P_ParametrosDados.cds");
    QStringList pedidos;
    // Stands in for the parameters window: it notes which names were asked for and accepts at
    // once, leaving the values to come from the file.
    AceitaParametrosRotina = [&](const QString&, const QStringList& nomes) {
        pedidos = nomes;
        return true;
    };
    Abre("VendasPeriodo.kvf");
    Executa();
    EXPECT_EQ(pedidos, (QStringList{"DataInicial", "DataFinal"}));
    ASSERT_EQ(paginas.size(), 1);
    const QStringList textos = Textos(*paginas[0]);
    // BETWEEN takes in both bounds, matching a period that starts on 1 June and ends on 30 June.
    EXPECT_TRUE(textos.contains("Pedidos no período: "
                                + Sqlite(banco, "SELECT COUNT(*) FROM PEDIDOS WHERE DATA BETWEEN '2025-06-01' AND '2025-06-30'")))
        << textos.join('|').toStdString();
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Checks the rows behind the chart and that its control is visible, not what is drawn.
TEST_F(Demonstracao, OGraficoLeAsVendasDeCadaMes)
{
    Abre("VendasPorMes.kvf");
    Executa();
    ASSERT_TRUE(FormProjeto->EmExecucao());
    auto* vendas = Componente<TDataSet>("qryVendas");
    ASSERT_TRUE(vendas && vendas->Active());
    EXPECT_EQ(vendas->RecordCount(), 12);
    EXPECT_TRUE(Componente<TControl>("Grafico")->Widget()->isVisible());
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(Demonstracao, OScriptConfereOQueFoiDigitadoEDiz)
{
    Abre("Validacao.kvf");
    Executa();
    ASSERT_TRUE(FormProjeto->EmExecucao());
    auto* botao = Componente<TButton>("BConfirma");
    auto clica = [&] {
        // The running form has its own window, which must be active before it gets the click;
        // Executa activated the project window instead.
        ASSERT_TRUE(realinput::Activate(FormForma->Widget()));
        realinput::Click(botao->Widget(), QPoint(botao->Width() / 2, botao->Height() / 2));
        QApplication::processEvents();
    };
    clica();
    // Comparing the whole list also proves that the click gave exactly one message.
    EXPECT_EQ(mensagens, QStringList{"Informe o nome do cliente."});
    auto digita = [&](const char* nome, const QString& texto) {
        QWidget* w = Componente<TEdit>(nome)->Widget();
        ASSERT_TRUE(realinput::Activate(FormForma->Widget()));
        // The click puts the focus in the field before the keys are sent.
        realinput::Click(w, QPoint(5, 5));
        realinput::TypeTo(w, texto);
    };
    // The accented letters test the whole trip, from typed text through the script's byte strings
    // and back by FromAnsi.
    digita("EdNome", QStringLiteral("Açougue São José"));
    digita("EdEstado", "SP");
    clica();
    // Messages pile up over the test, so the second click's answer is at index 1; the size is
    // asserted first to keep that index valid.
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_EQ(mensagens[1], QStringLiteral("Cliente Açougue São José conferido: tudo certo."));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

} // namespace
