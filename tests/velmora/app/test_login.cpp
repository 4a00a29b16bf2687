// The login dialog without database servers: defaults, profile rules, keys,
// languages, failures that leave it open, a server that never answers, and
// the program ending with code 0 when the login is cancelled.
#include "LoginTeste.h"

#include "velmora/app/PerfisConexao.h"
#include "support/LoadedLibraries.h"
#include "velmora/app/startup/Startup.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Menus.h"
#include "velmora/app/BoxEntrada.h"
#include "velmora/project/FormProjeto.h"
#include "velmora/scripting/FormMensagens.h"

#include <QElapsedTimer>
#include <QGroupBox>
#include <QImage>
#include <QListWidget>
#include <QMenuBar>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The order matters: the list is compared whole with the items of the combo box, so a protocol
// added to the dialog has to be added here at the same place.
const QStringList kProtocolos = {
    "oracle", "oracle-9i", "sqlite", "sqlite-2.8", "interbase-5", "interbase-6", "firebird-1.0",
    "firebird-1.5", "postgresql", "postgresql-7.3", "postgresql-7.4", "postgresql-8.x", "mysql",
    "mysql-3.20", "mysql-3.23", "mysql-4.0", "mysql-4.1", "sybase", "mssql", "ado"};

// Gives the texts in display order, and an empty list for an empty box, so a failed comparison
// prints both lists in full.
QStringList Itens(const QComboBox* c)
{
    QStringList r;
    for (int i = 0; i < c->count(); ++i) r << c->itemText(i);
    return r;
}
} // namespace

TEST_F(LoginTeste, SemIniTrazABaseEmbutidaEOsPadroesDeCadaPerfil)
{
    // Login opens the dialog, runs the function while it is up, and returns whether the login went
    // through: false here, since the function ends by pressing Cancel.
    EXPECT_FALSE(Login([&](TfrmLogin& l) {
        // Its driver was loaded while the window was being made, for the OK.
        EXPECT_TRUE(LibraryLoaded("libqsqlite"));
        // Compared before any choice is made, so this is the list as the dialog opens with it.
        EXPECT_EQ(Itens(l.List), kProtocolos);
        // A first start: the embedded database, so OK alone reaches the designer.
        EXPECT_EQ(l.List->currentText(), "sqlite");
        EXPECT_EQ(l.edtDatabase->text(), BancoDemonstracao());
        // With the other fields filled in by default, the password is where typing starts.
        EXPECT_EQ(QApplication::focusWidget(), l.edtPassword);
        // Each row is a real change of type, as the list stands at sqlite before the first one.
        // The fields have to be refilled from the profile each time; for oracle the port is 0.
        const struct { const char* protocolo; const char* porta; } casos[] = {
            {"firebird-1.5", "3050"}, {"mysql", "3306"}, {"postgresql", "5432"}, {"oracle", "0"}};
        for (const auto& c : casos) {
            SCOPED_TRACE(c.protocolo);
            Escolhe(l.List, c.protocolo);
            EXPECT_EQ(l.edtHost->text(), "a");
            EXPECT_EQ(l.edtDatabase->text(), "a");
            EXPECT_EQ(l.edtLogin->text(), "a");
            EXPECT_EQ(l.edtPort->text(), c.porta);
        }
        // A real click at the button's centre goes through Qt's event handling, so a covered or
        // disabled button would fail here, which calling the handler directly would not show.
        realinput::Click(l.SpeedButton1, l.SpeedButton1->rect().center());
        EXPECT_FALSE(l.isVisible());
    }));
    EXPECT_FALSE(QFile::exists(locais.Ini)) << "Cancel writes nothing";
}

