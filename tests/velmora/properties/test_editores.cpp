// Which editor a row gets and how each one hands its value back.
#include "InspetorTeste.h"

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "velmora/properties/BoxStrings.h"

#include <QComboBox>
#include <QFontDialog>
#include <QTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>

namespace {
QStringList Itens(QComboBox* c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
    return l;
}
// With marcados false it lists the items that are not fully ticked, in list order, so two calls
// split the whole list between them.
QStringList Marcados(QListWidget* l, bool marcados = true)
{
    QStringList r;
    for (int i = 0; i < l->count(); ++i)
        if ((l->item(i)->checkState() == Qt::Checked) == marcados) r << l->item(i)->text();
    return r;
}
} // namespace

TEST_F(InspetorTeste, AlignGetsAComboOfItsValuesInOrdinalOrder)
{
    auto* painel = new TPanel(forma);
    painel->SetName("Panel1");
    painel->SetParent(forma);
    F().AtualizaListaComponentes();
    F().SelecionaComponente("Panel1", true);
    ClicaLinha("Align");
    ASSERT_TRUE(F().CPropriedadeCombo->isVisible());
    EXPECT_FALSE(F().EPropriedadeString->isVisible());
    EXPECT_EQ(Itens(F().CPropriedadeCombo), rtti::TypeOf<TAlign>()->enumNames);
    EXPECT_EQ(F().CPropriedadeCombo->currentText(), "alNone");
    // Wrong only in its letter case, the text is refused when the focus leaves, and the property
    // stays alNone. Names must match exactly.
    F().CPropriedadeCombo->setEditText("altop");
    Sai(F().CPropriedadeCombo);
    EXPECT_EQ(painel->Align(), alNone);
    F().CPropriedadeCombo->setEditText("alTop");
    Sai(F().CPropriedadeCombo);
    EXPECT_EQ(painel->Align(), alTop);
    EXPECT_EQ(Valor("Align"), "alTop");

    // One click on the row, and a value is typed into the drop-down as into
    // a text row.
    ClicaLinha("Tag");
    // The Tag row is visited first so that this click really changes rows and opens the drop-down
    // afresh.
    ClicaLinha("Align");
    ASSERT_TRUE(QTest::qWaitFor([&] { return F().CPropriedadeCombo->hasFocus(); }, 2000));
    // The keys are sent to the grid and still reach the drop-down. Its text ends as exactly
    // "alBottom", so typing replaced the earlier "alTop" rather than adding to it.
    realinput::TypeTo(F().GPropriedades, "alBottom");
    EXPECT_EQ(F().CPropriedadeCombo->currentText(), "alBottom");
    // Return commits the value by itself; no move of the focus is needed here as it was with Sai.
    realinput::KeyTo(F().GPropriedades, Qt::Key_Return);
    EXPECT_EQ(painel->Align(), alBottom);
}

TEST_F(InspetorTeste, FontStyleGetsAFourItemCheckListAndUntickingAllWritesEmpty)
{
    botao->Font()->SetStyle({fsBold});
    F().SelecionaComponente("Button1", true);
    ClicaLinha("Font.Style");
    auto* lista = F().EPropriedadeLista;
    ASSERT_TRUE(lista->isVisible());
    EXPECT_EQ(lista->count(), 4);
    EXPECT_EQ(Marcados(lista), QStringList({"fsBold"}));
    EXPECT_EQ(Marcados(lista, false), QStringList({"fsItalic", "fsUnderline", "fsStrikeOut"}));
    // Thirteen pixels for each of the four items and four more in all, 56, so the list shows every
    // item without scrolling.
    EXPECT_EQ(lista->height(), 13 * 4 + 4);
    // Item 2 is fsUnderline. Ticking it changes only the list; the property is written when Sai
    // takes the focus away, and keeps the fsBold it already had.
    lista->item(2)->setCheckState(Qt::Checked);
    Sai(lista);
    EXPECT_EQ(botao->Font()->Style(), TFontStyles({fsBold, fsUnderline}));
    EXPECT_EQ(Valor("Font.Style"), "[fsBold,fsUnderline]");
    // An empty set is a value to be written like any other, shown as "[]", and must not be taken
    // for no answer.
    for (int i = 0; i < lista->count(); ++i) lista->item(i)->setCheckState(Qt::Unchecked);
    Sai(lista);
    EXPECT_TRUE(botao->Font()->Style().Empty());
    EXPECT_EQ(Valor("Font.Style"), "[]");
}

