// Start-up: creation order, splash progress, the splash's end and the program's end.
#include "platform/controls/Svg.h"
#include "support/LoadedLibraries.h"
#include "velmora/app/ImagemProduto.h"
#include "platform/script/AnsiText.h"
#include "velmora/app/BoxEntrada.h"
#include "velmora/app/FormDados.h"
#include "velmora/app/FormParametrosValores.h"
#include "velmora/app/Ferramentas.h"
#include "velmora/app/startup/Startup.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/script/Scripter.h"
#include "platform/report/filters/SaveFilters.h"
#include "platform/report/preview/Preview.h"
#include "velmora/app/Modal.h"
#include "velmora/dialogs/BoxMensagem.h"
#include "velmora/tools/SendMailOptions.h"
#include "velmora/fields/BoxCampoNovo.h"
#include "platform/i18n/ControladorIdioma.h"
#include "velmora/fields/BoxCamposAdiciona.h"
#include "velmora/fields/FormCampos.h"
#include "velmora/properties/BoxImage.h"
#include "velmora/properties/FormPropriedades.h"
#include "velmora/project/FormForma.h"
#include "velmora/project/FormProjeto.h"
#include "velmora/scripting/FormMensagens.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QStyle>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The globals are read afresh at each call, so the list holds what CriaJanelas or LiberaJanelas
// last left in them. Keep no result across a release: its pointers would be stale. FormDados is
// not in the list, so tests that expect everything to be gone check it on its own.
std::vector<QWidget*> JanelasLongas()
{
    return {BoxEntrada, FormProjeto, FormParametrosValores, FormCampos, FormPropriedades,
            FormMensagens};
}

// The result of the save is ignored on purpose of use: the picture is for people to look at, and a
// folder that cannot be written does not fail a test.
void SalvaImagem(const QImage& imagem, const QString& nome)
{
    const QString pasta = QStringLiteral(VELMORA_BINARY_DIR "/screenshots");
    // QImage::save does not create folders, and mkpath also succeeds when the folder is already
    // there.
    QDir().mkpath(pasta);
    imagem.save(pasta + QLatin1Char('/') + nome);
}

// Tests here replace global routines and create global windows. The fixture puts both back, so the
// next test starts from the same state.
struct Inicio : ::testing::Test {
    // gtest runs this even when an ASSERT has left the test body early, so a failed test leaves
    // neither its windows nor its lambdas behind. Those lambdas capture locals of the test by
    // reference and must not be called after it.
    void TearDown() override
    {
        LiberaJanelas();
        // The real event loop is set again as a new lambda; the login routine, which has no such
        // fixed value here, comes back from the copy kept below.
        ExecutaLacoRotina = [] { return QApplication::exec(); };
        LoginRotina = loginAnterior;
    }
    // Initialised when gtest constructs the fixture, which it does anew for each test and before
    // the body runs, so the copy is taken before a test can replace LoginRotina.
    std::function<bool()> loginAnterior = LoginRotina;
};
} // namespace

