/*
 * Builds a MIME message and delivers it in one SMTP session over a blocking socket. EnviaSmtp
 * composes the whole message first, then drives Sessao through connection, login, envelope and
 * data. Commands go through Comando, which sends a line and lets Espera compare the reply code
 * with the expected one. The first failure writes its text through Falha, and the steps after it
 * are skipped. The calls wait for the network, so the calling thread stands still meanwhile.
 */
#include "SmtpEnvio.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QSslSocket>
#include <QUuid>

namespace {

constexpr int kEspera = 30000;  // ms for each step of the exchange

// No line break may reach a header: it would start a header of its own.
QString SemQuebras(QString s)
{
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return s;
}

// An encoded word when the text is not plain ASCII.
QByteArray CabecalhoTexto(const QString& texto)
{
    // Breaks are replaced before the encoding is chosen, so both results are a single line.
    // "Relatório" becomes "=?UTF-8?B?UmVsYXTDs3Jpbw==?=", while plain ASCII passes unchanged.
    const QString t = SemQuebras(texto);
    bool ascii = true;
    for (QChar c : t) ascii = ascii && c.unicode() < 0x80;
    if (ascii) return t.toLatin1();
    return "=?UTF-8?B?" + t.toUtf8().toBase64() + "?=";
}

// Cuts the Base64 text into lines of at most 76 characters, as MIME requires. 100 bytes give 136
// characters, hence lines of 76 and 60, 140 bytes with their breaks, just what is reserved. Empty
// input gives no line.
QByteArray Base64Linhas(const QByteArray& dados)
{
    const QByteArray b = dados.toBase64();
    QByteArray r;
    r.reserve(b.size() + b.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b.size(); i += 76) r += b.mid(i, 76) + "\r\n";
    return r;
}

// One conversation with the server. Conecta comes first, then Autentica, the envelope commands,
// Dados and last Encerra. The configuration and the error text are held by reference and must
// outlive the session.
class Sessao {
public:
    Sessao(const ConfiguracaoSmtp& c, QString& erro) : c_(c), erro_(erro) {}

    bool Conecta()
    {
        // An empty mode means STARTTLS. With "ssl" the connection is encrypted from its first
        // byte; any other word stays unencrypted and passes only for a loopback peer.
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
        // The server speaks first. No command has been sent yet, so a refusal here is reported as
        // one of the connection.
        if (!Espera(220)) return false;
        if (!Comando("EHLO velmora", 250)) return false;
        // A server that refuses STARTTLS ends the attempt; there is no fall-back to an unencrypted
        // login. EHLO is repeated because the protocol discards what was said before TLS.
        if (seg == u"starttls") {
            if (!Comando("STARTTLS", 220)) return false;
            s_.startClientEncryption();
            if (!s_.waitForEncrypted(kEspera)) return Falha(QStringLiteral("O servidor %1 não estabeleceu TLS: %2").arg(c_.servidor, s_.errorString()));
            if (!Comando("EHLO velmora", 250)) return false;
        }
        return true;
    }

    bool Autentica(const QString& senha)
    {
        if (c_.usuario.isEmpty()) return true;
        // AUTH PLAIN takes three fields parted by zero bytes; the first, the identity to act for,
        // is left empty.
        const QByteArray credencial = QByteArray(1, '\0') + c_.usuario.toUtf8() + QByteArray(1, '\0') + senha.toUtf8();
        // The command carries the password: it never appears in a message.
        return Comando("AUTH PLAIN " + credencial.toBase64(), 235, QStringLiteral("AUTH PLAIN"));
    }

    bool Comando(const QByteArray& linha, int esperado, const QString& mostrado = {})
    {
        // Remembered before the reply is awaited, so Espera can name the command in its error. The
        // line must hold no break of its own, or the server would read two commands; the callers
        // clean addresses with SemQuebras.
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
        // Copies line by line and ends each with a break, even a last one that had none: ".a\r\nb"
        // becomes "..a\r\nb\r\n". The closing dot therefore stands on a line of its own.
        while (i < mensagem.size()) {
            qsizetype fim = mensagem.indexOf("\r\n", i);
            if (fim < 0) fim = mensagem.size();
            if (mensagem[i] == '.') corpo += '.';
            corpo += mensagem.mid(i, fim - i) + "\r\n";
            i = fim + 2;
        }
        // The server does not answer the text itself, only the final dot, so no reply is read in
        // between.
        s_.write(corpo);
        return Comando(".", 250, QStringLiteral("fim dos dados"));
    }