TEST_F(LoginTeste, ComIniNenhumTipoEscolhidoEOFocoNoPrimeiroCampoVazio)
{
    // A settings file that exists but names neither a type nor a host: its presence alone changes
    // how the dialog opens, compared with the first start above.
    EscreveArquivo(locais.Ini, "[BancoDataBase]\nvUser=ana\n");
    Login([&](TfrmLogin& l) {
        EXPECT_EQ(l.List->currentIndex(), -1);
        EXPECT_EQ(l.edtHost->text(), "localhost");
        EXPECT_EQ(l.edtPort->text(), "3050");
        // Host and port already have defaults, so the database is the first field with nothing in
        // it.
        EXPECT_EQ(QApplication::focusWidget(), l.edtDatabase);
        EXPECT_EQ(l.edtPassword->echoMode(), QLineEdit::Password);
    });
}

TEST_F(LoginTeste, EnterNaSenhaOuNoEsquemaEOK_EmOutroCampoNao)
{
    for (const char* campo : {"edtEsquema", "edtPassword"}) {
        SCOPED_TRACE(campo);
        // Each round has to be a first start, with sqlite chosen beforehand. The round before has
        // logged in and so written a settings file.
        QFile::remove(locais.Ini);
        // The round before left the connection open; a new one makes the Connected check below
        // speak for this round.
        conexao = std::make_unique<TZConnection>(nullptr);
        EXPECT_TRUE(Login([&](TfrmLogin& l) {
            realinput::Click(l.edtHost, QPoint(5, 5));
            // The negative case goes first, in the same dialog: had Enter in the host field
            // accepted, the window would be gone before the field under test is reached.
            realinput::KeyTo(l.edtHost, Qt::Key_Return);
            EXPECT_TRUE(l.isVisible()) << "Enter in the host field is not OK";
            // Found by object name, so the strings in the loop have to match the names of the
            // dialog's fields.
            auto* alvo = l.findChild<QLineEdit*>(campo);
            realinput::Click(alvo, QPoint(5, 5));
            realinput::KeyTo(alvo, Qt::Key_Return);
            EXPECT_FALSE(l.isVisible());
        }));
        EXPECT_TRUE(conexao->Connected());
        EXPECT_EQ(conexao->Protocol(), "sqlite");
        // The demonstration database is a file, and a login on a clean start has to leave it in
        // place.
        EXPECT_TRUE(QFile::exists(BancoDemonstracao()));
        // An accepted login saves the profile: the database under the key of its type, the user
        // under the shared vUser.
        EXPECT_EQ(Ini("LiteSqlDatabase"), BancoDemonstracao());
        EXPECT_EQ(Ini("vUser"), "a");
        EXPECT_TRUE(falhas.isEmpty()) << falhas.join('\n').toStdString();
    }
}

TEST_F(LoginTeste, SybaseMantemOsCamposConectaComElesENaoGravaNada)
{
    EscreveArquivo(locais.Ini, "[BancoDataBase]\nMySqlHost=outro\nvUser=ana\n");
    // The raw bytes are kept, not the parsed values, so even a rewrite with the same settings in
    // another order would show at the end.
    const QByteArray antes = ConteudoIni();
    Login([&](TfrmLogin& l) {
        // Choosing mysql first loads a profile that has fields of its own, and these are then
        // typed over. The switch to sybase must neither reload them nor clear them.
        Escolhe(l.List, "mysql");
        Digita(l.edtHost, "127.0.0.1");
        Digita(l.edtPort, "1");
        Digita(l.edtDatabase, "vendas");
        Digita(l.edtLogin, "joao");
        Escolhe(l.List, "sybase");
        EXPECT_EQ(l.edtHost->text(), "127.0.0.1");
        EXPECT_EQ(l.edtPort->text(), "1");
        EXPECT_EQ(l.edtDatabase->text(), "vendas");
        EXPECT_EQ(l.edtLogin->text(), "joao");
        realinput::Click(l.SpeedButton2, l.SpeedButton2->rect().center());
        // Nothing answers on port 1: the failure is shown and the dialog stays.
        EXPECT_TRUE(l.isVisible());
    });
    // The connection took the typed values although it could not open, which shows that the fields
    // on screen are the ones used.
    EXPECT_EQ(conexao->Protocol(), "sybase");
    EXPECT_EQ(conexao->HostName(), "127.0.0.1");
    EXPECT_EQ(conexao->Port(), 1);
    EXPECT_EQ(conexao->User(), "joao");
    EXPECT_FALSE(conexao->Connected());
    // One attempt, one notice: a second entry would mean the failure was reported twice.
    ASSERT_EQ(falhas.size(), 1);
    EXPECT_EQ(ConteudoIni(), antes);
}

