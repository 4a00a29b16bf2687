#include "Conversao.h"

#include "platform/rtti/Exceptions.h"
#include "platform/streaming/FormFile.h"
#include "platform/streaming/TextForm.h"
#include "velmora/app/ArquivoSeguro.h"

#include <QtEndian>

namespace {
struct Forma {
    QByteArray binario;  // "TPF0" and the root
    QByteArray texto;
};

bool SoEspacos(const QByteArray& s, qsizetype de)
{
    for (qsizetype i = de; i < s.size(); ++i)
        if (!QChar::isSpace(uchar(s[i])) && s[i] != '\0') return false;
    return true;
}

// The stream of a form file: what the size field says, when the file holds that much.
QByteArray StreamDoArquivo(const QByteArray& arquivo)
{
    const qsizetype inicio = streaming::FormResourceDataOffset(arquivo);
    const quint32 tamanho = qFromLittleEndian<quint32>(arquivo.constData() + inicio - 4);
    if (qsizetype(tamanho) > arquivo.size() - inicio)
        throw EReadError(QStringLiteral("Arquivo truncado: o recurso declara %1 bytes e só há %2")
                             .arg(tamanho)
                             .arg(arquivo.size() - inicio));
    return arquivo.mid(inicio, tamanho);
}

Forma Le(const QByteArray& conteudo)
{
    Forma f;
    if (!conteudo.isEmpty() && uchar(conteudo[0]) == 0xFF)
        f.binario = StreamDoArquivo(conteudo);
    else if (conteudo.startsWith("TPF0"))
        f.binario = conteudo;
    if (!f.binario.isEmpty()) {
        qsizetype pos = 0;
        streaming::ObjectBinaryToText(f.binario, pos, f.texto);
        if (pos != f.binario.size())
            throw EReadError(QStringLiteral("%1 bytes a mais depois do fim do componente principal")
                                 .arg(f.binario.size() - pos));
        return f;
    }
    qsizetype pos = 0;
    streaming::ObjectTextToBinary(conteudo, pos, f.binario);
    if (!SoEspacos(conteudo, pos))
        throw EParserError(QStringLiteral("Texto depois do 'end' do componente principal"));
    // Written again from the stream: one layout whatever the input's.
    pos = 0;
    streaming::ObjectBinaryToText(f.binario, pos, f.texto);
    return f;
}

// "object Name: TClass" (or inherited/inline): the root's name.
QString NomeRaiz(const QByteArray& texto)
{
    const QByteArray linha = texto.left(texto.indexOf('\n')).trimmed();
    const qsizetype espaco = linha.indexOf(' '), doisPontos = linha.indexOf(':');
    if (espaco < 0 || doisPontos < espaco) return {};
    return QString::fromLatin1(linha.mid(espaco + 1, doisPontos - espaco - 1).trimmed());
}
} // namespace

QByteArray TextoDaForma(const QByteArray& conteudo) { return Le(conteudo).texto; }

QByteArray ArquivoDaForma(const QByteArray& conteudo)
{
    const Forma f = Le(conteudo);
    return streaming::WrapFormResource(NomeRaiz(f.texto), f.binario);
}

int ConverteForma(const QString& entrada, const QString& saida, QString& erro)
{
    const QString ext = saida.section(QLatin1Char('.'), -1).toLower();
    const bool binario = ext == QLatin1String("kvf");
    if (!binario && ext != QLatin1String("txt") && ext != QLatin1String("kvt")) {
        erro = QStringLiteral("Extensão de saída desconhecida em \"%1\": use .kvf, .txt ou .kvt").arg(saida);
        return 2;
    }
    try {
        const QByteArray conteudo = LeArquivo(entrada);
        GravaArquivoSeguro(saida, binario ? ArquivoDaForma(conteudo) : TextoDaForma(conteudo));
    } catch (const Exception& e) {
        erro = QStringLiteral("%1: %2").arg(entrada, e.Message());
        return 1;
    }
    return 0;
}
