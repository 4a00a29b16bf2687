/*
 * Builds the login dialog, fills its fields from the stored profiles, connects the caller's
 * connection on OK and saves the settings in the background. MostraLogin loads the type list with
 * signals blocked, so profile values reach the fields only through ListChange, when a type is
 * chosen later. FormShow then sets the focus and the language as the dialog appears. On OK,
 * Conecta reports each failure by exception, and only after it returns are the fields copied into
 * Perfis and written. While a server is awaited, esperando_ turns a second OK away and makes
 * cancelling end the process.
 */
#include "FrmLogin.h"
#include "platform/controls/ApplicationEvents.h"
#include "platform/controls/Forms.h"
#include "platform/data/ZConnection.h"
#include "platform/i18n/ControladorIdioma.h"
#include "platform/i18n/Idiomas.h"

#include "Configuracao.h"
#include "Idioma.h"
#include "ImagemProduto.h"
#include "Modal.h"
#include "TentativaConexao.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <cstdio>
#include <cstdlib>

std::function<void(const QString&)> FalhaLoginRotina;

TLocaisLogin TLocaisLogin::DoPrograma()
{
    // Language files beside the program, or where an installed program keeps them.
    QString idiomas = QCoreApplication::applicationDirPath();
    // The installed folder is taken only when it has language files and the program's folder has
    // none; with none in either, the program's folder stays.
    if (i18n::ArquivosIdioma(idiomas).isEmpty() && !i18n::ArquivosIdioma(PastaInstalada()).isEmpty())
        idiomas = PastaInstalada();
    // The path of velmora.dat is fixed against the current folder now, so a later change of folder
    // does not move it.
    return {CaminhoIni(), QDir::current().filePath(QStringLiteral("velmora.dat")), idiomas};
}

namespace {
QLabel* Rotulo(QWidget* pai, const char* nome, const QString& texto, int top)
{
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QLatin1String(nome));
    // Three pixels lower than the field of the same row, to centre 16 pixels of label on 21 of
    // field; 18 + 70 ends at 88, just before the fields at 90.
    l->setGeometry(18, top + 3, 70, 16);
    return l;
}

template <class W>
W* Campo(QWidget* pai, const char* nome, int top)
{
    auto* w = new W(pai);
    w->setObjectName(QLatin1String(nome));
    w->setGeometry(90, top, 151, 21);
    return w;
}

QPushButton* Botao(QWidget* pai, const char* nome, const QString& texto, int left)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    b->setGeometry(left, 280, 97, 41);
    // Buttons that take no focus and are never the default: Enter is OK only
    // in the password and schema fields.
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// "velmora.dat": name=value lines for the driver. A file that is not there
// adds nothing; one that cannot be read or holds other lines is refused.
void CarregaPropriedades(const QString& caminho, TStrings* destino)
{
    // Cleared before the file is looked for, so a retry after the file was removed does not keep
    // the former attempt's properties.
    destino->Clear();
    if (!QFileInfo::exists(caminho)) return;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Não foi possível ler \"%1\": %2").arg(QDir::toNativeSeparators(caminho), f.errorString()));
    const QByteArray bytes = f.readAll();
    const QString texto = QString::fromUtf8(bytes);
    // The two-character ending is tried first; otherwise each Windows line end would split twice
    // and the line number in the message would be wrong.
    const QStringList linhas = texto.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (int i = 0; i < linhas.size(); ++i) {
        const QString l = linhas[i].trimmed();
        if (l.isEmpty()) continue;
        // The sign must be at index 1 or later: "x=" passes, while "=x" (0) and "x" (-1) are
        // refused. Blank lines are skipped but still counted by i + 1.
        if (bytes.contains('\0') || l.indexOf(u'=') <= 0)
            throw Exception(QStringLiteral("O arquivo \"%1\" está danificado (linha %2): cada linha deve ser nome=valor.")
                                .arg(QFileInfo(caminho).fileName()).arg(i + 1));
        destino->Add(l);
    }
}
} // namespace