TEST_F(InspetorTeste, ColourDialogOpensOnlyFromColourRows)
{
    int aberturas = 0;
    // Takes the place of the real dialog: it counts the opening, picks a colour and returns true
    // as an accepted dialog would. The cast relies on colour dialogs being the only ones this test
    // opens.
    TCommonDialog::ExecuteRoutine = [&](TCommonDialog& d) {
        ++aberturas;
        static_cast<TColorDialog&>(d).SetColor(0x00FF00);
        return true;
    };
    F().SelecionaComponente("Button1", true);
    auto duploClique = [&] {
        // The number box holds a line edit that covers its text, and that inner widget is the one
        // a person's double click lands on.
        QWidget* linha = F().EPropriedadeInteger->findChild<QLineEdit*>();
        realinput::DoubleClick(linha, linha->rect().center());
    };
    // Width uses the same number box as the colour rows, so a count still at 0 shows that the
    // row's type, not the editor, decides whether the dialog opens.
    ClicaLinha("Width");
    duploClique();
    EXPECT_EQ(aberturas, 0);
    ClicaLinha("Font.Color");
    ASSERT_TRUE(F().EPropriedadeInteger->isVisible());
    duploClique();
    EXPECT_EQ(aberturas, 1);
    EXPECT_EQ(botao->Font()->Color(), 0x00FF00);
    // The grid shows the colour as a decimal number: 0x00FF00 reads "65280".
    EXPECT_EQ(Valor("Font.Color"), QString::number(0x00FF00));
    F().SelecionaComponente("Form1", true);
    ClicaLinha("Color");
    duploClique();
    EXPECT_EQ(aberturas, 2);
    EXPECT_EQ(forma->Color(), 0x00FF00);
}

TEST_F(InspetorTeste, ClassRowsShowTheClassNameDisabledWithTheirDialogButton)
{
    F().SelecionaComponente("Button1", true);
    ClicaLinha("Font");
    // The class name is there to be read only; a font is changed through the dialog button or
    // through its own sub-rows such as Font.Style.
    EXPECT_TRUE(F().EPropriedadeString->isVisible());
    EXPECT_FALSE(F().EPropriedadeString->isEnabled());
    EXPECT_EQ(F().EPropriedadeString->text(), "TFont");
    ASSERT_TRUE(F().PPropriedade->isVisible());
    TFont escolhida;
    escolhida.SetName("Courier New");
    escolhida.SetStyle({fsItalic});
    TCommonDialog::ExecuteRoutine = [&](TCommonDialog& d) {
        auto& dialogo = static_cast<TFontDialog&>(d);
        // Checked before SetFont below, while the dialog still holds the font it was opened with.
        EXPECT_EQ(dialogo.Font()->Name(), botao->Font()->Name());  // starts from the property's font
        dialogo.SetFont(&escolhida);
        return true;
    };
    F().BBotaoDialogo->click();
    EXPECT_EQ(botao->Font()->Name(), "Courier New");
    EXPECT_EQ(botao->Font()->Style(), TFontStyles({fsItalic}));

    ClicaLinha("Constraints");
    EXPECT_FALSE(F().PPropriedade->isVisible());  // no dialog for other classes
}

TEST_F(InspetorTeste, ReferenceRowOffersTheSurfaceComponentsOfItsClass)
{
    auto* menu = new TPopupMenu(forma);
    menu->SetName("PopupMenu1");
    // A component of another class on the same surface, there to prove that the drop-down leaves
    // it out.
    auto* outro = new TButton(forma);
    outro->SetName("Button3");
    F().AtualizaListaComponentes();
    F().SelecionaComponente("Button1", true);
    ClicaLinha("PopupMenu");
    ASSERT_TRUE(F().CPropriedadeCombo->isVisible());
    EXPECT_EQ(Itens(F().CPropriedadeCombo), QStringList({"PopupMenu1"}));
    // Choosing an entry does not write the reference yet; leaving the drop-down does.
    F().CPropriedadeCombo->setCurrentIndex(0);
    Sai(F().CPropriedadeCombo);
    EXPECT_EQ(botao->PopupMenu(), menu);
    EXPECT_EQ(Valor("PopupMenu"), "PopupMenu1");
}

