// Binary stream -> text form.
#include "TextForm.h"
#include "ValueIO.h"
#include "platform/rtti/Exceptions.h"

#include <cmath>
#include <cstdio>
#include <locale.h>

namespace streaming {

QByteArray FormatFloat(long double v)
{
    if (std::isnan(v)) return "Nan";
    if (std::isinf(v)) return v < 0 ? "-Inf" : "+Inf";
    // Formatted in the C locale: the process may run under one with a decimal comma.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    char buf[64];
    locale_t old = uselocale(cLocale);
    std::snprintf(buf, sizeof buf, "%.20Le", v);  // "-1.50000000000000000000e+00"
    uselocale(old);
    QByteArray s(buf);
    qsizetype e = s.indexOf('e');
    QByteArray mantissa = s.left(e);
    int exponent = s.mid(e + 1).toInt();
    if (!mantissa.startsWith('-')) mantissa.prepend(' ');
    QByteArray exp = QByteArray::number(std::abs(exponent)).rightJustified(4, '0');
    return mantissa + 'E' + (exponent < 0 ? '-' : '+') + exp;
}

namespace {

class TextWriter {
public:
    TextWriter(ValueReader& in, QByteArray& out) : in_(in), out_(out) {}

    void Object(int level)
    {
        if (level > MaxNesting) in_.Error(QStringLiteral("Objects nested too deeply"));
        uint8_t flags;
        int64_t childPos;
        in_.ReadPrefix(flags, childPos);
        QByteArray cls = in_.ReadShortStr();
        QByteArray name = in_.ReadShortStr();
        Indent(level);
        out_ += (flags & ffInherited) ? "inherited " : (flags & ffInline) ? "inline " : "object ";
        if (!name.isEmpty()) out_ += name + ": ";
        out_ += cls;
        if (flags & ffChildPos) out_ += '[' + QByteArray::number(childPos) + ']';
        out_ += '\n';
        while (!in_.EndOfList()) Property(level + 1);
        in_.ReadListEnd();
        while (!in_.EndOfList()) Object(level + 1);
        in_.ReadListEnd();
        Indent(level);
        out_ += "end\n";
    }

private:
    void Indent(int level) { out_.append(qsizetype(level) * 2, ' '); }

    void Property(int level)
    {
        QByteArray name = in_.ReadShortStr();
        Indent(level);
        out_ += name + " = ";
        Value(in_.ReadValue(), level);
        out_ += '\n';
    }

    void Value(const StreamValue& v, int level)
    {
        switch (v.type) {
        case ValueType::Null: in_.Error(QStringLiteral("Invalid property value type 0"));
        case ValueType::List:
            if (v.items.empty()) {
                out_ += '(';
                Indent(level);
                out_ += ')';
                return;
            }
            out_ += "(\n";
            for (const StreamValue& item : v.items) {
                Indent(level + 1);
                Value(item, level + 1);
                out_ += '\n';
            }
            Indent(level);
            out_ += ')';
            return;
        case ValueType::Int8:
        case ValueType::Int16:
        case ValueType::Int32:
        case ValueType::Int64: out_ += QByteArray::number(qlonglong(v.integer)); return;
        case ValueType::Extended:
        case ValueType::Double: out_ += FormatFloat(v.real); return;
        case ValueType::Single: out_ += FormatFloat(v.real) + 's'; return;
        case ValueType::Date: out_ += FormatFloat(v.real) + 'd'; return;
        case ValueType::Currency: out_ += FormatFloat((long double)v.integer / 10000.0L) + 'c'; return;
        case ValueType::String:
        case ValueType::LString: {
            std::vector<uint32_t> units(v.bytes.begin(), v.bytes.end());
            for (auto& u : units) u &= 0xFF;
            Quoted(units);
            return;
        }
        case ValueType::WString: {
            std::vector<uint32_t> units;
            for (QChar c : v.wide) units.push_back(c.unicode());
            Quoted(units);
            return;
        }
        case ValueType::UTF8String: {
            std::vector<uint32_t> units;
            for (char32_t c : QString::fromUtf8(v.bytes).toUcs4()) units.push_back(c);
            Quoted(units);
            return;
        }
        case ValueType::Ident: out_ += v.bytes; return;
        case ValueType::False: out_ += "False"; return;
        case ValueType::True: out_ += "True"; return;
        case ValueType::Nil: out_ += "nil"; return;
        case ValueType::Binary: {
            out_ += "{\n";
            const QByteArray hex = v.bytes.toHex().toUpper();
            for (qsizetype i = 0; i < hex.size(); i += 64) {
                Indent(level + 1);
                out_ += hex.mid(i, 64);
                out_ += '\n';
            }
            Indent(level);
            out_ += '}';
            return;
        }
        case ValueType::Set:
            out_ += '[';
            for (qsizetype i = 0; i < v.setNames.size(); ++i) {
                if (i) out_ += ", ";
                out_ += v.setNames[i];
            }
            out_ += ']';
            return;
        case ValueType::Collection:
            out_ += '<';
            for (size_t i = 0; i < v.collection.size(); ++i) {
                const CollectionItem& item = v.collection[i];
                Indent(level);
                out_ += '\n';
                Indent(level + 1);
                out_ += "item";
                if (item.hasIndex) out_ += " [" + QByteArray::number(qlonglong(item.index)) + ']';
                out_ += '\n';
                for (const StreamProperty& p : item.properties) {
                    Indent(level + 2);
                    out_ += p.name + " = ";
                    Value(p.Value(), level + 2);
                    out_ += '\n';
                }
                Indent(level + 1);
                out_ += "end";
            }
            out_ += '>';
            return;
        }
    }

    // Printable runs in quotes (quotes doubled), everything else as #n.
    void Quoted(const std::vector<uint32_t>& units)
    {
        if (units.empty()) {
            out_ += "''";
            return;
        }
        bool open = false;
        for (uint32_t u : units) {
            if (u >= 32 && u < 127) {
                if (!open) out_ += '\'';
                open = true;
                out_ += char(u);
                if (u == '\'') out_ += '\'';
            } else {
                if (open) out_ += '\'';
                open = false;
                out_ += '#' + QByteArray::number(u);
            }
        }
        if (open) out_ += '\'';
    }

    ValueReader& in_;
    QByteArray& out_;
};

} // namespace

void ObjectBinaryToText(const QByteArray& binary, qsizetype& pos, QByteArray& text)
{
    ValueReader in(binary, pos);
    in.ReadSignature();
    QByteArray out;
    TextWriter(in, out).Object(0);
    text += out;
    pos = in.Position();
}

QByteArray ObjectsBinaryToText(const QByteArray& binary)
{
    QByteArray text;
    qsizetype pos = 0;
    while (binary.size() - pos > 1) ObjectBinaryToText(binary, pos, text);
    return text;
}

} // namespace streaming