TfrmLogin::TfrmLogin(TZConnection* conexao, const TLocaisLogin& locais, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), conexao_(conexao), locais_(locais)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Velmora Login"));
    setFixedSize(274, 324);
    QPalette branco = palette();
    branco.setColor(QPalette::Window, Qt::white);
    setPalette(branco);
    setAutoFillBackground(true);

    pnLogin = new QGroupBox(this);
    pnLogin->setObjectName(QStringLiteral("pnLogin"));
    pnLogin->setGeometry(4, 2, 266, 272);
    int top = 18;
    // Returns the current row's top and moves on by 30. The eight rows run from 18 to 228 and
    // leave `top` at 258, so the waiting label sits at 252, under the last field, which ends at
    // 249. A new row needs a taller box and window.
    auto linha = [&top] { const int t = top; top += 30; return t; };
    int t = linha();
    lblType = Rotulo(pnLogin, "lblType", QStringLiteral("Type:"), t);
    List = Campo<QComboBox>(pnLogin, "List", t);
    t = linha();
    lblHost = Rotulo(pnLogin, "lblHost", QStringLiteral("Host:"), t);
    edtHost = Campo<QLineEdit>(pnLogin, "edtHost", t);
    edtHost->setText(QStringLiteral("localhost"));
    t = linha();
    lblPort = Rotulo(pnLogin, "lblPort", QStringLiteral("Porta:"), t);
    edtPort = Campo<QLineEdit>(pnLogin, "edtPort", t);
    edtPort->setText(QStringLiteral("3050"));
    t = linha();
    lblDatabase = Rotulo(pnLogin, "lblDatabase", QStringLiteral("Database:"), t);
    edtDatabase = Campo<QLineEdit>(pnLogin, "edtDatabase", t);
    t = linha();
    lblEsquema = Rotulo(pnLogin, "lblEsquema", QStringLiteral("Esquema:"), t);
    edtEsquema = Campo<QLineEdit>(pnLogin, "edtEsquema", t);
    t = linha();
    lblLogin = Rotulo(pnLogin, "lblLogin", QStringLiteral("Login:"), t);
    edtLogin = Campo<QLineEdit>(pnLogin, "edtLogin", t);
    t = linha();
    lblPassword = Rotulo(pnLogin, "lblPassword", QStringLiteral("Password:"), t);
    edtPassword = Campo<QLineEdit>(pnLogin, "edtPassword", t);
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // "*"
    t = linha();
    lblLanguage = Rotulo(pnLogin, "lblLanguage", QStringLiteral("Idioma"), t);
    cbLanguage = Campo<QComboBox>(pnLogin, "cbLanguage", t);
    lblEspera = new QLabel(pnLogin);
    lblEspera->setObjectName(QStringLiteral("lblEspera"));
    lblEspera->setGeometry(18, top - 6, 230, 16);
    lblEspera->setText(QStringLiteral("Conectando..."));
    lblEspera->hide();

    SpeedButton2 = Botao(this, "SpeedButton2", QStringLiteral("&OK"), 8);
    SpeedButton1 = Botao(this, "SpeedButton1", QStringLiteral("&Cancelar"), 168);
    auto* figura = new TImagemProduto(this);
    figura->setObjectName(QStringLiteral("Image1"));
    figura->setGeometry(119, 282, 36, 36);

    // currentIndexChanged also fires when code selects a type, which EscolhePadraoInicial relies
    // on. The language box uses activated, which only a person's choice emits, so refilling it
    // does not run cbLanguageChange.
    connect(List, &QComboBox::currentIndexChanged, this, [this] { ListChange(); });
    connect(cbLanguage, &QComboBox::activated, this, [this] { cbLanguageChange(); });
    cbLanguage->installEventFilter(this);
    connect(edtPassword, &QLineEdit::returnPressed, this, [this] { SpeedButton2Click(); });
    connect(edtEsquema, &QLineEdit::returnPressed, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });

    i18n::AnexaControlador(this);
}

