/*
 * Runs or checks a form from the command line, with no window and nobody to answer. The arguments
 * become an OpcoesLote, and a TAmbienteLote built from it replaces the global message, question
 * and modal routines until it is destroyed. A run then reads the form, connects, fills in the
 * parameters, opens the data, executes the scripts, prepares the report and saves it, in that
 * order, since each step relies on the ones before. The environment's first message is the state
 * these steps share: it tells what went wrong when a step reports through a box. Failures travel
 * as FalhaLote exceptions and become the exit code in ExecutaComandoLote.
 */
#include "Lote.h"
#include "Conversao.h"
#include "Startup.h"
#include "Verificacao.h"

#include "platform/controls/ApplicationEvents.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/data/DBClient.h"
#include "platform/data/ZConnection.h"
#include "platform/report/Report.h"
#include "platform/report/filters/SaveFilters.h"
#include "platform/script/AnsiText.h"
#include "platform/script/Runtime.h"
#include "platform/script/Scripter.h"
#include "velmora/app/ArquivoSeguro.h"
#include "velmora/app/FormDados.h"
#include "velmora/app/FormParametrosValores.h"
#include "velmora/app/Modal.h"
#include "velmora/app/PerfisConexao.h"
#include "velmora/dialogs/BoxAceita.h"
#include "velmora/dialogs/BoxMensagem.h"
#include "velmora/dialogs/UErro.h"
#include "velmora/dialogs/UInformacao.h"
#include "velmora/dialogs/UPergunta.h"
#include "velmora/project/FormFiles.h"
#include "velmora/project/FormForma.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

// Being noreturn, it lets callers use it as the last word of a branch. The throw unwinds through
// the environment's destructor, so the global routines are restored on failure too.
[[noreturn]] void Falha(SaidaLote codigo, const QString& mensagem) { throw FalhaLote{codigo, mensagem}; }

void Escreve(const QString& linha)
{
    std::fprintf(stderr, "velmora: %s\n", qPrintable(linha));
    std::fflush(stderr);
}

// The names --export accepts, also quoted in the error for an unknown one. A new format needs an
// entry here and a branch in FiltroDo.
const QStringList kFormatos = {"pdf", "html", "rtf", "xlsx", "txt"};

std::unique_ptr<report::SaveFilter> FiltroDo(const QString& formato)
{
    if (formato == u"pdf") return std::make_unique<report::PdfFilter>();
    if (formato == u"html") return std::make_unique<report::HtmlFilter>();
    if (formato == u"rtf") return std::make_unique<report::RtfFilter>();
    if (formato == u"xlsx") return std::make_unique<report::XlsxFilter>();
    // Reached for "txt": LeOpcoesLote has already refused names outside kFormatos, so a name added
    // there without a branch above would be written as draft text.
    return std::make_unique<report::DraftFilter>();
}

// The password of the connection: never an argument, so it shows in no
// process list. The environment first, then a question on a terminal.
QString Senha(const QString& usuario)
{
    const QByteArray doAmbiente = qgetenv("VELMORA_PASSWORD");
    // Tests for null, not for empty: a variable that is set but empty counts as an answer, and no
    // question is asked.
    if (!doAmbiente.isNull()) return QString::fromLocal8Bit(doAmbiente);
    // With input from a pipe or a scheduler there is no one to ask, so the connection is tried
    // with an empty password instead of blocking.
    if (!isatty(STDIN_FILENO)) return {};
    std::fprintf(stderr, "Senha de %s: ", qPrintable(usuario.isEmpty() ? QStringLiteral("(sem usuário)") : usuario));
    std::fflush(stderr);
    termios antes{};
    // Fails when the terminal's settings cannot be read; the password is then still asked for, but
    // echo is left alone because there would be nothing to restore.
    const bool terminal = tcgetattr(STDIN_FILENO, &antes) == 0;
    if (terminal) {
        termios sem = antes;
        sem.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also discards what was typed before the prompt, so earlier keystrokes do not
        // become part of the password.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &sem);
    }
    char linha[1024] = {};
    const bool leu = std::fgets(linha, sizeof linha, stdin) != nullptr;
    // Restored before anything else can happen, even when the read failed; otherwise the user's
    // shell would be left without echo.
    if (terminal) tcsetattr(STDIN_FILENO, TCSAFLUSH, &antes);
    // The Enter that ended the input was not echoed, so the line break has to be written here.
    std::fputc('\n', stderr);
    QString s = leu ? QString::fromLocal8Bit(linha) : QString();
    while (s.endsWith(u'\n') || s.endsWith(u'\r')) s.chop(1);
    return s;
}