TEST_F(LoginTeste, FalhasNoOKDeixamODialogoAbertoENaoGravamNada)
{
    // One way for OK to fail. espera is a part of the message that lets the user see which input
    // was at fault.
    struct Caso {
        const char* nome;
        const char* dat;     // velmora.dat, nullptr: none
        const char* tipo;    // nullptr: no type chosen
        const char* porta;
        const char* espera;  // part of the failure shown
    };
    const Caso casos[] = {
        {"porta que não é número", nullptr, "sqlite", "12x", "12x"},
        {"nenhum tipo escolhido", nullptr, nullptr, "0", "Type"},
        {"velmora.dat danificado", "linha sem igual\n", "sqlite", "0", "velmora.dat"},
        {"tipo sem driver", nullptr, "oracle", "0", "oracle"},
    };
    // With a settings file present no type is chosen beforehand, which the case without a type
    // relies on: it leaves the list as it finds it.
    EscreveArquivo(locais.Ini, "[BancoDataBase]\nvUser=ana\n");
    const QByteArray antes = ConteudoIni();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The fixture gathers failures across rounds, so without this the count of one would hold
        // for the first case alone.
        falhas.clear();
        // A damaged velmora.dat from one case must not reach the next, which would then fail for
        // the wrong reason.
        QFile::remove(locais.Dat);
        if (c.dat) EscreveArquivo(locais.Dat, c.dat);
        Login([&](TfrmLogin& l) {
            if (c.tipo) Escolhe(l.List, c.tipo);
            Digita(l.edtDatabase, pasta.filePath("x.db"));
            Digita(l.edtPort, c.porta);
            // A recognisable text, looked for in the message afterwards: the password must not
            // appear in what is shown.
            Digita(l.edtPassword, "segredo-42");
            // Enter is sent to the dialog itself and not to a field, so it acts as OK whichever
            // field was typed in last.
            realinput::KeyTo(&l, Qt::Key_Return);
            EXPECT_TRUE(l.isVisible());
            // The controls must be usable again after the failure, or the dialog would stay open
            // with no way to correct the entry.
            EXPECT_TRUE(l.SpeedButton2->isEnabled() && l.pnLogin->isEnabled());
        });
        ASSERT_EQ(falhas.size(), 1);
        EXPECT_TRUE(falhas[0].contains(QLatin1String(c.espera))) << falhas[0].toStdString();
        EXPECT_FALSE(falhas[0].contains("segredo-42"));
        EXPECT_FALSE(conexao->Connected());
        EXPECT_EQ(ConteudoIni(), antes);
    }
}

TEST_F(LoginTeste, MudarOIdiomaTraduzODialogoEMantemOsTextosDigitados)
{
    // Puts the English file in the languages folder before the dialog opens, so the dialog can
    // offer it.
    CopiaIngles();
    Login([&](TfrmLogin& l) {
        // The starting text is checked first, so that the English one below is known to come from
        // the change.
        EXPECT_EQ(l.lblPort->text(), "Porta:");
        Digita(l.edtHost, "meu-host");
        Digita(l.edtDatabase, "/tmp/minha.db");
        Digita(l.edtLogin, "ana");
        Digita(l.edtPassword, "segredo");
        // The change happens with the dialog open and filled in. Labels and buttons get new texts;
        // what was typed belongs to the user and has to survive.
        Escolhe(l.cbLanguage, "English");
        EXPECT_EQ(l.lblPort->text(), "Port:");
        EXPECT_EQ(l.lblLanguage->text(), "Language");
        EXPECT_EQ(l.SpeedButton1->text(), "&Cancel");
        EXPECT_EQ(IdiomaInterface, 1033);
        EXPECT_EQ(l.edtHost->text(), "meu-host");
        EXPECT_EQ(l.edtDatabase->text(), "/tmp/minha.db");
        EXPECT_EQ(l.edtLogin->text(), "ana");
        EXPECT_EQ(l.edtPassword->text(), "segredo");
        // Entering the list again keeps the language in use as its choice.
        realinput::Click(l.edtLogin, QPoint(5, 5));
        // Two Tabs lead from the login field to the language list, so this also holds the tab
        // order in place.
        realinput::KeyTo(&l, Qt::Key_Tab);
        realinput::KeyTo(&l, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), l.cbLanguage);
        EXPECT_EQ(l.cbLanguage->currentText(), "English");
        // The way back is tried as well: Portuguese has to return to labels that were already
        // replaced once.
        Escolhe(l.cbLanguage, "Português (Brasil)");
        EXPECT_EQ(l.lblPort->text(), "Porta:");
        EXPECT_EQ(l.SpeedButton1->text(), "&Cancelar");
        EXPECT_EQ(IdiomaInterface, 1046);
        EXPECT_EQ(l.edtHost->text(), "meu-host");
    });
}

