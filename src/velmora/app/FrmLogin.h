#pragma once
// The login dialog: database type, the connection settings last used for its
// family, login and password, and the interface language. OK connects the
// data module's connection and saves the settings (never the password).
#include "PerfisConexao.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TZConnection;

// Where the dialog finds its files; the running program's by default.
struct TLocaisLogin {
    QString Ini;           // "velmora.ini"
    QString Dat;           // "velmora.dat" (the current folder's)
    QString PastaIdiomas;  // folder scanned for "*.lng"
    static TLocaisLogin DoPrograma();
};

class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    TfrmLogin(TZConnection* conexao, const TLocaisLogin& locais = TLocaisLogin::DoPrograma(), QWidget* parent = nullptr);

    QGroupBox* pnLogin;
    QLabel *lblType, *lblHost, *lblPort, *lblDatabase, *lblEsquema, *lblLogin, *lblPassword, *lblLanguage;
    QComboBox* List;
    QLineEdit *edtHost, *edtPort, *edtDatabase, *edtEsquema, *edtLogin, *edtPassword;
    QComboBox* cbLanguage;
    QLabel* lblEspera;  // "Conectando..." while an attempt waits for the server
    QPushButton* SpeedButton2;  // OK
    QPushButton* SpeedButton1;  // Cancel

    // The profiles as last loaded or taken from the fields.
    TPerfisConexao Perfis;
    // How long an attempt waits for a server before giving up.
    int LimiteEsperaMs = 15000;

    void FormShow();
    void ListChange();
    void cbLanguageChange();
    void cbLanguageEnter();
    // OK: true when connected and the settings were saved; the dialog closes.
    bool SpeedButton2Click();
    void SpeedButton1Click();

    // On a first start (no settings file) the embedded database is chosen.
    void EscolhePadraoInicial();
    // The protocol of the embedded database.
    static constexpr const char* ProtocoloEmbutido = "sqlite";

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void reject() override;

private:
    void PreencheIdiomas(bool mudaIdioma, bool releArquivos = true);
    void Conecta();  // throws on any failure, before anything is written
    void MostraFalha(const QString& texto);

    TZConnection* conexao_;
    TLocaisLogin locais_;
    bool esperando_ = false, cancelouEsperando_ = false;
};

// Shows a failure of the login; the platform's error display when empty.
extern std::function<void(const QString&)> FalhaLoginRotina;

// Creates, shows modally and frees the dialog; true after OK.
bool MostraLogin(TZConnection* conexao, const QStringList& protocolos, const TLocaisLogin& locais = TLocaisLogin::DoPrograma());
