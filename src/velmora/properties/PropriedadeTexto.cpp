/*
 * Converts published properties to and from text by way of their type information. A component is
 * first flattened into sorted dotted paths; ResolveCaminho walks such a path to the object holding
 * its last part, and the reading and writing functions take that object with the bare property
 * name. Writes pass through Escreve, which picks a conversion by kind, inside AtribuiTexto, which
 * rewraps failures; AtribuiVerificado adds a read-back. The exact spelling produced by the reading
 * side matters, because that check compares it with the text written.
 */
#include "PropriedadeTexto.h"

#include "platform/rtti/PropAccess.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

namespace inspetor {

namespace {

// Rank of a character in the list order: punctuation, digits, letters.
int Classe(QChar c)
{
    if (c.isLetter()) return 2;
    if (c.isDigit()) return 1;
    return 0;
}

// A null object gives null as well, so callers need one test for a missing object and an unknown
// name.
const PropInfo* Procura(TObject* objeto, const QString& nome)
{
    return objeto ? objeto->ClassType()->FindProperty(nome) : nullptr;
}

const ClassInfo* ClasseDeclarada(const PropInfo* p) { return p->type->ClassType(); }

// Integers as the platform's conversion takes them: blanks before, a sign,
// decimal digits or "$"/"0x" and hexadecimal digits.
int64_t TextoParaInteiro(const QString& texto)
{
    QString s = texto;
    int i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' ')) ++i;
    s = s.mid(i);
    bool negativo = false;
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        negativo = s[0] == QLatin1Char('-');
        s = s.mid(1);
    }
    int base = 10;
    if (s.startsWith(QLatin1Char('$'))) { base = 16; s = s.mid(1); }
    else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) { base = 16; s = s.mid(2); }
    // The characters are checked first because toLongLong itself tolerates signs and surrounding
    // blanks: "$-5" and "5 " are refused here. A value too large for 64 bits passes this test and
    // fails in the conversion below.
    bool ok = !s.isEmpty() && std::all_of(s.begin(), s.end(), [&](QChar c) {
        return base == 10 ? c.isDigit() : (c.isDigit() || QStringLiteral("abcdefABCDEF").contains(c));
    });
    qint64 v = ok ? s.toLongLong(&ok, base) : 0;
    if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(texto));
    // The sign was taken off before the base prefix, so "-$1F" is read as 31 in base 16 and
    // returned as -31.
    return negativo ? -v : v;
}

double TextoParaReal(const QString& texto)
{
    const QChar sep = QLocale().decimalPoint().at(0);
    QString s = texto.trimmed();
    // Only the locale's separator is a decimal separator; a full stop in a
    // comma locale is a mistake, not a thousands mark.
    if (sep != QLatin1Char('.')) {
        if (s.contains(QLatin1Char('.'))) s = QStringLiteral("x");
        s.replace(sep, QLatin1Char('.'));
    }
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || s.contains(QLatin1String("inf"), Qt::CaseInsensitive) || s.contains(QLatin1String("nan"), Qt::CaseInsensitive))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(texto));
    return v;
}

QString RealParaTexto(double v)
{
    // Fifteen significant digits keep binary rounding noise out of the text: 0.1 shows as 0.1.
    QString s = QString::number(v, 'g', 15);
    const int e = s.indexOf(QLatin1Char('e'));
    if (e >= 0) {  // 1e+20 -> 1E20, 1.5e-07 -> 1.5E-7
        QString exp = s.mid(e + 1);
        const bool neg = exp.startsWith(QLatin1Char('-'));
        // Drops the sign, which 'g' notation always writes; the loop then strips leading zeros but
        // leaves at least one digit.
        exp = exp.mid(1);
        while (exp.size() > 1 && exp.startsWith(QLatin1Char('0'))) exp = exp.mid(1);
        s = s.left(e) + QLatin1Char('E') + (neg ? QStringLiteral("-") : QString()) + exp;
    }
    const QChar sep = QLocale().decimalPoint().at(0);
    if (sep != QLatin1Char('.')) s.replace(QLatin1Char('.'), sep);
    return s;
}