// A message box's answer: the button's name or its number.
int Botao(const QString& resposta)
{
    // The numbers are the results a script gets from its message dialog. Portuguese names share
    // the number of the English ones: "sim" and "yes" both give 6.
    static const QMap<QString, int> nomes = {{"ok", 1}, {"cancel", 2}, {"cancelar", 2}, {"abort", 3}, {"retry", 4},
                                            {"ignore", 5}, {"yes", 6}, {"sim", 6}, {"no", 7}, {"nao", 7},
                                            {"não", 7}, {"all", 8}};
    bool numero = false;
    // A number passes through as given, so "6" equals "yes". Other text is looked up without
    // regard to case or outer blanks, and -1 marks an unknown name.
    const int n = resposta.toInt(&numero);
    if (numero) return n;
    return nomes.value(resposta.trimmed().toLower(), -1);
}

} // namespace

QString UmaLinha(const QString& texto)
{
    // Turns line breaks and runs of blanks into single spaces, because a failure is reported as
    // one line on standard error.
    return texto.simplified();
}

// ---- options

OpcoesLote LeOpcoesLote(const QStringList& a)
{
    OpcoesLote o;
    o.Comando = a.value(0);
    // Starts at 1 because the command itself is at 0.
    for (qsizetype i = 1; i < a.size(); ++i) {
        const QString& x = a[i];
        // Takes the next argument and moves the loop past it. With "run f.kvf --port 5432", x
        // stays on "--port" at index 2 while i becomes 3, so the loop goes on at 4. The value is
        // taken as it stands, even if it begins with "--".
        auto valor = [&]() -> QString {
            if (i + 1 >= a.size()) Falha(SaidaLote::Uso, QStringLiteral("falta o valor de %1").arg(x));
            return a[++i];
        };
        if (x == u"--param") {
            const QString p = valor();
            const qsizetype igual = p.indexOf(u'=');
            // Zero means an empty name and -1 no equals sign at all. Only the first sign splits,
            // so "FILTRO=a=b" gives the name FILTRO and the value "a=b"; the name is trimmed, the
            // value is not.
            if (igual <= 0) Falha(SaidaLote::Uso, QStringLiteral("--param espera NOME=VALOR, não \"%1\"").arg(p));
            o.Parametros.append({p.left(igual).trimmed(), p.mid(igual + 1)});
        } else if (x == u"--answer") {
            o.Respostas << valor();
        } else if (x == u"--export") {
            o.Formato = valor().toLower();
        } else if (x == u"--output") {
            o.Saida = valor();
        } else if (x == u"--protocol") {
            o.Protocolo = valor();
        } else if (x == u"--database") {
            o.Banco = valor();
        } else if (x == u"--host") {
            o.Host = valor();
        } else if (x == u"--port") {
            bool ok = false;
            o.Porta = valor().toInt(&ok);
            // By now a[i] is the value, not the option, so the message quotes what was typed as
            // the port.
            if (!ok || o.Porta < 0 || o.Porta > 65535) Falha(SaidaLote::Uso, QStringLiteral("porta inválida: \"%1\"").arg(a[i]));
        } else if (x == u"--user") {
            o.Usuario = valor();
        } else if (x == u"--quiet") {
            o.Silencioso = true;
        } else if (x == u"--password" || x.startsWith(u"--password=")) {
            // Must come before the general "--" branch to get its own explanation. The message
            // does not repeat the argument, which would put the password on the screen or in a
            // log.
            Falha(SaidaLote::Uso, QStringLiteral("a senha não é aceita na linha de comando: use a variável VELMORA_PASSWORD"));
        } else if (x.startsWith(u"--")) {
            Falha(SaidaLote::Uso, QStringLiteral("opção desconhecida: %1 (veja velmora --help)").arg(x));
        } else if (o.Forma.isEmpty()) {
            o.Forma = x;
        } else {
            Falha(SaidaLote::Uso, QStringLiteral("só uma forma por vez: \"%1\" sobra").arg(x));
        }
    }
    if (o.Forma.isEmpty()) Falha(SaidaLote::Uso, QStringLiteral("uso: velmora %1 FORMA.kvf [opções] (veja velmora --help)").arg(o.Comando));
    // These checks wait until the whole line is read, because options may come in any order and
    // before the form's name.
    if (!o.Formato.isEmpty() && !kFormatos.contains(o.Formato))
        Falha(SaidaLote::FormatoDesconhecido,
              QStringLiteral("formato de exportação desconhecido: \"%1\" (use %2)").arg(o.Formato, kFormatos.join(u", ")));
    if (o.Comando == u"check" && (!o.Formato.isEmpty() || !o.Saida.isEmpty() || !o.Parametros.isEmpty()))
        Falha(SaidaLote::Uso, QStringLiteral("check não executa a forma: --export, --output e --param são de run"));
    // True when just one of the two was given; both or neither is accepted.
    if (o.Formato.isEmpty() != o.Saida.isEmpty())
        Falha(SaidaLote::Uso, QStringLiteral("--export e --output andam juntos"));
    if (TZConnection::DriverFor(o.Protocolo).isEmpty())
        Falha(SaidaLote::Uso, QStringLiteral("protocolo desconhecido: \"%1\"").arg(o.Protocolo));
    return o;
}

