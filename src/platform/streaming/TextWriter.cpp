// Binary stream -> text form.
#include "TextForm.h"
#include "ValueIO.h"
#include "platform/rtti/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace streaming {

// Splits printf's scientific form at the 'e' and rebuilds it with a fixed layout: a leading space
// where there is no minus sign, and an exponent padded to at least four digits. 1234.5 becomes "
// 1.23450000000000000000E+0003". Twenty decimals give 21 significant digits, enough for a 64-bit
// mantissa to survive the trip to text and back.
QByteArray FormatFloat(long double v)
{
    if (std::isnan(v)) return "Nan";
    if (std::isinf(v)) return v < 0 ? "-Inf" : "+Inf";
    // Formatted in the C locale: the process may run under one with a decimal comma.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    char buf[64];
    // uselocale changes only the calling thread, and the previous locale must be put back before
    // returning, or later formatting on this thread would stay in the C locale.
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

// A threshold, not a maximum: a piece goes out once the buffer has reached this size, so it can be
// longer.
constexpr qsizetype kPiece = 64 * 1024;

bool IdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IdentChar(char c) { return IdentStart(c) || (c >= '0' && c <= '9'); }

bool IsIdent(const QByteArray& s)
{
    if (s.isEmpty() || !IdentStart(s[0])) return false;
    for (char c : s)
        if (!IdentChar(c)) return false;
    return true;
}

// Font.Name, Owner.Table1: identifiers joined by single dots.
bool IsDottedIdent(const QByteArray& s)
{
    // An empty part fails IsIdent, so "Font..Name" and "Font." are both rejected.
    if (s.isEmpty()) return false;
    for (const QByteArray& part : s.split('.'))
        if (!IsIdent(part)) return false;
    return true;
}

// Only s is lowercased, so the words passed in must already be in lower case.
bool OneOf(const QByteArray& s, std::initializer_list<const char*> words)
{
    const QByteArray lower = s.toLower();
    for (const char* w : words)
        if (lower == w) return true;
    return false;
}

// Cuts a name from the stream to 60 bytes for an error message. Latin-1 gives every byte a
// character, so damaged names still display.
QString Shown(const QByteArray& s) { return QString::fromLatin1(s.left(60)); }

locale_t CLocale()
{
    static locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}

// Walks one object tree in stream order and appends its text to out_ as it goes. Exact fidelity
// additionally refuses encodings that the text cannot express, such as an integer in a wider tag
// than it needs, instead of silently normalising them.
class TextWriter {
public:
    TextWriter(ValueReader& in, QByteArray& out, const TextSink* sink, TextFidelity fidelity)
        : in_(in), out_(out), sink_(sink), exact_(fidelity == TextFidelity::Exact)
    {
    }

    void Object(int level)
    {
        // Offsets are taken before each read, so that an error points at the start of the
        // offending item and not past it.
        const qsizetype at = in_.Position();
        if (level > MaxNesting) in_.Error(QStringLiteral("Objects nested too deeply"));
        uint8_t flags;
        int64_t childPos;
        // Has to be looked up before ReadPrefix, which returns flags 0 both for an absent prefix
        // and for a bare 0xF0 byte.
        const bool prefixed = in_.Remaining() > 0 && (uchar(in_.Data()[at]) & 0xF0) == 0xF0;
        in_.ReadPrefix(flags, childPos);
        // ReadPrefix returns only the low four bits, so the one bit that can fail here is 8, as in
        // a prefix byte of 0xF8.
        if (flags & ~uint8_t(ffInherited | ffChildPos | ffInline))
            Refuse(QStringLiteral("Unknown object flags %1").arg(flags), at);
        if (exact_ && prefixed && !flags) Refuse(QStringLiteral("An empty object flags byte"), at);
        if (exact_ && (flags & ffInherited) && (flags & ffInline))
            Refuse(QStringLiteral("An object both inherited and inline"), at);
        // The tag of the child position directly follows the prefix byte, hence at + 1. The text
        // keeps only the number, so a position of 5 held in an Int16 would come back in a smaller
        // tag.
        if (exact_ && (flags & ffChildPos) && StreamValue::Int(childPos).type != ValueType(uchar(in_.Data()[at + 1])))
            Refuse(QStringLiteral("A child position stored wider than it needs"), at + 1);
        const qsizetype clsAt = in_.Position();
        QByteArray cls = in_.ReadShortStr();
        // After a prefix a length byte of 0xF0 or more can be read as a name length, but without
        // one it would be taken for the prefix itself, so such names are refused in both
        // fidelities.
        if (!IsIdent(cls) || cls.size() >= 0xF0)
            Refuse(QStringLiteral("Class name '%1' is not an identifier").arg(Shown(cls)), clsAt);
        const qsizetype nameAt = in_.Position();
        QByteArray name = in_.ReadShortStr();
        if (!name.isEmpty() && !IsIdent(name))
            Refuse(QStringLiteral("Component name '%1' is not an identifier").arg(Shown(name)), nameAt);
        Indent(level);
        // When both flags are set, which only the non-exact mode lets through, "inherited" wins.
        out_ += (flags & ffInherited) ? "inherited " : (flags & ffInline) ? "inline " : "object ";
        if (!name.isEmpty()) out_ += name + ": ";
        out_ += cls;
        if (flags & ffChildPos) out_ += '[' + QByteArray::number(childPos) + ']';
        out_ += '\n';
        while (!in_.EndOfList()) Property(level + 1);
        // Two lists follow the header, properties and then child objects, each closed by its own
        // zero byte. Both must be consumed for the position to end up at the next sibling.
        in_.ReadListEnd();
        while (!in_.EndOfList()) Object(level + 1);
        in_.ReadListEnd();
        Indent(level);
        out_ += "end\n";
        Flush(false);
    }

    // Without a sink the text simply stays in out_ for the caller. With one, pieces are handed
    // over during the walk, so the sink may already hold the beginning of an object whose later
    // part raises an error.
    void Flush(bool all)
    {
        if (!sink_ || out_.isEmpty() || (!all && out_.size() < kPiece)) return;
        (*sink_)(out_);
        out_.clear();
    }

private:
    // Two spaces per level, capped at MaxIndentLevel so that deep nesting does not inflate the
    // output.
    void Indent(int level) { out_.append(qsizetype(std::min(level, MaxIndentLevel)) * 2, ' '); }

    [[noreturn]] void Refuse(const QString& why, qsizetype at) const
    {
        in_.Error(why + QStringLiteral(": the text form would not read back as stored"), at);
    }

    // The reserved words begin or end an object in the text, so a property line starting with one
    // would be ambiguous. The comparison ignores case, which makes "End" refused too.
    void PropertyName(const QByteArray& name, qsizetype at) const
    {
        if (!IsDottedIdent(name) || OneOf(name, {"end", "object", "inherited", "inline"}))
            Refuse(QStringLiteral("Property name '%1' is not an identifier").arg(Shown(name)), at);
    }

    void Property(int level)
    {
        const qsizetype at = in_.Position();
        QByteArray name = in_.ReadShortStr();
        PropertyName(name, at);
        Indent(level);
        out_ += name + " = ";
        // Saved in a separate statement because ReadValue moves the position and the evaluation
        // order of call arguments is not fixed. Nested values carry no offsets of their own, so
        // errors inside them report this one.
        const qsizetype valueAt = in_.Position();
        Value(in_.ReadValue(), level, valueAt);
        out_ += '\n';
        Flush(false);
    }

    // A float must print to a text that parses back to the same bits.
    void CheckFloat(const StreamValue& v, qsizetype at) const
    {
        // Currency is held as a scaled integer, so 12345 is checked as 1.2345; the other float
        // types are already in real.
        const long double r = v.type == ValueType::Currency ? (long double)v.integer / 10000.0L : v.real;
        // Applies in both fidelities, before the early return for the non-exact mode.
        if (std::isnan(r) || std::isinf(r)) Refuse(QStringLiteral("A float that is not a number or is infinite"), at);
        if (!exact_) return;
        // Runs the real formatter and parses its output, so a change to FormatFloat is covered by
        // this check. strtold_l skips the leading space of non-negative numbers.
        const QByteArray text = FormatFloat(r);
        const long double back = strtold_l(text.constData(), nullptr, CLocale());
        bool same = false;
        switch (v.type) {
        case ValueType::Single: {
            // Both sides are narrowed to the stored type first. Comparing bytes instead of using
            // == keeps -0 and +0 apart.
            const float a = float(v.real), b = float(back);
            same = std::memcmp(&a, &b, sizeof a) == 0;
            break;
        }
        case ValueType::Date: {
            const double a = double(v.real), b = double(back);
            same = std::memcmp(&a, &b, sizeof a) == 0;
            break;
        }
        // What has to survive is the scaled integer, so the parsed value is scaled and rounded
        // again before comparing.
        case ValueType::Currency: same = CurrencyFromDouble(back) == v.integer; break;
        // The text has no suffix for Double, so exact mode refuses each one whatever its value.
        // Refuse does not return, so nothing falls through.
        case ValueType::Double: Refuse(QStringLiteral("A double (read back as extended)"), at);
        // Only ten bytes of a long double carry the value; the rest is padding with unspecified
        // content.
        default: same = std::memcmp(&v.real, &back, 10) == 0;
        }
        if (!same) Refuse(QStringLiteral("A float whose decimal form does not give back its bits"), at);
    }

    // Appends one value without a leading indent or a final newline, which belong to the caller.
    // level is that of the line the value starts on and places the closing brackets of multi-line
    // forms.
    void Value(const StreamValue& v, int level, qsizetype at)
    {
        switch (v.type) {
        case ValueType::Null: in_.Error(QStringLiteral("Invalid property value type 0"), at);
        case ValueType::List:
            // An empty list stays on one line with the indent between the brackets: at level 1 it
            // is "(  )".
            if (v.items.empty()) {
                out_ += '(';
                Indent(level);
                out_ += ')';
                return;
            }
            out_ += "(\n";
            for (const StreamValue& item : v.items) {
                Indent(level + 1);
                Value(item, level + 1, at);
                out_ += '\n';
                Flush(false);
            }
            Indent(level);
            out_ += ')';
            return;
        case ValueType::Int8:
        case ValueType::Int16:
        case ValueType::Int32:
        case ValueType::Int64:
            // The text shows only digits, so a 5 stored as Int32 would come back in the smallest
            // tag.
            if (exact_ && StreamValue::Int(v.integer).type != v.type)
                Refuse(QStringLiteral("An integer stored wider than it needs"), at);
            out_ += QByteArray::number(qlonglong(v.integer));
            return;
        // The letter after the number is what keeps the float types apart. Extended has none, and
        // Double is printed the same way when fidelity is not exact. Currency 15000 prints as "
        // 1.50000000000000000000E+0000c".
        case ValueType::Extended:
        case ValueType::Double: CheckFloat(v, at); out_ += FormatFloat(v.real); return;
        case ValueType::Single: CheckFloat(v, at); out_ += FormatFloat(v.real) + 's'; return;
        case ValueType::Date: CheckFloat(v, at); out_ += FormatFloat(v.real) + 'd'; return;
        case ValueType::Currency: CheckFloat(v, at); out_ += FormatFloat((long double)v.integer / 10000.0L) + 'c'; return;
        case ValueType::String:
        case ValueType::LString: {
            // 255 is the longest length a String's single length byte can hold, so anything
            // shorter would be read back as a String.
            if (exact_ && v.type == ValueType::LString && v.bytes.size() <= 255)
                Refuse(QStringLiteral("A long string of 255 bytes or fewer"), at);
            std::vector<uint32_t> units(v.bytes.begin(), v.bytes.end());
            // Where char is signed, byte 0xE9 widens to 0xFFFFFFE9; the mask brings it back to
            // 233.
            for (auto& u : units) u &= 0xFF;
            Quoted(units, true);
            return;
        }
        case ValueType::WString: {
            std::vector<uint32_t> units;
            bool ascii = true;
            // These are UTF-16 units, so a character outside the basic plane prints as two codes:
            // U+1F600 becomes #55357#56832. An empty wide string leaves ascii true and is refused
            // in exact mode as well.
            for (QChar c : v.wide) {
                units.push_back(c.unicode());
                ascii = ascii && c.unicode() < 128;
            }
            if (exact_ && ascii) Refuse(QStringLiteral("A wide string of ASCII characters only"), at);
            Quoted(units, false);
            return;
        }
        case ValueType::UTF8String: {
            if (exact_) Refuse(QStringLiteral("A UTF-8 string (read back as a wide string)"), at);
            std::vector<uint32_t> units;
            // Decoded to whole code points, unlike the WString case, so U+1F600 is the single code
            // #128512.
            for (char32_t c : QString::fromUtf8(v.bytes).toUcs4()) units.push_back(c);
            Quoted(units, false);
            return;
        }
        case ValueType::Ident:
            // These three words stand for the values False, True and Nil in the text, so an
            // identifier spelled like one would change its type.
            if (!IsDottedIdent(v.bytes) || OneOf(v.bytes, {"true", "false", "nil"}))
                Refuse(QStringLiteral("Identifier '%1' is not one the text can hold").arg(Shown(v.bytes)), at);
            out_ += v.bytes;
            return;
        case ValueType::False: out_ += "False"; return;
        case ValueType::True: out_ += "True"; return;
        case ValueType::Nil: out_ += "nil"; return;
        case ValueType::Binary: {
            out_ += "{\n";
            const QByteArray hex = v.bytes.toHex().toUpper();
            // 64 hex digits are 32 bytes a line: 40 bytes give one line of 64 digits and one of
            // 16.
            for (qsizetype i = 0; i < hex.size(); i += 64) {
                Indent(level + 1);
                out_.append(hex.constData() + i, std::min<qsizetype>(64, hex.size() - i));
                out_ += '\n';
                Flush(false);
            }
            Indent(level);
            out_ += '}';
            return;
        }
        case ValueType::Set:
            out_ += '[';
            for (qsizetype i = 0; i < v.setNames.size(); ++i) {
                if (!IsIdent(v.setNames[i]))
                    Refuse(QStringLiteral("Set element '%1' is not an identifier").arg(Shown(v.setNames[i])), at);
                if (i) out_ += ", ";
                out_ += v.setNames[i];
            }
            out_ += ']';
            return;
        case ValueType::Collection:
            out_ += '<';
            for (size_t i = 0; i < v.collection.size(); ++i) {
                const CollectionItem& item = v.collection[i];
                if (exact_ && item.hasIndex && StreamValue::Int(item.index).type != item.indexType)
                    Refuse(QStringLiteral("A collection index stored wider than it needs"), at);
                // The indent goes before the newline, so it trails the '<' or the previous "end".
                // The last item gets no newline after its "end", so the text closes with "end>",
                // and an empty collection is just "<>".
                Indent(level);
                out_ += '\n';
                Indent(level + 1);
                out_ += "item";
                if (item.hasIndex) out_ += " [" + QByteArray::number(qlonglong(item.index)) + ']';
                out_ += '\n';
                for (const StreamProperty& p : item.properties) {
                    PropertyName(p.name, at);
                    Indent(level + 2);
                    out_ += p.name + " = ";
                    Value(p.Value(), level + 2, at);
                    out_ += '\n';
                    Flush(false);
                }
                Indent(level + 1);
                out_ += "end";
            }
            out_ += '>';
            return;
        }
    }

    // Printable runs in quotes (quotes doubled), control characters as #n.
    // Byte strings keep their bytes from 128 up inside the quotes, where the
    // parser takes them as bytes again; a #n from 128 up would read back as a
    // character code and make the string a wide one.
    void Quoted(const std::vector<uint32_t>& units, bool bytes)
    {
        if (units.empty()) {
            out_ += "''";
            return;
        }
        bool open = false;
        for (uint32_t u : units) {
            // 127 always goes out as #127, for byte strings too, since it is below the range where
            // a code would turn the string wide.
            if ((u >= 32 && u < 127) || (bytes && u >= 128)) {
                if (!open) out_ += '\'';
                open = true;
                out_ += char(u);
                if (u == '\'') out_ += '\'';
            } else {
                // The quotes must be closed before a code and reopened after it: a, line feed, b
                // becomes 'a'#10'b'.
                if (open) out_ += '\'';
                open = false;
                out_ += '#' + QByteArray::number(u);
            }
        }
        if (open) out_ += '\'';
    }

    ValueReader& in_;
    QByteArray& out_;
    // Null when the whole text is to be collected in out_.
    const TextSink* sink_;
    bool exact_;
};

} // namespace