TEST_F(LoginTeste, Idioma1033ComSoOArquivoInglesComecaEmIngles)
{
    CopiaIngles();
    // The saved language is read before the dialog shows, so the labels are English from the
    // start, with no choice made in the list.
    EscreveArquivo(locais.Ini, "[BancoDataBase]\nIdioma=1033\n");
    Login([&](TfrmLogin& l) {
        EXPECT_EQ(l.lblPort->text(), "Port:");
        EXPECT_EQ(l.lblEsquema->text(), "Schema:");
        // Portuguese is offered although the folder holds the English file alone: it is the
        // program's own language and needs no file.
        EXPECT_EQ(Itens(l.cbLanguage), QStringList({"Português (Brasil)", "English"}));
        EXPECT_EQ(l.cbLanguage->currentText(), "English");
        EXPECT_EQ(IdiomaInterface, 1033);
    });
}

TEST_F(LoginTeste, ArquivoDeIdiomaDanificadoComecaEmPortuguesEDizOQueNaoLeu)
{
    // Each row breaks the file in one way, and problema is what the note must mention. Line
    // numbers count from 1: in the fourth row the entry without an equals sign is the fourth line,
    // after the first header, Id and the second header. The last row uses bytes FF and FE, which
    // do not occur in UTF-8.
    const struct { const char* nome; const char* texto; const char* problema; } casos[] = {
        {"cabeçalho cortado", "[Idioma\nId=1033\n", "linha 1"},
        {"sem código", "[Idioma]\nNome=English\n[frmLogin]\nlblPort.Caption=Port:\n", "Id"},
        {"código não numérico", "[Idioma]\nId=inglês\n", "linha 2"},
        {"linha sem igual", "[Idioma]\nId=1033\n[frmLogin]\nlblPort.Caption Port:\n", "linha 4"},
        {"texto que não é UTF-8", "[Idioma]\nId=1033\n[frmLogin]\nlblPort.Caption=Port\xff\xfe:\n", "UTF-8"},
    };
    // The settings ask for English in every round, so Portuguese on the label means a fallback and
    // not simply the default.
    EscreveArquivo(locais.Ini, "[BancoDataBase]\nIdioma=1033\n");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The same file is written over each time, so one damaged file is in the folder per round.
        EscreveArquivo(QDir(locais.PastaIdiomas).filePath("English.lng"), c.texto);
        Login([&](TfrmLogin& l) {
            EXPECT_EQ(l.lblPort->text(), "Porta:");
            // A file that could not be read in full is not offered at all, not even for the lines
            // that were good.
            EXPECT_EQ(Itens(l.cbLanguage), QStringList({"Português (Brasil)"}));
        });
        EXPECT_EQ(IdiomaInterface, 1046);
        // Takes the notes gathered since the last call. They must name the file as well as the
        // problem, since a user may have several files.
        const QString problemas = i18n::Idiomas().TomaProblemas().join('\n');
        EXPECT_TRUE(problemas.contains("English.lng")) << problemas.toStdString();
        EXPECT_TRUE(problemas.contains(QString::fromUtf8(c.problema))) << problemas.toStdString();
    }
}