// ---- the environment

struct TAmbienteLote::Ganchos {
    // What the global routines were before this environment replaced them; the destructor puts
    // them back.
    script::HostHooks script;
    RotinaMensagem erro, informacao;
    RotinaPergunta pergunta;
    std::function<void(const QString&)> simples;
    std::function<int(QDialog&)> modal;
    std::function<void(const QString&)> excecao;
};

TAmbienteLote::TAmbienteLote(const OpcoesLote& opcoes) : opcoes_(opcoes), ganchos_(std::make_unique<Ganchos>())
{
    RegistraClasses();
    // Application must exist before its exception routine is saved and replaced below.
    if (!Application) InitApplication();
    // A reference to the shared defaults: the assignments to h below change them for the scripts,
    // while the next line keeps a copy of the earlier state.
    script::HostHooks& h = script::DefaultHostHooks();
    ganchos_->script = h;
    ganchos_->erro = MensagemErroRotina;
    ganchos_->informacao = MensagemInformacaoRotina;
    ganchos_->pergunta = MensagemPerguntaRotina;
    ganchos_->simples = MensagemSimplesRotina;
    ganchos_->modal = ExecutaModalRotina;
    ganchos_->excecao = Application->ShowExceptionRoutine;

    // Nobody is there to answer: a box takes the next --answer, or ends the run with its text.
    auto proxima = [this](const QString& texto) -> QString {
        if (opcoes_.Respostas.isEmpty()) {
            // Only the first text is kept, since later ones are often consequences. It survives
            // even if the code that opened the box swallows the exception, and the steps of the
            // run look at it afterwards.
            if (mensagem_.isEmpty()) mensagem_ = texto;
            throw Exception(QStringLiteral("pergunta sem resposta (use --answer): %1").arg(UmaLinha(texto)));
        }
        // Answers are consumed strictly in the order of the boxes, whatever their kind.
        return opcoes_.Respostas.takeFirst();
    };
    // A plain notice uses up an answer too, though its text is ignored. A script that shows a
    // message and then asks yes or no needs two: --answer ok --answer yes.
    h.showMessage = [proxima](const std::string& t) { proxima(script::FromAnsi(t)); };
    h.messageDlg = [proxima](const std::string& t, int, int) {
        const QString texto = script::FromAnsi(t);
        const QString r = proxima(texto);
        const int b = Botao(r);
        // An answer that names no button ends the call instead of choosing one for the script.
        if (b < 0) throw Exception(QStringLiteral("resposta \"%1\" não é um botão (ok, cancel, yes, no...): %2").arg(r, UmaLinha(texto)));
        return b;
    };
    h.inputQuery = [proxima](const std::string& titulo, const std::string& prompt, std::string& valor) {
        valor = script::ToAnsi(proxima(script::FromAnsi(titulo) + QStringLiteral(": ") + script::FromAnsi(prompt)));
        // Always reported as confirmed: the box cannot be cancelled from here, so the answer
        // "cancel" is entered as that very word.
        return true;
    };
    h.poll = nullptr;
    MensagemInformacaoRotina = [proxima](const QString&, const QString& m, bool) { proxima(m); };
    MensagemPerguntaRotina = [proxima](const QString&, const QString& m, bool) -> uint16_t {
        const int b = Botao(proxima(m));
        // These questions know only yes (6) and no (7); any other answer, such as "ok" (1) or an
        // unknown word (-1), counts as no.
        return uint16_t(b == 6 || b == 7 ? b : 7);
    };
    MensagemSimplesRotina = [proxima](const QString& m) { proxima(m); };
    // Errors are not questions: the first one is the run's failure.
    MensagemErroRotina = [this](const QString&, const QString& m, bool) {
        // Does not throw, so the code that reported the error goes on. The steps of the run
        // therefore check PrimeiraMensagem after calls that seemed to succeed.
        if (mensagem_.isEmpty()) mensagem_ = m;
    };
    Application->ShowExceptionRoutine = [this](const QString& m) {
        if (mensagem_.isEmpty()) mensagem_ = m;
    };
    // Forms name their connection "FormDados.VConnection": it exists before a form is read.
    if (!FormDados) FormDados = new TFormDados();
    ExecutaModalRotina = [this, proxima](QDialog& d) -> int {
        // The program's own input boxes: the next --answer is typed into the
        // box and confirmed with Ok, its checks applied as for a person.
        if (auto* box = qobject_cast<TBoxAceita*>(&d); box && box->Entrada) {
            const QString pergunta = d.windowTitle() + QStringLiteral(": ") + (box->Label1 ? box->Label1->text() : QString());
            const QString resposta = proxima(pergunta);
            box->Entrada->setText(resposta);
            box->BOkClick();
            // Rejected is also the result of a dialog that was never closed, so this catches a box
            // whose Ok handler refused the text and stayed open.
            if (d.result() == QDialog::Rejected)
                throw Exception(QStringLiteral("resposta \"%1\" recusada: %2").arg(resposta, UmaLinha(pergunta)));
            return d.result();
        }
        // Any other dialog would wait forever for a person, so it is refused by title without
        // being executed.
        const QString texto = QStringLiteral("a janela \"%1\" pede uma resposta").arg(d.windowTitle());
        if (mensagem_.isEmpty()) mensagem_ = texto;
        throw Exception(texto);
    };
}