TEST_F(InspetorTeste, ListBoxItemsRowOpensTheStringListDialog)
{
    auto* lista = new TListBox(forma);
    lista->SetName("ListBox1");
    lista->SetParent(forma);
    // The lines are parted by CR LF here but reach the dialog's text box with plain line feeds,
    // and the three lines given back become three items.
    lista->Items()->SetText("um\r\ndois");
    F().AtualizaListaComponentes();
    F().SelecionaComponente("ListBox1", true);
    QString mostrado;
    // Answers the dialog without showing it. The cast to a reference throws if any other dialog is
    // opened, so a wrong one cannot pass unnoticed.
    ExecutaModalRotina = [&](QDialog& d) {
        auto& caixa = dynamic_cast<TBoxStrings&>(d);
        mostrado = caixa.MStrings->toPlainText();
        caixa.MStrings->setPlainText("a\nb\nc");
        return int(QDialog::Accepted);
    };
    F().EditaItens();
    // No row was clicked, so EditaItens must have moved to the Items row itself. Grid rows count
    // from 1 and the property list from 0, hence the subtraction.
    EXPECT_EQ(F().ListaPropriedades.value(F().GPropriedades->Row() - 1), "Items");
    EXPECT_EQ(mostrado, "um\ndois");
    EXPECT_EQ(lista->Items()->ToStringList(), QStringList({"a", "b", "c"}));
}

TEST_F(InspetorTeste, FontDialogWithOnlyANewSizeKeepsTheFamilyAndTheGridShowsTheSize)
{
    botao->Font()->SetName("Arial");  // not installed here: the dialog shows its nearest family
    botao->Font()->SetSize(8);
    F().SelecionaComponente("Button1", true);
    ClicaLinha("Font");
    ASSERT_TRUE(F().PPropriedade->isVisible());
    int alteracoes = 0;
    projeto.alterou = [&] { ++alteracoes; };
    TCommonDialog::ExecuteRoutine = nullptr;  // the real font dialog, answered as a person would
    // Queued before the click because the click does not return until the dialog closes; the timer
    // fires inside the dialog's own event loop, when it is the active modal widget.
    QTimer::singleShot(0, [] {
        auto* dialogo = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialogo, nullptr);
        // Starting from the dialog's current font changes the size alone. That font may carry a
        // substitute family, which must not be written over "Arial".
        QFont f = dialogo->currentFont();
        f.setPointSize(16);
        dialogo->setCurrentFont(f);
        dialogo->accept();
    });
    F().BBotaoDialogo->click();
    EXPECT_EQ(botao->Font()->Name(), "Arial");
    EXPECT_EQ(botao->Font()->Size(), 16);
    EXPECT_EQ(Valor("Font.Size"), "16");
    // Accepting the dialog is reported as one change, not one for each part of the font.
    EXPECT_EQ(alteracoes, 1);
}

TEST_F(InspetorTeste, OnlyAcceptedWritesMarkTheSurfaceChanged)
{
    int alteracoes = 0;
    projeto.alterou = [&] { ++alteracoes; };
    F().SelecionaComponente("Button1", true);
    // The last field is the running total of changes, not the count for that row: 1, 1, 1 and then
    // 2.
    const struct { const char* linha; const char* texto; int esperado; } casos[] = {
        {"Caption", "Gravar", 1},
        {"Caption", "Gravar", 1},  // the same value again changes nothing
        {"Width", "abc", 1},       // refused
        {"Width", "120", 2},
    };
    for (const auto& c : casos) {
        ASSERT_TRUE(realinput::Activate(&F()));
        ClicaLinha(c.linha);
        // The row's own editor, once it shows (a number row has the number box).
        const bool numero = QByteArray(c.linha) == "Width";
        // The box as a whole is what shows and takes the focus, while the line edit inside it
        // takes the click and the text; for Caption both are the same widget.
        QWidget* quadro = numero ? static_cast<QWidget*>(F().EPropriedadeInteger) : F().EPropriedadeString;
        ASSERT_TRUE(QTest::qWaitFor([&] { return quadro->isVisible(); }, 2000)) << c.linha;
        QLineEdit* editor = numero ? F().EPropriedadeInteger->findChild<QLineEdit*>() : F().EPropriedadeString;
        realinput::Click(editor, editor->rect().center());
        // As a person waits for the caret: on a busy display the focus comes a little later.
        const auto temFoco = [&] {
            QWidget* f = QApplication::focusWidget();
            return f && (f == quadro || quadro->isAncestorOf(f));
        };
        ASSERT_TRUE(QTest::qWaitFor(temFoco, 5000)) << c.linha << " = " << c.texto;
        // With everything selected, the typed text replaces the old value instead of being put
        // into it.
        editor->selectAll();
        // No target is named for these keys, which is why the focus had to be settled first.
        realinput::Type(QString::fromUtf8(c.texto));
        realinput::Key(Qt::Key_Return);
        EXPECT_EQ(alteracoes, c.esperado) << c.linha << " = " << c.texto;
    }
    EXPECT_EQ(botao->Caption(), "Gravar");
    EXPECT_EQ(botao->Width(), 120);
}

