// Component creation from the palette, naming, icons, copy and removal,
// through clicks on the real windows.
#include "AmbienteProjeto.h"

#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"

// Drives the form designer as a user would and checks the components that result and the calls the
// property editor receives. Solta picks a palette button and clicks on a target, which creates a
// component owned by the form, whatever its parent; the editor logs its calls in editor.chamadas,
// which tests clear before the step they check. ModoEdicao comes first in the tests that click.
// Removal and copying act on the designer's selection, so the selection has to be set before
// either is called.
TEST_F(AmbienteProjeto, LabelNoPontoDaGradeNomeadoESelecionado)
{
    ModoEdicao();
    struct Caso { QPoint clique, lugar; const char* nome; };
    // The expected places fit taking 3 from each coordinate and rounding down to a multiple of 4,
    // with nothing below 0: 14 gives 11, then 8; 10 gives 7, then 4; 1 ends at 0.
    const Caso casos[] = {{{7, 14}, {4, 8}, "Label1"}, {{1, 1}, {0, 0}, "Label2"}, {{10, 10}, {4, 4}, "Label3"}};
    for (const Caso& c : casos) {
        editor.chamadas.clear();
        auto* l = As<TLabel>(Solta("TelaComponentesPadrao", "BPadraoTLabel", FormForma, c.clique));
        ASSERT_NE(l, nullptr) << c.nome;
        EXPECT_EQ(l->Name(), QString::fromLatin1(c.nome));
        EXPECT_EQ(l->Caption(), l->Name());
        EXPECT_TRUE(l->AutoSize());
        EXPECT_EQ(l->Parent(), FormForma);
        EXPECT_EQ(QPoint(l->Left(), l->Top()), c.lugar) << c.nome;
        // The editor must know the component before it is told to select it. Only the first two
        // calls are compared, so later ones do not matter here.
        EXPECT_EQ(editor.chamadas.mid(0, 2),
                  (QStringList{"Adiciona " + l->Name() + ":TLabel", "Seleciona " + l->Name() + "!"}));
        EXPECT_TRUE(FormProjeto->NenhumaEscolha());  // the choice is used up
    }
    EXPECT_TRUE(FormForma->Alterada);
    // A click with no palette choice creates nothing.
    const int antes = FormForma->ComponentCount();
    ClicaEm(FormForma, {200, 10});
    EXPECT_EQ(FormForma->ComponentCount(), antes);

    // Removing Label1 frees its name for the next label.
    TRTDesigner* d = FormProjeto->RTDesigner;
    // Without this the selection left by the last drop could be removed along with Label1.
    d->UnselectAll();
    d->SelectControl(As<TControl>(FormForma->FindComponent(QStringLiteral("Label1"))));
    editor.chamadas.clear();
    FormProjeto->ApagaComponentes();
    EXPECT_EQ(FormForma->FindComponent(QStringLiteral("Label1")), nullptr);
    // The list is read anew: a removed container's children went with it.
    EXPECT_EQ(editor.chamadas, (QStringList{"Remove Label1*", "Atualiza", "Seleciona FormForma!"}));
    auto* l = Solta("TelaComponentesPadrao", "BPadraoTLabel", FormForma, {40, 40});
    ASSERT_NE(l, nullptr);
    // The lowest free number is taken, not the one after the highest: Label2 and Label3 still
    // exist.
    EXPECT_EQ(l->Name(), QStringLiteral("Label1"));
}

// The parameters list has a fixed name instead of a numbered one, and a form holds one at most. A
// refused second drop returns null and leaves the palette button down, unlike a successful drop,
// which uses the choice up.
TEST_F(AmbienteProjeto, ListaDeParametrosSoUmaVez)
{
    ModoEdicao();
    auto* lista = As<TListBox>(Solta("TelaComponentesDadosAcesso", "BDadosAcessoTParametros", FormForma, {23, 23}));
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->Name(), QStringLiteral("_Parametros"));
    EXPECT_EQ(lista->Color(), clYellow);
    EXPECT_EQ(lista->BorderStyle(), bsNone);
    EXPECT_EQ(QPoint(lista->Left(), lista->Top()), QPoint(20, 20));
    EXPECT_TRUE(FormProjeto->NenhumaEscolha());

    EXPECT_EQ(Solta("TelaComponentesDadosAcesso", "BDadosAcessoTParametros", FormForma, {100, 100}), nullptr);
    EXPECT_TRUE(FormProjeto->BotaoPaleta(QStringLiteral("BDadosAcessoTParametros"))->Down());
    EXPECT_FALSE(FormProjeto->BotaoPaleta(QStringLiteral("BDadosAcessoCursor"))->Down());
}

