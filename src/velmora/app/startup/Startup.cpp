#include "platform/controls/ApplicationEvents.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ControlScripts.h"
#include "platform/controls/Registration.h"
#include "platform/data/DataScripts.h"
#include "platform/data/DB.h"
#include "platform/data/ZConnection.h"
#include "platform/dbcontrols/DBCtrls.h"
#include "platform/dbcontrols/Registration.h"
#include "platform/i18n/ControladorIdioma.h"
#include "platform/i18n/Idiomas.h"
#include "platform/report/Report.h"
#include "platform/script/Scripter.h"
#include "velmora/designer/DesignerRegistration.h"
#include "velmora/tools/ToolRegistration.h"
#include "Startup.h"
#include "Conversao.h"
#include "Lote.h"

#include "velmora/app/BoxEntrada.h"
#include "velmora/app/Configuracao.h"
#include "velmora/app/FormDados.h"
#include "velmora/app/Ferramentas.h"
#include "velmora/app/Idioma.h"
#include "velmora/app/Modal.h"
#include "velmora/app/PerfisConexao.h"
#include "velmora/app/FormParametrosValores.h"
#include "velmora/app/ImagemProduto.h"
#include "velmora/app/LinhaComando.h"
#include "velmora/dialogs/UAceitaData.h"
#include "velmora/dialogs/UAceitaNumero.h"
#include "velmora/dialogs/UAceitaTexto.h"
#include "velmora/dialogs/UErro.h"
#include "velmora/dialogs/UInformacao.h"
#include "velmora/dialogs/UPergunta.h"
#include "velmora/parameters/UParametrosAceita.h"
#include "velmora/properties/BoxStrings.h"
#include "velmora/scripting/FrmSource.h"
#include "velmora/tools/QBuilder.h"
#include "velmora/tools/SendMailOptions.h"
#include "platform/report/engine/Pages.h"
#include "platform/report/preview/Preview.h"
#include "velmora/fields/BoxCampoNovo.h"
#include "velmora/fields/BoxCamposAdiciona.h"
#include "velmora/fields/FormCampos.h"
#include "velmora/properties/BoxImage.h"
#include "velmora/properties/FormPropriedades.h"
#include "velmora/project/FormForma.h"
#include "velmora/project/FormProjeto.h"
#include "velmora/scripting/FormMensagens.h"
#include "velmora/scripting/BibliotecasDialogos.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QPointer>
#include <QScreen>
#include <QLibraryInfo>
#include <QTimer>
#include <QWindow>
#include <QTranslator>
#include <cstdio>

std::function<int()> ExecutaLacoRotina = [] { return QApplication::exec(); };
std::function<bool()> LoginRotina = [] { return FormDados->DataModuleCreate(); };

namespace {
// Set only by --screenshot: a look at the screen while the splash is still up,
// every window made and the main window not shown yet.
std::function<void()> antesDeMostrarProjeto;

int ProgressoAtual() { return BoxEntrada ? BoxEntrada->Progresso->value() : -1; }

// Creates one long-lived window, noting it in the start-up record.
TComponent* DonoDosTextos(QWidget*) { return nullptr; }
// The project window's menus and palette are components of its owner.
TComponent* DonoDosTextos(TFormProjeto* projeto) { return projeto->Dono; }

template <class T>
T* Cria(T*& referencia, std::vector<CriacaoInicial>& feitas)
{
    const int antes = ProgressoAtual();
    referencia = new T();
    referencia->setAttribute(Qt::WA_QuitOnClose, false);  // only the main window ends the program
    i18n::AnexaControlador(referencia, {}, DonoDosTextos(referencia));
    feitas.push_back({referencia->objectName(), antes});
    return referencia;
}

// The first activation of the project window drops the splash. Later
// activations leave BoxEntrada alone: by then it can only be the about box,
// which its own routine frees.
void LigaFimDaEntrada(TBoxEntrada* splash)
{
    auto conexao = std::make_shared<QMetaObject::Connection>();
    QPointer<TBoxEntrada> alvo(splash);
    *conexao = QObject::connect(FormProjeto, &TFormProjeto::Ativada, FormProjeto, Guarded([conexao, alvo] {
        QObject::disconnect(*conexao);
        if (!alvo) return;
        alvo->hide();
        if (BoxEntrada == alvo) BoxEntrada = nullptr;
        // Qt is still delivering this activation change to the old active
        // window (the splash), so the object goes once that is over.
        alvo->deleteLater();
    }));
}
} // namespace

