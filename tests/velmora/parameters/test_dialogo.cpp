// The parameters dialog driven by a person: value rows built in list order
// with the widths and inputs of their types, values typed and kept with OK,
// Cancel giving false; a parameter defined on the definitions page.
#include "velmora/dialogs/BoxMensagem.h"
#include "velmora/parameters/UParametrosAceita.h"

#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/dbcontrols/DBCtrls.h"
#include "support/QtGTest.h"
#include "support/RealInput.h"

#include <QCalendarWidget>
#include <QDir>
#include <QTableView>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The rows at 24 and 25 sit on either side of the widest String: 24 gives 199, 25 gives 201. A
// size of 0 also gets 201, and so does a String with items, even at size 3, because the item list
// overrides the size. The other types are tried with size 0, and a type name the function does not
// know still gets a width, 121.
TEST(LarguraEntrada, PorTipoETamanho)
{
    struct Caso { const char* tipo; int tamanho; bool itens; int largura; };
    const Caso casos[] = {
        {"String", 24, false, 199}, {"String", 25, false, 201}, {"String", 1, false, 13}, {"String", 0, false, 201},
        {"String", 2, false, 23},   {"String", 3, true, 201},   {"Inteiro", 0, false, 45}, {"Valor", 0, false, 93},
        {"Data", 0, false, 90},     {"Hora", 0, false, 53},     {"Data e Hora", 0, false, 113}, {"Outro", 0, false, 121},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TBoxParametros::LarguraEntrada(c.tipo, c.tamanho, c.itens), c.largura) << c.tipo << " " << c.tamanho;
}

// Each test works in its own temporary folder, because the tables are read and written by bare
// file name in the current directory. A test first queues its user actions with QuandoAbrir, then
// calls the function that shows the dialog, and afterwards reads the saved file through Valor.
class Dialogo : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitApplication();
        ASSERT_TRUE(dir_.isValid());
        antes_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
        anterior_ = MensagemSimplesRotina;
        // The lambda holds a pointer to this fixture, so TearDown has to put the old routine back
        // before the fixture is destroyed.
        MensagemSimplesRotina = [this](const QString& t) { mensagens_ << t; };
        // Definitions and a values file as earlier sessions left them.
        TClientDataSet dados(nullptr);
        dados.FieldDefs()->Add("Ano", ftInteger);
        dados.CreateDataSet();
        dados.Append();
        dados.Post();
        // The values file must exist before Abre, which returns false without it. One posted
        // record with an empty Ano is enough.
        dados.SaveToFile("P_ParametrosDados.cds");
        TParametrosTabelas t;
        ASSERT_TRUE(t.Abre());
        // The two items make this row a drop-down list in the dialog. The definitions below pass
        // an empty list, and Vencimento is expected as a plain edit.
        t.Inclui("Situacao", "Situação do título", "String", {"Aberto", "Pago"});
        t.Inclui("Vencimento", "Vencimento", "Data", {});
        t.Inclui("Quantia", "Quantia", "Valor", {});
        t.Salva();
        ASSERT_TRUE(mensagens_.isEmpty()) << mensagens_.join("\n").toStdString();
    }
    void TearDown() override
    {
        MensagemSimplesRotina = anterior_;
        QDir::setCurrent(antes_);
    }
    // Runs `passo` on the dialog once it is up.
    static void QuandoAbrir(std::function<void(TBoxParametros&)> passo)
    {
        QTimer::singleShot(0, [passo] {
            QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
            auto* box = dynamic_cast<TBoxParametros*>(TControl::FromWidget(QApplication::activeModalWidget()));
            // Closing the unexpected window lets the modal call return, so the test fails here
            // instead of hanging.
            if (!box) {
                ADD_FAILURE() << "no parameters dialog";
                QApplication::activeModalWidget()->close();
                return;
            }
            passo(*box);
        });
    }
    // Loads a fresh data set from disk, so the checks see what OK wrote and not what the dialog
    // held in memory.
    static QVariant Valor(const QString& campo)
    {
        TClientDataSet dados(nullptr);
        dados.LoadFromFile("P_ParametrosDados.cds");
        return dados.FieldByName(campo)->Value();
    }
    QTemporaryDir dir_;
    QString antes_;
    QStringList mensagens_;
    std::function<void(const QString&)> anterior_;
};

TEST_F(Dialogo, ValoresEmLinhasNaOrdemDaListaGuardadosComOk)
{
    QStringList vistos;
    QuandoAbrir([&vistos](TBoxParametros& box) {
        EXPECT_EQ(box.Caption(), "Vendas do Mês");
        // Each labelled row becomes label@top:entry/width, for example LSituacao@2:ESituacao/201,
        // so one list comparison covers order, position and width.
        for (const auto& l : box.Linhas)
            if (l.Rotulo) vistos << l.Rotulo->Name() + "@" + QString::number(l.Rotulo->Top()) + ":"
                                  + (l.Entrada ? l.Entrada->Name() + "/" + QString::number(l.Entrada->Width()) : "");
        auto* combo = dynamic_cast<TDBComboBox*>(box.FindComponent("ESituacao"));
        // The null test comes first, so a missing or differently typed component fails the check
        // without being dereferenced.
        EXPECT_TRUE(combo && combo->Style() == csDropDownList && combo->Items()->Count() == 2);
        auto* data = dynamic_cast<TDBEdit*>(box.FindComponent("EVencimento"));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->Hint(), "Informe\nVencimento\nno Formato dd/mm/aaaa\nVencimento");
        realinput::Click(data->Widget(), QPoint(10, 10));
        realinput::TypeTo(data->Widget(), "31/12/2024");
        realinput::Click(box.BOk->Widget(), QPoint(20, 20));
    });
    EXPECT_TRUE(AceitaParametros("Vendas do Mês", {"Situacao", "SemDefinicao", "Vencimento"}));
    // SemDefinicao has no definition and yields no labelled row. Situacao is 201 wide because it
    // has items, and Vencimento 90 because it is a Data, as in the width table above.
    EXPECT_EQ(vistos, QStringList({"LSituacao@2:ESituacao/201", "LVencimento@30:EVencimento/90"}));
    EXPECT_EQ(Valor("Vencimento").toDate(), QDate(2024, 12, 31));
}

