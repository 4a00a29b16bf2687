/*
 * Turns the text of a language file into an ArquivoIdioma and back. Reading splits the text into
 * lines, follows the current section from header to header and passes the values through
 * DecodificaValor; writing goes the other way through CodificaValor. Problems are gathered rather
 * than stopping at the first, and the caller's structure is filled only when there were none.
 */
#include "ArquivoIdioma.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace i18n {

// Walks the text once and takes a backslash together with the character after it, so an escaped
// backslash followed by n gives a backslash and an n, not a line feed. An unknown pair such as \q
// is kept whole, and a lone backslash at the end stays as it is.
QString DecodificaValor(const QString& bruto)
{
    QString s;
    s.reserve(bruto.size());
    for (qsizetype i = 0; i < bruto.size(); ++i) {
        const QChar c = bruto[i];
        if (c != u'\\' || i + 1 == bruto.size()) {
            s += c;
            continue;
        }
        const QChar n = bruto[++i];
        if (n == u'n') s += u'\n';
        else if (n == u'r') s += u'\r';
        else if (n == u't') s += u'\t';
        else if (n == u'\\') s += u'\\';
        else { s += c; s += n; }
    }
    return s;
}

// The backslash has to be escaped too, or a text that really holds a backslash and an n would be
// read back as a line feed.
QString CodificaValor(const QString& texto)
{
    QString s;
    s.reserve(texto.size());
    for (QChar c : texto) {
        if (c == u'\\') s += QStringLiteral("\\\\");
        else if (c == u'\n') s += QStringLiteral("\\n");
        else if (c == u'\r') s += QStringLiteral("\\r");
        else if (c == u'\t') s += QStringLiteral("\\t");
        else s += c;
    }
    return s;
}

bool LeArquivoIdioma(const QString& caminho, ArquivoIdioma& saida, QStringList& problemas)
{
    const QString nome = QFileInfo(caminho).fileName();
    // The list may already hold problems of other files, so success and the limit below are judged
    // by what was added since here.
    const qsizetype antes = problemas.size();
    auto problema = [&](int linha, const QString& texto) {
        problemas << (linha > 0 ? QStringLiteral("%1, linha %2: %3").arg(nome).arg(linha).arg(texto)
                                : QStringLiteral("%1: %2").arg(nome, texto));
    };
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        problema(0, QStringLiteral("não foi possível ler o arquivo (%1)").arg(f.errorString()));
        return false;
    }
    const QByteArray bytes = f.readAll();
    const QString texto = QString::fromUtf8(bytes);
    // fromUtf8 puts U+FFFD where bytes are not valid UTF-8, so a file that really contains that
    // character is refused as well. Reading goes on, to report further problems in the same pass.
    if (texto.contains(QChar::ReplacementCharacter) || bytes.contains('\0'))
        problema(0, QStringLiteral("o arquivo não é texto UTF-8"));

    ArquivoIdioma a;
    a.Caminho = caminho;
    QString secao;
    bool temCabecalho = false, temId = false;
    const QStringList linhas = texto.split(u'\n');
    // Stops once this file has added 20 problems, so a file of the wrong kind does not flood the
    // list.
    for (int n = 0; n < linhas.size() && problemas.size() - antes < 20; ++n) {
        QString linha = linhas[n];
        if (linha.endsWith(u'\r')) linha.chop(1);
        // trimmed() does not remove a byte order mark, and with one in front a first line
        // "[Idioma]" would not be seen as a header.
        if (n == 0 && linha.startsWith(QChar(0xFEFF))) linha.remove(0, 1);
        const QString limpa = linha.trimmed();
        if (limpa.isEmpty() || limpa.startsWith(u';') || limpa.startsWith(u'#')) continue;
        if (limpa.startsWith(u'[')) {
            if (!limpa.endsWith(u']') || limpa.size() < 3) {
                problema(n + 1, QStringLiteral("cabeçalho de seção incompleto: %1").arg(limpa));
                continue;
            }
            secao = limpa.mid(1, limpa.size() - 2).trimmed();
            // The bare lookup creates the section, so one without entries still exists in the
            // result.
            if (secao == QLatin1String(SecaoCabecalho)) temCabecalho = true;
            else a.Secoes[secao];
            continue;
        }
        // The first equals sign splits the line, so "lblA.Caption=x=y" gives the text "x=y". The
        // untrimmed line is used to keep spaces around the text.
        const qsizetype igual = linha.indexOf(u'=');
        if (igual <= 0 || linha.left(igual).trimmed().isEmpty()) {
            problema(n + 1, QStringLiteral("linha não entendida: %1").arg(limpa.left(60)));
            continue;
        }
        if (secao.isEmpty()) {
            problema(n + 1, QStringLiteral("entrada fora de uma seção"));
            continue;
        }
        const QString chave = linha.left(igual).trimmed();
        const QString valor = DecodificaValor(linha.mid(igual + 1));
        if (secao == QLatin1String(SecaoCabecalho)) {
            if (chave.compare(u"Id", Qt::CaseInsensitive) == 0) {
                bool ok = false;
                a.Id = valor.trimmed().toInt(&ok);
                temId = ok && a.Id > 0;
                if (!temId) problema(n + 1, QStringLiteral("o código do idioma não é um número: %1").arg(valor));
            } else if (chave.compare(u"Nome", Qt::CaseInsensitive) == 0) {
                a.Nome = valor.trimmed();
            }
            continue;
        }
        a.Secoes[secao].append({chave, valor});
    }
    // A missing Id is reported only when nothing else was, since a bad Id has already been noted
    // at its own line.
    if (!temCabecalho) problema(0, QStringLiteral("falta a seção [%1] com Id e Nome").arg(QLatin1String(SecaoCabecalho)));
    else if (!temId && problemas.size() == antes) problema(0, QStringLiteral("falta o código do idioma (Id)"));
    if (a.Nome.isEmpty()) a.Nome = QFileInfo(caminho).completeBaseName();
    if (problemas.size() != antes) return false;
    saida = std::move(a);
    return true;
}

QByteArray EscreveArquivoIdioma(const ArquivoIdioma& arquivo)
{
    QString s;
    s += QStringLiteral("[%1]\nId=%2\nNome=%3\n").arg(QLatin1String(SecaoCabecalho)).arg(arquivo.Id)
             .arg(CodificaValor(arquivo.Nome));
    // The hash has no fixed order; sorting makes the same content give the same file.
    QStringList secoes = arquivo.Secoes.keys();
    std::sort(secoes.begin(), secoes.end());
    for (const QString& secao : secoes) {
        s += QStringLiteral("\n[%1]\n").arg(secao);
        for (const auto& [chave, valor] : arquivo.Secoes.value(secao))
            s += chave + u'=' + CodificaValor(valor) + u'\n';
    }
    return s.toUtf8();
}

} // namespace i18n