// Dropping a page control creates two components, the control and its first page. The editor is
// told of both, and the selection ends on the page.
TEST_F(AmbienteProjeto, PageControlNovoTemTabSheet1Ativa)
{
    ModoEdicao();
    auto* pc = As<TPageControl>(Solta("TelaComponentesWin32", "BWin32TPageControl", FormForma, {60, 60}));
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->Name(), QStringLiteral("PageControl1"));
    ASSERT_EQ(pc->PageCount(), 1);
    EXPECT_EQ(pc->ActivePage()->Name(), QStringLiteral("TabSheet1"));
    // The form owns the page, not the page control, so the page is found and named among the
    // form's own components.
    EXPECT_EQ(pc->ActivePage()->Owner(), FormForma);
    EXPECT_TRUE(editor.chamadas.contains(QStringLiteral("Adiciona TabSheet1:TTabSheet")));
    EXPECT_EQ(editor.chamadas.last(), QStringLiteral("Seleciona TabSheet1!"));
}

TEST_F(AmbienteProjeto, SoltoDentroDoPainel)
{
    ModoEdicao();
    auto* painel = As<TPanel>(Solta("TelaComponentesPadrao", "BPadraoTPanel", FormForma, {43, 403}));
    ASSERT_NE(painel, nullptr);
    EXPECT_EQ(painel->Name(), QStringLiteral("Panel1"));
    // The click is relative to the panel, and so is the resulting place: 13 gives 8 and 22 gives
    // 16.
    auto* botao = As<TButton>(Solta("TelaComponentesPadrao", "BPadraoTButton", painel, {13, 22}));
    ASSERT_NE(botao, nullptr);
    EXPECT_EQ(botao->Parent(), painel);
    // Parent and owner differ on purpose: the panel holds the button on screen, while the form
    // owns it and finds it by name.
    EXPECT_EQ(botao->Owner(), FormForma);
    EXPECT_EQ(QPoint(botao->Left(), botao->Top()), QPoint(8, 16));
    // An icon dropped on the panel lies on the surface at the same numbers.
    auto* dialogo = Solta("TelaComponentesDialogos", "BDialogosAbrir", painel, {13, 22});
    ASSERT_NE(dialogo, nullptr);
    EXPECT_EQ(dialogo->Name(), QStringLiteral("OpenDialog1"));
    // A non-visual component is shown by a separate speed button on the form. The two are tied by
    // name: the icon's Hint holds the component's name, so both have to change together.
    auto* icone = As<TSpeedButton>(FormForma->FindComponent(QStringLiteral("IIconeInvisibel1")));
    ASSERT_NE(icone, nullptr);
    EXPECT_EQ(icone->Parent(), FormForma);
    EXPECT_EQ(icone->BoundsRect(), QRect(8, 16, 28, 28));
    EXPECT_EQ(icone->Tag(), 65000);
    EXPECT_EQ(icone->Hint(), QStringLiteral("OpenDialog1"));
    EXPECT_FALSE(icone->Glyph()->Image().isNull());
}

