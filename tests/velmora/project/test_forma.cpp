// The design surface: template, closing with the save question, keys and
// the window-move rule.
#include "AmbienteProjeto.h"

#include "platform/controls/Dialogs.h"
#include "platform/controls/StdCtrls.h"


TEST_F(AmbienteProjeto, FormaNovaComRelatorioDeTresBandas)
{
    EXPECT_EQ(FormForma->Caption(), QStringLiteral("Forma"));
    EXPECT_EQ(FormForma->ClientWidth(), 641);
    EXPECT_EQ(FormForma->ClientHeight(), 463);
    EXPECT_TRUE(FormForma->KeyPreview());
    EXPECT_FALSE(FormForma->Alterada);
    ASSERT_NE(FormForma->RLReport1, nullptr);
    EXPECT_EQ(FormForma->RLReport1->BoundsRect(), QRect(0, 32, 794, 1123));
    struct B { const char* nome; TRLBandType tipo; QRect r; };
    const B bandas[] = {{"RLBand1", btHeader, {38, 38, 718, 51}},
                        {"RLBand2", btDetail, {38, 89, 718, 24}},
                        {"RLBand3", btFooter, {38, 113, 718, 24}}};
    ASSERT_EQ(FormForma->RLReport1->ControlCount(), 3);
    for (int i = 0; i < 3; ++i) {
        auto* b = As<TRLBand>(FormForma->RLReport1->Controls(i));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Name(), QString::fromLatin1(bandas[i].nome));
        EXPECT_EQ(b->BandType(), bandas[i].tipo);
        EXPECT_EQ(b->BoundsRect(), bandas[i].r) << bandas[i].nome;
    }
    // Placed below the strip, beside three widths of PSuporte, its title bar
    // clear of the project window's frame.
    const QRect fora = FormProjeto->frameGeometry();
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        EXPECT_EQ(FormForma->Left(), fora.left() + 3 * 93 + 8);
        EXPECT_EQ(FormForma->Top(), fora.top() + fora.height() + 6);
    } else {
        // Under a window manager, once it has framed both windows.
        EXPECT_TRUE(QTest::qWaitFor([] {
            return FormForma->Widget()->frameGeometry().top() > FormProjeto->frameGeometry().bottom();
        }, 3000)) << FormForma->Widget()->frameGeometry().top() << " " << FormProjeto->frameGeometry().bottom();
    }
    EXPECT_TRUE(FormForma->Widget()->isVisible());
    EXPECT_EQ(FormForma->OnClose.Name(), QStringLiteral("FormClose"));
    EXPECT_EQ(FormForma->OnShow.Name(), QStringLiteral("FormShow"));
}

TEST_F(AmbienteProjeto, FecharFormaAlteradaPerguntaSeSalva)
{
    TFormForma* antiga = FormForma;
    antiga->Alterada = true;
    respostas = {6};  // yes, then the save dialog is cancelled: the form stays
    auto exec = TCommonDialog::ExecuteRoutine;
    TCommonDialog::ExecuteRoutine = [](TCommonDialog&) { return false; };
    EXPECT_FALSE(FormProjeto->FechaForma());
    TCommonDialog::ExecuteRoutine = exec;
    EXPECT_EQ(FormForma, antiga);
    EXPECT_TRUE(FormForma->Alterada);
    respostas = {7};
    FormProjeto->BFormaNovaClick();
    EXPECT_EQ(perguntas, 2);
    ASSERT_NE(FormForma, nullptr);
    EXPECT_FALSE(FormForma->Alterada);
    EXPECT_EQ(FormForma->ComponentCount(), 4);
    // An unmodified form closes without a question.
    EXPECT_TRUE(FormProjeto->FechaForma());
    EXPECT_EQ(FormForma, nullptr);
    EXPECT_EQ(perguntas, 2);
}

