/*
 * Turns one message into either a launch of the desktop's mail client or an SMTP exchange, and
 * reduces the outcome to a result code and a text. Send() picks the route from the configuration
 * in smtp_, which LeConfiguracaoSmtp can read from an ini file. Both routes take their recipients
 * from Destinatarios(), leave the reason of a failure in error_ and return the code that Send()
 * stores. Subject, recipients, attachments and configuration must therefore be set before Send()
 * is called.
 */
#include "SendMail.h"
#include "SmtpEnvio.h"

#include <QApplication>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

// Without a QApplication no dialog can be shown, so the default answers false, the same as a
// cancel. An accepted empty password still returns true, since ok tells which button was used and
// not whether text was typed.
std::function<bool(const QString&, const QString&, QString&)> PedeSenhaSmtpRotina =
    [](const QString& servidor, const QString& usuario, QString& senha) {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
        bool ok = false;
        senha = QInputDialog::getText(QApplication::activeWindow(), QStringLiteral("Enviar relatório via E-mail"),
                                      QStringLiteral("Senha de %1 no servidor %2:").arg(usuario, servidor),
                                      QLineEdit::Password, QString(), &ok);
        return ok;
    };

// A missing file or key gives empty texts, port 0 and "starttls". Port 0 is a valid value here,
// because the session picks the port from the security mode; a text that is no number reads as 0
// too. Security is trimmed and put in lower case because the session compares it with lower-case
// words: " SSL " becomes "ssl".
ConfiguracaoSmtp LeConfiguracaoSmtp(const QString& caminhoIni)
{
    QSettings ini(caminhoIni, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Email"));
    ConfiguracaoSmtp c;
    c.servidor = ini.value(QStringLiteral("ServidorSMTP")).toString().trimmed();
    c.porta = ini.value(QStringLiteral("PortaSMTP"), 0).toInt();
    c.usuario = ini.value(QStringLiteral("UsuarioSMTP")).toString().trimmed();
    c.seguranca = ini.value(QStringLiteral("SegurancaSMTP"), QStringLiteral("starttls")).toString().trimmed().toLower();
    c.remetente = ini.value(QStringLiteral("Remetente")).toString().trimmed();
    return c;
}

VCL_DEFINE_CLASS(TSendMail, TComponent, [](ClassBuilder<TSendMail>& b) {
    b.Str<&TSendMail::Subject, &TSendMail::SetSubject>("Subject");
    b.Str<&TSendMail::Body, &TSendMail::SetBody>("Body");
    b.Obj<&TSendMail::Recipients, &TSendMail::SetRecipients>("Recipients", VCL_CLASS_TYPE(TStrings));
    b.Obj<&TSendMail::Attachments, &TSendMail::SetAttachments>("Attachments", VCL_CLASS_TYPE(TStrings));
    b.Bool<&TSendMail::EditDialog, &TSendMail::SetEditDialog>("EditDialog", true);
    b.Str<&TSendMail::SenderName, &TSendMail::SetSenderName>("SenderName");
    b.Str<&TSendMail::SenderAddress, &TSendMail::SetSenderAddress>("SenderAddress");
})

TSendMail::TSendMail(TComponent* owner)
    : TComponent(owner), recipients_(std::make_unique<TStringList>()), attachments_(std::make_unique<TStringList>())
{
}

TSendMail::~TSendMail() = default;

// Prefixes match in any letter case and are cut off by length: "cc: x" gives Copia with " x", the
// space kept. Both send routes trim the text and skip what is then empty, so blank lines may stay
// in the list.
std::vector<Destinatario> TSendMail::Destinatarios() const
{
    std::vector<Destinatario> r;
    for (int i = 0; i < recipients_->Count(); ++i) {
        const QString linha = recipients_->Strings(i);
        if (linha.left(3).toUpper() == u"CC:") r.push_back({TipoDestinatario::Copia, linha.mid(3)});
        else if (linha.left(4).toUpper() == u"BCC:") r.push_back({TipoDestinatario::CopiaOculta, linha.mid(4)});
        else r.push_back({TipoDestinatario::Principal, linha});
    }
    return r;
}

// The error of an earlier send is wiped first, so LastError() speaks of this one. A standard
// exception, such as the one MontaMensagem throws for an unreadable attachment, becomes result 2
// instead of reaching the caller.
bool TSendMail::Send()
{
    error_.clear();
    try {
        result_ = smtp_.Configurado() ? SendThroughSmtp() : SendThroughClient();
    } catch (const std::exception& e) {
        result_ = 2;
        error_ = QString::fromUtf8(e.what());
    }
    return result_ == 0;
}

int TSendMail::SendThroughClient()
{
    const QString programa = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (programa.isEmpty()) {
        error_ = QStringLiteral("O programa xdg-email (pacote xdg-utils) não foi encontrado para abrir o programa de e-mail.");
        return 1;
    }
    // Arguments go to the program one by one, never through a shell; a
    // recipient cannot pass itself off as an option.
    QStringList args{QStringLiteral("--utf8")};
    QStringList para;
    for (const Destinatario& d : Destinatarios()) {
        const QString endereco = d.texto.trimmed();
        if (endereco.isEmpty()) continue;
        if (endereco.startsWith(u'-')) {
            error_ = QStringLiteral("Destinatário inválido: %1").arg(endereco);
            return 2;
        }
        if (d.tipo == TipoDestinatario::Copia) args << QStringLiteral("--cc") << endereco;
        else if (d.tipo == TipoDestinatario::CopiaOculta) args << QStringLiteral("--bcc") << endereco;
        else para << endereco;
    }
    if (!subject_.isEmpty()) args << QStringLiteral("--subject") << subject_;
    if (!body_.isEmpty()) args << QStringLiteral("--body") << body_;
    // Full paths, so that finding a file does not depend on the folder the mail client works in.
    for (int i = 0; i < attachments_->Count(); ++i)
        args << QStringLiteral("--attach") << QFileInfo(attachments_->Strings(i)).absoluteFilePath();
    args << para;
    QProcess p;
    p.start(programa, args);
    if (!p.waitForStarted(10000)) {
        error_ = QStringLiteral("Não foi possível executar %1: %2").arg(programa, p.errorString());
        return 1;
    }
    // The mail client has read the attachment once its launcher is done.
    p.waitForFinished(120000);
    // A crash of the launcher counts as a refusal, as does a non-zero code; what it wrote to
    // standard error is added to the message.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error_ = QStringLiteral("O programa de e-mail não aceitou a mensagem (xdg-email: código %1). %2")
                     .arg(p.exitCode())
                     .arg(QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
        return 2;
    }
    return 0;
}

int TSendMail::SendThroughSmtp()
{
    MensagemSmtp m;
    // The message's own sender wins, then the configured one, then the login name.
    m.remetente = senderAddress_.isEmpty() ? smtp_.remetente : senderAddress_;
    if (m.remetente.isEmpty()) m.remetente = smtp_.usuario;
    m.nomeRemetente = senderName_;
    for (const Destinatario& d : Destinatarios()) {
        const QString endereco = EnderecoDe(d.texto);
        if (endereco.isEmpty()) continue;
        (d.tipo == TipoDestinatario::Copia ? m.copia : d.tipo == TipoDestinatario::CopiaOculta ? m.copiaOculta : m.para) << endereco;
    }
    m.assunto = subject_;
    m.corpo = body_;
    for (int i = 0; i < attachments_->Count(); ++i) m.anexos << attachments_->Strings(i);
    if (m.remetente.isEmpty()) {
        error_ = QStringLiteral("Informe o remetente (Remetente, na seção Email de velmora.ini).");
        return 2;
    }
    if (m.para.isEmpty() && m.copia.isEmpty() && m.copiaOculta.isEmpty()) {
        error_ = QStringLiteral("Informe ao menos um destinatário.");
        return 2;
    }
    QString senha;
    // Asked last, so nobody types a password for a message that lacks a sender or recipients.
    // Giving up returns 1 with error_ still empty, which lets a caller tell a cancel from a
    // failure. Without a user nothing is asked and the session skips the login.
    if (!smtp_.usuario.isEmpty() && !PedeSenhaSmtpRotina(smtp_.servidor, smtp_.usuario, senha)) return 1;
    return EnviaSmtp(smtp_, senha, m, error_) ? 0 : 2;
}