// Follows one icon through selection, copying, renaming and removal, with a label beside it to
// show that ordinary controls are treated differently.
TEST_F(AmbienteProjeto, IconeSelecionaSeuComponenteCopiaERemove)
{
    ModoEdicao();
    auto* l = As<TControl>(Solta("TelaComponentesPadrao", "BPadraoTLabel", FormForma, {300, 20}));
    // Above the report, which would cover the icon.
    auto* dialogo = Solta("TelaComponentesDialogos", "BDialogosSalvar", FormForma, {203, 3});
    ASSERT_TRUE(l && dialogo);
    auto* icone = As<TSpeedButton>(FormForma->FindComponent(QStringLiteral("IIconeInvisibel1")));
    ASSERT_NE(icone, nullptr);

    editor.chamadas.clear();
    ClicaEm(icone, {5, 5});
    EXPECT_TRUE(editor.chamadas.contains(QStringLiteral("Seleciona SaveDialog1")));
    // The click lands on the icon, but the editor ends up with the dialog it stands for.
    EXPECT_EQ(editor.ComponenteSelecionado(), dialogo);

    TRTDesigner* d = FormProjeto->RTDesigner;
    d->UnselectAll();
    d->SelectControl(l);
    d->SelectControl(icone);
    ASSERT_EQ(d->SelectedCount(), 2);
    FormProjeto->CopiaComponentes();
    // Copying takes the icon out of the selection and leaves the label selected, which the first
    // removal below depends on.
    EXPECT_EQ(d->SelectedCount(), 1);
    EXPECT_FALSE(d->IsSelected(icone));

    // Renaming the component moves the icon's hint along.
    EXPECT_TRUE(FormProjeto->RenomeiaIcone(QStringLiteral("SaveDialog1"), QStringLiteral("DSalvaDados")));
    // The icon is looked up by the old name in its hint. The call above has already changed that,
    // so a second try finds none and returns false.
    EXPECT_FALSE(FormProjeto->RenomeiaIcone(QStringLiteral("SaveDialog1"), QStringLiteral("X")));
    // RenomeiaIcone changes only the icon; the component is renamed separately.
    dialogo->SetName(QStringLiteral("DSalvaDados"));
    EXPECT_EQ(icone->Hint(), QStringLiteral("DSalvaDados"));

    // Removing the label leaves the dialog; removing the icon frees the dialog too.
    FormProjeto->ApagaComponentes();
    EXPECT_NE(FormForma->FindComponent(QStringLiteral("DSalvaDados")), nullptr);
    // The label is gone, so the icon is now the whole selection, and removing it has to take its
    // dialog too.
    d->SelectControl(icone);
    FormProjeto->ApagaComponentes();
    EXPECT_EQ(FormForma->FindComponent(QStringLiteral("DSalvaDados")), nullptr);
    EXPECT_EQ(FormForma->FindComponent(QStringLiteral("IIconeInvisibel1")), nullptr);
}

// A control made in code, not dropped from the palette, has no name and is unknown to the editor.
// The first click on it gives it a numbered name, announces it and marks the form as changed.
TEST_F(AmbienteProjeto, ControleSemNomeRecebeIndefinidoAoSerClicado)
{
    ModoEdicao();
    auto* b = new TButton(FormForma);
    b->SetParent(FormForma);
    b->SetBounds(300, 300, 75, 25);
    // Cleared after the setup, so that only the click can set it again.
    FormForma->Alterada = false;
    ClicaEm(b, {10, 10});
    EXPECT_EQ(b->Name(), QStringLiteral("Indefinido1"));
    EXPECT_TRUE(FormForma->Alterada);
    EXPECT_TRUE(editor.chamadas.contains(QStringLiteral("Adiciona Indefinido1:TButton")));
}

// EDIT1 blocks Edit1 because names are compared without regard to case, so Edit2 comes next. With
// Z1 to Z1000 all taken the result is an empty string, which a caller has to handle before using
// it as a name.
TEST_F(AmbienteProjeto, NomeUnicoDe1A1000SemDiferencaDeCaixa)
{
    auto* x = new TButton(FormForma);
    x->SetName(QStringLiteral("EDIT1"));
    EXPECT_EQ(FormProjeto->NomeUnico(QStringLiteral("Edit")), QStringLiteral("Edit2"));
    // The form owns these components and frees them with itself, so no pointer is kept.
    for (int i = 1; i <= 1000; ++i) (new TComponent(FormForma))->SetName(QStringLiteral("Z%1").arg(i));
    EXPECT_EQ(FormProjeto->NomeUnico(QStringLiteral("Z")), QString());
}