// Closes and deletes the form while the data module still exists, since the form's components
// refer to its connection, and puts the global routines back last, so messages raised during the
// closing still reach the batch ones.
TAmbienteLote::~TAmbienteLote()
{
    if (forma_) {
        try {
            // A destructor may run while a FalhaLote is being thrown, and an exception leaving it
            // would end the program; errors while closing are dropped.
            forma_->FechaDados();
        } catch (const std::exception&) {
        }
        delete forma_;
        forma_ = nullptr;
    }
    if (FormDados) FreeAndNil(FormDados);
    script::DefaultHostHooks() = ganchos_->script;
    MensagemErroRotina = ganchos_->erro;
    MensagemInformacaoRotina = ganchos_->informacao;
    MensagemPerguntaRotina = ganchos_->pergunta;
    MensagemSimplesRotina = ganchos_->simples;
    ExecutaModalRotina = ganchos_->modal;
    if (Application) Application->ShowExceptionRoutine = ganchos_->excecao;
}

// Sets up and opens the shared connection of the data module. For SQLite the file is checked first
// and no password is asked; without --database it uses the demonstration database.
void TAmbienteLote::Conecta()
{
    TZConnection* c = FormDados->VConnection;
    const bool sqlite = TZConnection::DriverFor(opcoes_.Protocolo) == u"QSQLITE";
    QString banco = opcoes_.Banco;
    if (banco.isEmpty() && sqlite) banco = BancoDemonstracao();
    // SQLite would make an empty database of a mistyped name.
    if (sqlite && !QFileInfo(banco).isFile())
        Falha(SaidaLote::BancoAusente, QStringLiteral("o banco de dados \"%1\" não existe").arg(QDir::toNativeSeparators(banco)));
    c->SetProtocol(opcoes_.Protocolo);
    c->SetHostName(opcoes_.Host);
    c->SetPort(opcoes_.Porta);
    c->SetDatabase(banco);
    c->SetUser(opcoes_.Usuario);
    c->SetPassword(sqlite ? QString() : Senha(opcoes_.Usuario));
    try {
        c->Connect();
    } catch (const std::exception& e) {
        // The driver's text may span several lines, so it is flattened before it joins the
        // message.
        Falha(SaidaLote::ConexaoRecusada, QStringLiteral("conexão recusada (%1 em \"%2\"): %3")
                                              .arg(opcoes_.Protocolo, banco, UmaLinha(QString::fromUtf8(e.what()))));
    }
}

void TAmbienteLote::LeForma()
{
    const QString& nome = opcoes_.Forma;
    if (!QFileInfo(nome).isFile()) Falha(SaidaLote::FormaIlegivel, QStringLiteral("%1: o arquivo não existe").arg(nome));
    // Stored in the member before reading starts, so a form that fails halfway is still deleted by
    // the destructor.
    forma_ = new TFormForma(nullptr);
    try {
        // A form file, or its text.
        const QStringList avisos = LeSuperficie(forma_, ArquivoDaForma(LeArquivo(nome)));
        forma_->SetName(QStringLiteral("FormForma"));
        if (!opcoes_.Silencioso)
            for (const QString& a : avisos) Escreve(QStringLiteral("aviso: ") + a);
    } catch (const std::exception& e) {
        Falha(SaidaLote::FormaIlegivel, QStringLiteral("%1: a forma não pôde ser lida: %2").arg(nome, UmaLinha(QString::fromUtf8(e.what()))));
    }
}