TEST_F(Inicio, CriaCadaObjetoNaOrdemComOSplashAvancandoDezVezes)
{
    const std::vector<CriacaoInicial> esperado = {
        {"FormDados", -1},        {"BoxEntrada", -1},        {"FormProjeto", 1},
        {"FormParametrosValores", 1}, {"FormCampos", 2},     {"FormPropriedades", 4},
        {"FormMensagens", 7},
    };
    // Vectors compare element by element, so a missing, extra or swapped creation fails here, as
    // does a changed number beside a name.
    EXPECT_EQ(CriaJanelas(), esperado);

    // ASSERT rather than EXPECT, because the next line dereferences the pointer. The loop over the
    // windows below ends the test for the same reason.
    ASSERT_NE(FormDados, nullptr);
    EXPECT_EQ(FormDados->ClassName(), "TFormDados");
    EXPECT_EQ(FormForma, nullptr);
    for (QWidget* w : JanelasLongas()) ASSERT_NE(w, nullptr);
    // Value and maximum are both checked: 10 of 10 means a full bar, while a value of 10 alone
    // would also fit a longer one.
    EXPECT_EQ(BoxEntrada->Progresso->maximum(), 10);
    EXPECT_EQ(BoxEntrada->Progresso->value(), 10);

    // Only the splash shows during start-up, and only the main window ends the program.
    for (QWidget* w : JanelasLongas()) {
        // The loop runs the same two lines for six windows; the trace adds the window's name to a
        // failure.
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_EQ(w->isVisible(), w == BoxEntrada);
        EXPECT_EQ(w->testAttribute(Qt::WA_QuitOnClose), w == FormProjeto);
    }

    // The fields editor's dialogs and the picture dialog wait to be asked
    // for; then each is made once, hidden, and does not end the program either.
    EXPECT_EQ(BoxCampoNovo, nullptr);
    EXPECT_EQ(BoxCamposAdiciona, nullptr);
    EXPECT_EQ(BoxImage, nullptr);
    // Each getter is called twice. A braced list is evaluated from left to right, so the first of
    // a pair is the call that creates the dialog and the second has to hand back the same pointer.
    const std::vector<std::pair<QDialog*, QDialog*>> pedidas = {
        {CaixaCampoNovo(), CaixaCampoNovo()},
        {CaixaCamposAdiciona(), CaixaCamposAdiciona()},
        {CaixaImagem(), CaixaImagem()},
    };
    // The globals, null a few lines above, now hold what the getters returned. Code that reads the
    // global and code that calls the getter therefore reach the same dialog.
    EXPECT_EQ(pedidas[0].first, BoxCampoNovo);
    EXPECT_EQ(pedidas[1].first, BoxCamposAdiciona);
    EXPECT_EQ(pedidas[2].first, BoxImage);
    // Parallel to pedidas: entry i names the dialog of pair i, so a change of order in one list
    // needs the same change in the other.
    const char* nomes[] = {"BoxCampoNovo", "BoxCamposAdiciona", "BoxImage"};
    for (size_t i = 0; i < pedidas.size(); ++i) {
        QDialog* d = pedidas[i].first;
        ASSERT_NE(d, nullptr) << nomes[i];
        EXPECT_EQ(pedidas[i].second, d) << nomes[i];
        EXPECT_EQ(d->objectName(), nomes[i]);
        EXPECT_FALSE(d->isVisible()) << nomes[i];
        EXPECT_FALSE(d->testAttribute(Qt::WA_QuitOnClose)) << nomes[i];
        // A dialog made after start-up must also have its language controller, or a change of
        // language would have nothing to go through for it.
        EXPECT_NE(i18n::TControladorIdioma::De(d), nullptr) << nomes[i];
    }
}

// The splash's bar is painted when the splash first shows and then once more
// with the events that follow, at the value reached: not once per step.
TEST_F(Inicio, BarraDoSplashNaoSeRepintaACadaPasso)
{
    // Counts paints of the bar in two phases, switched by criando. It knows the bar by its object
    // name, since the widget does not exist yet when the filter is installed. Returning false lets
    // each event go on to its receiver.
    struct ContaPinturas : QObject {
        int antes = 0, depois = 0;
        bool criando = true;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            // The conditional yields one of the two counters itself, not a copy, so the increment
            // lands in antes or in depois.
            if (e->type() == QEvent::Paint && o->objectName() == u"Progresso") ++(criando ? antes : depois);
            return false;
        }
    } contador;
    // A filter on the application object sees the events of all objects in the main thread. It has
    // to be in place before CriaJanelas, which creates the splash and shows it.
    qApp->installEventFilter(&contador);
    CriaJanelas();
    contador.criando = false;
    ASSERT_NE(BoxEntrada, nullptr);
    // Zero is accepted as well as one: when the first paint arrives depends on the platform, and
    // the test is about there being no paint per step.
    EXPECT_LE(contador.antes, 1);
    // A widget left with updates disabled is not painted, so the wait on the next line would run
    // out.
    EXPECT_TRUE(BoxEntrada->Progresso->updatesEnabled());
    // qWaitFor handles events while it waits and stops at the first paint counted after creation.
    EXPECT_TRUE(QTest::qWaitFor([&] { return contador.depois > 0; }));
    // contador is a local. If the ASSERT above returns early this line is skipped, but Qt drops a
    // filter object by itself when it is destroyed.
    qApp->removeEventFilter(&contador);
    EXPECT_EQ(BoxEntrada->Progresso->value(), 10);
}

