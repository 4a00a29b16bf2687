// The component list and the property grid of the real window.
#include "InspetorTeste.h"

#include "platform/controls/Buttons.h"
#include "platform/controls/ExtCtrls.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>

// Runs the property inspector against a surface holding Form1 and Button1, checking which
// components its list offers, which rows its grid shows and how an edit travels from editor to
// control and back to the grid. A usual path selects a component, clicks a row by its dotted path,
// puts text in the editor that appears, calls Sai and then compares control, cell and list.
// Selecting comes before clicking, because the rows belong to the selected component. List, grid
// and top row keep their state between the steps of a test.
TEST_F(InspetorTeste, ListShowsSurfaceAndComponentsSortedWithoutIconsOrDebugger)
{
    auto* icone = new TSpeedButton(forma);
    icone->SetName("SpeedButton1");
    icone->SetTag(65000);
    // This panel and the button tagged 65000 belong to the form like the others, yet neither may
    // turn up in the list expected below.
    auto* depurador = new TPanel(forma);
    depurador->SetName("atScriptDebugger1");
    auto* b10 = new TButton(forma);
    b10->SetName("Button10");
    auto* a = new TPanel(forma);
    a->SetName("Aviso");
    F().AtualizaListaComponentes();
    // The colon after Button1 has to sort ahead of the 0 in Button10. A comparison by character
    // code would reverse the two, as '0' is 48 and ':' is 58.
    EXPECT_EQ(Entradas(), QStringList({"Aviso: TPanel", "Button1: TButton", "Button10: TButton", "Form1: TForm"}));
    EXPECT_EQ(F().EComponentes->currentIndex(), 0);
    EXPECT_EQ(F().ComponenteSelecionado(), a);
}

TEST_F(InspetorTeste, GridShowsHeaderAndFontRowsIndentedUnderTheirObject)
{
    // False is no failure here: the rows read next are those of Button1.
    ASSERT_TRUE(F().SelecionaComponente("Button1", true) == false);
    EXPECT_EQ(F().GPropriedades->Cells(0, 0), "Propriedade");
    EXPECT_EQ(F().GPropriedades->Cells(1, 0), "Valor");
    const int r = Linha("Font");
    // Row 0 holds the column titles, so a property row lies below it. The test stops here
    // otherwise, since the loop reads eight cells from this row on.
    ASSERT_GT(r, 0);
    QStringList nomes;
    for (int i = r; i < r + 8; ++i) nomes << F().GPropriedades->Cells(0, i);
    EXPECT_EQ(nomes, QStringList({"Font", "   Charset", "   Color", "   Height", "   Name", "   Pitch", "   Size", "   Style"}));
    EXPECT_EQ(Valor("Font"), "TFont");
    EXPECT_EQ(Valor("Caption"), "Button1");
    EXPECT_EQ(F().GPropriedades->RowCount(), F().ListaPropriedades.size() + 1);

    ClicaLinha("Font");
    EXPECT_EQ(F().BarraStatus->currentMessage(), "Class(TFont)");
    ClicaLinha("Width");
    EXPECT_EQ(F().BarraStatus->currentMessage(), "Integer");
}

TEST_F(InspetorTeste, SelectingByNameFollowsTheForceRules)
{
    F().AtualizaListaComponentes();  // Button1 first
    EXPECT_TRUE(F().SelecionaComponente("Button1", false));
    // The result does not say whether the selection worked: Button1, already current after the
    // refresh, gives true, while Form1 gives false and is selected all the same.
    EXPECT_FALSE(F().SelecionaComponente("Form1", false));
    EXPECT_EQ(F().ComponenteSelecionado(), forma);
    EXPECT_EQ(Valor("Name"), "Form1");
    const QString antes = F().EComponentes->currentText();
    // An unknown name leaves the current entry alone, even when forced.
    EXPECT_FALSE(F().SelecionaComponente("Nada", true));
    EXPECT_EQ(F().EComponentes->currentText(), antes);
    EXPECT_EQ(F().IndiceComponente("Nada"), -1);
    EXPECT_EQ(F().IndiceComponente("Form1"), 1);
    EXPECT_EQ(F().IndiceComponente("form1"), -1);
}

