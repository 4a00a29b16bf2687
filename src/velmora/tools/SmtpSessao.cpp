// The SMTP exchange: the module loaded on the first send, the only part of
// the program that links Qt Network.
#include "SmtpSessao.h"

#include <QHostAddress>
#include <QSslSocket>

namespace {

constexpr int kEspera = 30000;  // ms for each step of the exchange

// One exchange over one socket. The steps run in the order Conecta, Autentica, MAIL FROM and RCPT
// TO through Comando, Dados, Encerra. Each step that can fail returns false with the reason
// already in erro_, so the caller can chain them with &&. The request and the error text are held
// by reference and must outlive the object.
class Sessao {
public:
    Sessao(const PedidoSmtp& c, QString& erro) : c_(c), erro_(erro) {}

    bool Conecta()
    {
        const QString seg = c_.seguranca.isEmpty() ? QStringLiteral("starttls") : c_.seguranca;
        const int porta = c_.porta > 0 ? c_.porta : (seg == u"ssl" ? 465 : 587);
        if (seg == u"ssl") {
            s_.connectToHostEncrypted(c_.servidor, quint16(porta));
            if (!s_.waitForEncrypted(kEspera)) return Falha(QStringLiteral("Não foi possível conectar com segurança a %1:%2: %3").arg(c_.servidor).arg(porta).arg(s_.errorString()));
        } else {
            s_.connectToHost(c_.servidor, quint16(porta));
            if (!s_.waitForConnected(kEspera)) return Falha(QStringLiteral("Não foi possível conectar a %1:%2: %3").arg(c_.servidor).arg(porta).arg(s_.errorString()));
            // Without TLS the password would cross the network in clear: only this computer may be reached so.
            if (seg != u"starttls" && !s_.peerAddress().isLoopback())
                return Falha(QStringLiteral("O servidor %1 só pode ser usado com SegurancaSMTP=starttls ou ssl.").arg(c_.servidor));
        }
        // The server speaks first, so its greeting is read before anything is written. comando_ is
        // still empty here, and a refusal is then reported as one of the connection.
        if (!Espera(220)) return false;
        if (!Comando("EHLO velmora", 250)) return false;
        if (seg == u"starttls") {
            if (!Comando("STARTTLS", 220)) return false;
            s_.startClientEncryption();
            if (!s_.waitForEncrypted(kEspera)) return Falha(QStringLiteral("O servidor %1 não estabeleceu TLS: %2").arg(c_.servidor, s_.errorString()));
            // What the server announced before TLS no longer counts, so the greeting is repeated
            // over the encrypted connection.
            if (!Comando("EHLO velmora", 250)) return false;
        }
        return true;
    }

    bool Autentica(const QString& senha)
    {
        if (c_.usuario.isEmpty()) return true;
        // PLAIN takes three fields parted by NUL bytes, the first left empty here. The NULs are
        // built with a count because a "\0" literal would add nothing.
        const QByteArray credencial = QByteArray(1, '\0') + c_.usuario.toUtf8() + QByteArray(1, '\0') + senha.toUtf8();
        // The command carries the password: it never appears in a message.
        return Comando("AUTH PLAIN " + credencial.toBase64(), 235, QStringLiteral("AUTH PLAIN"));
    }

    bool Comando(const QByteArray& linha, int esperado, const QString& mostrado = {})
    {
        comando_ = mostrado.isEmpty() ? QString::fromUtf8(linha) : mostrado;
        s_.write(linha + "\r\n");
        return Espera(esperado);
    }

    bool Dados(const QByteArray& mensagem)
    {
        if (!Comando("DATA", 354)) return false;
        // Lines that start with a dot get a second one.
        QByteArray corpo;
        corpo.reserve(mensagem.size() + 64);
        qsizetype i = 0;
        // ".a" and "b" on two lines go out as "..a" and "b". A last line without CR LF gets one,
        // so the single dot that ends the data stands on a line of its own.
        while (i < mensagem.size()) {
            qsizetype fim = mensagem.indexOf("\r\n", i);
            if (fim < 0) fim = mensagem.size();
            if (mensagem[i] == '.') corpo += '.';
            corpo += mensagem.mid(i, fim - i) + "\r\n";
            i = fim + 2;
        }
        s_.write(corpo);
        return Comando(".", 250, QStringLiteral("fim dos dados"));
    }

    void Encerra()
    {
        // Also reached after a failed connection, when there is nobody to say goodbye to. The
        // reply to QUIT is not awaited, since the result is settled by then.
        if (s_.state() != QAbstractSocket::ConnectedState) return;
        s_.write("QUIT\r\n");
        s_.waitForBytesWritten(2000);
        s_.disconnectFromHost();
    }

private:
    bool Falha(const QString& texto)
    {
        erro_ = texto;
        return false;
    }

    // Reads a whole reply (continuation lines "250-...") and checks its code.
    bool Espera(int esperado)
    {
        QByteArray resposta;
        for (;;) {
            while (!s_.canReadLine()) {
                if (!s_.waitForReadyRead(kEspera))
                    return Falha(QStringLiteral("O servidor %1 não respondeu%2: %3")
                                     .arg(c_.servidor, comando_.isEmpty() ? QString() : QStringLiteral(" a %1").arg(comando_), s_.errorString()));
            }
            const QByteArray linha = s_.readLine();
            resposta += linha;
            // "250-SIZE" has more lines after it, "250 OK" is the last. A line too short to have a
            // fourth character ends the reply too.
            if (linha.size() < 4 || linha[3] != '-') break;
        }
        // The code comes from the first line of the reply. Text that is not a number gives 0,
        // which matches no expected code and so counts as a refusal.
        const int codigo = resposta.left(3).toInt();
        // 251 also accepts a recipient: the server will forward the message to another address.
        if (codigo == esperado || (esperado == 250 && codigo == 251)) return true;
        return Falha(QStringLiteral("O servidor %1 recusou %2: %3")
                         .arg(c_.servidor, comando_.isEmpty() ? QStringLiteral("a conexão") : comando_,
                              QString::fromUtf8(resposta).trimmed()));
    }

    const PedidoSmtp& c_;
    QString& erro_;
    QSslSocket s_;
    QString comando_;
};

} // namespace

// C linkage keeps the exported name unmangled, so it matches the text in NomeFuncaoEnviaSmtp that
// the program looks up. Both pointers are dereferenced at once and must not be null.
extern "C" Q_DECL_EXPORT bool velmora_smtp_envia(const PedidoSmtp* pedido, QString* erro)
{
    Sessao s(*pedido, *erro);
    bool ok = s.Conecta() && s.Autentica(pedido->senha) && s.Comando("MAIL FROM:<" + pedido->remetente + ">", 250);
    // One refused recipient skips the remaining ones and the data, so the message then goes to
    // nobody.
    for (const QByteArray& d : pedido->destinatarios) ok = ok && s.Comando("RCPT TO:<" + d + ">", 250);
    ok = ok && s.Dados(pedido->mensagem);
    s.Encerra();
    return ok;
}
