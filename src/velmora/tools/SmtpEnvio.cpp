/*
 * Turns a message into MIME text and hands it, with the server settings and the envelope
 * addresses, to a session function found at run time in a separate module. EnviaSmtp builds the
 * whole text before it looks for that module, so the attachments are read from disk even when the
 * module then fails to load. Blind copies go into the envelope only and leave no trace in the
 * headers. The function pointer is kept between sends for as long as NomeModuloSmtp stays the
 * same.
 */
#include "SmtpEnvio.h"

#include "SmtpSessao.h"
#include "platform/rtti/Modules.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {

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
    const QString t = SemQuebras(texto);
    bool ascii = true;
    for (QChar c : t) ascii = ascii && c.unicode() < 0x80;
    if (ascii) return t.toLatin1();
    // "José" becomes "=?UTF-8?B?Sm9zw6k=?=".
    return "=?UTF-8?B?" + t.toUtf8().toBase64() + "?=";
}

QByteArray Base64Linhas(const QByteArray& dados)
{
    const QByteArray b = dados.toBase64();
    QByteArray r;
    // Two bytes of CR LF for each full line of 76 and two more for a short last one: 100
    // characters reserve 104, exactly the lines of 76 and 24 with their endings.
    r.reserve(b.size() + b.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b.size(); i += 76) r += b.mid(i, 76) + "\r\n";
    return r;
}

} // namespace

QString EnderecoDe(const QString& texto)
{
    // The last "<" and ">" count, so a "<" within the name does no harm: "Ana <ana>" has them at 4
    // and 8 and gives "ana".
    const qsizetype a = texto.lastIndexOf(u'<'), b = texto.lastIndexOf(u'>');
    if (a >= 0 && b > a) return texto.mid(a + 1, b - a - 1).trimmed();
    return texto.trimmed();
}

QByteArray MontaMensagem(const MensagemSmtp& m)
{
    // The parts are all base64, which has no "-", so the boundary cannot turn up inside one.
    const QByteArray fronteira = "velmora-" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QByteArray r;
    auto lista = [](const QStringList& l) { return SemQuebras(l.join(QStringLiteral(", "))).toUtf8(); };
    r += "From: " + (m.nomeRemetente.isEmpty() ? QByteArray() : CabecalhoTexto(m.nomeRemetente) + " ")
         + "<" + SemQuebras(m.remetente).toUtf8() + ">\r\n";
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
        // An attachment that cannot be opened ends the build with an exception, before anything
        // reaches the server.
        if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(QStringLiteral("Não foi possível ler o anexo %1").arg(caminho).toStdString());
        const QByteArray nome = CabecalhoTexto(QFileInfo(caminho).fileName());
        r += "--" + fronteira + "\r\nContent-Type: application/octet-stream; name=\"" + nome + "\"\r\n"
             + "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"" + nome + "\"\r\n\r\n";
        r += Base64Linhas(f.readAll());
    }
    r += "--" + fronteira + "--\r\n";
    return r;
}

QString NomeModuloSmtp = QStringLiteral(VELMORA_MODULO_SMTP);

namespace {
// The exchange with the server lives in a module of its own, loaded on the
// first send: Qt Network and the TLS and Kerberos libraries it brings are not
// loaded when the program starts. It sits beside the program when built, in
// the program's library folder when installed.
FuncaoEnviaSmtp CarregaSessaoSmtp(QString& erro)
{
    static FuncaoEnviaSmtp funcao = nullptr;
    static QString carregado;
    // A changed module name makes the next send load again. A failed load is not remembered
    // either, so each later send tries once more.
    if (funcao && carregado == NomeModuloSmtp) return funcao;
    QString problema;
    if (auto f = reinterpret_cast<FuncaoEnviaSmtp>(rtti::LoadModuleFunction(NomeModuloSmtp, NomeFuncaoEnviaSmtp, problema))) {
        funcao = f;
        carregado = NomeModuloSmtp;
        return funcao;
    }
    erro = QStringLiteral("O envio por SMTP não está disponível: o módulo não pôde ser carregado (%1).").arg(problema);
    return nullptr;
}
} // namespace

bool EnviaSmtp(const ConfiguracaoSmtp& config, const QString& senha, const MensagemSmtp& m, QString& erro)
{
    PedidoSmtp pedido;
    pedido.servidor = config.servidor;
    pedido.porta = config.porta;
    pedido.usuario = config.usuario;
    pedido.seguranca = config.seguranca;
    pedido.senha = senha;
    pedido.mensagem = MontaMensagem(m);
    pedido.remetente = SemQuebras(m.remetente).toUtf8();
    // All three lists become one: the server delivers to the envelope's addresses and not to those
    // in the headers. Line breaks go because each address ends up inside a one-line command.
    for (const QStringList* l : {&m.para, &m.copia, &m.copiaOculta})
        for (const QString& d : *l) pedido.destinatarios << SemQuebras(d).toUtf8();
    const FuncaoEnviaSmtp envia = CarregaSessaoSmtp(erro);
    // Without the module `envia` is null and `erro` already holds the reason.
    return envia && envia(&pedido, &erro);
}