// ---- run

namespace {

// Tries the ISO order first, then day before month: "05/03/2024" is 5 March. An invalid date means
// neither pattern fitted or the day does not exist, as with "2024-02-30".
QDate LeData(const QString& v)
{
    for (const char* f : {"yyyy-MM-dd", "dd/MM/yyyy"}) {
        const QDate d = QDate::fromString(v.trimmed(), QString::fromLatin1(f));
        if (d.isValid()) return d;
    }
    return {};
}

// Puts one value into its column, checked against the column's type.
void PoeValor(TField* f, const QString& nome, const QString& v)
{
    auto malTipado = [&](const char* esperado) {
        Falha(SaidaLote::Parametro, QStringLiteral("parâmetro %1: \"%2\" não é %3").arg(nome, v, QString::fromUtf8(esperado)));
    };
    switch (f->DataType()) {
    case ftDate: {
        const QDate d = LeData(v);
        if (!d.isValid()) malTipado("uma data (AAAA-MM-DD ou DD/MM/AAAA)");
        f->SetValue(QVariant(d));
        break;
    }
    case ftTime: {
        // Seconds are optional: "14:30" fails the first pattern and is read by the second as
        // 14:30:00.
        QTime t = QTime::fromString(v.trimmed(), QStringLiteral("HH:mm:ss"));
        if (!t.isValid()) t = QTime::fromString(v.trimmed(), QStringLiteral("HH:mm"));
        if (!t.isValid()) malTipado("uma hora (HH:MM ou HH:MM:SS)");
        f->SetValue(QVariant(t));
        break;
    }
    case ftDateTime: case ftTimeStamp: {
        const QDateTime t = QDateTime::fromString(v.trimmed(), Qt::ISODate);
        if (!t.isValid()) malTipado("uma data e hora (AAAA-MM-DDTHH:MM:SS)");
        f->SetValue(QVariant(t));
        break;
    }
    case ftSmallint: case ftInteger: case ftWord: case ftLargeint: case ftAutoInc: {
        bool ok = false;
        const qlonglong n = v.trimmed().toLongLong(&ok);
        // The text is parsed as 64 bits and then held to the column's own range, so 40000 fits
        // ftWord but not ftSmallint. For ftLargeint and ftAutoInc only the 64-bit limit applies,
        // which toLongLong reports through ok.
        const bool cabe = f->DataType() == ftWord ? (n >= 0 && n <= 65535)
                        : f->DataType() == ftSmallint ? (n >= -32768 && n <= 32767)
                        : f->DataType() == ftInteger ? (n >= INT32_MIN && n <= INT32_MAX) : true;
        if (!ok || !cabe) malTipado(f->DataType() == ftWord ? "um número de 0 a 65535" : "um número inteiro");
        f->SetValue(QVariant(n));
        break;
    }
    case ftFloat: case ftCurrency: case ftBCD: {
        bool ok = false;
        // A decimal comma is accepted: "1,5" is read as 1.5. Thousands separators are not:
        // "1.234,5" becomes "1.234.5" and is refused.
        const double n = QString(v).replace(u',', u'.').trimmed().toDouble(&ok);
        if (!ok) malTipado("um número");
        f->SetValue(QVariant(n));
        break;
    }
    default:
        // A size of zero sets no limit. Longer text is refused, not cut, so the report cannot run
        // with a shortened value.
        if (f->Size() > 0 && v.size() > f->Size())
            Falha(SaidaLote::Parametro, QStringLiteral("parâmetro %1: \"%2\" passa de %3 caracteres").arg(nome, v).arg(f->Size()));
        f->SetValue(QVariant(v));
    }
}

// The values a run reads: the values file of the current folder (or the
// built-in table) with the given parameters put in, as a copy in `pasta`.
// The person's own values file is never written by a batch run.
QString PreparaParametros(TFormForma* forma, const OpcoesLote& o, const QString& pasta)
{
    // The form lists the parameters it asks for in this list box, one name per line. Without the
    // box, or with only blank lines in it, the form asks for none.
    auto* lista = dynamic_cast<TListBox*>(forma->FindComponent(QStringLiteral("_Parametros")));
    QStringList pedidos;
    if (lista)
        for (const QString& l : lista->Items()->ToStringList())
            if (!l.trimmed().isEmpty()) pedidos << l.trimmed();
    QMap<QString, QString> dados;
    for (const auto& [nome, valor] : o.Parametros) {
        // Names match without regard to case, but the value is stored under the form's spelling.
        // Given twice, as in "--param ano=1 --param ANO=2", a parameter keeps the last value, 2.
        const auto achado = std::find_if(pedidos.begin(), pedidos.end(), [&](const QString& p) { return p.compare(nome, Qt::CaseInsensitive) == 0; });
        if (achado == pedidos.end())
            Falha(SaidaLote::Parametro, QStringLiteral("parâmetro %1: a forma não pede este parâmetro%2").arg(nome,
                      pedidos.isEmpty() ? QString() : QStringLiteral(" (pede %1)").arg(pedidos.join(u", "))));
        dados.insert(*achado, valor);
    }
    // Each requested parameter must come from the command line; a value left in the values file is
    // not used as a silent default.
    for (const QString& p : pedidos)
        if (!dados.contains(p)) Falha(SaidaLote::Parametro, QStringLiteral("parâmetro %1: falta o valor (use --param %1=VALOR)").arg(p));
    // Comes after the checks above, so a --param given to a form that asks for none is still an
    // error.
    if (pedidos.isEmpty()) return {};

    TClientDataSet valores(nullptr);
    valores.SetName(QStringLiteral("P_ParametrosDados"));
    const QString arquivo = QStringLiteral("P_ParametrosDados.cds");
    try {
        if (QFileInfo::exists(arquivo)) valores.LoadFromFile(arquivo);
        else CriaTabelaValoresPadrao(&valores);
    } catch (const std::exception& e) {
        Falha(SaidaLote::Parametro, QStringLiteral("%1: %2").arg(arquivo, UmaLinha(QString::fromUtf8(e.what()))));
    }
    // The values live in a single record: it is edited if the table has one and created otherwise.
    // Columns the form does not ask for keep what the file held.
    if (valores.RecordCount() == 0) valores.Append();
    else valores.Edit();
    for (auto it = dados.cbegin(); it != dados.cend(); ++it) {
        TField* f = valores.FindField(it.key());
        if (!f) Falha(SaidaLote::Parametro, QStringLiteral("parâmetro %1: a tabela de valores não tem esta coluna").arg(it.key()));
        PoeValor(f, it.key(), it.value());
    }
    valores.Post();
    const QString copia = QDir(pasta).filePath(arquivo);
    valores.SaveToFile(copia);
    valores.Close();
    // Datasets of the form that load the values file are pointed at the copy. Only the file name
    // is compared, ignoring folder and case, and this must happen before AbreDados, or they would
    // read the original.
    for (int i = 0; i < forma->ComponentCount(); ++i)
        if (auto* cds = dynamic_cast<TClientDataSet*>(forma->Components(i));
            cds && QFileInfo(cds->FileName()).fileName().compare(arquivo, Qt::CaseInsensitive) == 0)
            cds->SetFileName(copia);
    return copia;
}

// The output's folder must take a file, checked before anything runs.
void VerificaSaida(const QString& saida)
{
    // Looks at the folder rather than the file, which need not exist yet. A relative name is
    // resolved against the current folder.
    const QFileInfo f(saida);
    const QFileInfo pasta(f.absolutePath());
    if (f.isDir()) Falha(SaidaLote::Saida, QStringLiteral("%1: é uma pasta").arg(saida));
    if (!pasta.isDir()) Falha(SaidaLote::Saida, QStringLiteral("%1: a pasta \"%2\" não existe").arg(saida, pasta.filePath()));
    if (!pasta.isWritable()) Falha(SaidaLote::Saida, QStringLiteral("%1: sem permissão de escrita em \"%2\"").arg(saida, pasta.filePath()));
}

void RodaScripts(TAmbienteLote& amb)
{
    TFormForma* forma = amb.Forma();
    for (int i = 0; i < forma->ComponentCount(); ++i) {
        auto* s = dynamic_cast<TatPascalFormScripter*>(forma->Components(i));
        if (!s) continue;
        try {
            // Clears earlier event bindings before the script runs and binds its own; handlers are
            // then added after those already there.
            s->ReleaseEventBindings();
            s->SetEventSetMode(script::esAddEventOnBottom);
            s->SetPaused(false);
            if (s->HasDefaultScript()) s->Execute();
        } catch (const std::exception& e) {
            // When a box went unanswered, its text says more than the exception that followed, so
            // it takes precedence in the message.
            const QString caixa = amb.PrimeiraMensagem();
            Falha(SaidaLote::Script, caixa.isEmpty() ? QStringLiteral("script de %1: %2").arg(s->Name(), UmaLinha(QString::fromUtf8(e.what())))
                                                     : QStringLiteral("script de %1 pediu uma resposta: %2").arg(s->Name(), UmaLinha(caixa)));
        }
        // A script can also end normally after an error was only reported through a message
        // routine; that counts as a failure too. The message was still empty when the first script
        // began, because Executa checks it after opening the data.
        if (!amb.PrimeiraMensagem().isEmpty())
            Falha(SaidaLote::Script, QStringLiteral("script de %1: %2").arg(s->Name(), UmaLinha(amb.PrimeiraMensagem())));
    }
}

int Executa(TAmbienteLote& amb)
{
    const OpcoesLote& o = amb.Opcoes();
    // A bad output path is found before the form is read or the database contacted, not after a
    // long report.
    if (!o.Saida.isEmpty()) VerificaSaida(o.Saida);
    amb.LeForma();
    amb.Conecta();
    TFormForma* forma = amb.Forma();
    // Removed with its contents when this function ends, so it is declared at this level: the
    // datasets read the parameters' copy in it during opening and preparation.
    QTemporaryDir pasta;
    if (!pasta.isValid()) Falha(SaidaLote::Saida, QStringLiteral("não foi possível criar uma pasta temporária"));
    PreparaParametros(forma, o, pasta.path());

    bool abriu = false;
    try {
        abriu = forma->AbreDados();
    } catch (const std::exception& e) {
        Falha(SaidaLote::Dados, UmaLinha(QString::fromUtf8(e.what())));
    }
    // Opening can fail in two ways without an exception: by returning false or by reporting
    // through a message routine. Both end the run, with the reported text when there is one.
    if (!abriu || !amb.PrimeiraMensagem().isEmpty())
        Falha(SaidaLote::Dados, UmaLinha(amb.PrimeiraMensagem().isEmpty() ? QStringLiteral("os dados da forma não abriram") : amb.PrimeiraMensagem()));
    RodaScripts(amb);

    TRLReport* relatorio = nullptr;
    // Stops at the first report in component order; further reports in the form are not run.
    for (int i = 0; i < forma->ComponentCount() && !relatorio; ++i) relatorio = dynamic_cast<TRLReport*>(forma->Components(i));
    // A form without a report is a valid run, for instance one that only has scripts, unless an
    // export was asked for.
    if (!relatorio) {
        if (!o.Formato.isEmpty()) Falha(SaidaLote::Dados, QStringLiteral("%1: a forma não tem relatório para exportar").arg(o.Forma));
        if (!o.Silencioso) Escreve(QStringLiteral("%1: forma executada (sem relatório)").arg(o.Forma));
        return 0;
    }
    int registros = 0, paginas = 0;
    QElapsedTimer relogio;
    relogio.start();
    qint64 ultimo = 0;  // a first line after a second: short runs print only the summary
    report::PrepareOptions opcoes;
    opcoes.progress = [&](int r, int p) {
        registros = r;
        paginas = p;
        // At most one line a second: calls at 400, 1100 and 1900 ms print only at 1100, and the
        // next line waits for 2100.
        if (!o.Silencioso && relogio.elapsed() - ultimo >= 1000) {
            ultimo = relogio.elapsed();
            Escreve(QStringLiteral("%1 registros lidos, %2 páginas preparadas").arg(r).arg(p));
        }
        return true;
    };
    std::unique_ptr<report::PageStorage> pages;
    try {
        pages = relatorio->Prepare(opcoes);
    } catch (const std::exception& e) {
        const QString caixa = amb.PrimeiraMensagem();
        // The exit code follows the cause: with a recorded message, the failure counts as a
        // script's unanswered box or reported error; without one, as a data error.
        Falha(caixa.isEmpty() ? SaidaLote::Dados : SaidaLote::Script,
              QStringLiteral("relatório %1: %2").arg(relatorio->Name(), UmaLinha(caixa.isEmpty() ? QString::fromUtf8(e.what()) : caixa)));
    }
    if (!pages) Falha(SaidaLote::Dados, QStringLiteral("relatório %1: a preparação foi interrompida").arg(relatorio->Name()));
    // The final counts replace those of the last progress call, which may have come before the
    // end. The record count is corrected only if the report's dataset is still active.
    paginas = pages->PageCount();
    if (TDataSet* ds = relatorio->DataSource() ? relatorio->DataSource()->DataSet() : nullptr; ds && ds->Active())
        registros = ds->FetchedRecordCount();
    if (!o.Silencioso) Escreve(QStringLiteral("relatório %1 preparado: %2 páginas, %3 registros lidos").arg(relatorio->Name()).arg(paginas).arg(registros));
    if (!o.Formato.isEmpty()) {
        auto filtro = FiltroDo(o.Formato);
        try {
            filtro->Save(*pages, o.Saida);
        } catch (const std::exception& e) {
            Falha(SaidaLote::Saida, QStringLiteral("%1: %2").arg(o.Saida, UmaLinha(QString::fromUtf8(e.what()))));
        }
        if (!o.Silencioso) Escreve(QStringLiteral("%1 escrito (%2)").arg(o.Saida, o.Formato));
    }
    return 0;
}

} // namespace

