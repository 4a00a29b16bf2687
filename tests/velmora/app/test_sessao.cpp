// A designer session through the real windows: failures end in the error box
// and the program goes on, edits made anywhere mark the form, the property
// editor lists only live components, and designing changes nothing the user
// did not touch.
#include "SessaoDesigner.h"

#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/report/Report.h"
#include "platform/streaming/FormFile.h"
#include "platform/streaming/TextForm.h"
#include "velmora/app/Ferramentas.h"
#include "velmora/properties/BoxStrings.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTimer>
#include <QCloseEvent>
#include <QWindow>
#include <QPlainTextEdit>

namespace {
QByteArray Conteudo(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST_F(SessaoDesigner, ColarTextoQueNaoEComponenteMostraOErroEContinua)
{
    ModoEdicao();
    auto* botao = static_cast<TControl*>(Solta("TelaComponentesPadrao", "BPadraoTButton", QPoint(40, 8)));
    ASSERT_NE(botao, nullptr);
    QGuiApplication::clipboard()->setText(QStringLiteral("isto não é um componente"));
    const int antes = FormForma->ComponentCount();

    // Ctrl+V on the surface.
    realinput::Click(Superficie(), QPoint(300, 10));
    realinput::Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].contains(QStringLiteral("área de transferência"))) << erros[0].toStdString();

    // The designer's menu on the button, once, and its "Colar".
    const QPoint meio(botao->Width() / 2, botao->Height() / 2);
    realinput::Click(botao->Widget(), meio, Qt::RightButton);
    QMenu* menu = MenuAberto();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(QApplication::topLevelWidgets().count(menu), 1);
    int menus = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) menus += qobject_cast<QMenu*>(w) && w->isVisible();
    EXPECT_EQ(menus, 1);
    ASSERT_TRUE(ClicaItem(menu, QStringLiteral("Colar")));
    EXPECT_EQ(erros.size(), 2);

    // "Editar > Colar" from the main menu runs the same command, from the event loop.
    QTimer::singleShot(0, FormProjeto, [] { FormProjeto->ItemMenu(QStringLiteral("MColar"))->Click(); });
    QTest::qWait(20);
    EXPECT_EQ(erros.size(), 3);
    EXPECT_EQ(FormForma->ComponentCount(), antes);
    EXPECT_TRUE(FormProjeto->isVisible());
}

TEST_F(SessaoDesigner, SalvarQueFalhaAoSairRecusaOFechamentoEGuardaAForma)
{
    const QString sub = pasta.filePath(QStringLiteral("sumira"));
    ASSERT_TRUE(QDir().mkpath(sub));
    escolhas << sub + QStringLiteral("/forma.kvf");
    FormProjeto->ItemMenu(QStringLiteral("MSalvarFormaComo"))->Click();
    ASSERT_TRUE(QFile::exists(sub + QStringLiteral("/forma.kvf")));
    ASSERT_TRUE(QDir(sub).removeRecursively());

    // A change in the property editor marks the form.
    FormPropriedades->SelecionaComponente(QStringLiteral("FormForma"), true);
    Escreve(QStringLiteral("Caption"), QStringLiteral("Pedidos"));
    ASSERT_EQ(FormForma->Caption(), QStringLiteral("Pedidos"));
    EXPECT_TRUE(FormForma->Alterada);

    TFormForma* forma = FormForma;
    respostas << 6;  // "Sim", save
    FormProjeto->close();
    QApplication::processEvents();
    EXPECT_EQ(perguntas, 1);
    EXPECT_TRUE(FormProjeto->isVisible());
    EXPECT_EQ(FormForma, forma);
    EXPECT_TRUE(FormForma->Alterada);
    ASSERT_EQ(erros.size(), 1);

    // "Salvar Forma" into the folder that is gone says so too.
    realinput::Click(FormProjeto->BFormaSalva->Widget(), QPoint(14, 14));
    EXPECT_EQ(erros.size(), 2);
    EXPECT_TRUE(FormForma->Alterada);
}