void TfrmLogin::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, as when a minimised window is restored;
    // running FormShow for them would move the focus and go back to the stored language.
    if (!e->spontaneous()) FormShow();
}

bool TfrmLogin::eventFilter(QObject* alvo, QEvent* e)
{
    // The event is only observed: the base filter's result is returned, so the box still takes the
    // focus normally.
    if (alvo == cbLanguage && e->type() == QEvent::FocusIn) cbLanguageEnter();
    return QDialog::eventFilter(alvo, e);
}

void TfrmLogin::FormShow()
{
    // The first empty field gets the focus, else the password. With the constructor's texts, host
    // and port are filled and the database is empty, so the database gets it; once a profile has
    // filled all four, the password does.
    QLineEdit* foco = edtPassword;
    for (QLineEdit* e : {edtHost, edtPort, edtDatabase, edtLogin})
        if (e->text().isEmpty()) {
            foco = e;
            break;
        }
    foco->setFocus(Qt::OtherFocusReason);

    i18n::TGerenteIdiomas& idiomas = i18n::Idiomas();
    idiomas.DefinePadrao(1046, QStringLiteral("Português (Brasil)"));
    // The files are searched before the stored id is applied, because an id that no language file
    // provides falls back to the default.
    idiomas.ProcuraArquivos(locais_.PastaIdiomas);
    idiomas.DefineAtual(LePerfis(locais_.Ini).Idioma);
    PreencheIdiomas(true, false);  // the files were just read
}

// The languages known, the default first; the entry of the current language
// selected (a language stored but not found leaves the default).
void TfrmLogin::PreencheIdiomas(bool mudaIdioma, bool releArquivos)
{
    i18n::TGerenteIdiomas& idiomas = i18n::Idiomas();
    if (releArquivos) idiomas.ProcuraArquivos(locais_.PastaIdiomas);
    const QSignalBlocker bloqueio(cbLanguage);
    const std::vector<i18n::Idioma> lista = idiomas.Idiomas();
    // Same count, and the same name and id at each position, means the list is unchanged. A focus
    // event can come often, so the usual case leaves the items alone.
    bool igual = int(lista.size()) == cbLanguage->count();
    for (int i = 0; igual && i < cbLanguage->count(); ++i)
        igual = cbLanguage->itemText(i) == lista[i].Nome && cbLanguage->itemData(i).toInt() == lista[i].Id;
    // Rebuilt only when it changed: the list may be opening right now.
    if (!igual) {
        cbLanguage->clear();
        for (const i18n::Idioma& i : lista) cbLanguage->addItem(i.Nome, i.Id);
    }
    cbLanguage->setCurrentIndex(std::max(0, cbLanguage->findData(idiomas.Atual())));
    // On show the interface is switched to the selected entry; on focus only the list is refreshed
    // and the language in use is left as it is.
    if (mudaIdioma) DefineIdiomaInterface(cbLanguage->currentData().toInt());
}

void TfrmLogin::ListChange()
{
    // Loaded before the early return on purpose: OK writes every family back, so a Perfis that had
    // never been read would overwrite the stored profiles with empty ones. Texts typed for the
    // former type are replaced by the stored ones.
    Perfis = LePerfis(locais_.Ini);
    const TPerfil p = PerfilDoProtocolo(List->currentText());
    if (p == TPerfil::Nenhum) return;  // "sybase", "ado": the fields stay as they are
    const TDadosPerfil& d = Perfis[p];
    edtHost->setText(d.Host);
    edtDatabase->setText(d.Database);
    // A family without a port or schema of its own leaves the text already in that field.
    if (PerfilTemPorta(p)) edtPort->setText(QString::number(d.Porta));
    edtLogin->setText(d.Login);
    if (PerfilTemEsquema(p)) edtEsquema->setText(d.Esquema);
}