// Installs a process-wide handler that passes on only critical and fatal messages, or everything
// when VELMORA_DEBUG is set.
void SilenciaAvisosQt()
{
    // Qt's own warnings (fonts, runtime folders) are not the run's business:
    // standard error carries progress and the one line of a failure.
    static const bool detalhes = qEnvironmentVariableIsSet("VELMORA_DEBUG");
    // Qt takes a plain function pointer here, so the lambda may not capture; it can read detalhes
    // only because that is static.
    qInstallMessageHandler([](QtMsgType tipo, const QMessageLogContext& ctx, const QString& m) {
        if (detalhes || tipo == QtCriticalMsg || tipo == QtFatalMsg) qt_message_output(tipo, ctx, m);
    });
}

int ExecutaComandoLote(const QStringList& argumentos)
{
    try {
        const OpcoesLote opcoes = LeOpcoesLote(argumentos);
        // Lives inside the try block, so on an exception the form is closed and the global
        // routines restored before a handler prints the message.
        TAmbienteLote amb(opcoes);
        if (opcoes.Comando == u"check") return VerificaForma(amb);
        return Executa(amb);
    } catch (const FalhaLote& f) {
        Escreve(f.Mensagem);
        return int(f.Codigo);
    } catch (const std::exception& e) {
        Escreve(UmaLinha(QString::fromUtf8(e.what())));
        return int(SaidaLote::Dados);
    }
}