// On a new form nobody switched to edit mode: pressing a palette button is
// enough. The button stays pressed, the surface's pointer says a click will
// place the component, and the placed control comes selected with its handles;
// the controls' Cursor property is not touched.
TEST_F(SessaoDesigner, BotaoDaPaletaPoeASuperficieEmDesenho)
{
    ASSERT_NE(Designer()->BaseControl(), FormForma);
    EXPECT_TRUE(realinput::Activate(FormProjeto));
    TSpeedButton* botao = FormProjeto->BotaoPaleta(QStringLiteral("BPadraoTButton"));
    realinput::Click(botao->Widget(), QPoint(14, 14));
    EXPECT_TRUE(botao->Down());
    EXPECT_EQ(Designer()->BaseControl(), FormForma);
    EXPECT_EQ(Superficie()->cursor().shape(), Qt::CrossCursor);
    EXPECT_EQ(FormForma->Cursor(), crDefault);

    ASSERT_TRUE(realinput::Activate(Superficie()));
    realinput::Click(Superficie(), QPoint(60, 30));
    QApplication::processEvents();
    auto* criado = dynamic_cast<TButton*>(FormForma->FindComponent(QStringLiteral("Button1")));
    ASSERT_NE(criado, nullptr);
    EXPECT_EQ(criado->Parent(), FormForma);
    EXPECT_TRUE(Designer()->EditMode());
    ASSERT_EQ(Designer()->SelectedCount(), 1);
    EXPECT_EQ(Designer()->Selected(0), criado);
    EXPECT_FALSE(botao->Down());
    EXPECT_NE(Superficie()->cursor().shape(), Qt::CrossCursor);
    EXPECT_TRUE(FormForma->Alterada);

    // A non-visual component comes selected by its icon, in the designer as in
    // the property editor, and not whatever the click landed on.
    TComponent* tabela = Solta("TelaComponentesDadosAcesso", "BDadosAcessoTTable", QPoint(200, 60));
    ASSERT_NE(tabela, nullptr);
    ASSERT_EQ(Designer()->SelectedCount(), 1);
    auto* icone = dynamic_cast<TSpeedButton*>(Designer()->Selected(0));
    ASSERT_NE(icone, nullptr);
    EXPECT_TRUE(EhIcone(icone));
    EXPECT_EQ(icone->Hint(), tabela->Name());
    EXPECT_EQ(FormPropriedades->ComponenteSelecionado(), tabela);

    // A second press after "Nova Forma" works the same way.
    respostas << 7;
    FormProjeto->BFormaNovaClick();
    ASSERT_NE(Solta("TelaComponentesPadrao", "BPadraoTLabel", QPoint(20, 20)), nullptr);
    EXPECT_TRUE(erros.isEmpty()) << erros.join("\n").toStdString();
}

