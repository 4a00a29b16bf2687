#pragma once
// What the program hands to the SMTP module: the server, the login, the
// envelope and the message already in Internet message format.
#include <QByteArray>
#include <QList>
#include <QString>

struct PedidoSmtp {
    QString servidor;
    int porta = 0;             // 0: 465 for "ssl", 587 otherwise
    QString usuario;           // empty: no login
    QString seguranca;         // "starttls" (or empty), "ssl" or "nenhuma"
    QString senha;
    QByteArray remetente;      // address, no line breaks
    QList<QByteArray> destinatarios;  // every address, blind copies included
    QByteArray mensagem;
};

// The module's one entry point: sends the message, or returns false with the
// reason (the server's own reply when it refused) in `erro`.
using FuncaoEnviaSmtp = bool (*)(const PedidoSmtp* pedido, QString* erro);
inline constexpr char NomeFuncaoEnviaSmtp[] = "velmora_smtp_envia";
