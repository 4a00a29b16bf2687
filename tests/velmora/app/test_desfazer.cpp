// "Desfazer" and "Refazer" through the real windows: every kind of change a
// user makes on the surface goes back and comes again, from the surface's
// keys, the project window's menu and the designer's popup menu, and the
// commands are offered only when there is something to take back or redo.
#include "SessaoDesigner.h"

#include "platform/controls/StdCtrls.h"
#include "platform/streaming/FormFile.h"
#include "platform/streaming/TextForm.h"
#include "velmora/app/Ferramentas.h"
#include "velmora/designer/GrabHandle.h"
#include "velmora/project/Historico.h"

#include <QAction>
#include <QMenuBar>

namespace {
// The surface as text, without its own place on the screen (the window
// system's, never a step).
std::string Texto()
{
    const QByteArray arquivo = streaming::WriteFormFile(FormForma);
    const QString texto =
        QString::fromUtf8(streaming::ObjectsBinaryToText(arquivo.mid(streaming::FormResourceDataOffset(arquivo))));
    QStringList linhas;
    for (const QString& l : texto.split(QLatin1Char('\n')))
        if (!l.startsWith(QLatin1String("  Left = ")) && !l.startsWith(QLatin1String("  Top = "))) linhas << l;
    return linhas.join(QLatin1Char('\n')).toStdString();
}

QAction* AcaoDoMenu(const char* nome)
{
    return FormProjeto->menuBar()->findChild<QAction*>(QString::fromLatin1(nome));
}
} // namespace

class Desfazer : public SessaoDesigner {
protected:
    // The keys go to the surface as the user types them there.
    void TeclaNaSuperficie(Qt::Key k, Qt::KeyboardModifiers m)
    {
        ASSERT_TRUE(realinput::Activate(Superficie()));
        realinput::PointerTo(Superficie(), QPoint(300, 10));
        realinput::KeyTo(Superficie(), k, m);
        QApplication::processEvents();
        QApplication::processEvents();
    }
    TControl* SoSelecionado(TControl* c)
    {
        if (!c) {
            ADD_FAILURE() << "nada a selecionar";
            return nullptr;
        }
        Designer()->UnselectAll();
        Designer()->SelectControl(c);
        FormPropriedades->SelecionaComponente(c->Name(), true);
        return c;
    }
};