TEST_F(InspetorTeste, RemovingByPrefixTakesFieldsAndLookAlikesExactTakesOne)
{
    F().AtualizaListaComponentes();
    for (const char* n : {"Query1", "Query1CODIGO", "Query10", "Query2"}) F().AdicionaComponente(n, "TX");
    // Names are unique in the list whatever the class, so this second Query1 is ignored and the
    // count stays at four.
    F().AdicionaComponente("Query1", "TOutro");  // the name is there already
    EXPECT_EQ(Entradas().filter("Query").size(), 4);
    // With false the name must match whole: Query1 goes, Query10 and Query1CODIGO stay.
    F().RemoveComponente("Query1", false);
    EXPECT_EQ(Entradas().filter("Query"), QStringList({"Query10: TX", "Query1CODIGO: TX", "Query2: TX"}));
    F().AdicionaComponente("Query1", "TX");
    // With true the name is a prefix, so Query1, Query1CODIGO and Query10 go together and Query2
    // is left.
    F().RemoveComponente("Query1", true);
    EXPECT_EQ(Entradas().filter("Query"), QStringList({"Query2: TX"}));
    EXPECT_EQ(F().EComponentes->currentText(), "Button1: TButton");
}

TEST_F(InspetorTeste, RenamingThroughTheNameRowReplacesTheEntry)
{
    F().SelecionaComponente("Button1", true);
    // The last part of this path is also Name, but it belongs to the font. Writing it must neither
    // report a rename nor touch the component's entry.
    ClicaLinha("Font.Name");
    F().EPropriedadeString->setText("Arial");
    Sai(F().EPropriedadeString);
    EXPECT_EQ(botao->Font()->Name(), "Arial");
    EXPECT_TRUE(renomeados.isEmpty());
    EXPECT_TRUE(Entradas().contains("Button1: TButton"));

    ClicaLinha("Name");
    ASSERT_TRUE(F().EPropriedadeString->isVisible());
    F().EPropriedadeString->setText("Button2");
    Sai(F().EPropriedadeString);
    EXPECT_EQ(botao->Name(), "Button2");
    EXPECT_EQ(Entradas(), QStringList({"Button2: TButton", "Form1: TForm"}));
    EXPECT_EQ(F().EComponentes->currentText(), "Button2: TButton");
    EXPECT_EQ(renomeados, QStringList({"Button1->Button2"}));
    EXPECT_EQ(Valor("Name"), "Button2");
}

TEST_F(InspetorTeste, IntegerRowTakesSevenButNotZeroZeroSevenAndReportsLetters)
{
    F().SelecionaComponente("Button1", true);
    ClicaLinha("Width");
    ASSERT_TRUE(F().EPropriedadeInteger->isVisible());
    auto* texto = F().EPropriedadeInteger->findChild<QLineEdit*>();
    // Text is kept if it reads back as typed. "007" would read back as "7", so the old width of 75
    // stays, and no message is added.
    texto->setText("007");
    Sai(F().EPropriedadeInteger);
    EXPECT_EQ(botao->Width(), 75);
    EXPECT_EQ(Valor("Width"), "75");
    EXPECT_TRUE(Mensagens().isEmpty());
    // The editor shows the stored value again: a second visit writes nothing.
    EXPECT_EQ(texto->text(), "75");
    Sai(F().EPropriedadeInteger);
    EXPECT_EQ(botao->Width(), 75);

    texto->setText("7");
    Sai(F().EPropriedadeInteger);
    EXPECT_EQ(botao->Width(), 7);
    EXPECT_EQ(Valor("Width"), "7");

    // Letters cannot become an integer at all, so this attempt ends in a message, unlike "007",
    // and the width of 7 survives.
    texto->setText("abc");
    Sai(F().EPropriedadeInteger);
    EXPECT_EQ(botao->Width(), 7);
    EXPECT_EQ(Valor("Width"), "7");
    ASSERT_EQ(Mensagens().size(), 1);
    EXPECT_TRUE(Mensagens()[0].startsWith("1: Erro na Atribuição da Propriedade \"Width\",para o Valor \"abc\","
                                          "no Componente \"Button1\".10-O Erro foi o Seguinte:\""))
        << Mensagens()[0].toStdString();
    EXPECT_TRUE(FormMensagens->isVisible());
}