// Names are joined by commas without blanks: bits 0 and 2 of a type whose elements are fsBold,
// fsItalic, fsUnderline give "[fsBold,fsUnderline]". An empty set gives "[]", and a set type
// without element information lists ordinals.
QString ConjuntoParaTexto(const TypeInfo* tipo, uint64_t bits)
{
    QStringList nomes;
    const TypeInfo* elemento = tipo->compType;
    for (int i = 0; i < 16; ++i)
        if (bits & (uint64_t(1) << i)) nomes << (elemento ? elemento->EnumName(i) : QString::number(i));
    return QLatin1Char('[') + nomes.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString TextoDaPropriedade(TObject* objeto, const PropInfo* p)
{
    switch (p->Kind()) {
    case TypeKind::Integer:
        return QString::number(rtti::GetOrdProp(objeto, p));
    case TypeKind::Char:
        // A character is shown by its code, 'A' as "#65"; the mask keeps the code within 0 to 255.
        return QLatin1Char('#') + QString::number(rtti::GetOrdProp(objeto, p) & 0xFF);
    case TypeKind::Enumeration:
        return p->type->EnumName(rtti::GetOrdProp(objeto, p));
    case TypeKind::Set:
        return ConjuntoParaTexto(p->type, uint64_t(rtti::GetOrdProp(objeto, p)));
    case TypeKind::Float:
        return RealParaTexto(rtti::GetFloatProp(objeto, p));
    case TypeKind::String:
    case TypeKind::LString:
        return rtti::GetStrProp(objeto, p);
    case TypeKind::Class:
        // A reference reads as the name of the component it points to, empty when nil. An owned
        // object has no text value of its own, so its declared class name stands in the cell.
        if (EhReferencia(p)) {
            auto* c = static_cast<TComponent*>(rtti::GetObjectProp(objeto, p));
            return c ? c->Name() : QString();
        }
        return ClasseDeclarada(p) ? ClasseDeclarada(p)->Name() : p->type->name;
    default:
        return QStringLiteral("Unknown");
    }
}

void Escreve(TObject* objeto, const QString& nome, const QString& texto, const ContextoEscrita& ctx)
{
    const PropInfo* p = Procura(objeto, nome);
    if (!p) throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(nome));
    const TypeKind k = p->Kind();
    const bool textual = k == TypeKind::String || k == TypeKind::LString || k == TypeKind::WString;
    // Empty text clears a string and sets an object property to nil. Other kinds keep their value,
    // since an empty text names no number, element or set; an empty set is written as "[]".
    if (texto.isEmpty()) {
        if (textual) rtti::SetStrProp(objeto, p, QString());
        else if (k == TypeKind::Class) rtti::SetObjectProp(objeto, p, nullptr);
        return;
    }
    if (textual) return rtti::SetStrProp(objeto, p, texto);
    switch (k) {
    case TypeKind::Integer:
        rtti::SetOrdProp(objeto, p, TextoParaInteiro(texto));
        break;
    case TypeKind::Char:
        // Skips the leading "#" that the reading side puts before the code, so "#65" stores 65.
        rtti::SetOrdProp(objeto, p, TextoParaInteiro(texto.mid(1)));
        break;
    case TypeKind::Enumeration: {
        const int v = p->type->EnumValue(texto);
        // A negative result means the name is no element of the type; nothing is written and no
        // error is raised.
        if (v >= 0) rtti::SetOrdProp(objeto, p, v);
        break;
    }
    case TypeKind::Float:
        rtti::SetFloatProp(objeto, p, TextoParaReal(texto));
        break;
    case TypeKind::Set:
        rtti::SetOrdProp(objeto, p, int64_t(TextoParaConjunto(p->type, texto)));
        break;
    case TypeKind::Class:
        // The text is taken as a component name on the surface; without a surface the reference
        // becomes nil.
        rtti::SetObjectProp(objeto, p, ctx.superficie ? ctx.superficie->FindComponent(texto) : nullptr);
        break;
    default:
        break;
    }
}

} // namespace