void TfrmLogin::cbLanguageChange()
{
    const int i = std::max(0, cbLanguage->currentIndex());
    DefineIdiomaInterface(cbLanguage->itemData(i).toInt());
    // Replaces the profiles in memory but not the fields. What was typed survives, since OK copies
    // the fields over the chosen family before saving.
    Perfis = LePerfis(locais_.Ini);
}

void TfrmLogin::cbLanguageEnter()
{
    // The list is read again (a file may have come or gone); the entry shown
    // stays the language in use, so OK saves what the person sees.
    PreencheIdiomas(false);
}

void TfrmLogin::EscolhePadraoInicial()
{
    const int sqlite = List->findText(QLatin1String(TfrmLogin::ProtocoloEmbutido));
    // The index goes from -1 to the entry found, so ListChange runs and fills the fields, the
    // database with the demo's path. When the protocol is not offered, nothing is selected.
    if (sqlite >= 0) List->setCurrentIndex(sqlite);
}

void TfrmLogin::Conecta()
{
    // The type and port are checked before the connection is touched, so a mistake here leaves an
    // open connection open.
    if (List->currentIndex() < 0) throw Exception(QStringLiteral("Escolha o tipo do banco de dados (Type)."));
    bool ok = false;
    // Surrounding spaces are accepted, " 3050 " giving 3050; an empty text or "30a" clears `ok`
    // and is refused, even for a type that does not use a port.
    const int porta = edtPort->text().trimmed().toInt(&ok);
    if (!ok) throw Exception(QStringLiteral("A porta \"%1\" não é um número inteiro.").arg(edtPort->text()));
    if (conexao_->Connected()) conexao_->Disconnect();

    conexao_->SetHostName(edtHost->text());
    conexao_->SetProtocol(List->currentText());
    conexao_->SetDatabase(edtDatabase->text());
    conexao_->SetUser(edtLogin->text());
    conexao_->SetPort(porta);
    conexao_->SetPassword(edtPassword->text());
    // A damaged file throws here, when the connection already has its new settings but before any
    // attempt to connect.
    CarregaPropriedades(locais_.Dat, conexao_->Properties());
    conexao_->SetCatalog(edtEsquema->text());

    const QString driver = TZConnection::DriverFor(conexao_->Protocol());
    if (driver == u"QSQLITE") {
        // The embedded database of a first start lives in a folder that may not exist yet.
        if (QFileInfo(conexao_->Database()) == QFileInfo(BancoDemonstracao()))
            QDir().mkpath(QFileInfo(conexao_->Database()).absolutePath());
    } else {
        // Set before the wait begins, since SpeedButton2Click and reject() both test it. The
        // fields and OK are disabled so the values being tried stay put; Cancel remains enabled.
        esperando_ = true;
        lblEspera->show();
        pnLogin->setEnabled(false);
        SpeedButton2->setEnabled(false);
        const TResultadoTentativa r = TentaConexao(*conexao_, LimiteEsperaMs, [this] { return cancelouEsperando_; });
        esperando_ = false;
        lblEspera->hide();
        pnLogin->setEnabled(true);
        SpeedButton2->setEnabled(true);
        // Thrown only after the flag and the controls are restored, so the person can correct a
        // field and try again.
        if (!r.Conectou) throw Exception(r.Erro);
    }
    // Milliseconds are rounded up to whole seconds: 15000 gives 15 and 1500 gives 2. Plain
    // division would turn a limit under one second into 0.
    LimitaEsperaConexao(*conexao_, (LimiteEsperaMs + 999) / 1000, false);
    conexao_->Connect();
}

