/*
 * Holds a query as tables, chosen columns and joins, turns it into SELECT text and stores it as
 * JSON. Columns and joins refer to a table by its position in the table list, so removing a table
 * renumbers them and the order of the list matters when saving. The SQL is built from the current
 * lists through quoting functions the caller supplies, which keeps the model free of any database.
 * Reading checks each value and throws at the first one that does not fit, so the index rules hold
 * for a loaded model too.
 */
#include "QBModelo.h"

#include "platform/rtti/Exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace {
const QString kFormato = QStringLiteral("velmora-querybuilder");
constexpr int kVersao = 1;
} // namespace

// Assigning a fresh model resets every member, including ones added later.
void QBModelo::Limpa() { *this = QBModelo(); }

int QBModelo::AdicionaTabela(const QString& nome, QPoint posicao, bool usaAlias)
{
    QBTabela t{nome, QString(), posicao};
    auto repetida = [&](const QString& ref) {
        return std::any_of(tabelas.begin(), tabelas.end(), [&](const QBTabela& o) { return o.Referencia() == ref; });
    };
    if (usaAlias || repetida(nome)) {
        // The last part of a qualified name, then a number that no other table uses.
        const QString base = nome.section(u'.', -1);
        // Numbering starts at 1 when aliases are wanted and at 2 when one is needed only for a
        // repeated name, the first table counting as number one. So vendas.itens first tries
        // itens_1 with aliases on, while a second plain itens first tries itens_2.
        for (int n = usaAlias ? 1 : 2;; ++n) {
            QString a = base + u'_' + QString::number(n);
            if (!repetida(a)) { t.alias = a; break; }
        }
    }
    tabelas.push_back(t);
    // The position returned is what columns and joins store as their table.
    return int(tabelas.size()) - 1;
}

void QBModelo::RemoveTabela(int indice)
{
    if (indice < 0 || indice >= int(tabelas.size())) return;
    tabelas.erase(tabelas.begin() + indice);
    // The table's own columns must go before the others are renumbered. When table 1 is removed, a
    // column of table 2 becomes a column of table 1; with the steps swapped it would be erased as
    // well.
    std::erase_if(colunas, [&](const QBColuna& c) { return c.tabela == indice; });
    for (QBColuna& c : colunas)
        if (c.tabela > indice) --c.tabela;
    // A join goes when either end was the removed table; the ends of the remaining joins then move
    // down in the same way.
    std::erase_if(juncoes, [&](const QBJuncao& j) { return j.de == indice || j.para == indice; });
    for (QBJuncao& j : juncoes) {
        if (j.de > indice) --j.de;
        if (j.para > indice) --j.para;
    }
}

int QBModelo::IndiceColuna(int tabela, const QString& campo) const
{
    for (size_t i = 0; i < colunas.size(); ++i)
        if (colunas[i].tabela == tabela && colunas[i].campo == campo) return int(i);
    return -1;
}

void QBModelo::MarcaColuna(int tabela, const QString& campo, bool marcada)
{
    // Marking a column twice changes nothing and keeps its order and criterion. Unmarking discards
    // both along with the column.
    const int i = IndiceColuna(tabela, campo);
    if (marcada && i < 0) colunas.push_back(QBColuna{tabela, campo, OrdemColuna::Nenhuma, QString()});
    else if (!marcada && i >= 0) colunas.erase(colunas.begin() + i);
}

bool QBModelo::AdicionaJuncao(const QBJuncao& j)
{
    const int n = int(tabelas.size());
    if (j.de == j.para || j.de < 0 || j.para < 0 || j.de >= n || j.para >= n) return false;
    for (const QBJuncao& o : juncoes) {
        if (o.de == j.de && o.para == j.para && o.campoDe == j.campoDe && o.campoPara == j.campoPara) return false;
        // The same link drawn from the other side counts as a duplicate: 0.id to 1.cliente equals
        // 1.cliente to 0.id. Two tables may still be linked by several different pairs of fields.
        if (o.de == j.para && o.para == j.de && o.campoDe == j.campoPara && o.campoPara == j.campoDe) return false;
    }
    juncoes.push_back(j);
    return true;
}