// Qt Network comes with the first mail sent over SMTP, libxlsxwriter with the
// first spreadsheet and Qt Charts with the first chart, not with the start:
// they and the TLS, zip, crypto and OpenGL libraries they bring are many
// relocations to load. Qt SVG comes with the first picture drawn from an SVG:
// start-up's are drawn at build time. Nor do the windows' own pictures make
// Qt try every image plugin (and JPEG's library) on the way.
TEST_F(Inicio, OInicioNaoCarregaRedePlanilhasGraficosEditorDeScriptsNemCodigosDeBarras)
{
    CriaJanelas();
    // The main window is shown and its events handled before the list is taken, so that what its
    // first display loads is counted too.
    FormProjeto->show();
    QApplication::processEvents();
    const QStringList carregadas = LoadedLibraries();
    // The control for the checks that follow: they look for absence and would all pass on an empty
    // list. Qt Widgets is certainly loaded here, so finding it shows that the list is filled in
    // and that names match this way.
    ASSERT_FALSE(carregadas.filter("libQt6Widgets").isEmpty()) << carregadas.join(' ').toStdString();
    EXPECT_TRUE(carregadas.filter("libQt6Network").isEmpty()) << carregadas.join(' ').toStdString();
    EXPECT_TRUE(carregadas.filter("libxlsxwriter").isEmpty()) << carregadas.join(' ').toStdString();
    EXPECT_TRUE(carregadas.filter("libQt6Charts").isEmpty()) << carregadas.join(' ').toStdString();
    EXPECT_TRUE(carregadas.filter("libqscintilla2").isEmpty()) << carregadas.join(' ').toStdString();
    EXPECT_TRUE(carregadas.filter("libzint").isEmpty()) << carregadas.join(' ').toStdString();
    EXPECT_TRUE(carregadas.filter("libQt6Svg").isEmpty()) << carregadas.join(' ').toStdString();
    // This is the name of the folder Qt keeps its image plugins in, so one check covers any plugin
    // loaded from there.
    EXPECT_TRUE(carregadas.filter("imageformats").isEmpty()) << carregadas.join(' ').toStdString();
    EXPECT_TRUE(carregadas.filter("libjpeg").isEmpty()) << carregadas.join(' ').toStdString();
}

// Each tool window offers itself to the hub as start-up makes it; the end
// puts the stand-ins back before any window goes.
TEST_F(Inicio, CadaJanelaSeOfereceAoHubEOFimDevolveOsSubstitutos)
{
    CriaJanelas();
    // The reference is taken once and used again after LiberaJanelas, so the hub has to outlive
    // the windows it points to.
    TFerramentas& f = Ferramentas();
    // The hub hands out interfaces, so the window is converted to the same interface before the
    // addresses are compared; a base part of an object may lie at another address than the whole.
    EXPECT_EQ(&f.Mensagens(), static_cast<IMensagens*>(FormMensagens));
    EXPECT_EQ(&f.Campos(), static_cast<ICampos*>(FormCampos));
    EXPECT_EQ(f.Projeto().LarguraSuporte(), FormProjeto->PSuporte->Width());
    // Added through the hub and looked up in the window itself: index 0 shows that the call
    // reached the real window and that its list was empty before.
    f.Propriedades().AdicionaComponente("Query1", "TZQuery");
    EXPECT_EQ(FormPropriedades->IndiceComponente("Query1"), 0);
    f.Propriedades().Mostra();
    EXPECT_TRUE(FormPropriedades->isVisible());

    LiberaJanelas();
    EXPECT_EQ(FormMensagens, nullptr);
    EXPECT_FALSE(f.Projeto().LarguraSuporte());
    EXPECT_EQ(f.Propriedades().ComponenteSelecionado(), nullptr);
    // These calls have no expectation of their own: they must simply return. Code that still
    // reports a component or a message after the end then does no harm, although no window is left
    // to take it.
    f.Propriedades().AdicionaComponente("Query1", "TZQuery");
    f.Mensagens().AdicionaMensagem("depois do fim");
    f.Campos().Edita(nullptr);
}