void TfrmLogin::MostraFalha(const QString& texto)
{
    // The replaceable routine comes first, then the application's display; the message box serves
    // when neither is set.
    if (FalhaLoginRotina) FalhaLoginRotina(texto);
    else if (Application && Application->ShowExceptionRoutine) Application->ShowExceptionRoutine(texto);
    else QMessageBox::critical(this, windowTitle(), texto);
}

bool TfrmLogin::SpeedButton2Click()
{
    // This method is public and can be called while Conecta is still waiting; a second run would
    // change the connection in the middle of the attempt.
    if (esperando_) return false;
    try {
        Conecta();
    } catch (const Exception& e) {
        MostraFalha(e.Message());
        return false;
    } catch (const std::exception& e) {
        MostraFalha(QString::fromUtf8(e.what()));
        return false;
    }
    // The user name and the language are saved for every type; "sybase" or "ado" has no profile,
    // so its host and database are not kept.
    Perfis.vUser = edtLogin->text();
    const TPerfil p = PerfilDoProtocolo(List->currentText());
    if (p != TPerfil::Nenhum) {
        TDadosPerfil& d = Perfis[p];
        d.Host = edtHost->text();
        d.Database = edtDatabase->text();
        d.Login = edtLogin->text();
        // Conecta has already parsed this same text, so the conversion needs no check here.
        if (PerfilTemPorta(p)) d.Porta = edtPort->text().trimmed().toInt();
        if (PerfilTemEsquema(p)) d.Esquema = edtEsquema->text();
    }
    // The write gets its own copy of the title and reports through globals, never through `this`,
    // because the dialog may be destroyed before a failure is known.
    Perfis.Idioma = cbLanguage->currentData().toInt();
    // The connection is open: a settings file that cannot be written is said,
    // not fatal. The dialog is gone by the time the disk answers.
    GravaPerfisAoFundo(locais_.Ini, Perfis, [titulo = windowTitle()](const QString& erro) {
        if (FalhaLoginRotina) FalhaLoginRotina(erro);
        else if (Application && Application->ShowExceptionRoutine) Application->ShowExceptionRoutine(erro);
        else QMessageBox::critical(nullptr, titulo, erro);
    });
    edtPassword->clear();
    accept();
    return true;
}

void TfrmLogin::SpeedButton1Click() { reject(); }

void TfrmLogin::reject()
{
    // A worker still waiting for a server must not hold the end of the program.
    if (esperando_) {
        // _Exit skips static destructors and exit handlers, and need not flush streams, hence the
        // fflush before it. No settings from this OK are lost: they are written only after Conecta
        // succeeds.
        cancelouEsperando_ = true;
        std::fflush(nullptr);
        std::_Exit(0);
    }
    QDialog::reject();
}

bool MostraLogin(TZConnection* conexao, const QStringList& protocolos, const TLocaisLogin& locais)
{
    // The login is the program's first text: what needs no font is done while
    // the font configuration is still being read. A first start offers the
    // embedded database, whose driver is then loaded for its OK.
    const bool primeiraVez = !QFileInfo::exists(locais.Ini);
    const QString embutido = QLatin1String(TfrmLogin::ProtocoloEmbutido);
    if (primeiraVez && protocolos.contains(embutido)) TZConnection::LoadDriver(embutido);
    WaitForFontConfiguration();
    TfrmLogin login(conexao, locais);
    {
        // Filling the list is not a choice of type: the fields keep their texts.
        const QSignalBlocker bloqueio(login.List);
        login.List->clear();
        login.List->addItems(protocolos);
        // Adding items to an empty box selects the first one. Back at -1, no type is chosen for
        // the person, and picking even the first entry counts as a change and loads its profile.
        login.List->setCurrentIndex(-1);
    }
    // Must stay outside the blocked scope, or ListChange would not run, and before the modal loop,
    // so that FormShow finds the fields filled when it picks the focus.
    if (primeiraVez) login.EscolhePadraoInicial();
    return ExecutaModal(login) == QDialog::Accepted;
}