// The first differing character decides, by rank and then by code; if one text is a prefix of the
// other, the shorter comes first. Thus "Font" precedes "Font.Name", which precedes "FontX" because
// the full stop ranks below letters.
int ComparaTexto(const QString& a, const QString& b)
{
    const int n = std::min(a.size(), b.size());
    for (int i = 0; i < n; ++i) {
        const QChar ca = a[i].toLower(), cb = b[i].toLower();
        if (ca == cb) continue;
        const int ka = Classe(ca), kb = Classe(cb);
        if (ka != kb) return ka < kb ? -1 : 1;
        return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool MenorTexto(const QString& a, const QString& b) { return ComparaTexto(a, b) < 0; }

// Decides by the declared class, not by the object currently held, so the answer is the same when
// the property is nil. Listing, path walking, reading and editor choice depend on it to keep other
// components apart from owned parts.
bool EhReferencia(const PropInfo* p)
{
    const ClassInfo* c = p->Kind() == TypeKind::Class ? ClasseDeclarada(p) : nullptr;
    return c && c->IsComponentClass();
}

// `classe` must describe `objeto`, as its properties are read from that object. With `nivel`
// starting at 1, recursion stops at 3, so "Title.Font.Name" is as deep as a path gets.
void ColetaPropriedades(const ClassInfo* classe, TObject* objeto, int nivel, const QString& prefixo,
                        QStringList& lista)
{
    const auto& props = classe->Properties();
    // The limit applies to one class at a time, not to the whole list.
    const int total = std::min<int>(int(props.size()), MaximoPropriedades);
    for (int i = 0; i < total; ++i) {
        const PropInfo* p = props[size_t(i)];
        if (p->Kind() == TypeKind::Method) continue;
        lista << prefixo + p->name;
        // The property has its own row by now; this only decides whether to enter it. Following
        // references would list another component's properties under this one and could run in
        // circles.
        if (p->Kind() != TypeKind::Class || EhReferencia(p) || nivel >= 3) continue;
        TObject* contido = nullptr;
        try {
            // A getter may throw; the property then stays listed without its parts and the rest of
            // the listing goes on.
            contido = rtti::GetObjectProp(objeto, p);
        } catch (const std::exception&) {
            continue;
        }
        // Parts come from the object's actual class, so properties added by a descendant of the
        // declared class are listed too.
        if (contido && !contido->ClassType()->Properties().empty())
            ColetaPropriedades(contido->ClassType(), contido, nivel + 1, prefixo + p->name + QLatin1Char('.'), lista);
    }
}

QStringList ListaDePropriedades(TComponent* componente)
{
    QStringList lista;
    if (!componente) return lista;
    ColetaPropriedades(componente->ClassType(), componente, 1, QString(), lista);
    // Sorting brings equal paths together, which std::unique needs, and both steps must use the
    // same comparison. Being stable, the sort leaves the first collected spelling in front, and
    // that one survives.
    std::stable_sort(lista.begin(), lista.end(), MenorTexto);
    // A sorted list ignores duplicates.
    lista.erase(std::unique(lista.begin(), lista.end(),
                            [](const QString& a, const QString& b) { return ComparaTexto(a, b) == 0; }),
                lista.end());
    return lista;
}

QString NomeExibido(const QString& caminho)
{
    // The number of dots is the nesting depth, and each level indents by three blanks.
    const int niveis = int(caminho.count(QLatin1Char('.')));
    if (niveis == 0) return caminho;
    return QString(3 * niveis, QLatin1Char(' ')) + caminho.section(QLatin1Char('.'), -1);
}

Caminho ResolveCaminho(TObject* componente, const QString& caminho)
{
    const QStringList partes = caminho.split(QLatin1Char('.'));
    TObject* objeto = componente;
    // Stops before the last part, which is returned as a name and not looked up. For
    // "Title.Font.Name" the object moves from the component to Title, then to Font. Exceptions
    // from getters reach the caller.
    for (int i = 0; i + 1 < partes.size(); ++i) {
        const PropInfo* p = Procura(objeto, partes[i]);
        if (!p || p->Kind() != TypeKind::Class || EhReferencia(p)) continue;
        TObject* contido = rtti::GetObjectProp(objeto, p);
        if (!contido) return {componente, partes.last()};
        objeto = contido;
    }
    return {objeto, partes.last()};
}

// Never reports an error: an unknown property, a null object and a failing getter all read as
// empty text, the same as an empty string value.
QString PropriedadeComoTexto(TObject* objeto, const QString& propriedade)
{
    try {
        const PropInfo* p = Procura(objeto, propriedade);
        return p ? TextoDaPropriedade(objeto, p) : QString();
    } catch (const std::exception&) {
        return QString();
    }
}

QString NomeDoTipo(const PropInfo* p)
{
    switch (p->Kind()) {
    case TypeKind::Integer: return QStringLiteral("Integer");
    case TypeKind::Char: return QStringLiteral("Char");
    case TypeKind::Enumeration: return QStringLiteral("Enumeration");
    case TypeKind::Float: return QStringLiteral("Float");
    case TypeKind::String: return QStringLiteral("String");
    case TypeKind::Set: return QStringLiteral("Set");
    case TypeKind::Class: {
        const ClassInfo* c = ClasseDeclarada(p);
        return QStringLiteral("Class(%1)").arg(c ? c->Name() : p->type->name);
    }
    case TypeKind::Method: return QStringLiteral("Method");
    case TypeKind::WChar: return QStringLiteral("WChar");
    case TypeKind::LString: return QStringLiteral("LString");
    case TypeKind::WString: return QStringLiteral("WString");
    case TypeKind::Variant: return QStringLiteral("Variant");
    case TypeKind::Array: return QStringLiteral("Array");
    case TypeKind::Record: return QStringLiteral("Record");
    case TypeKind::Interface: return QStringLiteral("Interface");
    default: return QString();
    }
}

// "[fsBold, fsItalic]" splits into two words; with ordinals 0 and 1 the result is binary 11, that
// is 3. A missing type or element type gives the empty set.
uint64_t TextoParaConjunto(const TypeInfo* tipoConjunto, const QString& texto)
{
    const TypeInfo* elemento = tipoConjunto ? tipoConjunto->compType : nullptr;
    uint64_t bits = 0;
    if (!elemento) return bits;
    static const QRegularExpression separadores(QStringLiteral("[ ,\\[\\]]+"));
    for (const QString& palavra : texto.split(separadores, Qt::SkipEmptyParts)) {
        const int v = elemento->EnumValue(palavra);
        if (v >= 0 && v <= 31) bits |= uint64_t(1) << v;
    }
    return bits;
}

void AtribuiTexto(TObject* objeto, const QString& propriedade, const QString& texto, const ContextoEscrita& ctx)
{
    try {
        Escreve(objeto, propriedade, texto, ctx);
    } catch (const std::exception& e) {
        // Platform exceptions carry their text in Message(); others supply what(), read as UTF-8.
        // The new exception replaces the original type, so callers can tell causes apart only by
        // the quoted text.
        const auto* ex = dynamic_cast<const Exception*>(&e);
        const QString causa = ex ? ex->Message() : QString::fromUtf8(e.what());
        const QString q = QStringLiteral("\"");
        throw Exception(QStringLiteral("Erro na Atribuição da Propriedade ") + q + propriedade + q + QStringLiteral(",\r\n")
                        + QStringLiteral("para o Valor ") + q + texto + q + QStringLiteral(",\r\n")
                        + QStringLiteral("no Componente ") + q + ctx.nomeSelecionado + q + QStringLiteral(".\r\n")
                        + QStringLiteral("10-O Erro foi o Seguinte:\r\n") + q + causa + q);
    }
}

void AtribuiVerificado(TObject* objeto, const QString& propriedade, const QString& texto, const ContextoEscrita& ctx)
{
    if (!objeto || propriedade.isEmpty()) return;
    // The old value must be read before the write, as it is what gets put back. Writing "007" to
    // an integer stores 7, which reads back as "7", differs from the text and so restores the old
    // value. A write that throws leaves before the comparison.
    const QString antigo = PropriedadeComoTexto(objeto, propriedade);
    AtribuiTexto(objeto, propriedade, texto, ctx);
    if (PropriedadeComoTexto(objeto, propriedade) != texto) AtribuiTexto(objeto, propriedade, antigo, ctx);
}

} // namespace inspetor