QString QBModelo::MontaSql(const QBAspas& aspas) const
{
    if (tabelas.empty()) return {};
    // An alias is one identifier and is quoted like a field, while a table name goes through the
    // table quoting, which may split off a schema. Once a table has an alias, the query refers to
    // it by that alias alone.
    auto ref = [&](int t) {
        const QBTabela& tb = tabelas[size_t(t)];
        return tb.alias.isEmpty() ? aspas.tabela(tb.nome) : aspas.campo(tb.alias);
    };
    auto coluna = [&](int t, const QString& campo) {
        // The star stays unquoted; in quotes it would name a column called *.
        return ref(t) + u'.' + (campo == u"*" ? QStringLiteral("*") : aspas.campo(campo));
    };
    auto declara = [&](int t) {
        const QBTabela& tb = tabelas[size_t(t)];
        return aspas.tabela(tb.nome) + (tb.alias.isEmpty() ? QString() : u' ' + aspas.campo(tb.alias));
    };

    QStringList lista;
    for (const QBColuna& c : colunas) lista << coluna(c.tabela, c.campo);
    QString texto = QStringLiteral("SELECT ") + (lista.isEmpty() ? QStringLiteral("*") : lista.join(QStringLiteral(", ")));

    // Tables linked by joins form one JOIN chain, each table joined to those
    // already placed; chains without a link between them are listed with commas.
    std::vector<bool> posta(tabelas.size(), false);
    QStringList cadeias;
    // Each table not yet placed starts a chain, and the walk then reaches everything linked to it,
    // directly or through other tables.
    for (size_t inicio = 0; inicio < tabelas.size(); ++inicio) {
        if (posta[inicio]) continue;
        posta[inicio] = true;
        QString cadeia = declara(int(inicio));
        std::vector<int> fila{int(inicio)};
        // The queue grows during the walk, hence the index: push_back may invalidate iterators.
        for (size_t k = 0; k < fila.size(); ++k) {
            for (const QBJuncao& j : juncoes) {
                // The table at the other end of the join, or -1 when the join does not touch the
                // current one.
                int outra = j.de == fila[k] ? j.para : j.para == fila[k] ? j.de : -1;
                if (outra < 0 || posta[size_t(outra)]) continue;
                posta[size_t(outra)] = true;
                fila.push_back(outra);
                QStringList condicoes;
                // Gathers every join between the new table and those already placed, not just the
                // one that led here. With joins 0-1, 1-2 and 0-2, table 1 is placed first and
                // table 2 then gets both 1-2 and 0-2 in its ON. Otherwise 1-2 would be lost, since
                // both its tables are placed when the walk gets to it. The join that led here
                // always qualifies, so the ON is not empty.
                for (const QBJuncao& c : juncoes) {
                    if (c.de == outra && posta[size_t(c.para)] && c.para != outra)
                        condicoes << coluna(c.para, c.campoPara) + QStringLiteral(" = ") + coluna(c.de, c.campoDe);
                    else if (c.para == outra && posta[size_t(c.de)] && c.de != outra)
                        condicoes << coluna(c.de, c.campoDe) + QStringLiteral(" = ") + coluna(c.para, c.campoPara);
                }
                cadeia += QStringLiteral("\n  INNER JOIN ") + declara(outra) + QStringLiteral(" ON ") +
                          condicoes.join(QStringLiteral(" AND "));
            }
        }
        cadeias << cadeia;
    }
    // Nothing restricts one chain against another, so the server combines each row of one with
    // each row of the other unless a criterion narrows it.
    texto += QStringLiteral("\nFROM ") + cadeias.join(QStringLiteral(",\n  "));

    QStringList onde, ordem;
    for (const QBColuna& c : colunas) {
        // A star stands for many columns, so it can carry neither a criterion nor an order.
        if (c.campo == u"*") continue;
        // The criterion brings its own operator: > 10 on field valor yields the quoted column
        // followed by > 10. Criteria of different columns are joined with AND, and the sort
        // priority follows the order of the column list.
        if (!c.criterio.trimmed().isEmpty()) onde << coluna(c.tabela, c.campo) + u' ' + c.criterio.trimmed();
        if (c.ordem == OrdemColuna::Crescente) ordem << coluna(c.tabela, c.campo);
        else if (c.ordem == OrdemColuna::Decrescente) ordem << coluna(c.tabela, c.campo) + QStringLiteral(" DESC");
    }
    if (!onde.isEmpty()) texto += QStringLiteral("\nWHERE ") + onde.join(QStringLiteral("\n  AND "));
    if (!ordem.isEmpty()) texto += QStringLiteral("\nORDER BY ") + ordem.join(QStringLiteral(", "));
    return texto;
}

