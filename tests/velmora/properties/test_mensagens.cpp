// The messages window.
#include "InspetorTeste.h"

// Checks how the messages window numbers, places and repeats its lines, and how the hub passes
// calls to it and to the inspector. AdicionaMensagem also brings the window up, so tests hide or
// close it first to see that happen. The last test deletes both windows and calls the hub again,
// which must then cope without them.
TEST_F(InspetorTeste, MessagesAreNumberedOnOneLineEachAndTheLastSelected)
{
    FormMensagens->hide();
    // Line breaks are dropped with nothing put in their place, so "um" and "dois" join as
    // "umdois".
    FormMensagens->AdicionaMensagem("um\r\ndois\r\n");
    EXPECT_TRUE(FormMensagens->isVisible());
    // Closing keeps the lines already there: the next message is number 2, not 1.
    FormMensagens->close();
    FormMensagens->AdicionaMensagem("tres");
    FormMensagens->AdicionaMensagem("quatro\n");
    EXPECT_TRUE(FormMensagens->isVisible());
    EXPECT_EQ(Mensagens(), QStringList({"1: umdois", "2: tres", "3: quatro"}));
    EXPECT_EQ(FormMensagens->LMensagens->currentRow(), 2);
}

TEST_F(InspetorTeste, MessagesWindowSitsAtTheBottomRightOfTheInspector)
{
    FormMensagens->AdicionaMensagem("x");
    int l = 0, t = 0, r = 0, b = 0;
    AreaDeTrabalho(l, t, r, b);
    const QRect janela = FormMensagens->frameGeometry();
    EXPECT_EQ(janela.left(), F().x() + F().frameGeometry().width());
    // Top plus height is used because QRect::bottom() is one pixel less.
    EXPECT_EQ(janela.top() + janela.height(), b);
    EXPECT_EQ(janela.left() + janela.width(), r);
}

TEST_F(InspetorTeste, DoubleClickShowsTheSelectedLineInTheErrorBox)
{
    QStringList mostrados;
    const RotinaMensagem antes = MensagemErroRotina;
    MensagemErroRotina = [&](const QString& titulo, const QString& texto, bool beep) {
        mostrados << titulo + "|" + texto + (beep ? "|beep" : "");
    };
    FormMensagens->AdicionaMensagem("falhou");
    // With no line selected, the double click must show nothing.
    FormMensagens->LMensagens->clearSelection();
    FormMensagens->LMensagensDblClick();
    EXPECT_TRUE(mostrados.isEmpty());
    FormMensagens->LMensagens->setCurrentRow(0);
    FormMensagens->LMensagensDblClick();
    EXPECT_EQ(mostrados, QStringList({"ERRO|1: falhou|beep"}));
    // The routine is global and its replacement refers to a local list, so it is put back before
    // that list goes.
    MensagemErroRotina = antes;
}

// The other windows reach the property editor and the messages window only
// through the hub, and only while they exist.
TEST_F(InspetorTeste, TheHubReachesTheEditorAndTheMessagesWhileTheyExist)
{
    IPropriedades& editor = Ferramentas().Propriedades();
    editor.AtualizaListaComponentes();
    EXPECT_EQ(Entradas(), QStringList({"Button1: TButton", "Form1: TForm"}));
    auto* rotulo = new TLabel(forma);
    rotulo->SetName("Label1");
    editor.AdicionaComponente("Label1", "TLabel");
    editor.SelecionaComponente("Label1", true);
    EXPECT_EQ(F().EComponentes->currentText(), "Label1: TLabel");
    EXPECT_EQ(editor.ComponenteSelecionado(), rotulo);
    editor.RemoveComponente("Label1", false);
    EXPECT_EQ(Entradas(), QStringList({"Button1: TButton", "Form1: TForm"}));
    editor.Fecha();
    EXPECT_FALSE(F().isVisible());
    editor.Mostra();
    EXPECT_TRUE(F().isVisible());

    FormMensagens->hide();
    Ferramentas().Mensagens().AdicionaMensagem("pelo hub");
    EXPECT_TRUE(FormMensagens->isVisible());
    EXPECT_EQ(Mensagens(), QStringList{"1: pelo hub"});

    delete FormPropriedades;
    // The hub's callers may go on after the windows are gone, so the pointers are cleared along
    // with the deletion; a stale one would still look like a window.
    FormPropriedades = nullptr;
    delete FormMensagens;
    FormMensagens = nullptr;
    // The stand-ins now: nothing is listed, and the selection is the surface's own lookup.
    Ferramentas().Propriedades().AdicionaComponente("Label1", "TLabel");
    Ferramentas().Propriedades().SelecionaComponente("Label1", true);
    // Nothing was listed this time. The label is found because it still exists on the surface
    // under that name.
    EXPECT_EQ(Ferramentas().Propriedades().ComponenteSelecionado(), rotulo);
    Ferramentas().Mensagens().AdicionaMensagem("sem janela");
}