TEST_F(AmbienteProjeto, TeclasDaFormaSoEmModoDeEdicao)
{
    auto tecla = [](int key, Qt::KeyboardModifiers m) {
        ASSERT_TRUE(realinput::Activate(FormForma->Widget()));
        realinput::PointerTo(FormForma->Widget(), QPoint(300, 20));
        realinput::Key(static_cast<Qt::Key>(key), m);
        QApplication::processEvents();
    };
    // A running form: activating the surface does not switch edit mode on.
    FormProjeto->BFormaExecuta->SetEnabled(false);
    FormProjeto->RTDesigner->SetEditMode(false);
    tecla(Qt::Key_V, Qt::ControlModifier);
    EXPECT_FALSE(editor.chamadas.contains(QStringLiteral("Atualiza")));
    auto* l = new TLabel(FormForma);
    l->SetName(QStringLiteral("Label1"));
    l->SetParent(FormForma);
    tecla(Qt::Key_Delete, {});
    EXPECT_NE(FormForma->FindComponent(QStringLiteral("Label1")), nullptr);

    FormProjeto->BFormaExecuta->SetEnabled(true);
    ModoEdicao();
    FormProjeto->RTDesigner->SelectControl(l);
    tecla(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(FormForma->FindComponent(QStringLiteral("Label1")), nullptr);
    tecla(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(editor.chamadas.contains(QStringLiteral("Atualiza")));
}

TEST_F(AmbienteProjeto, MoverAFormaAtualizaOEditorQuandoOPonteiroVolta)
{
    ModoEdicao();
    QWidget* w = FormForma->Widget();
    // The window manager may still be placing the window: let it settle, and
    // let the pointer come back so that placing does not count as a move.
    QTest::qWait(300);
    realinput::Move(w, QPoint(90, 90));
    QApplication::processEvents();
    const QPoint inicio = w->pos();
    // A move that ends where it began changes nothing.
    w->move(inicio + QPoint(30, 0));
    w->move(inicio);
    // A window manager reports the moves later, each on its own; let them all arrive.
    QTest::qWait(300);
    QApplication::processEvents();
    editor.chamadas.clear();
    realinput::Move(w, QPoint(100, 100));
    QApplication::processEvents();
    EXPECT_FALSE(editor.chamadas.contains(QStringLiteral("Seleciona FormForma!")));

    w->move(inicio + QPoint(40, 24));
    QApplication::processEvents();
    // A window manager reports the move later: the pointer comes back only
    // after the window is where the move put it.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) QTest::qWait(300);
    // On a real display the server may report the pointer inside the moved
    // window on its own (that is the pointer coming back, and it counts);
    // offscreen nothing but the test moves it.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        EXPECT_FALSE(editor.chamadas.contains(QStringLiteral("Seleciona FormForma!")));
    realinput::Move(w, QPoint(120, 120));
    QApplication::processEvents();
    EXPECT_EQ(editor.chamadas.count(QStringLiteral("Seleciona FormForma!")), 1);
    EXPECT_EQ(FormForma->Left(), inicio.x() + 40);
    EXPECT_FALSE(FormForma->Arrastando);
}

TEST_F(AmbienteProjeto, SemMolduraAindaContaABarraDeTituloDaArea)
{
    // A project window the window system has not framed yet: its title bar
    // is taken to be the work area's (22 pixels here), so what goes below
    // it is not covered once the frame is drawn.
    TFormProjeto semMoldura;
    semMoldura.setGeometry(10, 30, 800, 111);
    ASSERT_EQ(semMoldura.frameGeometry(), semMoldura.geometry());
    EXPECT_EQ(semMoldura.Moldura(), QMargins(0, 22, 0, 0));
    EXPECT_EQ(semMoldura.BaseDaMoldura(), 30 + 22 + 111);
    // Once framed, the frame the window system reports counts.
    const QMargins real = FormProjeto->Moldura();
    EXPECT_EQ(FormProjeto->BaseDaMoldura(), FormProjeto->geometry().bottom() + 1 + real.bottom());
}