void RegistraClasses()
{
    // Every component class a form file may hold.
    controls::RegisterClasses();
    data::RegisterDataClasses();
    script::RegisterScriptClasses();
    report::RegisterReportClasses();
    RegisterDesignerComponents();
    RegisterToolComponents();
    dbcontrols::RegisterDbControlClasses();
    RegistraBibliotecasScript();
    InstalaConfiguracaoRelatorios();
    RegistraBibliotecasDialogos();
    RegisterToolScriptLibraries();
}

void RegistraBibliotecasScript()
{
    // Every script engine loads the platform's units without a uses clause.
    static bool feito = false;
    if (feito) return;
    feito = true;
    controls::RegisterControlScriptLibraries(false);
    data::RegisterDataScriptLibraries(false);
    report::RegisterReportScriptLibraries(false);
    // Units a form script may name whose classes it reaches through their
    // published properties, or whose routines other libraries provide: the
    // uses clause accepts them all.
    for (const char* unidade :
         {"AppEvnts", "ComStrs", "dbcgrids", "DBCtrls", "Printers", "VarUtils", "MidConst", "Midas",
          "ShellAPI", "DBGrids", "Mapi", "RLParser", "cDateTime",
          "PgCSV", "RLUtils", "RLFeedBack", "RLFilters", "RLFindDialog", "RLMetaFile", "RLPreview", "RLPreviewForm",
          "RLPrintDialog", "RLPrinters", "RLSaveDialog", "RLTypes", "Outline"})
        script::RegisterUnitName(QString::fromLatin1(unidade), false);
}

QString TituloAplicacao()
{
    return QStringLiteral("Velmora - ") + QString::fromUtf8(EnderecoWebFabricante);
}