// The date row's calendar button drops a calendar; the day clicked there is
// the parameter's value.
TEST_F(Dialogo, DataEscolhidaNoCalendario)
{
    // Filled in while AceitaParametros is blocked. It stays invalid if the steps stop early, which
    // the ASSERT after the dialog catches.
    QDate esperada;
    QuandoAbrir([&esperada](TBoxParametros& box) {
        auto* data = dynamic_cast<TDBEdit*>(box.FindComponent("EVencimento"));
        ASSERT_NE(data, nullptr);
        auto* botao = data->Widget()->findChild<QToolButton*>("BCalendario");
        ASSERT_NE(botao, nullptr);
        EXPECT_TRUE(botao->isVisible());
        // QRect::right() is the last column covered, so width - 2 leaves one free column at the
        // edge: in an entry 90 wide the button ends at column 88 and column 89 stays free.
        EXPECT_EQ(botao->geometry().right(), data->Widget()->width() - 2);
        realinput::Click(botao, QPoint(botao->width() / 2, botao->height() / 2));
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        auto* calendario = QApplication::activePopupWidget()->findChild<QCalendarWidget*>("Calendario");
        ASSERT_NE(calendario, nullptr);
        auto* vista = calendario->findChild<QTableView*>();
        ASSERT_NE(vista, nullptr);
        QTRY_VERIFY(vista->isVisible());
        // Day 20 of the month shown: the first cell reading "20" below the day names.
        QModelIndex dia;
        // Row 0 holds the day names. The number 20 cannot come from a neighbouring month, which
        // only lends its last or first days to fill the grid.
        for (int r = 1; r < vista->model()->rowCount() && !dia.isValid(); ++r)
            for (int c = 0; c < vista->model()->columnCount() && !dia.isValid(); ++c)
                if (vista->model()->index(r, c).data().toString() == "20") dia = vista->model()->index(r, c);
        ASSERT_TRUE(dia.isValid());
        // Read before the click, while the calendar is still open.
        esperada = QDate(calendario->yearShown(), calendario->monthShown(), 20);
        // visualRect gives viewport coordinates, so the click goes to the viewport and not to the
        // view.
        realinput::Click(vista->viewport(), vista->visualRect(dia).center());
        // An open popup takes the mouse, so OK is clicked only once it has gone.
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        realinput::Click(box.BOk->Widget(), QPoint(20, 20));
    });
    EXPECT_TRUE(AceitaParametros("Vencimento", {"Vencimento"}));
    ASSERT_TRUE(esperada.isValid());
    EXPECT_EQ(Valor("Vencimento").toDate(), esperada);
}

TEST_F(Dialogo, CancelaDevolveFalsoEListaVaziaNemMostra)
{
    // No step is queued here: a dialog shown for the empty list would have nobody to close it.
    EXPECT_TRUE(AceitaParametros("Nada", {}));
    QuandoAbrir([](TBoxParametros& box) { realinput::Click(box.BCancela->Widget(), QPoint(20, 20)); });
    EXPECT_FALSE(AceitaParametros("Vendas", {"Quantia"}));
}

TEST_F(Dialogo, DefinicaoNovaPelaPaginaDeManutencao)
{
    QuandoAbrir([](TBoxParametros& box) {
        EXPECT_EQ(box.Caption(), "Parâmetros");
        realinput::Click(box.ENome->Widget(), QPoint(10, 10));
        // Cleared so that the typed text becomes the whole name and is not added to what the box
        // already holds.
        box.ENome->SetText(QString());
        realinput::TypeTo(box.ENome->Widget(), "Filial");
        box.EDescricao->SetText(QString());
        realinput::Click(box.EDescricao->Widget(), QPoint(10, 10));
        realinput::TypeTo(box.EDescricao->Widget(), "Filial da venda");
        box.ETipo->SetItemIndex(1);  // Inteiro
        realinput::Click(box.BIncluir->Widget(), QPoint(20, 15));
        // The new row is there as soon as the definition is included, before OK.
        EXPECT_NE(box.FindComponent("EFilial"), nullptr);
        realinput::Click(box.BOk->Widget(), QPoint(20, 20));
    });
    EXPECT_EQ(ManutencaoParametros(), 1);
    // A second set of tables reads the files again, which shows that the definition and its
    // Integer column were both saved.
    TParametrosTabelas t;
    ASSERT_TRUE(t.Abre());
    ASSERT_TRUE(t.Localiza("Filial"));
    EXPECT_EQ(t.P_ParametrosNomes->FieldByName("Descricao")->AsString(), "Filial da venda");
    EXPECT_EQ(t.P_ParametrosDados->FieldByName("Filial")->DataType(), ftInteger);
    EXPECT_TRUE(mensagens_.isEmpty()) << mensagens_.join("\n").toStdString();
}

} // namespace