// What the editor shows of each value, and the keys after one click on a row.
TEST_F(InspetorTeste, OneClickTypesChangedValuesBoldColoursWithASwatchAndARealDialogButton)
{
    F().SelecionaComponente("Button1", true);
    const auto negrito = [&](const QString& caminho) {
        return F().GPropriedades->item(Linha(caminho) - 1, 1)->font().bold();
    };
    EXPECT_TRUE(negrito("Left"));  // no default: written on save
    EXPECT_FALSE(negrito("Tag"));
    EXPECT_FALSE(negrito("Cursor"));
    EXPECT_TRUE(F().GPropriedades->item(Linha("Tag") - 1, 1)->icon().isNull());

    // One click, and the keys go to the row's editor with its text selected.
    ClicaLinha("Tag");
    QLineEdit* linha = F().EPropriedadeInteger->findChild<QLineEdit*>();
    ASSERT_TRUE(linha && linha->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return linha->hasFocus(); }, 2000));
    realinput::TypeTo(F().GPropriedades, "37");
    realinput::KeyTo(F().GPropriedades, Qt::Key_Return);
    EXPECT_EQ(botao->Tag(), 37);
    EXPECT_TRUE(negrito("Tag"));
    EXPECT_EQ(Valor("Tag"), "37");

    // Up and down carry the typing to the next row's editor.
    ClicaLinha("Left");
    const int antes = F().GPropriedades->Row();
    // The value typed after going down and up again must land in Left, so the editor has to follow
    // the grid's row both ways.
    realinput::KeyTo(F().GPropriedades, Qt::Key_Down);
    EXPECT_EQ(F().GPropriedades->Row(), antes + 1);
    realinput::KeyTo(F().GPropriedades, Qt::Key_Up);
    EXPECT_EQ(F().GPropriedades->Row(), antes);
    ASSERT_TRUE(QTest::qWaitFor([&] { return linha->hasFocus(); }, 2000));
    realinput::TypeTo(F().GPropriedades, "21");
    realinput::KeyTo(F().GPropriedades, Qt::Key_Return);
    EXPECT_EQ(botao->Left(), 21);

    // A colour shows its swatch beside the number, which stays the value.
    F().SelecionaComponente("Form1", true);
    // The colour is set directly on the form, behind the editor's back, so the form is selected
    // again and the cell looked up only after that.
    forma->SetColor(0x0000FF);
    F().SelecionaComponente("Form1", true);
    const QTableWidgetItem* cor = F().GPropriedades->item(Linha("Color") - 1, 1);
    ASSERT_FALSE(cor->icon().isNull());
    EXPECT_EQ(cor->text(), QString::number(0x0000FF));
    const QImage amostra = cor->icon().pixmap(8, 8).toImage();
    // The lowest byte of the number is red, so 0x0000FF is written "255" and painted as pure red,
    // not blue.
    EXPECT_EQ(amostra.pixelColor(amostra.width() / 2, amostra.height() / 2), QColor(0xFF, 0, 0));

    // A set's check list drops open on a click on its row, never by itself
    // on a fresh selection, where it would hide the rows below.
    F().SelecionaComponente("Button1", true);
    ClicaLinha("Anchors");
    EXPECT_TRUE(F().EPropriedadeLista->isVisible());
    // Passing through the form makes the return to the button a fresh selection, though the
    // button's last clicked row was Anchors.
    F().SelecionaComponente("Form1", true);
    F().SelecionaComponente("Button1", true);
    EXPECT_FALSE(F().EPropriedadeLista->isVisible());
    ClicaLinha("Anchors");
    EXPECT_TRUE(F().EPropriedadeLista->isVisible());

    // The "..." button is a real button as tall as the row.
    ClicaLinha("Font");
    ASSERT_TRUE(F().BBotaoDialogo->isVisible());
    EXPECT_FALSE(F().BBotaoDialogo->autoRaise());
    EXPECT_GE(F().BBotaoDialogo->height(), F().GPropriedades->rowHeight(Linha("Font") - 1));
    EXPECT_GE(F().BBotaoDialogo->width(), 20);
    const QRect celula = F().GPropriedades->CellRect(1, Linha("Font"));
    const int direita = F().PPropriedade->mapToGlobal(QPoint(F().PPropriedade->width(), 0)).x();
    // Both edges are taken to screen coordinates because the panel and the cell are measured in
    // different widgets. topRight gives the last pixel inside the cell, so 1 is added to get its
    // outer edge.
    EXPECT_NEAR(direita, F().GPropriedades->viewport()->mapToGlobal(celula.topRight()).x() + 1, 3);
}