TEST_F(LoginTeste, OQueOArquivoDeIdiomaNaoDeuApareceNaJanelaDeMensagens)
{
    // The third line is neither a header nor an entry with an equals sign, hence "linha 3" in the
    // text expected below.
    EscreveArquivo(QDir(locais.PastaIdiomas).filePath("English.lng"), "[Idioma]\nId=1033\nlixo\n");
    // The function does nothing: opening the dialog is enough to read the languages folder and
    // note the problem. The notes are left untaken, for the messages window to show once start-up
    // creates it.
    Login([](TfrmLogin&) {});
    RegistraClasses();
    IniciaAplicacao();
    CriaJanelas();
    ASSERT_NE(FormMensagens, nullptr);
    QStringList linhas;
    for (int i = 0; i < FormMensagens->LMensagens->count(); ++i) linhas << FormMensagens->LMensagens->item(i)->text();
    EXPECT_TRUE(linhas.join('\n').contains("English.lng, linha 3")) << linhas.join('\n').toStdString();
    // At a start with nothing to report this window stays hidden, so being visible is part of how
    // the user gets to know.
    EXPECT_TRUE(FormMensagens->isVisible());
    LiberaJanelas();
}

namespace {
// A TCP port that takes connections and never says a word.
struct ServidorMudo {
    // The descriptor belongs to this object, which closes it in the destructor.
    int socket_ = -1;
    int porta = 0;
    // sin_port is left at zero, which asks the system for a free port, and getsockname then tells
    // which one it gave. If a step fails porta stays 0, and the test has to check that before
    // using it. accept is never called: once listen has succeeded the system completes connections
    // by itself, so a client gets through and then waits for an answer that does not come.
    ServidorMudo()
    {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        // Bound to the loopback address, so the port cannot be reached from other machines.
        // Address and port are in network byte order, hence htonl here and ntohs when the port is
        // read back.
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(socket_, 8) == 0 &&
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            porta = ntohs(a.sin_port);
    }
    ~ServidorMudo() { ::close(socket_); }
};
} // namespace

TEST_F(LoginTeste, ServidorQueNaoRespondeDesisteComAvisoEODialogoSegueVivo)
{
    ServidorMudo mudo;
    ASSERT_GT(mudo.porta, 0);
    EscreveArquivo(locais.Ini, "[BancoDataBase]\nvUser=ana\n");
    const QByteArray antes = ConteudoIni();
    int batidas = 0;
    QTimer relogio;
    // Counts ticks of an ordinary Qt timer. They can arrive only while events are being handled,
    // so the count tells a wait that keeps the window alive from one that blocks it.
    QObject::connect(&relogio, &QTimer::timeout, [&] { ++batidas; });
    qint64 levou = 0;
    Login([&](TfrmLogin& l) {
        // Shortens the wait to a second and a half so that the test ends soon; it has to be set
        // before OK is pressed.
        l.LimiteEsperaMs = 1500;
        Escolhe(l.List, "postgresql");
        Digita(l.edtHost, "127.0.0.1");
        Digita(l.edtPort, QString::number(mudo.porta));
        Digita(l.edtPassword, "senha-do-mudo");
        relogio.start(50);
        QElapsedTimer t;
        t.start();
        // The click does not return until the attempt has been given up, so the time around it is
        // the length of the wait.
        realinput::Click(l.SpeedButton2, l.SpeedButton2->rect().center());
        levou = t.elapsed();
        relogio.stop();
        EXPECT_TRUE(l.isVisible());
        EXPECT_TRUE(l.pnLogin->isEnabled());
        // The notice shown while waiting has to be gone, and the panel enabled again, once the
        // failure has been told.
        EXPECT_FALSE(l.lblEspera->isVisible());
        // Still usable: another type can be chosen at once.
        Escolhe(l.List, "mysql");
        EXPECT_EQ(l.edtPort->text(), "3306");
    });
    // A little under the 1500 ms limit, to allow for coarse timers. The upper bound is wide for
    // slow machines and still rules out a wait with no limit.
    EXPECT_GE(levou, 1400);
    EXPECT_LT(levou, 15000);
    // At one tick per 50 ms, 1500 ms give about 30. Asking for 10 leaves room for a busy machine
    // and still fails if the window stood still.
    EXPECT_GE(batidas, 10) << "the window kept handling events while it waited";
    ASSERT_EQ(falhas.size(), 1);
    EXPECT_TRUE(falhas[0].contains(QString::fromUtf8("não respondeu"))) << falhas[0].toStdString();
    EXPECT_FALSE(falhas[0].contains("senha-do-mudo"));
    EXPECT_EQ(ConteudoIni(), antes);
}