void ObjectBinaryToText(const QByteArray& binary, qsizetype& pos, QByteArray& text, TextFidelity fidelity)
{
    ValueReader in(binary, pos);
    in.ReadSignature();
    // Built in a local buffer, so if the conversion throws, both text and pos keep their old
    // values.
    QByteArray out;
    TextWriter(in, out, nullptr, fidelity).Object(0);
    text += out;
    pos = in.Position();
}

void ObjectBinaryToText(const QByteArray& binary, qsizetype& pos, const TextSink& sink, TextFidelity fidelity)
{
    ValueReader in(binary, pos);
    in.ReadSignature();
    QByteArray out;
    TextWriter w(in, out, &sink, fidelity);
    w.Object(0);
    // Object leaves a remainder below kPiece unsent, and a small object may not have been sent at
    // all, so this last call is required.
    w.Flush(true);
    pos = in.Position();
}

// Converts streams stored back to back, each with its own signature, with pos carrying the offset
// from one to the next. A single leftover byte ends the loop and is ignored.
QByteArray ObjectsBinaryToText(const QByteArray& binary)
{
    QByteArray text;
    qsizetype pos = 0;
    while (binary.size() - pos > 1) ObjectBinaryToText(binary, pos, text);
    return text;
}

} // namespace streaming
