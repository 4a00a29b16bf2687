#pragma once
// TSendMail: one mail message with recipients and attachments, handed to the
// desktop's mail client (xdg-email) or, when an SMTP server is configured,
// sent to that server directly. The result code of the last send is kept:
// 0 success, 1 abandoned (no mail client, no password given), 2 refused or
// failed, with the reason in LastError().
#include "platform/rtti/Component.h"
#include "platform/rtti/Strings.h"

#include <functional>
#include <memory>
#include <vector>

// The SMTP server of "velmora.ini", section "Email". Without a server the
// desktop's mail client sends the message.
struct ConfiguracaoSmtp {
    QString servidor;
    int porta = 0;             // 0: 465 for "ssl", 587 otherwise
    QString usuario;           // empty: no login
    QString seguranca = QStringLiteral("starttls");  // "starttls", "ssl" or "nenhuma" (this computer only)
    QString remetente;         // the sender's address when the message names none
    bool Configurado() const { return !servidor.trimmed().isEmpty(); }
};
ConfiguracaoSmtp LeConfiguracaoSmtp(const QString& caminhoIni);

// The SMTP password: asked each time and never kept. Returns false when the
// person cancels. Replaceable, so tests answer it.
extern std::function<bool(const QString& servidor, const QString& usuario, QString& senha)> PedeSenhaSmtpRotina;

enum class TipoDestinatario { Principal = 1, Copia = 2, CopiaOculta = 3 };
struct Destinatario {
    TipoDestinatario tipo;
    QString texto;  // the line without its "CC:" or "BCC:"
};

class TSendMail : public TComponent {
    VCL_DECLARE_CLASS(TSendMail)
public:
    explicit TSendMail(TComponent* owner);
    ~TSendMail() override;

    const QString& Subject() const { return subject_; }
    void SetSubject(const QString& s) { subject_ = s; }
    const QString& Body() const { return body_; }
    void SetBody(const QString& s) { body_ = s; }
    TStrings* Recipients() const { return recipients_.get(); }
    void SetRecipients(TStrings* s) { recipients_->Assign(s); }
    TStrings* Attachments() const { return attachments_.get(); }
    void SetAttachments(TStrings* s) { attachments_->Assign(s); }
    bool EditDialog() const { return editDialog_; }
    void SetEditDialog(bool b) { editDialog_ = b; }
    const QString& SenderName() const { return senderName_; }
    void SetSenderName(const QString& s) { senderName_ = s; }
    const QString& SenderAddress() const { return senderAddress_; }
    void SetSenderAddress(const QString& s) { senderAddress_ = s; }

    const ConfiguracaoSmtp& Smtp() const { return smtp_; }
    void SetSmtp(const ConfiguracaoSmtp& c) { smtp_ = c; }

    // The recipient lines as kinds and texts, in order.
    std::vector<Destinatario> Destinatarios() const;
    // Sends the message; true on success.
    bool Send();
    int LastResult() const { return result_; }
    const QString& LastError() const { return error_; }

private:
    int SendThroughClient();
    int SendThroughSmtp();

    QString subject_, body_;
    std::unique_ptr<TStringList> recipients_, attachments_;
    bool editDialog_ = true;
    QString senderName_, senderAddress_;
    ConfiguracaoSmtp smtp_;
    int result_ = 0;
    QString error_;
};