void CarregaTraducoesQt()
{
    // Qt's own dialogs (files, colours, fonts, printing) speak the program's
    // language: Portuguese unless English was chosen.
    static QPointer<QTranslator> traducao;
    if (traducao) {
        QCoreApplication::removeTranslator(traducao);
        delete traducao.data();
    }
    if (IdiomaInterface == 1033 || !qApp) return;
    traducao = new QTranslator(qApp);
    if (traducao->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(traducao);
}

void IniciaAplicacao()
{
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.0"));
    InitApplication();
    Application->SetTitle(TituloAplicacao());
    // Failures no command caught end in the program's error box.
    Application->ShowExceptionRoutine = [](const QString& mensagem) {
        MensagemErroRotina(Application ? Application->Title() : QString(), mensagem, true);
    };
    QApplication::setWindowIcon(IconeProduto());
    CarregaTraducoesQt();
    controls::InstallScriptDialogs();
    // The navigators' hints, the chart editor and the report preview follow the interface's language.
    dbcontrols::LanguageId = report::Preview().languageId = IdiomaInterface;
    QObject::connect(&i18n::Idiomas(), &i18n::TGerenteIdiomas::IdiomaMudou, qApp,
                     [](int id) { dbcontrols::LanguageId = report::Preview().languageId = id; });
}

std::vector<CriacaoInicial> CriaJanelas(const std::function<bool()>& login)
{
    std::vector<CriacaoInicial> feitas;
    FormDados = new TFormDados();
    if (login && !login()) {
        FreeAndNil(FormDados);
        return feitas;
    }
    // Qt's own dialogs follow the language the login chose, and so do the
    // program's dialogs made later.
    if (login) CarregaTraducoesQt();
    i18n::AnexaControladoresAoMostrar();
    feitas.push_back({FormDados->Name(), -1});

    Cria(BoxEntrada, feitas);
    BoxEntrada->show();
    QApplication::processEvents();
    AvancaProgresso();  // 1

    Cria(FormProjeto, feitas)->setAttribute(Qt::WA_QuitOnClose, true);
    LigaFimDaEntrada(BoxEntrada);
    Cria(FormParametrosValores, feitas);
    QString valoresIlegiveis;
    try {
        FormParametrosValores->Guarda->Abre(&valoresIlegiveis);
    } catch (const std::exception& e) {
        valoresIlegiveis = QString::fromUtf8(e.what());
    }
    AvancaProgresso();  // 2

    Cria(FormCampos, feitas);
    AvancaProgresso();  // 3
    AvancaProgresso();  // 4

    Cria(FormPropriedades, feitas);
    AvancaProgresso();  // 5
    // The fields editor's add-fields and new-field dialogs are made when it
    // first asks for them.
    AvancaProgresso();  // 6
    AvancaProgresso();  // 7
    Cria(FormMensagens, feitas);
    AvancaProgresso();  // 8
    // The picture dialog is made when the property editor first asks for it.
    AvancaProgresso();  // 9
    AvancaProgresso();  // 10
    if (!valoresIlegiveis.isEmpty())
        FormMensagens->AdicionaMensagem(QStringLiteral("P_ParametrosDados.cds: os valores dos parâmetros não puderam ser lidos; "
                                                       "ficam os valores padrão. ")
                                        + valoresIlegiveis);
    // The login's settings were written while the windows were made; a
    // failure is said now.
    if (login) EsperaGravacaoPerfis();
    // What the language files could not give is listed for the person to see.
    for (const QString& problema : i18n::Idiomas().TomaProblemas())
        FormMensagens->AdicionaMensagem(QStringLiteral("Idioma: ") + problema);
    return feitas;
}

namespace {
template <class T>
void Libera(T*& referencia)
{
    delete referencia;
    referencia = nullptr;
}
} // namespace

void LiberaJanelas()
{
    // A splash already dropped may still be waiting for its deferred delete.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Ferramentas().RetiraTodas();
    Libera(BoxImage);
    Libera(FormMensagens);
    Libera(BoxCampoNovo);
    Libera(BoxCamposAdiciona);
    Libera(FormPropriedades);
    Libera(FormCampos);
    Libera(FormParametrosValores);
    Libera(FormProjeto);
    Libera(BoxEntrada);
    FormForma = nullptr;
    if (FormDados) FreeAndNil(FormDados);
}

namespace {
// A first start that logged in to the demo database opens the demo's entry
// form, so one OK leads to a working form.
void AbreDemonstracaoNaPrimeiraVez(bool primeiraVez)
{
    if (!primeiraVez || !ArgumentosPrograma.isEmpty() || !FormDados || !FormDados->VConnection->Connected()) return;
    if (QFileInfo(FormDados->VConnection->Database()) != QFileInfo(BancoDemonstracao())) return;
    for (const QString& pasta : {QCoreApplication::applicationDirPath(), PastaInstalada()}) {
        const QString forma = pasta + QStringLiteral("/demo/Pedidos.kvf");
        if (QFileInfo(forma).isFile()) {
            ArgumentosPrograma << forma;
            return;
        }
    }
}
} // namespace

int ExecutaPrograma()
{
    RegistraClasses();
    IniciaAplicacao();
    const bool primeiraVez = !QFileInfo::exists(CaminhoIni());
    if (CriaJanelas(LoginRotina).empty()) return 0;  // the login was cancelled
    AbreDemonstracaoNaPrimeiraVez(primeiraVez);
    if (antesDeMostrarProjeto) antesDeMostrarProjeto();
    FormProjeto->show();
    FormProjeto->activateWindow();
    int codigo = 0;
    try {
        codigo = ExecutaLacoRotina();
    } catch (...) {
        LiberaJanelas();
        EsperaGravacaoPerfis();
        throw;
    }
    LiberaJanelas();
    // The login's settings may still be on their way to the disk.
    EsperaGravacaoPerfis();
    return codigo;
}

OpcoesExecucao LeOpcoes(const QStringList& argumentos)
{
    OpcoesExecucao o;
    for (qsizetype i = 0; i < argumentos.size(); ++i) {
        const QString& a = argumentos[i];
        if (a == QLatin1String("--screenshot") && i + 1 < argumentos.size())
            o.Captura = argumentos[++i];
        else if (a == QLatin1String("--quit-when-idle"))
            o.SairQuandoOcioso = true;
        else if (a == QLatin1String("--language-template") && i + 1 < argumentos.size())
            o.ModeloIdioma = argumentos[++i];
        else if (a == QLatin1String("--answer-login") && i + 1 < argumentos.size())
            o.RespostaLogin = argumentos[++i];
        else if (a == QLatin1String("--convert")) {
            o.Converter = true;
            if (i + 2 < argumentos.size()) {
                o.ConverteDe = argumentos[++i];
                o.ConvertePara = argumentos[++i];
            } else
                i = argumentos.size();
        }
        else
            o.Argumentos << a;
    }
    return o;
}

namespace {
void SaiQuandoOcioso()
{
    auto* despachante = QAbstractEventDispatcher::instance();
    auto conexao = std::make_shared<QMetaObject::Connection>();
    *conexao = QObject::connect(despachante, &QAbstractEventDispatcher::aboutToBlock, Guarded([conexao] {
        if (!FormProjeto || !FormProjeto->isVisible()) return;
        QObject::disconnect(*conexao);
        std::fputs("idle\n", stdout);
        std::fflush(stdout);
        // exit(), not quit(): quit() first asks every window to close, and the
        // design surface answers a window close with its own close protocol.
        QCoreApplication::exit(0);
    }));
}

// The login, answered as a person would: "ok" presses OK on what it shows
// (on a first start, the embedded database), "cancel" presses Cancel. The
// dialog is saved first as FILE-login.png when a screenshot was asked for.
void RespondeLogin(const QString& resposta, const QString& captura)
{
    // Nobody is there to read an error box: failures go to the error output.
    FalhaLoginRotina = [](const QString& texto) { std::fprintf(stderr, "login: %s\n", qPrintable(texto)); };
    auto anterior = std::make_shared<std::function<int(QDialog&)>>(ExecutaModalRotina);
    ExecutaModalRotina = [anterior, resposta, captura](QDialog& d) {
        auto* login = qobject_cast<TfrmLogin*>(&d);
        if (!login) return (*anterior)(d);
        // This routine is gone once replaced: only locals from here on.
        const auto seguinte = anterior;
        const QString r = resposta, c = captura;
        ExecutaModalRotina = *seguinte;
        QTimer::singleShot(0, login, [login, resposta = r, captura = c] {
            std::fputs("login\n", stdout);
            std::fflush(stdout);
            if (!captura.isEmpty()) {
                QString arquivo = captura;
                if (arquivo.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) arquivo.chop(4);
                login->grab().save(arquivo + QStringLiteral("-login.png"), "PNG");
            }
            if (resposta == QLatin1String("cancel") || !login->SpeedButton2Click()) login->SpeedButton1->click();
        });
        return (*seguinte)(d);
    };
}

bool GravaTela(const QString& arquivo)
{
    QScreen* tela = QGuiApplication::primaryScreen();
    const bool gravou = tela && tela->grabWindow(0).save(arquivo, "PNG");
    std::fprintf(gravou ? stdout : stderr, gravou ? "screenshot: %s\n" : "screenshot failed: %s\n",
                 qPrintable(arquivo));
    std::fflush(stdout);
    return gravou;
}

// Saves the screen as the splash goes (FILE-splash.png) and once start-up is
// over (FILE), or after a while whatever shows; then quits.
void CapturaTela(const QString& arquivo)
{
    QString splash = arquivo;
    if (splash.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) splash.chop(4);
    splash += QStringLiteral("-splash.png");
    antesDeMostrarProjeto = [splash] {
        // On a real display the window manager maps the splash in its own
        // time: the picture waits (a second at most) until it shows.
        QElapsedTimer espera;
        espera.start();
        do
            QApplication::processEvents();  // the splash paints its full progress bar
        while (BoxEntrada && BoxEntrada->windowHandle() && !BoxEntrada->windowHandle()->isExposed() &&
               espera.elapsed() < 1000);
        QApplication::processEvents();
        GravaTela(splash);
    };

    auto* verificador = new QTimer(qApp);
    auto espera = std::make_shared<int>(0);
    QObject::connect(verificador, &QTimer::timeout, Guarded([verificador, espera, arquivo] {
        ++*espera;
        const bool pronto = FormProjeto && FormProjeto->isVisible() && !BoxEntrada;
        if (!pronto && *espera < 200) return;
        verificador->stop();
        // Give the windows a moment to finish painting.
        QTimer::singleShot(800, qApp, [arquivo] { QCoreApplication::exit(GravaTela(arquivo) ? 0 : 1); });
    }));
    verificador->start(100);
}
} // namespace

int ExecutaConversao(const OpcoesExecucao& opcoes)
{
    if (opcoes.ConverteDe.isEmpty() || opcoes.ConvertePara.isEmpty()) {
        std::fputs("uso: velmora --convert ENTRADA SAIDA (.kvf, .txt ou .kvt)\n", stderr);
        return 2;
    }
    QString erro;
    const int codigo = ConverteForma(opcoes.ConverteDe, opcoes.ConvertePara, erro);
    if (codigo != 0) std::fprintf(stderr, "velmora: %s\n", qPrintable(erro));
    return codigo;
}

int EscreveModeloIdioma(const QString& arquivo)
{
    RegistraClasses();
    IniciaAplicacao();
    i18n::ArquivoIdioma modelo;
    modelo.Id = 1046;
    modelo.Nome = QStringLiteral("Português (Brasil)");
    {
        TfrmLogin login(nullptr);
        modelo.Secoes.insert(login.objectName(), i18n::ExtraiTextos(&login));
    }
    CriaJanelas();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (i18n::TControladorIdioma::De(w))
            modelo.Secoes.insert(w->objectName(), i18n::ExtraiTextos(w, w == FormProjeto ? FormProjeto->Dono : nullptr));
    LiberaJanelas();
    // The dialogs made when needed.
    auto poe = [&modelo](QWidget* w, TComponent* dono = nullptr) {
        modelo.Secoes.insert(dono ? dono->Name() : w->objectName(), i18n::ExtraiTextos(w, dono));
    };
    {
        TBoxStrings strings;
        TFormSendMailOptions correio;
        TFormQBuilder consultas(nullptr);
        TfrmSource fonte(nullptr);
        TBoxAceitaData data;
        TBoxAceitaNumero numero;
        TBoxAceitaNomeDescricao nome;
        TBoxAceitaDocumento documento;
        TBoxAceitaCodigo codigo;
        TBoxAceitaNumeroLote lote;
        TBoxErro erro;
        TBoxInformacao informacao;
        TBoxPergunta pergunta(nullptr, true);
        TBoxCampoNovo campoNovo;
        TBoxCamposAdiciona camposAdiciona;
        TBoxImage imagem;
        report::PreviewWindow previa(std::make_shared<report::PageStorage>());
        for (QWidget* w : std::initializer_list<QWidget*>{&strings, &correio, &consultas, &fonte, &data, &numero, &nome,
                                                          &documento, &codigo, &lote, &erro, &informacao, &pergunta,
                                                          &previa, &campoNovo, &camposAdiciona,
                                                          &imagem})
            poe(w);
        TBoxParametros parametros(nullptr);
        poe(parametros.Widget(), &parametros);
    }
    modelo.Secoes.insert(QLatin1String(i18n::SecaoConstantes), {});
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(i18n::EscreveArquivoIdioma(modelo)) < 0) {
        std::fprintf(stderr, "velmora: %s: %s\n", qPrintable(arquivo), qPrintable(f.errorString()));
        return 1;
    }
    return 0;
}

