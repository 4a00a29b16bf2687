// The language controller of a window: texts applied on creation and on each
// change of language, the window's own texts back for what a language lacks,
// components reached through their owner, and names it could not find said.
#include "platform/controls/Menus.h"
#include "platform/i18n/ControladorIdioma.h"
#include "platform/i18n/Idiomas.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// A plain window with no controller of its own. The object names are the keys of the language
// files: L1 is reached by L1.Caption in the section named after the window.
struct Janela : QWidget {
    QLabel* L1;
    QPushButton* B1;
    QGroupBox* G1;
    QAction* A1;
    Janela()
    {
        setObjectName("Janela");
        setWindowTitle("Janela de Teste");
        L1 = new QLabel("Nome:", this);
        L1->setObjectName("L1");
        B1 = new QPushButton("&Salvar", this);
        B1->setObjectName("B1");
        B1->setToolTip("Salva a forma");
        G1 = new QGroupBox("Opções", this);
        G1->setObjectName("G1");
        auto* m = new QMenu(this);
        // The action belongs to the menu, not directly to the window, so finding it takes a search
        // below the first level of children.
        A1 = m->addAction("&Sair");
        A1->setObjectName("A1");
    }
};

class Controlador : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    void SetUp() override
    {
        Escreve("en.lng", "[Idioma]\nId=1033\nNome=English\n[Janela]\nCaption=Test Window\nL1.Caption=Name:\n"
                          "B1.Caption=&Save\nB1.Hint=Saves the form\nG1.Caption=Options\nA1.Caption=E&xit\n"
                          "Menu1.Caption=&File\n");
        // Translates B1 alone, and adds two entries that cannot be applied: no component is called
        // Z9, and Cor is not a text of L1.
        Escreve("es.lng", "[Idioma]\nId=1034\nNome=Español\n[Janela]\nB1.Caption=&Guardar\nZ9.Caption=x\nL1.Cor=azul\n");
        i18n::Idiomas().ProcuraArquivos(pasta.path());
        // Leaves the list empty, so a test sees only the problems it causes itself.
        i18n::Idiomas().TomaProblemas();
    }
    void TearDown() override
    {
        // The manager outlives the test, so the language goes back to the default and the folder's
        // files are dropped before the folder is deleted.
        i18n::Idiomas().DefineAtual(1046);
        i18n::Idiomas().ProcuraArquivos(QString());
    }
    void Escreve(const char* nome, const QByteArray& texto)
    {
        QFile f(pasta.filePath(nome));
        f.open(QIODevice::WriteOnly);
        f.write(texto);
    }
};
} // namespace

TEST_F(Controlador, AplicaNaCriacaoENaMudancaEVoltaAosTextosDaJanela)
{
    // Chosen before the window exists, so the texts below can only come from attaching the
    // controller, not from a change of language.
    i18n::Idiomas().DefineAtual(1033);
    Janela j;
    TComponent dono(nullptr);
    auto* menu = new TMenuItem(&dono);
    menu->SetName("Menu1");
    menu->SetCaption("&Arquivo");
    // The menu item is no child of the window; it is found through the owner passed here.
    i18n::AnexaControlador(&j, {}, &dono);
    EXPECT_EQ(j.windowTitle(), "Test Window");
    EXPECT_EQ(j.L1->text(), "Name:");
    EXPECT_EQ(j.B1->text(), "&Save");
    EXPECT_EQ(j.B1->toolTip(), "Saves the form");
    EXPECT_EQ(j.G1->title(), "Options");
    EXPECT_EQ(j.A1->text(), "E&xit");
    EXPECT_EQ(menu->Caption(), "&File");

    // A language that gives only some texts: the others are the window's own.
    i18n::Idiomas().DefineAtual(1034);
    EXPECT_EQ(j.B1->text(), "&Guardar");
    // L1 went from Nome: to Name: and back. The controller has to keep the text from before the
    // first translation, since the one on screen is English by now.
    EXPECT_EQ(j.L1->text(), "Nome:");
    EXPECT_EQ(j.windowTitle(), "Janela de Teste");
    EXPECT_EQ(menu->Caption(), "&Arquivo");
    const QString problemas = i18n::Idiomas().TomaProblemas().join('\n');
    EXPECT_TRUE(problemas.contains("[Janela] Z9.Caption")) << problemas.toStdString();
    EXPECT_TRUE(problemas.contains("[Janela] L1.Cor")) << problemas.toStdString();

    i18n::Idiomas().DefineAtual(1046);
    EXPECT_EQ(j.B1->text(), "&Salvar");
    EXPECT_EQ(j.B1->toolTip(), "Salva a forma");
    EXPECT_EQ(j.G1->title(), QString::fromUtf8("Opções"));
    EXPECT_EQ(j.A1->text(), "&Sair");
}

TEST_F(Controlador, ExtraiOsTextosQueUmArquivoPodeTraduzir)
{
    Janela j;
    auto* campo = new QLineEdit(&j);
    campo->setObjectName("E1");
    campo->setText("o que a pessoa digitou");
    TComponent dono(nullptr);
    auto* menu = new TMenuItem(&dono);
    menu->SetName("Menu1");
    menu->SetCaption("&Arquivo");
    const i18n::Entradas e = i18n::ExtraiTextos(&j, &dono);
    // What the user typed in E1 is data and is left out. B1 alone has a tool tip, so it alone
    // gives a Hint.
    const i18n::Entradas esperado = {{"Caption", "Janela de Teste"}, {"L1.Caption", "Nome:"}, {"B1.Caption", "&Salvar"},
                                     {"B1.Hint", "Salva a forma"}, {"G1.Caption", QString::fromUtf8("Opções")},
                                     {"A1.Caption", "&Sair"}, {"Menu1.Caption", "&Arquivo"}};
    EXPECT_EQ(e, esperado);
}

TEST_F(Controlador, JanelaFeitaDepoisGanhaSeuControladorAoSerMostrada)
{
    i18n::AnexaControladoresAoMostrar();
    i18n::Idiomas().DefineAtual(1033);
    Janela j;
    // Building the window translates nothing; show is what attaches the controller and applies the
    // language.
    EXPECT_EQ(j.L1->text(), "Nome:");
    j.show();
    ASSERT_NE(i18n::TControladorIdioma::De(&j), nullptr);
    EXPECT_EQ(j.L1->text(), "Name:");
    i18n::Idiomas().DefineAtual(1046);
    EXPECT_EQ(j.L1->text(), "Nome:");
}