TEST_F(Inicio, SplashSemBordaBrancoCentradoComAsMedidasDoProjeto)
{
    CriaJanelas();
    TBoxEntrada* s = BoxEntrada;
    EXPECT_TRUE(s->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(s->windowTitle(), "Sobre");
    EXPECT_EQ(s->size(), QSize(337, 334));
    // The bar stays inside the 337 by 334 window: it ends at 4 + 325 = 329 across and at 316 + 16
    // = 332 down.
    EXPECT_EQ(s->Progresso->geometry(), QRect(4, 316, 325, 16));
    // The button starts at x = 416, beyond the splash's width of 337, so at this size it lies
    // outside the window besides being hidden and disabled.
    EXPECT_EQ(s->BOk->geometry().topLeft(), QPoint(416, 256));
    EXPECT_EQ(s->BOk->text(), "&Ok");
    EXPECT_EQ(s->BOk->toolTip(), "Fecha\r\nDiálogo");
    // isVisibleTo asks whether the button would show with the splash, so the answer does not
    // depend on the splash being on screen at this moment.
    EXPECT_FALSE(s->BOk->isVisibleTo(s));
    EXPECT_FALSE(s->BOk->isEnabled());
    EXPECT_EQ(s->LProduto->text(), "Velmora");
    EXPECT_TRUE(s->LProduto->font().bold() && s->LProduto->font().underline());
    EXPECT_EQ(s->LProduto->palette().color(QPalette::WindowText), QColor(0, 0, 0x80));
    const QRect tela = QGuiApplication::primaryScreen()->geometry();
    // QRect::center rounds to whole pixels: for a height of 334 from 0 it gives (0 + 333) / 2 =
    // 166. Being one pixel off on both axes adds up to 2, which is the tolerance.
    EXPECT_LE((s->frameGeometry().center() - tela.center()).manhattanLength(), 2);

    const QImage imagem = s->grab().toImage();
    SalvaImagem(imagem, QStringLiteral("BoxEntrada-splash.png"));
    // One point by the top left corner and one near the right edge, where x = 335 is the last
    // column but one of 337: the white reaches both sides with no frame drawn over it.
    EXPECT_EQ(imagem.pixelColor(1, 1), QColor(Qt::white));
    EXPECT_EQ(imagem.pixelColor(335, 200), QColor(Qt::white));
}

TEST_F(Inicio, SplashSaiNaPrimeiraAtivacaoDaJanelaDeProjetoENaoAntes)
{
    CriaJanelas();
    // BoxEntrada is a variable the program clears; the QPointer becomes null when the object
    // itself is destroyed. Both are needed to tell "no longer in use" from "deleted".
    QPointer<TBoxEntrada> splash = BoxEntrada;
    // Another window of the program is activated first. A splash that left on any activation would
    // be gone by the checks below.
    FormMensagens->show();
    FormMensagens->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FormMensagens));
    // Gives a removal queued by that activation time to run, so that a splash that leaves too
    // early is caught.
    QTest::qWait(20);
    EXPECT_EQ(BoxEntrada, splash.data());
    ASSERT_FALSE(splash.isNull());

    FormProjeto->show();
    FormProjeto->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FormProjeto));
    // The global has to be null as soon as the window is active, while the object may go a little
    // later, from the event loop; hence the wait on the next line.
    EXPECT_EQ(BoxEntrada, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }));
}

