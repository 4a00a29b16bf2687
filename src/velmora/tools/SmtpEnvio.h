#pragma once
// One message sent to an SMTP server: TLS from the start ("ssl") or after
// STARTTLS, a plain connection only to this computer; AUTH PLAIN when a user
// is given. A refusal ends the exchange with the server's own reply.
#include "SendMail.h"

#include <QStringList>

struct MensagemSmtp {
    QString remetente;         // address
    QString nomeRemetente;
    QStringList para, copia, copiaOculta;  // addresses, trimmed
    QString assunto, corpo;
    QStringList anexos;        // file paths
};

// The message in Internet message format (headers, MIME parts, CR LF lines),
// without the blind copies.
QByteArray MontaMensagem(const MensagemSmtp& m);

// The module that talks to the server, loaded on the first send from the
// program's folder or, installed, its library folder. Replaceable, so tests
// can name one that is not there.
extern QString NomeModuloSmtp;

// Sends the message; on failure returns false with the reason in `erro`.
bool EnviaSmtp(const ConfiguracaoSmtp& config, const QString& senha, const MensagemSmtp& m, QString& erro);

// The address inside "Name <address>", or the text itself, trimmed.
QString EnderecoDe(const QString& texto);