namespace {
// No order is written as an empty text, which Le reads back as no order.
QString NomeOrdem(OrdemColuna o)
{
    return o == OrdemColuna::Crescente ? QStringLiteral("asc") : o == OrdemColuna::Decrescente ? QStringLiteral("desc") : QString();
}
} // namespace

QByteArray QBModelo::Grava() const
{
    // The keys written here are the ones Le looks up, so a renamed key must change in both.
    QJsonArray ts, cs, js;
    for (const QBTabela& t : tabelas)
        ts.append(QJsonObject{{"nome", t.nome}, {"alias", t.alias}, {"x", t.posicao.x()}, {"y", t.posicao.y()}});
    for (const QBColuna& c : colunas)
        cs.append(QJsonObject{{"tabela", c.tabela}, {"campo", c.campo}, {"ordem", NomeOrdem(c.ordem)}, {"criterio", c.criterio}});
    for (const QBJuncao& j : juncoes)
        js.append(QJsonObject{{"de", j.de}, {"campoDe", j.campoDe}, {"para", j.para}, {"campoPara", j.campoPara}});
    QJsonObject raiz{{"formato", kFormato}, {"versao", kVersao}, {"tabelas", ts}, {"colunas", cs}, {"juncoes", js}, {"sql", sql}};
    return QJsonDocument(raiz).toJson(QJsonDocument::Indented);
}

namespace {
[[noreturn]] void Recusa(const QString& motivo) { throw Exception(QStringLiteral("Modelo danificado: %1.").arg(motivo)); }

QJsonObject Objeto(const QJsonValue& v, const QString& onde)
{
    if (!v.isObject()) Recusa(onde + QStringLiteral(" não é um objeto"));
    return v.toObject();
}
QString Texto(const QJsonObject& o, const char* chave, const QString& onde, bool obrigatorio = true)
{
    const QJsonValue v = o.value(QLatin1String(chave));
    // Only an absent key counts as optional. One that is present with another type, even null, is
    // refused.
    if (v.isUndefined() && !obrigatorio) return {};
    if (!v.isString()) Recusa(QStringLiteral("%1: \"%2\" falta ou não é texto").arg(onde, QLatin1String(chave)));
    return v.toString();
}
int Inteiro(const QJsonObject& o, const char* chave, const QString& onde, int minimo, int maximo)
{
    const QJsonValue v = o.value(QLatin1String(chave));
    const double d = v.toDouble(-1e18);
    // The round trip through qint64 rejects fractions: 2.5 comes back as 2 and differs. Both
    // limits are inclusive.
    if (!v.isDouble() || d != double(qint64(d)) || d < minimo || d > maximo)
        Recusa(QStringLiteral("%1: \"%2\" falta ou está fora dos limites").arg(onde, QLatin1String(chave)));
    return int(d);
}
QJsonArray Lista(const QJsonObject& o, const char* chave)
{
    const QJsonValue v = o.value(QLatin1String(chave));
    // A missing key is refused like a wrong type, but an empty list is accepted.
    if (!v.isArray()) Recusa(QStringLiteral("\"%1\" falta ou não é uma lista").arg(QLatin1String(chave)));
    return v.toArray();
}
} // namespace

