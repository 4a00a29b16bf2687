#include "Conversao.h"

#include "platform/rtti/Exceptions.h"
#include "platform/streaming/FormFile.h"
#include "platform/streaming/TextForm.h"
#include "platform/streaming/ValueIO.h"
#include "velmora/app/ArquivoSeguro.h"

#include <QtEndian>

namespace {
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
    if (tamanho == 0) throw EReadError(QStringLiteral("O arquivo de forma está vazio: não há dados de componentes"));
    return arquivo.mid(inicio, tamanho);
}

// The binary stream of the input, whatever its form: a form file, a bare
// "TPF0" stream or text (a leading UTF-8 byte-order mark is skipped).
QByteArray Binario(const QByteArray& conteudo)
{
    if (conteudo.isEmpty()) throw EReadError(QStringLiteral("O arquivo está vazio"));
    if (uchar(conteudo[0]) == 0xFF) return StreamDoArquivo(conteudo);
    if (conteudo.startsWith("TPF0")) return conteudo;
    if (SoEspacos(conteudo, conteudo.startsWith("\xEF\xBB\xBF") ? 3 : 0))
        throw EReadError(QStringLiteral("O arquivo está vazio"));
    QByteArray binario;
    qsizetype pos = 0;
    streaming::ObjectTextToBinary(conteudo, pos, binario);
    if (!SoEspacos(conteudo, pos))
        throw EParserError(QStringLiteral("Texto depois do 'end' do componente principal"));
    return binario;
}

// The text of the stream, handed out in pieces. Refuses streams whose text
// would not convert back to the very same bytes.
void Texto(const QByteArray& binario, const streaming::TextSink& destino)
{
    qsizetype pos = 0;
    streaming::ObjectBinaryToText(binario, pos, destino, streaming::TextFidelity::Exact);
    if (pos != binario.size())
        throw EReadError(QStringLiteral("%1 bytes a mais depois do fim do componente principal").arg(binario.size() - pos));
}

// The root's name, read from the stream's start.
QString NomeRaiz(const QByteArray& binario)
{
    streaming::ValueReader in(binario);
    in.ReadSignature();
    uint8_t flags;
    int64_t posicao;
    in.ReadPrefix(flags, posicao);
    in.ReadShortStr();
    return QString::fromLatin1(in.ReadShortStr());
}
} // namespace

QByteArray TextoDaForma(const QByteArray& conteudo)
{
    QByteArray texto;
    Texto(Binario(conteudo), [&texto](const QByteArray& parte) { texto += parte; });
    return texto;
}

QByteArray ArquivoDaForma(const QByteArray& conteudo)
{
    const QByteArray binario = Binario(conteudo);
    // Checked as a conversion to text would check it, without keeping the text.
    Texto(binario, [](const QByteArray&) {});
    return streaming::WrapFormResource(NomeRaiz(binario), binario);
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
        if (binario) {
            GravaArquivoSeguro(saida, ArquivoDaForma(conteudo));
        } else {
            const QByteArray stream = Binario(conteudo);
            // The text goes to the file as it is made: it may be many times the stream's size.
            GravaArquivoSeguro(saida, [&stream](const std::function<void(const QByteArray&)>& escreve) {
                Texto(stream, escreve);
            });
        }
    } catch (const Exception& e) {
        erro = QStringLiteral("%1: %2").arg(entrada, e.Message());
        return 1;
    }
    return 0;
}