TEST_F(InspetorTeste, SameRowStaysCurrentAfterTheControlMoves)
{
    F().SelecionaComponente("Button1", true);
    ClicaLinha("Top");
    // The control changes behind the inspector's back, so the grid is read again only after the
    // component has been selected anew.
    botao->SetBounds(40, 50, 75, 25);  // as a drag on the surface would
    F().SelecionaComponente("Button1", true);
    EXPECT_EQ(F().GPropriedades->Cells(0, F().GPropriedades->Row()), "Top");
    EXPECT_EQ(Valor("Top"), "50");
    EXPECT_EQ(Valor("Left"), "40");
}

TEST_F(InspetorTeste, ScrollBarMovesTheTopRowWithinItsRules)
{
    F().resize(F().width(), 300);
    F().SelecionaComponente("Button1", true);
    auto* g = F().GPropriedades;
    // Scrolling needs rows out of sight. The low window height set above provides them, and this
    // check stops the test if it does not.
    ASSERT_GT(g->RowCount(), g->VisibleRowCount() + 5);
    g->SetTopRow(1);
    F().ScrollBar1Scroll(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(g->TopRow(), 2);
    F().ScrollBar1Scroll(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(g->TopRow(), 2);  // the line up stops at 2
    g->SetTopRow(3);
    F().ScrollBar1Scroll(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(g->TopRow(), 2);
    F().ScrollBar1Scroll(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(g->TopRow(), 2 + F().ScrollBar1->pageStep());
    // A page is one row less than the grid shows. With 10 rows visible out of 30, the page is 9,
    // the top row goes from 2 to 11 and the maximum is 30 - 10 - 2 = 18.
    EXPECT_EQ(F().ScrollBar1->pageStep(), g->VisibleRowCount() - 1);
    EXPECT_EQ(F().ScrollBar1->maximum(), g->RowCount() - g->VisibleRowCount() - 2);
}

TEST_F(InspetorTeste, ShowPlacesTheWindowUnderTheProjectWindow)
{
    int l = 0, t = 0, r = 0, b = 0;
    AreaDeTrabalho(l, t, r, b);
    // A window manager places windows by its own rules (title bars, work area).
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) EXPECT_EQ(F().pos(), QPoint(l, 90));
    // On a real display the size asked for arrives with the window manager's
    // configure notice, which may come after the window is shown.
    QTest::qWaitFor([&] { return F().width() == 3 * 90 + 4 && F().height() == b - 90; }, 3000);
    EXPECT_EQ(F().width(), 3 * 90 + 4);
    EXPECT_EQ(F().height(), b - 90);
    EXPECT_EQ(F().windowTitle(), "Editor de Propriedades");
    EXPECT_EQ(F().TextoConsultaTabela, "A consulta ou Tabela ");
    F().hide();
    // The language is changed while the window is hidden, because its texts are taken anew when it
    // is shown.
    projeto.idioma = 1033;
    F().show();
    EXPECT_EQ(F().TextoSemDataSource, "dosen\"t have DataSource link");
}

TEST_F(InspetorTeste, ScreenshotOfAButtonsProperties)
{
    F().SelecionaComponente("Button1", true);
    const QString pasta = QStringLiteral(VELMORA_BINARY_DIR "/screenshots");
    QDir().mkpath(pasta);
    // One picture per kind of editor: text, spin, check list.
    for (const char* caminho : {"Caption", "Width", "Font.Style"}) {
        ClicaLinha(caminho);
        // Puts the row four below the top one, so row 12 gives top row 8. The lower bound of 1
        // keeps row 3 from asking for a negative top row. The editor is then placed again, since
        // the scroll moved its row.
        F().GPropriedades->SetTopRow(std::max(1, Linha(caminho) - 4));
        F().MostraEditor(Linha(caminho));
        const QImage img = F().grab().toImage();
        ASSERT_FALSE(img.isNull());
        EXPECT_TRUE(img.save(pasta + "/inspetor_" + QString(caminho).remove('.') + ".png"));
    }
    F().GPropriedades->SetTopRow(1);
    ClicaLinha("Caption");
    EXPECT_TRUE(F().EPropriedadeString->isVisible());
    EXPECT_TRUE(F().grab().toImage().save(pasta + "/inspetor_botao.png"));
}