QBModelo QBModelo::Le(const QByteArray& bytes)
{
    QJsonParseError erro{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &erro);
    if (erro.error != QJsonParseError::NoError)
        Recusa(QStringLiteral("o texto não é JSON válido (%1, posição %2)").arg(erro.errorString()).arg(erro.offset));
    if (!doc.isObject()) Recusa(QStringLiteral("o arquivo não contém um objeto"));
    const QJsonObject raiz = doc.object();
    if (raiz.value("formato").toString() != kFormato) Recusa(QStringLiteral("não é um modelo do construtor de consultas"));
    // A version that is missing or not a whole number reads as -1 and is refused like an unknown
    // one.
    if (raiz.value("versao").toInt(-1) != kVersao)
        Recusa(QStringLiteral("versão %1 desconhecida").arg(raiz.value("versao").toVariant().toString()));

    // Filled locally and returned only when complete, so an exception never leaves the caller with
    // a half-read model.
    QBModelo m;
    const QJsonArray ts = Lista(raiz, "tabelas");
    for (qsizetype i = 0; i < ts.size(); ++i) {
        // Messages count entries from 1, while the indices stored in the file start at 0.
        const QString onde = QStringLiteral("tabela %1").arg(i + 1);
        const QJsonObject o = Objeto(ts[i], onde);
        QBTabela t{Texto(o, "nome", onde), Texto(o, "alias", onde, false),
                   QPoint(Inteiro(o, "x", onde, 0, 100000), Inteiro(o, "y", onde, 0, 100000))};
        if (t.nome.trimmed().isEmpty()) Recusa(onde + QStringLiteral(" sem nome"));
        m.tabelas.push_back(t);
    }
    // Tables have to be read first, as this count bounds every table index below. MontaSql indexes
    // the table list without a check of its own and depends on that.
    const int n = int(m.tabelas.size());
    const QJsonArray cs = Lista(raiz, "colunas");
    for (qsizetype i = 0; i < cs.size(); ++i) {
        const QString onde = QStringLiteral("coluna %1").arg(i + 1);
        const QJsonObject o = Objeto(cs[i], onde);
        // Without tables the allowed range would be 0 to -1; this gives a clearer message than a
        // value out of limits.
        if (n == 0) Recusa(onde + QStringLiteral(" sem tabela"));
        QBColuna c{Inteiro(o, "tabela", onde, 0, n - 1), Texto(o, "campo", onde), OrdemColuna::Nenhuma, Texto(o, "criterio", onde, false)};
        const QString ordem = Texto(o, "ordem", onde, false);
        if (ordem == u"asc") c.ordem = OrdemColuna::Crescente;
        else if (ordem == u"desc") c.ordem = OrdemColuna::Decrescente;
        else if (!ordem.isEmpty()) Recusa(QStringLiteral("%1: ordem \"%2\" desconhecida").arg(onde, ordem));
        if (c.campo.isEmpty()) Recusa(onde + QStringLiteral(" sem campo"));
        m.colunas.push_back(c);
    }
    const QJsonArray js = Lista(raiz, "juncoes");
    for (qsizetype i = 0; i < js.size(); ++i) {
        const QString onde = QStringLiteral("junção %1").arg(i + 1);
        const QJsonObject o = Objeto(js[i], onde);
        if (n < 2) Recusa(onde + QStringLiteral(" sem duas tabelas"));
        QBJuncao j{Inteiro(o, "de", onde, 0, n - 1), Texto(o, "campoDe", onde), Inteiro(o, "para", onde, 0, n - 1),
                   Texto(o, "campoPara", onde)};
        // Adding through AdicionaJuncao applies the same rules as when editing, including the
        // refusal of mirrored duplicates. It checks against m.tabelas, which is already complete
        // here.
        if (!m.AdicionaJuncao(j)) Recusa(onde + QStringLiteral(" liga uma tabela a ela mesma ou se repete"));
    }
    // The stored SQL is taken as it stands, without comparing it with what MontaSql would build
    // from the lists.
    m.sql = Texto(raiz, "sql", QStringLiteral("modelo"), false);
    return m;
}