// Runs the built program as a process of its own, since the exit code and the printed lines are
// what is checked. Home and settings folders point into a temporary directory, so the user's own
// files neither influence the run nor change.
TEST(LoginPrograma, CancelarTerminaComCodigoZeroAntesDeQualquerOutraJanela)
{
    QTemporaryDir casa;
    ASSERT_TRUE(casa.isValid());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set without a condition: this test needs no picture, so it also runs where there is no
    // display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", casa.path());
    env.insert("XDG_CONFIG_HOME", casa.filePath("config"));
    env.insert("XDG_DATA_HOME", casa.filePath("data"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(casa.path());
    // --quit-when-idle would print "idle" once the main window waits for input.
    p.start(QStringLiteral(VELMORA_BINARY_DIR "/bin/velmora"), {"--quit-when-idle", "--answer-login", "cancel"});
    // Two minutes at most; a program that stays at the dialog fails here and does not hang the
    // whole run.
    ASSERT_TRUE(p.waitForFinished(120000));
    // Checked apart from the code, because exitCode is not valid for a process that crashed.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The whole output is compared: "login" shows that the dialog was reached, and the absence of
    // "idle" that the main window was not.
    EXPECT_EQ(p.readAllStandardOutput(), "login\n");
}

// The picture of the splash --screenshot takes shows the splash, also on a
// real display, where the window manager maps it in its own time.
TEST(LoginPrograma, AFotoDoSplashMostraOSplash)
{
    QTemporaryDir casa;
    ASSERT_TRUE(casa.isValid());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Unlike in the test before, a platform already chosen is kept, so the picture can be checked
    // on a real display as well.
    if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", casa.path());
    env.insert("XDG_CONFIG_HOME", casa.filePath("config"));
    env.insert("XDG_DATA_HOME", casa.filePath("data"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(casa.path());
    // A first start: the settings file beside the program goes before and after.
    const QString ini = QStringLiteral(VELMORA_BINARY_DIR "/bin/velmora.ini");
    QFile::remove(ini);
    p.start(QStringLiteral(VELMORA_BINARY_DIR "/bin/velmora"), {"--screenshot", casa.filePath("tela.png")});
    // The result is kept so that the settings file is removed first: an ASSERT that failed here
    // would leave the file behind for the next run.
    const bool terminou = p.waitForFinished(120000);
    QFile::remove(ini);
    ASSERT_TRUE(terminou);
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The program was given tela.png and puts the splash's picture beside it with "-splash" before
    // the extension.
    const QImage tela(casa.filePath("tela-splash.png"));
    ASSERT_FALSE(tela.isNull());
    // The splash is white and centred on the screen.
    const QRect meio(tela.width() / 2 - 150, tela.height() / 2 - 150, 300, 300);
    int brancos = 0;
    // bottom() and right() are the last row and column inside the rectangle, so the loops include
    // them and visit 300 * 300 = 90000 pixels.
    for (int y = meio.top(); y <= meio.bottom(); ++y)
        for (int x = meio.left(); x <= meio.right(); ++x)
            if (tela.pixelColor(x, y) == Qt::white) ++brancos;
    // More than 45000 white pixels are asked for and not all of them, since the splash also has
    // text and pictures.
    EXPECT_GT(brancos, meio.width() * meio.height() / 2);
}

TEST(IdiomaIngles, OArquivoQueAcompanhaOProgramaTraduzAsJanelasSemNomesPerdidos)
{
    i18n::TGerenteIdiomas& g = i18n::Idiomas();
    // Reads the language files from the source tree, so the file tested is the one kept with the
    // code and not a copy of it.
    g.ProcuraArquivos(QStringLiteral(VELMORA_SOURCE_DIR "/src/velmora/app/idiomas"));
    // The manager is shared by the whole process. Notes left by earlier tests are taken and
    // dropped here, so the empty list expected below speaks for this file alone.
    g.TomaProblemas();
    // Set before the windows exist, so they are translated as they are created; the change back
    // further down covers windows that are already open.
    DefineIdiomaInterface(1033);
    // Stops the test if English could not be taken into use, as the texts below would then all
    // fail without telling why.
    ASSERT_EQ(IdiomaInterface, 1033);
    RegistraClasses();
    IniciaAplicacao();
    CriaJanelas();
    // Every entry names a window, a component and a property that exist:
    // nothing was noted, nor listed in the messages window at start-up.
    EXPECT_EQ(g.TomaProblemas(), QStringList());
    QStringList listadas;
    for (int i = 0; i < FormMensagens->LMensagens->count(); ++i) listadas << FormMensagens->LMensagens->item(i)->text();
    // Problems may have been taken already to fill the messages window, so an empty list of notes
    // is not enough and the window is searched as well.
    EXPECT_EQ(listadas.filter("Idioma:"), QStringList());
    EXPECT_EQ(FormProjeto->ItemMenu("MArquivo")->Caption(), "&File");
    // The menu item and the action in the real menu bar are read separately: the first could be
    // translated without the second following.
    EXPECT_EQ(FormProjeto->menuBar()->actions().value(0)->text(), "&File");
    EXPECT_EQ(FormProjeto->Aba("TelaComponentesPadrao")->Caption(), "Standard");
    // A button of a palette sheet not shown yet is translated too, and shows
    // it once placed on its sheet.
    TSpeedButton* parametros = FormProjeto->BotaoPaleta("BDadosAcessoTParametros");
    EXPECT_EQ(parametros->Hint(), "Parameters");
    EXPECT_EQ(parametros->Widget()->toolTip(), "Parameters");
    EXPECT_EQ(FormProjeto->BotaoPaleta("BWin32TDateTimePicker")->Hint(), "DateTimePicker");
    EXPECT_EQ(BoxEntrada->GAgradecimentos->title(), "Acknowledgements");
    EXPECT_EQ(FormMensagens->windowTitle(), "Messages");
    // Back to the program's own texts.
    DefineIdiomaInterface(1046);
    EXPECT_EQ(FormProjeto->ItemMenu("MArquivo")->Caption(), "&Arquivo");
    EXPECT_EQ(FormProjeto->menuBar()->actions().value(0)->text(), "&Arquivo");
    EXPECT_EQ(FormProjeto->Aba("TelaComponentesPadrao")->Caption(), QString::fromUtf8("Padrão"));
    // The program's own hint differs from the English one by a single letter, so this text too
    // shows that the original was put back.
    EXPECT_EQ(FormProjeto->BotaoPaleta("BWin32TDateTimePicker")->Hint(), "DateTimerPicker");
    EXPECT_EQ(BoxEntrada->GAgradecimentos->title(), "Agradecimentos");
    LiberaJanelas();
    g.ProcuraArquivos(QString());
}

TEST_F(LoginTeste, IniDanificadoDaOsPadroesEIniQueNaoSeGravaEAvisadoSemImpedirAEntrada)
{
    // The length is passed because the bytes begin with a NUL, at which a plain C string would
    // end.
    EscreveArquivo(locais.Ini, QByteArray("\x00\x01[BancoDataBase\nMySqlPort=\xff\xfe\n=\n[[", 28));
    EXPECT_TRUE(Login([&](TfrmLogin& l) {
        Escolhe(l.List, "mysql");
        // The damaged port entry gives way to the default for mysql, with no failure that would
        // stop the dialog.
        EXPECT_EQ(l.edtPort->text(), "3306");
        EXPECT_EQ(l.edtHost->text(), "a");
        Escolhe(l.List, "sqlite");
        Digita(l.edtDatabase, pasta.filePath("x.db"));
        realinput::Click(l.edtPassword, QPoint(5, 5));
        realinput::KeyTo(l.edtPassword, Qt::Key_Return);
    })) << falhas.join('\n').toStdString();
    // Read back through the settings file: the login has replaced the damaged content with one
    // that can be read.
    EXPECT_EQ(Ini("LiteSqlDatabase"), pasta.filePath("x.db"));

    // A settings file whose folder cannot be made (a file stands in its place).
    EscreveArquivo(pasta.filePath("arquivo"), "x");
    // arquivo was just written as an ordinary file, so no folder of that name can be made and the
    // save has to fail.
    locais.Ini = pasta.filePath("arquivo/velmora.ini");
    // A new connection, since the first login left the old one open and the check below would pass
    // without a second login.
    conexao = std::make_unique<TZConnection>(nullptr);
    falhas.clear();
    EXPECT_TRUE(Login([&](TfrmLogin& l) {
        Escolhe(l.List, "sqlite");
        Digita(l.edtDatabase, pasta.filePath("x.db"));
        realinput::Click(l.edtPassword, QPoint(5, 5));
        realinput::KeyTo(l.edtPassword, Qt::Key_Return);
    }));
    // The login counts although the settings could not be saved: the failure is a notice and not a
    // reason to refuse entry.
    EXPECT_TRUE(conexao->Connected());
    ASSERT_EQ(falhas.size(), 1);
    EXPECT_TRUE(falhas[0].contains(QString::fromUtf8("Não foi possível gravar"))) << falhas[0].toStdString();
}

// The settings the login writes on a thread of their own: each write waits
// for the one before, a read sees the last, and a failure is said once, by
// the wait, on the thread that waits.
TEST_F(LoginTeste, GravacoesAoFundoChegamEmOrdemEAFalhaEDitaUmaVezAoEsperar)
{
    QStringList ditas;
    // Holds a reference to ditas, so no write that may still report through it can be left pending
    // when the test ends.
    const auto diz = [&ditas](const QString& t) { ditas << t; };
    TPerfisConexao perfis;
    for (const char* nome : {"um", "dois", "tres"}) {
        perfis.vUser = QString::fromLatin1(nome);
        // The port follows from the length of the name: "um" gives 5002, "dois" and "tres" both
        // give 5004. It is the name that tells the last two writes apart, and the port shows that
        // the profile was saved along with it.
        perfis[TPerfil::PostgreSQL].Porta = 5000 + int(perfis.vUser.size());
        GravaPerfisAoFundo(locais.Ini, perfis, diz);
    }
    // Read straight after the three writes with no wait in the test, so LePerfis itself must not
    // overtake a write still under way.
    const TPerfisConexao lidos = LePerfis(locais.Ini);
    EXPECT_EQ(lidos.vUser, "tres");
    EXPECT_EQ(lidos[TPerfil::PostgreSQL].Porta, 5004);
    EXPECT_TRUE(ditas.isEmpty()) << ditas.join('\n').toStdString();

    // A folder that cannot be made: a file stands in its place.
    EscreveArquivo(pasta.filePath("arquivo"), "x");
    GravaPerfisAoFundo(pasta.filePath("arquivo/velmora.ini"), perfis, diz);
    EXPECT_TRUE(ditas.isEmpty()) << "said only when waited for";
    // The failure is handed over here, through diz and on this thread, which is what lets a notice
    // be shown from it.
    EsperaGravacaoPerfis();
    ASSERT_EQ(ditas.size(), 1);
    EXPECT_TRUE(ditas[0].contains(QString::fromUtf8("Não foi possível gravar"))) << ditas[0].toStdString();
    // A second wait has nothing left to report: the first one used the failure up.
    EsperaGravacaoPerfis();
    EXPECT_EQ(ditas.size(), 1);
}