TEST_F(Desfazer, CadaTipoDePassoVoltaEVemDeNovo)
{
    ModoEdicao();
    TControl* botao = nullptr;
    const auto achaBotao = [&] { return As<TControl>(FormForma->FindComponent(QStringLiteral("Button1"))); };
    struct Caso {
        const char* nome;
        std::function<void()> acao;
    };
    const Caso casos[] = {
        {"inserir", [&] { botao = static_cast<TControl*>(Solta("TelaComponentesPadrao", "BPadraoTButton", QPoint(40, 8))); }},
        {"mover", [&] {
             botao = SoSelecionado(achaBotao());
             ASSERT_TRUE(realinput::Activate(Superficie()));
             const QPoint de = botao->BoundsRect().center();
             realinput::Drag(Superficie(), de, de + QPoint(40, 24));
         }},
        {"dimensionar", [&] {
             botao = SoSelecionado(achaBotao());
             Designer()->UpdateGrabHandles();
             Designer()->ShowGrabHandles_(true);
             TGrabHandle* h = Designer()->GrabHandle(4);  // bottom right
             ASSERT_TRUE(realinput::Activate(Superficie()));
             const QPoint de = h->Widget()->mapTo(Superficie(), h->Widget()->rect().center());
             realinput::Drag(Superficie(), de, de + QPoint(36, 20));
         }},
        {"propriedade", [&] {
             SoSelecionado(achaBotao());
             Escreve(QStringLiteral("Caption"), QStringLiteral("Total geral"));
         }},
        {"propriedade da forma", [&] {
             FormPropriedades->SelecionaComponente(FormForma->Name(), true);
             Escreve(QStringLiteral("Color"), QStringLiteral("255"));
         }},
        {"colar", [&] {
             SoSelecionado(achaBotao());
             TeclaNaSuperficie(Qt::Key_C, Qt::ControlModifier);
             TeclaNaSuperficie(Qt::Key_V, Qt::ControlModifier);
         }},
        {"apagar", [&] {
             SoSelecionado(achaBotao());
             TeclaNaSuperficie(Qt::Key_Delete, Qt::NoModifier);
         }},
        {"componente sem controle", [&] { Solta("TelaComponentesDialogos", "BDialogosAbrir", QPoint(300, 8)); }},
        {"remover", [&] {
             TControl* icone = nullptr;
             for (TComponent* c : FormForma->ComponentList())
                 if (EhIcone(c)) icone = static_cast<TControl*>(c);
             ASSERT_NE(icone, nullptr);
             SoSelecionado(icone);
             FormProjeto->ApagaComponentes();
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string antes = Texto();
        c.acao();
        QApplication::processEvents();

        const std::string depois = Texto();
        ASSERT_NE(depois, antes);
        TeclaNaSuperficie(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Texto(), antes);
        TeclaNaSuperficie(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(Texto(), depois);

        // The property editor lists what the surface holds again.
        for (int i = 0; i < FormPropriedades->EComponentes->count(); ++i) {
            const QString nome = FormPropriedades->EComponentes->itemText(i).section(QLatin1Char(':'), 0, 0);
            EXPECT_TRUE(nome == FormForma->Name() || FormForma->FindComponent(nome)) << nome.toStdString();
        }
    }
    // Every step back, down to the empty surface, and every step forward again.
    const std::string fim = Texto();
    int passos = 0;
    while (FormProjeto->Historico->PodeDesfazer() && passos < 50) {
        TeclaNaSuperficie(Qt::Key_Z, Qt::ControlModifier);
        ++passos;
    }
    EXPECT_EQ(passos, int(std::size(casos)));
    EXPECT_EQ(FormForma->FindComponent(QStringLiteral("Button1")), nullptr);
    EXPECT_FALSE(FormForma->Alterada);  // back where the new form started
    while (FormProjeto->Historico->PodeRefazer()) TeclaNaSuperficie(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Texto(), fim);
    EXPECT_TRUE(FormForma->Alterada);
}

TEST_F(Desfazer, ComandosSoQuandoHaOQueDesfazerOuRefazer)
{
    const auto estados = [] {
        return std::pair{FormProjeto->ItemMenu(QStringLiteral("MDesfazer"))->Enabled() && AcaoDoMenu("MDesfazer")->isEnabled(),
                         FormProjeto->ItemMenu(QStringLiteral("MRefazer"))->Enabled() && AcaoDoMenu("MRefazer")->isEnabled()};
    };
    ASSERT_NE(AcaoDoMenu("MDesfazer"), nullptr);
    EXPECT_EQ(estados(), std::pair(false, false));

    ModoEdicao();
    auto* botao = static_cast<TControl*>(Solta("TelaComponentesPadrao", "BPadraoTButton", QPoint(40, 8)));
    ASSERT_NE(botao, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(estados(), std::pair(true, false));

    // The project window's own keys.
    ASSERT_TRUE(realinput::Activate(FormProjeto));
    realinput::KeyTo(FormProjeto, Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(FormForma->FindComponent(QStringLiteral("Button1")), nullptr);
    EXPECT_EQ(estados(), std::pair(false, true));
    realinput::KeyTo(FormProjeto, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    ASSERT_NE(FormForma->FindComponent(QStringLiteral("Button1")), nullptr);
    EXPECT_EQ(estados(), std::pair(true, false));

    // The designer's popup menu: the button comes back selected and the undo takes it away.
    ModoEdicao();
    botao = static_cast<TControl*>(FormForma->FindComponent(QStringLiteral("Button1")));
    realinput::Click(Superficie(), botao->BoundsRect().center(), Qt::RightButton);
    QMenu* menu = MenuAberto();
    ASSERT_NE(menu, nullptr);
    QAction* desfazer = nullptr;
    QAction* refazer = nullptr;
    for (QAction* a : menu->actions()) {
        if (a->text() == QLatin1String("Desfazer")) desfazer = a;
        if (a->text() == QLatin1String("Refazer")) refazer = a;
    }
    ASSERT_TRUE(desfazer && refazer);
    EXPECT_TRUE(desfazer->isEnabled());
    EXPECT_FALSE(refazer->isEnabled());
    ASSERT_TRUE(ClicaItem(menu, QStringLiteral("Desfazer")));
    EXPECT_EQ(FormForma->FindComponent(QStringLiteral("Button1")), nullptr);

    // A change after an undo drops what could have been redone.
    Solta("TelaComponentesPadrao", "BPadraoTEdit", QPoint(40, 60));
    QApplication::processEvents();
    EXPECT_EQ(estados(), std::pair(true, false));

    // Saved, changed and taken back: the form is as in its file again.
    escolhas << pasta.filePath(QStringLiteral("passos.kvf"));
    FormProjeto->ItemMenu(QStringLiteral("MSalvarFormaComo"))->Click();
    ASSERT_FALSE(FormForma->Alterada);
    Solta("TelaComponentesPadrao", "BPadraoTEdit", QPoint(40, 120));
    EXPECT_TRUE(FormForma->Alterada);
    FormProjeto->ItemMenu(QStringLiteral("MDesfazer"))->Click();
    EXPECT_FALSE(FormForma->Alterada);
    FormProjeto->ItemMenu(QStringLiteral("MRefazer"))->Click();
    EXPECT_TRUE(FormForma->Alterada);

    // A new form has nothing to take back.
    respostas << 7;
    FormProjeto->BFormaNovaClick();
    EXPECT_EQ(estados(), std::pair(false, false));
}

TEST_F(Desfazer, AJanelaMovidaPeloSistemaNaoEPasso)
{
    ModoEdicao();
    Solta("TelaComponentesPadrao", "BPadraoTLabel", QPoint(40, 8));
    QApplication::processEvents();
    // Width written in the property editor is a step; the window's place is not.
    FormPropriedades->SelecionaComponente(FormForma->Name(), true);
    const int largura = FormForma->Width();
    Escreve(QStringLiteral("Width"), QString::number(largura + 80));
    QApplication::processEvents();
    ASSERT_EQ(FormForma->Width(), largura + 80);
    const QPoint lugar = FormForma->BoundsRect().topLeft() + QPoint(30, 20);
    FormForma->Widget()->windowHandle()->setPosition(lugar);  // as the window manager would
    QApplication::processEvents();
    FormProjeto->Historico->JanelaMudou();
    QApplication::processEvents();
    const QPoint agora = FormForma->BoundsRect().topLeft();
    FormProjeto->Desfazer();
    EXPECT_EQ(FormForma->Width(), largura);
    EXPECT_EQ(FormForma->BoundsRect().topLeft(), agora);
    FormProjeto->Desfazer();
    EXPECT_EQ(FormForma->FindComponent(QStringLiteral("Label1")), nullptr);
    EXPECT_EQ(FormForma->BoundsRect().topLeft(), agora);
}

// Not undo, but the same windows: the surface and the property editor start
// below the project window's frame, title bars included, wherever the
// window manager draws them.
TEST_F(Desfazer, SuperficieEEditorAbaixoDaMolduraDoProjeto)
{
    FormPropriedades->show();
    const auto abaixo = [](QWidget* w) {
        return QTest::qWaitFor([w] { return w->frameGeometry().top() > FormProjeto->frameGeometry().bottom(); }, 3000);
    };
    EXPECT_TRUE(abaixo(Superficie())) << Superficie()->frameGeometry().top() << " " << FormProjeto->frameGeometry().bottom();
    EXPECT_TRUE(abaixo(FormPropriedades)) << FormPropriedades->frameGeometry().top() << " "
                                           << FormProjeto->frameGeometry().bottom();
    // A form file that holds a place under the project window opens below it.
    FormForma->SetTop(0);
    escolhas << pasta.filePath(QStringLiteral("alto.kvf"));
    FormProjeto->ItemMenu(QStringLiteral("MSalvarFormaComo"))->Click();
    ASSERT_TRUE(ArquivosForma(*FormProjeto).AbreArquivo(pasta.filePath(QStringLiteral("alto.kvf"))));
    EXPECT_TRUE(abaixo(Superficie())) << Superficie()->frameGeometry().top() << " " << FormProjeto->frameGeometry().bottom();
}