// "Cancelar" on the save question, whichever way the changed form was about to
// close (Nova Forma, Abrir Forma, Sair, the close box), leaves the program,
// the form, its components and its changed mark as they were.
TEST_F(SessaoDesigner, CancelarNaPerguntaDeSalvarDeixaTudoComoEstava)
{
    ModoEdicao();
    ASSERT_NE(Solta("TelaComponentesPadrao", "BPadraoTButton", QPoint(40, 8)), nullptr);
    const QString outra = pasta.filePath(QStringLiteral("outra.kvf"));
    {
        QFile f(outra);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(EscreveSuperficie(FormForma));
    }
    TFormForma* forma = FormForma;
    forma->Alterada = true;
    // The surface as the form file keeps it, without its own place on the
    // screen, which a window manager may still be settling.
    const auto retrato = [](TFormForma* f) {
        const QByteArray arquivo = EscreveSuperficie(f);
        QList<QByteArray> linhas =
            streaming::ObjectsBinaryToText(arquivo.mid(streaming::FormResourceDataOffset(arquivo))).split('\n');
        linhas.removeIf([](const QByteArray& l) { return l.startsWith("  Left = ") || l.startsWith("  Top = "); });
        return linhas;
    };
    const QList<QByteArray> antes = retrato(forma);
    const struct {
        const char* caminho;
        std::function<void()> fecha;
    } caminhos[] = {
        {"Nova Forma", [&] { realinput::Click(FormProjeto->BFormaNova->Widget(), QPoint(14, 14)); }},
        {"Abrir Forma", [&] { ArquivosForma(*FormProjeto).AbreArquivo(outra); }},
        {"Sair", [&] { FormProjeto->ItemMenu(QStringLiteral("MSair"))->Click(); }},
        // What the window system sends the window when its close box is clicked.
        {"icone de fechar", [&] {
             QCloseEvent e;
             QCoreApplication::sendEvent(FormProjeto->windowHandle(), &e);
         }},
    };
    for (const auto& c : caminhos) {
        SCOPED_TRACE(c.caminho);
        perguntas = 0;
        respostas = {2};
        c.fecha();
        QApplication::processEvents();
        EXPECT_EQ(perguntas, 1);
        EXPECT_TRUE(FormProjeto->isVisible());
        EXPECT_EQ(FormForma, forma);
        EXPECT_TRUE(forma->Alterada);
        EXPECT_TRUE(forma->Widget()->isVisible());
        EXPECT_EQ(retrato(forma), antes);
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join("\n").toStdString();
}

TEST_F(SessaoDesigner, EdicoesForaDoMotorMarcamAFormaAlterada)
{
    ModoEdicao();
    auto* botao = static_cast<TControl*>(Solta("TelaComponentesPadrao", "BPadraoTButton", QPoint(40, 8)));
    ASSERT_NE(botao, nullptr);
    struct Caso {
        const char* nome;
        std::function<void()> acao;
    };
    const Caso casos[] = {
        {"propriedade", [&] {
             FormPropriedades->SelecionaComponente(botao->Name(), true);
             Escreve(QStringLiteral("Caption"), QStringLiteral("Gravar"));
         }},
        {"renomear", [&] { Escreve(QStringLiteral("Name"), QStringLiteral("BGravar")); }},
        {"copiar e colar", [&] {
             Designer()->UnselectAll();
             Designer()->SelectControl(botao);
             FormProjeto->CopiaComponentes();
             FormProjeto->ColaComponentes();
         }},
        {"remover", [&] {
             Designer()->UnselectAll();
             Designer()->SelectControl(botao);
             FormProjeto->ApagaComponentes();
         }},
    };
    for (const Caso& c : casos) {
        FormForma->Alterada = false;
        c.acao();
        EXPECT_TRUE(FormForma->Alterada) << c.nome;
    }
    // "Nova Forma" now asks before the work is dropped.
    perguntas = 0;
    respostas << 7;
    FormProjeto->BFormaNovaClick();
    EXPECT_EQ(perguntas, 1);
}

TEST_F(SessaoDesigner, ListaDoEditorSoTemComponentesVivosDaSuperficieAtual)
{
    ModoEdicao();
    auto* painel = static_cast<TWinControl*>(Solta("TelaComponentesPadrao", "BPadraoTPanel", QPoint(40, 8)));
    ASSERT_NE(painel, nullptr);
    Solta("TelaComponentesPadrao", "BPadraoTButton", QPoint(10, 10), painel);
    ASSERT_TRUE(NomesNaLista().contains(QStringLiteral("Button1")));
    const auto soVivos = [&](const char* quando) {
        for (const QString& nome : NomesNaLista())
            EXPECT_TRUE(nome == FormForma->Name() || FormForma->FindComponent(nome)) << quando << ": " << nome.toStdString();
    };

    // Removing the panel takes its button along.
    Designer()->UnselectAll();
    Designer()->SelectControl(painel);
    FormProjeto->ApagaComponentes();
    soVivos("remover");
    EXPECT_FALSE(NomesNaLista().contains(QStringLiteral("Button1")));

    Solta("TelaComponentesPadrao", "BPadraoTButton", QPoint(40, 8));
    respostas << 7;
    FormProjeto->BFormaNovaClick();
    soVivos("nova forma");
    EXPECT_FALSE(NomesNaLista().contains(QStringLiteral("Button1")));

    // A failed open leaves a clean new surface and a list to match.
    const QString ruim = pasta.filePath(QStringLiteral("ruim.kvf"));
    QFile f(ruim);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("nada disso");
    f.close();
    ArquivosForma(*FormProjeto).AbreArquivo(ruim);
    EXPECT_EQ(erros.size(), 1);
    soVivos("abrir com falha");
}

TEST_F(SessaoDesigner, TitulosSaoAsLegendasDasJanelas)
{
    EXPECT_EQ(Superficie()->windowTitle(), QStringLiteral("Forma"));
    EXPECT_EQ(FormPropriedades->windowTitle(), QStringLiteral("Editor de Propriedades"));
    FormForma->SetCaption(QStringLiteral("Clientes"));
    EXPECT_EQ(Superficie()->windowTitle(), QStringLiteral("Clientes"));
}

TEST_F(SessaoDesigner, EditarParametrosAbreAListaDeItens)
{
    ModoEdicao();
    auto* lista = As<TListBox>(Solta("TelaComponentesDadosAcesso", "BDadosAcessoTParametros", QPoint(40, 8)));
    ASSERT_NE(lista, nullptr);
    QString visto;
    modal = [&](QDialog& d) {
        auto* caixa = dynamic_cast<TBoxStrings*>(&d);
        if (!caixa) return int(QDialog::Rejected);
        visto = caixa->MStrings->toPlainText();
        caixa->MStrings->setPlainText(QStringLiteral("Cliente\nPeriodo"));
        return int(QDialog::Accepted);
    };
    FormForma->Alterada = false;
    realinput::Click(lista->Widget(), QPoint(5, 5), Qt::RightButton);
    QMenu* menu = MenuAberto();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(ClicaItem(menu, QStringLiteral("Editar Parametros")));
    EXPECT_EQ(lista->Items()->Count(), 2);
    EXPECT_TRUE(FormForma->Alterada);
}

TEST_F(SessaoDesigner, BarraDeStatusFicaOndeFoiSolta)
{
    ModoEdicao();
    auto* barra = As<TStatusBar>(Solta("TelaComponentesWin32", "BWin32TStatusBar", QPoint(120, 15)));
    ASSERT_NE(barra, nullptr);
    EXPECT_EQ(barra->Align(), alNone);
    EXPECT_EQ(barra->Left(), 116);
    EXPECT_EQ(barra->Top(), 12);
}

TEST_F(SessaoDesigner, IconesFicamAcimaDoRelatorioEPodemSerEscolhidos)
{
    ModoEdicao();
    // The report covers the surface below y = 32.
    const QPoint ponto(200, 300);
    ASSERT_TRUE(FormForma->RLReport1->BoundsRect().contains(ponto));
    TComponent* dialogo = Solta("TelaComponentesDialogos", "BDialogosAbrir", ponto);
    ASSERT_NE(dialogo, nullptr);
    TControl* icone = nullptr;
    for (TComponent* c : FormForma->ComponentList())
        if (EhIcone(c) && static_cast<TControl*>(c)->Hint() == dialogo->Name()) icone = static_cast<TControl*>(c);
    ASSERT_NE(icone, nullptr);
    const QPoint centro = icone->BoundsRect().center();
    EXPECT_EQ(Superficie()->childAt(centro), icone->Widget());

    // Bringing the report to the front keeps the icon above it.
    FormForma->RLReport1->BringToFront();
    EXPECT_EQ(Superficie()->childAt(centro), icone->Widget());
    realinput::Click(Superficie(), centro);
    EXPECT_EQ(FormPropriedades->ComponenteSelecionado(), dialogo);
}

TEST_F(SessaoDesigner, AbrirESalvarSemMudarDaOsMesmosBytes)
{
    ModoEdicao();
    Solta("TelaComponentesPadrao", "BPadraoTEdit", QPoint(40, 8));
    Solta("TelaComponentesPadrao", "BPadraoTEdit", QPoint(200, 8));
    const QString arquivo = pasta.filePath(QStringLiteral("dois.kvf"));
    escolhas << arquivo;
    FormProjeto->ItemMenu(QStringLiteral("MSalvarFormaComo"))->Click();
    const QByteArray primeira = Conteudo(arquivo);
    ASSERT_FALSE(primeira.isEmpty());

    ASSERT_TRUE(ArquivosForma(*FormProjeto).AbreArquivo(arquivo));
    ASSERT_TRUE(realinput::Activate(Superficie()));
    QApplication::processEvents();
    EXPECT_FALSE(FormForma->Alterada);
    ArquivosForma(*FormProjeto).SalvaForma(false);
    EXPECT_EQ(Conteudo(arquivo), primeira);
    EXPECT_FALSE(Conteudo(arquivo).contains("ActiveControl"));
}

TEST_F(SessaoDesigner, RotuloQueSeAjustaLevaAsAlcas)
{
    ModoEdicao();
    auto* rotulo = As<TLabel>(Solta("TelaComponentesPadrao", "BPadraoTLabel", QPoint(40, 8)));
    ASSERT_NE(rotulo, nullptr);
    ASSERT_TRUE(rotulo->AutoSize());
    Designer()->UnselectAll();
    Designer()->SelectControl(rotulo);
    FormPropriedades->SelecionaComponente(rotulo->Name(), true);
    const int antes = rotulo->Width();
    Escreve(QStringLiteral("Caption"), QStringLiteral("Um texto bem mais comprido"));
    ASSERT_GT(rotulo->Width(), antes);
    // The right-hand handle sits on the label's right edge again.
    TGrabHandle* direita = Designer()->GrabHandle(3);
    const QRect r = rotulo->BoundsRect();
    EXPECT_NEAR(direita->BoundsRect().center().x(), r.right() + 1, 3);
    EXPECT_EQ(FormPropriedades->GPropriedades->Cells(1, int(FormPropriedades->ListaPropriedades.indexOf("Width")) + 1),
              QString::number(rotulo->Width()));
}

// A right click on a component not selected yet gives the menu of that
// component, an icon's menu that of the component it stands for.
TEST_F(SessaoDesigner, CliqueDireitoNumIconeDaOMenuDaSuaConsulta)
{
    ModoEdicao();
    auto* consulta = Solta("TelaComponentesDadosAcesso", "BDadosAcessoTQuery", QPoint(200, 8));
    ASSERT_NE(consulta, nullptr);
    auto* botao = static_cast<TControl*>(Solta("TelaComponentesPadrao", "BPadraoTButton", QPoint(40, 60)));
    ASSERT_NE(botao, nullptr);
    ASSERT_EQ(Ferramentas().Propriedades().ComponenteSelecionado(), botao);
    TControl* icone = nullptr;
    for (TComponent* c : FormForma->ComponentList())
        if (auto* b = As<TControl>(c); b && b->Tag() == 65000 && b->Hint() == consulta->Name()) icone = b;
    ASSERT_NE(icone, nullptr);

    realinput::Click(icone->Widget(), QPoint(14, 14), Qt::RightButton);
    QMenu* menu = MenuAberto();
    ASSERT_NE(menu, nullptr);
    QStringList itens;
    for (QAction* a : menu->actions()) itens << a->text().remove(u'&');
    EXPECT_TRUE(itens.contains(QStringLiteral("Sql-Wizard"))) << itens.join(u'|').toStdString();
    EXPECT_TRUE(itens.contains(QStringLiteral("Editar Campos"))) << itens.join(u'|').toStdString();
    EXPECT_EQ(Ferramentas().Propriedades().ComponenteSelecionado(), consulta);
    menu->close();
    QApplication::processEvents();
}