namespace velmora {
int RunVelmora(int argc, char** argv)
{
    // A conversion needs no windows, and so no display.
    QStringList argumentos;
    for (int i = 1; i < argc; ++i) argumentos << QString::fromLocal8Bit(argv[i]);
    if (argumentos.size() == 1 && (argumentos[0] == u"--help" || argumentos[0] == u"-h" || argumentos[0] == u"--version")) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationVersion(QStringLiteral("4.0"));
        std::fputs(qPrintable(argumentos[0] == u"--version" ? TextoVersao() : TextoAjuda()), stdout);
        return 0;
    }
    if (!argumentos.isEmpty() && (argumentos[0] == u"run" || argumentos[0] == u"check")) {
        // Run and check show nothing: the offscreen platform needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        SilenciaAvisosQt();
        TQtApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
        QCoreApplication::setApplicationVersion(QStringLiteral("4.0"));
        return ExecutaComandoLote(QCoreApplication::arguments().mid(1));
    }
    if (LeOpcoes(argumentos).Converter) {
        QCoreApplication app(argc, argv);
        return ExecutaConversao(LeOpcoes(QCoreApplication::arguments().mid(1)));
    }
    TQtApplication app(argc, argv);
    const OpcoesExecucao opcoes = LeOpcoes(QApplication::arguments().mid(1));
    if (!opcoes.ModeloIdioma.isEmpty()) return EscreveModeloIdioma(opcoes.ModeloIdioma);
    ArgumentosPrograma = opcoes.Argumentos;
    if (opcoes.SairQuandoOcioso) SaiQuandoOcioso();
    if (!opcoes.Captura.isEmpty()) CapturaTela(opcoes.Captura);
    if (!opcoes.RespostaLogin.isEmpty() || opcoes.SairQuandoOcioso || !opcoes.Captura.isEmpty())
        RespondeLogin(opcoes.RespostaLogin.isEmpty() ? QStringLiteral("ok") : opcoes.RespostaLogin, opcoes.Captura);
    return ExecutaPrograma();
}
} // namespace velmora