QString TextoVersao()
{
    // Falls back to a fixed number when the application version has not been set.
    return QStringLiteral("velmora %1\n").arg(QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral("4.0")
                                                                                        : QCoreApplication::applicationVersion());
}

QString TextoAjuda()
{
    // The exit codes below are written out by hand, while the program returns the numeric values
    // of SaidaLote; a change to either must be made in both. The same holds for the export formats
    // and kFormatos.
    return QStringLiteral(
        "uso: velmora [FORMA.kvf]                abre o programa (e a forma)\n"
        "     velmora run FORMA.kvf [opções]     executa a forma sem tela e exporta o relatório\n"
        "     velmora check FORMA.kvf [conexão]  verifica a forma sem executá-la\n"
        "     velmora --convert ENTRADA SAIDA    forma para texto (.txt, .kvt) ou de volta (.kvf)\n"
        "     velmora --help | --version\n"
        "\n"
        "opções de run:\n"
        "  --param NOME=VALOR      valor de um parâmetro da forma (datas AAAA-MM-DD ou DD/MM/AAAA)\n"
        "  --answer TEXTO          resposta à próxima caixa de mensagem ou de entrada de um script\n"
        "                          (ok, cancel, yes, no... ou o texto digitado)\n"
        "  --export FORMATO        pdf, html, rtf, xlsx ou txt\n"
        "  --output ARQUIVO        o arquivo exportado (escrito inteiro ou não escrito)\n"
        "  --quiet                 sem linhas de progresso\n"
        "conexão (run e check):\n"
        "  --protocol P            sqlite (padrão), postgresql, mysql, firebird-1.5, mssql...\n"
        "  --database D            o banco; com sqlite, o padrão é o banco de demonstração\n"
        "  --host H  --port N  --user U\n"
        "  a senha vem da variável VELMORA_PASSWORD ou é pedida no terminal, nunca na linha de comando\n"
        "\n"
        "códigos de saída de run e check:\n"
        "  0  sucesso\n"
        "  2  linha de comando errada\n"
        "  3  formato de exportação desconhecido\n"
        "  4  arquivo de forma ausente ou danificado\n"
        "  5  banco de dados inexistente\n"
        "  6  conexão recusada (usuário, senha, servidor)\n"
        "  7  parâmetro ausente, desconhecido ou com valor inválido\n"
        "  8  erro de script, ou caixa de mensagem sem --answer\n"
        "  9  erro ao abrir os dados ou preparar o relatório\n"
        " 10  o arquivo de saída não pode ser escrito\n"
        " 11  check encontrou problemas\n");
}
