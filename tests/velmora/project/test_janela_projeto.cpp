// The project window: strip, palette, menu, position, edit-mode switching
// and the designer popup menu.
#include "AmbienteProjeto.h"

#include "platform/controls/ComCtrls.h"
#include "platform/data/DBClient.h"

#include <QDir>
#include <QMenuBar>

namespace {
// Captions of the direct children of `raiz`, in menu order. Separators come out as "-" and
// accelerator ampersands stay in the text, so expected lists must contain both.
QStringList Textos(TMenuItem* raiz)
{
    QStringList l;
    for (int i = 0; i < raiz->Count(); ++i) l << raiz->Items(i)->Caption();
    return l;
}
} // namespace

TEST_F(AmbienteProjeto, FaixaComSeisBotoesEPaletaEmOrdem)
{
    struct B { const char* nome; int left, top; const char* dica; bool ativo; };
    // Two rows of three buttons on a 28 pixel step: left 4, 32, 60 and top 4, 32. BFormaPara
    // starts disabled because no form is running yet.
    const B faixa[] = {{"BFormaNova", 4, 4, "Nova Forma", true},
                       {"BFormaAbre", 32, 4, "Abre Forma", true},
                       {"BFormaSalva", 60, 4, "Salva Forma", true},
                       {"BEditorPropriedades", 4, 32, "Editor de Propriedades", true},
                       {"BFormaExecuta", 32, 32, "Executa", true},
                       {"BFormaPara", 60, 32, "Para", false}};
    for (const B& b : faixa) {
        TSpeedButton* s = FormProjeto->BotaoPaleta(QString::fromLatin1(b.nome));
        // Stops the test here on an unknown name, since the next lines use the pointer.
        ASSERT_NE(s, nullptr) << b.nome;
        EXPECT_EQ(s->Parent(), FormProjeto->PSuporte);
        EXPECT_EQ(s->BoundsRect(), QRect(b.left, b.top, 28, 28)) << b.nome;
        EXPECT_EQ(s->Hint(), QString::fromUtf8(b.dica));
        EXPECT_EQ(s->Enabled(), b.ativo) << b.nome;
        EXPECT_FALSE(s->Glyph()->Image().isNull());
    }
    // The last column ends at 60 + 28 = 88 and the last row at 32 + 28 = 60, so the strip leaves 5
    // pixels past the buttons both ways: 93 wide, 65 high.
    EXPECT_EQ(FormProjeto->PSuporte->Width(), 93);
    EXPECT_EQ(FormProjeto->PSuperior->Height(), 65);

    const char* abas[] = {"Padrão", "Adicional", "Win32", "Dados Acesso", "Dados Controle", "Kaldor",
                          "Fortes Report", "Scripter Studio", "Dialogos"};
    // Asserted before the loop, which indexes the pages, `abas` and Cursores by the same number.
    ASSERT_EQ(FormProjeto->TelaComponentes->PageCount(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(FormProjeto->TelaComponentes->Pages(i)->Caption(), QString::fromUtf8(abas[i]));
        TSpeedButton* cursor = FormProjeto->Cursores[size_t(i)];
        EXPECT_EQ(cursor->Parent(), FormProjeto->TelaComponentes->Pages(i));
        EXPECT_EQ(cursor->BoundsRect().topLeft(), QPoint(2, 4));
        // With nothing chosen yet, the cursor button of each sheet is the one that is down.
        EXPECT_TRUE(cursor->Down());
        EXPECT_TRUE(cursor->Hint().isEmpty());
    }
    EXPECT_EQ(FormProjeto->TelaComponentes->ActivePage(), FormProjeto->Aba(QStringLiteral("TelaComponentesPadrao")));
    // Classes the program has are ready; the others wait, disabled, with their hint.
    struct P { const char* nome; int left, top; const char* dica; bool ativo; };
    // A sample of buttons from several sheets, not the whole palette. BTMSDebuger sits at top 7
    // where the others sit at 4.
    const P paleta[] = {{"BPadraoTLabel", 30, 4, "Label", true},
                        {"BPadraoTPanel", 338, 4, "Painel", true},
                        {"BWin32TPageControl", 30, 4, "PageControl", true},
                        {"BFortesReportTRLBand", 66, 4, "RLBand", true},
                        {"BAdicionalTDBChart", 394, 4, "DBChart", false},
                        {"BDadosAcessoTQuery", 86, 4, "ZQuery", false},
                        {"BTMSDebuger", 66, 7, "TmsDebuger", false}};
    for (const P& p : paleta) {
        TSpeedButton* s = FormProjeto->BotaoPaleta(QString::fromLatin1(p.nome));
        ASSERT_NE(s, nullptr) << p.nome;
        EXPECT_EQ(s->BoundsRect(), QRect(p.left, p.top, 28, 28)) << p.nome;
        EXPECT_EQ(s->Hint(), QString::fromUtf8(p.dica));
        EXPECT_EQ(s->Enabled(), p.ativo) << p.nome;
        // One group number serves the sampled buttons of different sheets, yet a choice on one
        // sheet does not raise the cursor of another; BotaoDaPaletaLevantaOCursorDaSuaAba checks
        // that.
        EXPECT_EQ(s->GroupIndex(), 1);
    }
    QStringList menus;
    for (QAction* a : FormProjeto->menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&Arquivo", "&Editar", "&Rodar", "Aj&uda"}));
    EXPECT_EQ(FormProjeto->windowTitle(), QStringLiteral("Velmora - [Sem Nome]"));

    // For a person to look at.
    QApplication::processEvents();
    // QImage and QPixmap do not create directories when saving, so the folder has to exist first.
    QDir().mkpath(QStringLiteral(VELMORA_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(FormProjeto->grab().save(QStringLiteral(VELMORA_BINARY_DIR "/screenshots/janela-projeto.png")));
    EXPECT_TRUE(FormForma->Widget()->grab().save(QStringLiteral(VELMORA_BINARY_DIR "/screenshots/forma-nova.png")));
}

// Within a sheet one button is down at a time: TLabel raises the cursor, then TEdit raises TLabel.
// The cursor of the Adicional sheet stays down throughout, so NenhumaEscolha must answer false
// even though another sheet still shows no choice.
TEST_F(AmbienteProjeto, BotaoDaPaletaLevantaOCursorDaSuaAba)
{
    TSpeedButton* cursor = FormProjeto->BotaoPaleta(QStringLiteral("BPadraoCursor"));
    ClicaPaleta("TelaComponentesPadrao", "BPadraoTLabel");
    EXPECT_TRUE(FormProjeto->BotaoPaleta(QStringLiteral("BPadraoTLabel"))->Down());
    EXPECT_FALSE(cursor->Down());
    ClicaPaleta("TelaComponentesPadrao", "BPadraoTEdit");
    EXPECT_FALSE(FormProjeto->BotaoPaleta(QStringLiteral("BPadraoTLabel"))->Down());
    EXPECT_TRUE(FormProjeto->BotaoPaleta(QStringLiteral("BPadraoTEdit"))->Down());
    EXPECT_TRUE(FormProjeto->BotaoPaleta(QStringLiteral("BAdicionalCursor"))->Down());
    EXPECT_FALSE(FormProjeto->NenhumaEscolha());
}

TEST_F(AmbienteProjeto, LarguraVoltaAAreaDeTrabalhoEAltura111)
{
    int l, t, r, b;
    // Fills the four edges by reference. `r` and `b` are edges rather than sizes, hence the width
    // r - l below.
    AreaDeTrabalho(l, t, r, b);
    // Both sizes asked for are wrong on purpose: 300 must grow or shrink to the work area's width
    // and 400 must return to 111. The 111 counts the window's frame, as it is compared with
    // frameGeometry.
    FormProjeto->resize(300, 400);
    QApplication::processEvents();
    EXPECT_EQ(FormProjeto->frameGeometry(), QRect(l, t, r - l, 111));
    EXPECT_EQ(FormProjeto->PSuperior->Width(), FormProjeto->width());  // the client, inside any frame
}

// Activating the project window turns edit mode off and activating the surface turns it on again.
// This holds while no form is running; a running form stays out of edit mode when its surface is
// activated.
TEST_F(AmbienteProjeto, ModoDeEdicaoSegueAAtivacaoDaJanela)
{
    ModoEdicao();
    Ativa(FormProjeto);
    EXPECT_FALSE(FormProjeto->RTDesigner->EditMode());
    Ativa(FormForma->Widget());
    EXPECT_TRUE(FormProjeto->RTDesigner->EditMode());
}

TEST_F(AmbienteProjeto, MenuDoDesignerPorClasseEIdioma)
{
    // `vazio` is the menu with the form itself selected, `paginas` the one with a page control
    // selected. The second is the first with the page and alignment entries put in front.
    struct Caso { int idioma; QStringList vazio, paginas; };
    const Caso casos[] = {
        {1046, {"Copiar", "Colar", "Remover", "-", "Desfazer", "Refazer"},
         {"Nova Página", "-", "&Alinha com a Grade", "Coloca na &Frente", "Envia para &Trás", "-", "Copiar", "Colar",
          "Remover", "-", "Desfazer", "Refazer"}},
        {1033, {"Copy", "Paste", "Remove", "-", "Undo", "Redo"},
         {"New Page", "-", "&Lines up with the Grating", "&Places in the Front", "&Sends Backwards", "-", "Copy",
          "Paste", "Remove", "-", "Undo", "Redo"}},
    };
    for (const Caso& c : casos) {
        // Texts are chosen by the show event, which also starts a new surface.
        IdiomaInterface = c.idioma;
        FormProjeto->hide();
        FormProjeto->show();
        // Set again on every pass, because the show event has just replaced the surface. FormForma
        // is likewise read afresh below instead of being kept from the pass before.
        ModoEdicao();
        TRTDesigner* d = FormProjeto->RTDesigner;
        editor.SelecionaComponente(FormForma->Name(), true);
        // The menu follows the selection only when it is built, so each change of selection is
        // followed by another build.
        d->BuildDesignerMenu();
        EXPECT_EQ(Textos(d->DesignerMenu()->Items()), c.vazio) << c.idioma;

        auto* pc = As<TPageControl>(Solta("TelaComponentesWin32", "BWin32TPageControl", FormForma, {50, 50}));
        ASSERT_NE(pc, nullptr);
        editor.SelecionaComponente(pc->Name(), true);
        // The property editor and the designer are each told of the page control, the first by
        // name and the second by pointer.
        d->SelectControl(pc);
        d->BuildDesignerMenu();
        EXPECT_EQ(Textos(d->DesignerMenu()->Items()), c.paginas) << c.idioma;
        EXPECT_EQ(d->DesignerMenu()->Items()->Items(0)->ShortCut(), scCtrl | 'N');
        // Separators count as items, so index 8 is the remove entry: one page entry, "-", three
        // alignment entries, "-", copy, paste, remove.
        EXPECT_EQ(d->DesignerMenu()->Items()->Items(8)->ShortCut(), 0x2E);
        d->DesignerMenu()->Items()->Items(0)->Click();  // new page on the page control
        EXPECT_EQ(pc->PageCount(), 2);
        // Dropping the control and adding a page alter the form, and an altered form asks about
        // saving when it closes. Clearing the flag lets the next pass replace the surface without
        // that question.
        FormForma->Alterada = false;
    }
}

TEST_F(AmbienteProjeto, EditorDePropriedadesSoForaDaExecucao)
{
    realinput::Click(FormProjeto->BEditorPropriedades->Widget(), QPoint(14, 14));
    EXPECT_EQ(editor.chamadas.count(QStringLiteral("Mostra")), 1);
    // A disabled BFormaExecuta is how the window knows that a form is running, so no form has to
    // be started. The second click must leave the count at 1.
    FormProjeto->BFormaExecuta->SetEnabled(false);  // a form is running
    realinput::Click(FormProjeto->BEditorPropriedades->Widget(), QPoint(14, 14));
    EXPECT_EQ(editor.chamadas.count(QStringLiteral("Mostra")), 1);
}

// What the other tool windows reach of the project window through the hub,
// while it exists; the fields editor is opened only on a dataset.
TEST_F(AmbienteProjeto, OutrasJanelasAlcancamOProjetoPeloHub)
{
    IProjeto& projeto = Ferramentas().Projeto();
    EXPECT_EQ(projeto.Superficie(), FormForma);
    EXPECT_EQ(projeto.LarguraSuporte(), FormProjeto->PSuporte->Width());
    EXPECT_EQ(projeto.AlturaProjeto(), FormProjeto->frameGeometry().height());
    IdiomaInterface = 1033;
    EXPECT_EQ(projeto.Idioma(), 1033);
    // IdiomaInterface is a global that outlives the test, so it is put back to 1046 once the hub
    // has been seen to follow it.
    IdiomaInterface = 1046;
    FormForma->Alterada = false;
    projeto.Alterou();
    EXPECT_TRUE(FormForma->Alterada);

    ModoEdicao();
    auto* rotulo = Solta("TelaComponentesPadrao", "BPadraoTLabel", FormForma, {40, 80});
    ASSERT_NE(rotulo, nullptr);
    // A dataset with its icon, as the palette makes one on a connected program.
    auto* consulta = new TClientDataSet(FormForma);
    consulta->SetName(QStringLiteral("ClientDataSet1"));
    // The icon is made under the first name. The dataset is renamed next, and then the hub gets
    // both names, the old one to tell which icon is meant and the new one for its hint.
    FormProjeto->CriaIcone(consulta->Name(), nullptr, 4, 400);
    consulta->SetName(QStringLiteral("Clientes"));
    projeto.RenomeiaIcone(QStringLiteral("ClientDataSet1"), QStringLiteral("Clientes"));
    QStringList dicas;
    for (TComponent* c : FormForma->ComponentList())
        if (EhIcone(c)) dicas << static_cast<TControl*>(c)->Hint();
    // One entry only: the label brings no icon, and the dataset's icon carries the new name.
    EXPECT_EQ(dicas, QStringList{"Clientes"});

    // Stands in for the fields editor and records what it was asked to open.
    struct CamposAnotados : ICampos {
        std::vector<TComponent*> editados;
        void Edita(TComponent* conjunto) override { editados.push_back(conjunto); }
    } campos;
    // The hub is handed the address of a local, so Retira has to come before the end of the test.
    Ferramentas().Instala(&campos);
    // The element type is spelled out because three different pointer types would not let the
    // list's type be deduced. Of the label, the dataset and the form, only the dataset may reach
    // Edita.
    for (TComponent* c : std::initializer_list<TComponent*>{rotulo, consulta, FormForma}) {
        editor.SelecionaComponente(c->Name(), true);
        FormProjeto->MEditarCamposClick();
    }
    Ferramentas().Retira(&campos);
    EXPECT_EQ(campos.editados, std::vector<TComponent*>{consulta});

    delete FormProjeto;
    FormProjeto = nullptr;
    // Asked of the hub again, not through `projeto`, which need not outlive the window. With no
    // project window the hub still answers, with a null surface.
    EXPECT_EQ(Ferramentas().Projeto().Superficie(), nullptr);
    // Tests that the optional is empty, not that the height is zero.
    EXPECT_FALSE(Ferramentas().Projeto().AlturaProjeto());
}