TEST_F(Inicio, LacoComecaComOSplashEmDezDeDezEOFimLiberaTudo)
{
    // Filled in while the loop runs and checked after the program has ended. The number and the
    // flags start at values that fail the checks, so a loop that is never entered cannot pass.
    struct Visto {
        int progresso = -1;
        bool splashVisivel = false, projetoVisivel = false, splashSaiu = false, liberado = false;
        QString titulo, tituloSuperficie;
    } visto;
    bool logou = false;
    LoginRotina = [&] {
        // The login comes right after the data module, before the splash.
        logou = FormDados && !BoxEntrada && !FormProjeto;
        return true;
    };
    // Stands in for the event loop. What has to be seen of the windows is recorded here, because
    // ExecutaPrograma releases them before it returns.
    ExecutaLacoRotina = [&] {
        visto.progresso = BoxEntrada ? BoxEntrada->Progresso->value() : -1;
        visto.titulo = Application->Title();
        // Windows show their own captions: the program's title is not appended to them.
        visto.tituloSuperficie = FormProjeto->windowTitle();
        visto.splashVisivel = BoxEntrada && BoxEntrada->isVisible();
        visto.projetoVisivel = FormProjeto->isVisible();
        QPointer<TBoxEntrada> splash = BoxEntrada;
        visto.splashSaiu = QTest::qWaitFor([] { return BoxEntrada == nullptr; });
        visto.liberado = QTest::qWaitFor([&] { return splash.isNull(); });
        // Any value other than 0 would do: it has to come out of ExecutaPrograma unchanged, and 0
        // is also what a cancelled login gives.
        return 7;
    };
    EXPECT_EQ(ExecutaPrograma(), 7);
    EXPECT_TRUE(logou);
    EXPECT_EQ(visto.progresso, 10);
    EXPECT_TRUE(visto.splashVisivel);
    EXPECT_TRUE(visto.projetoVisivel);
    EXPECT_TRUE(visto.splashSaiu);
    EXPECT_TRUE(visto.liberado);
    EXPECT_EQ(visto.titulo, TituloAplicacao());
    EXPECT_FALSE(visto.tituloSuperficie.contains(TituloAplicacao()));
    // Qt may add the application's display name to window captions, so the program's title must
    // not be set there.
    EXPECT_NE(QGuiApplication::applicationDisplayName(), TituloAplicacao());
    EXPECT_TRUE(TituloAplicacao().startsWith("Velmora - "));
    // The prefix alone is 10 characters, so something must follow it.
    EXPECT_GT(TituloAplicacao().size(), QString("Velmora - ").size());

    EXPECT_EQ(FormDados, nullptr);
    for (QWidget* w : JanelasLongas()) EXPECT_EQ(w, nullptr);
    EXPECT_EQ(BoxCampoNovo, nullptr);
    EXPECT_EQ(BoxCamposAdiciona, nullptr);
    EXPECT_EQ(BoxImage, nullptr);
}

// The data module is created before the login, as the test above shows, so a refusal has to
// release it again and not merely skip the rest.
TEST_F(Inicio, LoginCanceladoTerminaComZeroSemCriarOuMostrarOutraJanela)
{
    LoginRotina = [] { return false; };
    bool laco = false;
    // Would be noticed in two ways if it ran: by the flag and by 7 in place of 0.
    ExecutaLacoRotina = [&] {
        laco = true;
        return 7;
    };
    EXPECT_EQ(ExecutaPrograma(), 0);
    EXPECT_FALSE(laco);
    EXPECT_EQ(FormDados, nullptr);
    for (QWidget* w : JanelasLongas()) EXPECT_EQ(w, nullptr);
    // Goes through all top-level widgets Qt knows, so a window missing from JanelasLongas would be
    // found too.
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
}

// Looks up one text under the context Qt uses for its standard dialog buttons. The language is set
// before IniciaAplicacao, which then needs no further call; a later change takes effect through
// CarregaTraducoesQt.
TEST(Traducoes, DialogosDoQtFalamOIdiomaDaInterface)
{
    IdiomaInterface = 1046;
    IniciaAplicacao();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    IdiomaInterface = 1033;
    CarregaTraducoesQt();
    // "Cancel" is also the source text, returned when no translation is found. Getting it back
    // shows that the Portuguese one no longer answers.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    // The language is global to the process, so it goes back to 1046 for the tests that follow.
    IdiomaInterface = 1046;
    CarregaTraducoesQt();
}

