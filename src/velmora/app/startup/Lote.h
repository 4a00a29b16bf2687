#pragma once
// Running a form without a display ("velmora run") and checking one without
// running it ("velmora check"): the command line of both, the environment they
// share (classes, connection, the form read into a surface of its own) and
// the exit codes, each failure a single line on standard error.
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

class TFormForma;

// Exit codes of "run" and "check"; --help lists them.
enum class SaidaLote : int {
    Ok = 0,
    Uso = 2,                  // the command line is wrong
    FormatoDesconhecido = 3,  // --export names no known format
    FormaIlegivel = 4,        // the form file is missing or damaged
    BancoAusente = 5,         // the database file does not exist
    ConexaoRecusada = 6,      // the server refused the connection (login, password)
    Parametro = 7,            // a parameter is missing, unknown or ill-typed
    Script = 8,               // a script does not compile, fails or asks a question
    Dados = 9,                // a dataset or the report failed
    Saida = 10,               // the output file cannot be written
    Problemas = 11,           // check found problems
};

// A failure of a batch step: its exit code and its one line.
struct FalhaLote {
    SaidaLote Codigo;
    QString Mensagem;
};

struct OpcoesLote {
    QString Comando;                    // "run" or "check"
    QString Forma;                      // the form file
    QList<QPair<QString, QString>> Parametros;  // --param NAME=VALUE, in order
    QStringList Respostas;              // --answer TEXT, one per box, in order
    QString Formato, Saida;             // --export, --output
    QString Protocolo = QStringLiteral("sqlite"), Banco, Host, Usuario;
    int Porta = 0;
    bool Silencioso = false;            // --quiet: no progress lines
};

// Reads the options after "run" or "check"; throws FalhaLote (Uso,
// FormatoDesconhecido) naming what is wrong.
OpcoesLote LeOpcoesLote(const QStringList& argumentos);

// The text of --help and of --version.
QString TextoAjuda();
QString TextoVersao();

// Qt's warnings stay off standard error (VELMORA_DEBUG set: they show).
void SilenciaAvisosQt();
// "run"/"check" with the options that follow (an application object exists);
// the exit code. Failures are printed as "velmora: ..." on standard error.
int ExecutaComandoLote(const QStringList& argumentos);

// What run and check share: the classes registered, the program's dialogs
// answered from the options or refused, the data module connected as the
// options say and the form read into a surface that is not shown.
class TAmbienteLote {
public:
    explicit TAmbienteLote(const OpcoesLote& opcoes);
    ~TAmbienteLote();
    TAmbienteLote(const TAmbienteLote&) = delete;
    TAmbienteLote& operator=(const TAmbienteLote&) = delete;

    void Conecta();     // throws FalhaLote (BancoAusente, ConexaoRecusada)
    void LeForma();     // throws FalhaLote (FormaIlegivel)
    TFormForma* Forma() const { return forma_; }
    // The first message a dialog or the error box gave during the run, if any.
    QString PrimeiraMensagem() const { return mensagem_; }
    void LimpaMensagem() { mensagem_.clear(); }
    const OpcoesLote& Opcoes() const { return opcoes_; }

private:
    struct Ganchos;
    OpcoesLote opcoes_;
    TFormForma* forma_ = nullptr;
    QString mensagem_;
    std::unique_ptr<Ganchos> ganchos_;
};

// The message on one line: line breaks and runs of blanks become one blank.
QString UmaLinha(const QString& texto);