    // Also called after a failure, when the socket may be unconnected already. The reply to QUIT
    // is not read, so the error text and the result stay as they were.
    void Encerra()
    {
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
            // A hyphen after the code announces another line: "250-SIZE" goes on, "250 OK" ends
            // the reply. A line too short to tell ends it as well.
            if (linha.size() < 4 || linha[3] != '-') break;
        }
        const int codigo = resposta.left(3).toInt();
        // 251 also accepts a recipient, one the server will forward. A reply without a readable
        // code counts as 0 and is refused.
        if (codigo == esperado || (esperado == 250 && codigo == 251)) return true;
        return Falha(QStringLiteral("O servidor %1 recusou %2: %3")
                         .arg(c_.servidor, comando_.isEmpty() ? QStringLiteral("a conexão") : comando_,
                              QString::fromUtf8(resposta).trimmed()));
    }

    const ConfiguracaoSmtp& c_;
    QString& erro_;
    QSslSocket s_;
    QString comando_;
};

} // namespace

// Takes what stands between the last angle brackets: "Vendas <x>" gives "x". Without such a pair
// the whole text is trimmed and returned; "<>" gives an empty text, which SendThroughSmtp skips.
QString EnderecoDe(const QString& texto)
{
    const qsizetype a = texto.lastIndexOf(u'<'), b = texto.lastIndexOf(u'>');
    if (a >= 0 && b > a) return texto.mid(a + 1, b - a - 1).trimmed();
    return texto.trimmed();
}

QByteArray MontaMensagem(const MensagemSmtp& m)
{
    // Random for each message. The parts are Base64, which has no hyphen, so no content line can
    // be mistaken for the boundary.
    const QByteArray fronteira = "velmora-" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QByteArray r;
    auto lista = [](const QStringList& l) { return SemQuebras(l.join(QStringLiteral(", "))).toUtf8(); };
    r += "From: " + (m.nomeRemetente.isEmpty() ? QByteArray() : CabecalhoTexto(m.nomeRemetente) + " ")
         + "<" + SemQuebras(m.remetente).toUtf8() + ">\r\n";
    // Headers for empty lists are left out. Hidden copies get no header at all, since the other
    // recipients would see them; they appear only in the envelope.
    if (!m.para.isEmpty()) r += "To: " + lista(m.para) + "\r\n";
    if (!m.copia.isEmpty()) r += "Cc: " + lista(m.copia) + "\r\n";
    r += "Subject: " + CabecalhoTexto(m.assunto) + "\r\n";
    r += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    r += "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::Id128) + "@velmora>\r\n";
    r += "MIME-Version: 1.0\r\n";
    r += "Content-Type: multipart/mixed; boundary=\"" + fronteira + "\"\r\n\r\n";
    r += "--" + fronteira + "\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    r += Base64Linhas(m.corpo.toUtf8());
    for (const QString& caminho : m.anexos) {
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(QStringLiteral("Não foi possível ler o anexo %1").arg(caminho).toStdString());
        const QByteArray nome = CabecalhoTexto(QFileInfo(caminho).fileName());
        r += "--" + fronteira + "\r\nContent-Type: application/octet-stream; name=\"" + nome + "\"\r\n"
             + "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"" + nome + "\"\r\n\r\n";
        r += Base64Linhas(f.readAll());
    }
    r += "--" + fronteira + "--\r\n";
    return r;
}

bool EnviaSmtp(const ConfiguracaoSmtp& config, const QString& senha, const MensagemSmtp& m, QString& erro)
{
    // Composed before connecting, so an unreadable attachment throws without the server being
    // contacted.
    const QByteArray mensagem = MontaMensagem(m);
    Sessao s(config, erro);
    bool ok = s.Conecta() && s.Autentica(senha) && s.Comando("MAIL FROM:<" + SemQuebras(m.remetente).toUtf8() + ">", 250);
    // Hidden copies are named to the server here like the others. One refused recipient stops the
    // send before the data, so nobody receives the message.
    for (const QStringList* l : {&m.para, &m.copia, &m.copiaOculta})
        for (const QString& d : *l)
            ok = ok && s.Comando("RCPT TO:<" + SemQuebras(d).toUtf8() + ">", 250);
    ok = ok && s.Dados(mensagem);
    s.Encerra();
    return ok;
}