// Every unit a form script may name compiles in the program's engines without
// being asked for, and the platform's classes answer without a uses clause.
TEST(BibliotecasScript, TodasAsUnidadesDosFormulariosCompilamSemPedir)
{
    RegistraClasses();
    TComponent forma(nullptr);
    forma.SetName("Form1");
    auto* scripter = new TatPascalFormScripter(&forma);
    scripter->SetName("atPascalFormScripter1");
    QString saida;
    // Script output goes into saida instead of elsewhere, converted from the engine's ANSI text.
    // The lambda holds a reference, so saida has to live as long as scripts may run.
    scripter->ScriptEngine().Hooks().write = [&saida](const std::string& s) { saida += script::FromAnsi(s); };
    scripter->SourceCode()->SetText(
        "uses DB, RLReport, ZAbstractRODataset, UErro, UPergunta, UInformacao, Forms, AppEvnts, ComStrs, DateUtils,\n"
        "  dbcgrids, DBCtrls, Grids, Buttons, Printers, VarUtils, DBClient, MidConst, Midas, ShellAPI, SysUtils,\n"
        "  DBGrids, Dialogs, Controls, Windows, UAceitaNumero, UAceitaNomeDescricao, UAceitaDocumento, UAceitaData,\n"
        "  UAceitaCodigo, UAceitaNumeroLote, Mapi, Tabs, RLParser, cDateTime, Variants, PgCSV, RLUtils, RLFeedBack,\n"
        "  RLFilters, RLFindDialog, RLMetaFile, RLPreview, RLPreviewForm, RLPrintDialog, RLPrinters, RLSaveDialog,\n"
        "  RLTypes, Outline, Graphics, Classes, ExtCtrls;\n"
        "begin\n"
        "  WriteLn(IntToStr(clRed) + ' ' + IntToStr(IDYES) + ' ' + IntToStr(dsBrowse));\n"
        "end.\n");
    scripter->Execute();
    // No uses clause this time: crHourGlass has to be known without one. saida is not cleared
    // between the runs, so the text expected below is both outputs in a row, "255 6 1" and then
    // "-11".
    scripter->SourceCode()->SetText("begin WriteLn(IntToStr(crHourGlass)); end.");
    scripter->Execute();
    EXPECT_EQ(saida, "255 6 1\n-11\n");
}

// The data module's report settings: the save filters users pick by name and
// the preview's caption, modality and send command.
TEST(BibliotecasScript, ModuloDeDadosTrazOsFiltrosEOPreviewDoPrograma)
{
    RegistraClasses();
    // Created directly and kept in a local; the global FormDados is exchanged further down and put
    // back before this object is freed.
    auto* dados = new TFormDados();
    QStringList nomes;
    for (report::SaveFilter* f : report::SaveFilters()) nomes << f->displayName;
    for (const char* nome : {"Formato RichText p/Word ou OpenOffice", "Página da Web", "Documento PDF", "Planilha OpenOffice/Excel"})
        EXPECT_TRUE(nomes.contains(QString::fromUtf8(nome))) << nome << " in " << nomes.join(", ").toStdString();
    EXPECT_NE(dados->FindComponent("Matricial"), nullptr);
    EXPECT_TRUE(report::Preview().modal);
    EXPECT_EQ(report::Preview().caption, QStringLiteral("Velmora Report Tool - www.velmora.org"));
    QWidget* enviado = nullptr;
    TFormDados* anterior = FormDados;
    FormDados = dados;
    // The module's own handler is kept aside while a recording one takes its place, first to see
    // that the preview passes on its window and then to run the real one.
    auto doModulo = dados->RLPreviewSetup1Send;
    dados->RLPreviewSetup1Send = [&enviado](QWidget* w) { enviado = w; };
    QWidget janela;
    report::PageStorage paginas;
    // Calling an empty std::function throws, so this has to stop the test first.
    ASSERT_TRUE(report::Preview().send);
    report::Preview().send(&janela, paginas);
    EXPECT_EQ(enviado, &janela);
    // The module's own command opens the mail options with the preview's report.
    dados->RLPreviewSetup1Send = doModulo;
    ASSERT_TRUE(doModulo);
    auto paginasDoPreview = std::make_shared<report::PageStorage>();
    paginasDoPreview->SetTitle(QStringLiteral("Fechamento"));
    report::PreviewWindow preview(paginasDoPreview);
    QString assunto;
    auto modal = ExecutaModalRotina;
    // Takes the place of the modal loop, which would wait for a user. It reads the subject from
    // the mail options and answers as if cancelled; with another dialog assunto stays empty and
    // the check below fails.
    ExecutaModalRotina = [&assunto](QDialog& d) {
        if (auto* j = qobject_cast<TFormSendMailOptions*>(&d)) assunto = j->EditAssunto->text();
        return int(QDialog::Rejected);
    };
    report::Preview().send(&preview, preview.Pages());
    ExecutaModalRotina = modal;
    EXPECT_EQ(assunto, QStringLiteral("Fechamento"));
    // Restored before Free, so the global never points at the freed module.
    FormDados = anterior;
    const int antes = int(report::SaveFilters().size());
    dados->Free();
    // The module takes its five save filters with it when it goes. A filter added to or removed
    // from the module changes this number.
    EXPECT_EQ(int(report::SaveFilters().size()), antes - 5);
}

// The tool-bar extension icons the program's style makes itself are Qt's own
// pictures, at each of their sizes.
TEST_F(Inicio, IconesDaExtensaoDaBarraSaoOsDoQt)
{
    // Qt's own resource folder; the file name is prefix plus side, such as toolbar-ext-h-8.png.
    const QString pasta = QStringLiteral(":/qt-project.org/styles/commonstyle/images/");
    const struct {
        QStyle::StandardPixmap icone;
        QString prefixo;
        QList<int> lados;
    } casos[] = {{QStyle::SP_ToolBarHorizontalExtensionButton, "toolbar-ext-h-", {8, 16, 32}},
                 {QStyle::SP_ToolBarVerticalExtensionButton, "toolbar-ext-v-", {5, 10, 20}}};
    for (const auto& c : casos) {
        const QIcon icone = QApplication::style()->standardIcon(c.icone);
        ASSERT_FALSE(icone.isNull()) << c.prefixo.toStdString();
        for (int lado : c.lados) {
            const QImage esperada = QImage(pasta + c.prefixo + QString::number(lado) + ".png")
                                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            ASSERT_FALSE(esperada.isNull()) << lado;
            // Asked for at the size of Qt's picture and not as a square of the side, which the
            // file need not be. Both images are brought to one format because QImage counts images
            // of different formats as different.
            const QImage feita = icone.pixmap(esperada.size()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            EXPECT_EQ(feita, esperada) << c.prefixo.toStdString() << lado;
        }
    }
}

// The product picture drawn at build time is the one the SVG gives at that
// size; sizes the build did not draw are drawn when asked for.
TEST_F(Inicio, ImagemDoProdutoProntaEAQueOSvgDesenha)
{
    for (int lado : {16, 36, 84, 96})
        for (qreal razao : {1.0, 2.0}) {
            // Drawn by the build, not by the fallback that draws the SVG now.
            const QString recurso = QStringLiteral(":/velmora/app/produto/%1/produto@%2x.argb").arg(lado).arg(int(razao));
            EXPECT_FALSE(controls::PrerenderedImage(recurso, int(lado * razao), razao).isNull()) << recurso.toStdString();
            const QImage pronta = ImagemProduto(lado, razao);
            // The size is in device pixels, side times ratio, while the ratio kept in the image
            // lets Qt draw it at the logical side.
            ASSERT_EQ(pronta.size(), QSize(int(lado * razao), int(lado * razao))) << lado << " " << razao;
            EXPECT_EQ(pronta.devicePixelRatio(), razao);
            QImage svg = controls::SvgImage(ImagemProdutoSvg(), int(lado * razao));
            svg.setDevicePixelRatio(razao);
            EXPECT_EQ(pronta, svg) << lado << " " << razao;
        }
    // Neither 50 nor 1.5 is among the sizes above, so this one takes the fallback: 50 * 1.5 = 75
    // pixels a side.
    const QImage outra = ImagemProduto(50, 1.5);
    EXPECT_EQ(outra.size(), QSize(75, 75));
    // Pixel 37 is the middle of 0 to 74, and a value of 0 would be full transparency.
    EXPECT_NE(outra.pixel(37, 37), 0u) << "drawn, not left empty";
    EXPECT_FALSE(IconeProduto().pixmap(32, 32).isNull());
}
