// Text form -> binary stream.
#include "TextForm.h"
#include "ValueIO.h"
#include "platform/rtti/Exceptions.h"

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace streaming {

namespace {

// Turns component text into the binary stream in one recursive-descent pass, writing parts as they
// are recognised and building no tree. ObjectsTextToBinary walks the text and calls
// ObjectTextToBinary per object, which writes the signature and runs a TextParser. Object handles
// the header, properties and nested objects; Property hands each value to Value, which picks a
// form by its first character. The parser's methods share one read position and one writer, so the
// order of calls is the order of the output.
locale_t CLocale()
{
    // Created on the first call and kept from then on. Number needs it because strtold follows the
    // current locale, where a decimal comma would make 1.5 stop at 1.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Holds a reference to the caller's text and appends to the caller's buffer, so both must outlive
// the parser.
class TextParser {
public:
    TextParser(const QByteArray& text, qsizetype pos, QByteArray& out) : s_(text), pos_(pos), w_(out) {}
    qsizetype Position() const { return pos_; }

    void Object(int depth)
    {
        // Objects and values count on one depth, since Property passes the object's level on to
        // Value. The limit bounds the recursion.
        if (depth > MaxNesting) Error("Objects nested too deeply");
        Skip();
        QByteArray keyword = Ident(false).toLower();
        uint8_t flags = 0;
        if (keyword == "inherited") flags = ffInherited;
        else if (keyword == "inline") flags = ffInline;
        else if (keyword != "object") Error("'object' expected", start_);
        Skip();
        // The first word may be a name or a class, so it is held as the class until a colon shows
        // otherwise: "Button1: TButton" moves Button1 to name, while a lone TButton leaves the
        // name empty.
        QByteArray name, cls = Ident(false);
        Skip();
        if (Peek() == ':') {
            ++pos_;
            Skip();
            name = cls;
            cls = Ident(false);
            Skip();
        }
        int64_t childPos = 0;
        if (Peek() == '[') {
            ++pos_;
            Skip();
            childPos = Integer();
            Skip();
            Expect(']');
            flags |= ffChildPos;
        }
        // The stream takes flags and position, then class, then name, but the text gives name,
        // class, position. The whole header must be read before any of it is written.
        w_.WritePrefix(flags, childPos);
        w_.WriteClassName(cls);
        w_.WriteShortStr(name);
        for (;;) {
            Skip();
            qsizetype at = pos_;
            // Property names and the words that end the property part look alike, so the word is
            // read first and, if it is a keyword, given back for the loop below.
            QByteArray word = Ident(true);
            QByteArray lower = word.toLower();
            if (lower == "end" || lower == "object" || lower == "inherited" || lower == "inline") {
                pos_ = at;
                break;
            }
            Property(word, depth);
        }
        // Two list ends close an object, even an empty one: this one ends its properties, the one
        // after the loop its child objects.
        w_.WriteListEnd();
        for (;;) {
            Skip();
            qsizetype at = pos_;
            if (Ident(false).toLower() == "end") break;
            pos_ = at;
            Object(depth + 1);
        }
        w_.WriteListEnd();
    }

    [[noreturn]] void Error(const char* what, qsizetype at = -1) const
    {
        if (at < 0) at = pos_;
        at = std::min(at, s_.size());
        int line = 1;
        qsizetype lineStart = 0;
        for (qsizetype i = 0; i < at; ++i)
            if (s_[i] == '\n') { ++line; lineStart = i + 1; }
        throw EParserError(QStringLiteral("%1 on line %2, column %3")
                               .arg(QString::fromLatin1(what)).arg(line).arg(at - lineStart + 1));
    }

private:
    char Peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
    bool AtEnd() const { return pos_ >= s_.size(); }
    // CR, LF, tabs and other control bytes all count as blank. The cast keeps bytes from 128 up
    // from comparing as negative, and so as blank, where char is signed.
    void Skip()
    {
        while (pos_ < s_.size() && uchar(s_[pos_]) <= ' ') ++pos_;
    }
    void Expect(char c)
    {
        if (Peek() != c || AtEnd()) {
            char msg[] = "'?' expected";
            msg[1] = c;
            Error(msg);
        }
        ++pos_;
    }

    // An identifier; with `dotted`, parts joined by dots (Font.Name, Owner.Table1).
    QByteArray Ident(bool dotted)
    {
        // Kept so that a caller rejecting the word afterwards can report where it began, not where
        // it ended.
        start_ = pos_;
        if (!IsIdentStart(Peek()) || AtEnd()) Error("Identifier expected");
        qsizetype b = pos_;
        for (;;) {
            while (pos_ < s_.size() && IsIdentChar(s_[pos_])) ++pos_;
            if (dotted && Peek() == '.' && pos_ + 1 < s_.size() && IsIdentStart(s_[pos_ + 1])) { ++pos_; continue; }
            break;
        }
        if (pos_ - b > 255) Error("Identifier too long", b);
        return s_.mid(b, pos_ - b);
    }

    void Property(const QByteArray& name, int depth)
    {
        Skip();
        Expect('=');
        w_.WriteShortStr(name);
        Value(depth);
    }

    int64_t Integer()
    {
        qsizetype at = pos_;
        StreamValue v = Number();
        if (!v.IsInteger()) Error("Integer expected", at);
        return v.integer;
    }

    // A decimal point, an exponent or a type suffix makes the number a float, so 2 is an integer,
    // 2e0 Extended and 2c Currency.
    StreamValue Number()
    {
        qsizetype b = pos_;
        if (Peek() == '$') {
            ++pos_;
            qsizetype h = pos_;
            while (pos_ < s_.size() && IsHex(s_[pos_])) ++pos_;
            if (pos_ == h || pos_ - h > 16) Error("Invalid hexadecimal number", b);
            // Sixteen digits fill 64 bits and the cast keeps the bit pattern, so $FFFFFFFFFFFFFFFF
            // is -1.
            return StreamValue::Int(int64_t(s_.mid(h, pos_ - h).toULongLong(nullptr, 16)));
        }
        if (Peek() == '-' || Peek() == '+') ++pos_;
        bool isFloat = false, digits = false;
        while (IsDigit(Peek()) && !AtEnd()) { ++pos_; digits = true; }
        if (Peek() == '.' && !AtEnd()) {
            isFloat = true;
            ++pos_;
            while (IsDigit(Peek()) && !AtEnd()) { ++pos_; digits = true; }
        }
        if (!digits) Error("Number expected", b);
        if ((Peek() == 'e' || Peek() == 'E') && !AtEnd()) {
            qsizetype e = pos_++;
            if (Peek() == '-' || Peek() == '+') ++pos_;
            if (!IsDigit(Peek()) || AtEnd()) Error("Invalid number", e);
            while (IsDigit(Peek()) && !AtEnd()) ++pos_;
            isFloat = true;
        }
        QByteArray text = s_.mid(b, pos_ - b);
        // Setting bit 0x20 folds S, C and D to lower case. A suffix counts only when no identifier
        // character follows, so 1.5sx is refused below as an invalid number.
        char suffix = char(Peek() | 0x20);
        if (!AtEnd() && (suffix == 's' || suffix == 'c' || suffix == 'd') && !IsIdentChar(pos_ + 1 < s_.size() ? s_[pos_ + 1] : ' ')) {
            ++pos_;
            isFloat = true;
        } else {
            suffix = 0;
        }
        if (IsIdentChar(Peek()) && !AtEnd()) Error("Invalid number", b);
        StreamValue v;
        if (!isFloat) {
            bool ok = false;
            qlonglong n = text.toLongLong(&ok);
            if (!ok) Error("Integer out of range", b);
            return StreamValue::Int(n);
        }
        v.real = strtold_l(text.constData(), nullptr, CLocale());
        // Out of the stored type's range the value would come back as infinity,
        // which has no text form.
        const long double limit = suffix == 's' ? (long double)FLT_MAX : suffix == 'd' ? (long double)DBL_MAX : LDBL_MAX;
        // The negated comparison would refuse NaN as well as values that are too large. With
        // suffix s, 1e39 exceeds FLT_MAX, about 3.4e38, and stops here.
        if (!(std::fabs(v.real) <= limit)) Error("Float out of range", b);
        v.type = suffix == 's' ? ValueType::Single : suffix == 'd' ? ValueType::Date : ValueType::Extended;
        if (suffix == 'c') {
            v.type = ValueType::Currency;
            v.integer = CurrencyFromDouble(v.real);
        }
        return v;
    }

    // Quoted pieces and #n characters, and further strings joined with '+'.
    StreamValue String()
    {
        // Quoted bytes and #n codes are told apart until the end, because one code above 127
        // anywhere makes the whole string wide and changes how earlier bytes are stored.
        std::vector<uint32_t> units;   // raw bytes from quotes, code points from #n
        std::vector<bool> raw;
        bool wide = false;
        for (;;) {
            while (Peek() == '\'' || Peek() == '#') {
                if (AtEnd()) break;
                if (Peek() == '\'') {
                    ++pos_;
                    for (;;) {
                        if (AtEnd()) Error("Unterminated string");
                        char c = s_[pos_++];
                        if (c == '\n' || c == '\r') Error("Unterminated string", pos_ - 1);
                        if (c == '\'') {
                            if (Peek() == '\'' && !AtEnd()) { ++pos_; } else break;
                        }
                        units.push_back(uchar(c));
                        raw.push_back(true);
                    }
                } else {
                    qsizetype at = pos_++;
                    uint64_t code = 0;
                    bool hex = Peek() == '$' && !AtEnd();
                    if (hex) ++pos_;
                    // At most ten digits are read, so the conversion cannot overflow 64 bits
                    // before the range test. #65 and #$41 both give A.
                    qsizetype b = pos_;
                    while (!AtEnd() && (hex ? IsHex(s_[pos_]) : IsDigit(s_[pos_])) && pos_ - b < 10) ++pos_;
                    if (pos_ == b) Error("Invalid character code", at);
                    code = s_.mid(b, pos_ - b).toULongLong(nullptr, hex ? 16 : 10);
                    if (code > 0x10FFFF) Error("Invalid character code", at);
                    if (code > 127) wide = true;
                    units.push_back(uint32_t(code));
                    raw.push_back(false);
                }
            }
            // The next piece may stand on a later line, so blanks are skipped to look for '+'.
            // Without one, the position returns to just behind the string.
            qsizetype save = pos_;
            Skip();
            if (Peek() == '+' && !AtEnd()) {
                ++pos_;
                Skip();
                if ((Peek() != '\'' && Peek() != '#') || AtEnd()) Error("String expected");
                continue;
            }
            pos_ = save;
            break;
        }
        StreamValue v;
        if (!wide) {
            for (uint32_t u : units) v.bytes.append(char(u));
            // The type follows the length after joining: 255 bytes still make a String, 256 an
            // LString. Bytes from 128 up pass through undecoded.
            v.type = v.bytes.size() > 255 ? ValueType::LString : ValueType::String;
            return v;
        }
        // Raw runs are taken as text in the file's encoding; #n as code points.
        v.type = ValueType::WString;
        for (size_t i = 0; i < units.size();) {
            if (raw[i]) {
                QByteArray run;
                while (i < units.size() && raw[i]) run.append(char(units[i++]));
                v.wide += DecodeStreamBytes(run);
            } else {
                // #n is a UTF-16 unit in a wide string: surrogates stay as they
                // are, so a pair written as two codes comes back as the pair.
                char32_t c = units[i++];
                // Larger codes become a surrogate pair: #128512 is U+1F600, stored as D83D DE00.
                if (c <= 0xFFFF) v.wide += QChar(char16_t(c));
                else v.wide += QString::fromUcs4(&c, 1);
            }
        }
        return v;
    }

    // Writes one value, calling itself for list elements. Only blanks need separate those, and
    // they may differ in kind, as in (1 2 'a').
    void Value(int depth)
    {
        if (depth > MaxNesting) Error("Values nested too deeply");
        Skip();
        char c = Peek();
        if (AtEnd()) Error("Value expected");
        if (c == '\'' || c == '#') {
            w_.WriteValue(String());
        } else if (IsDigit(c) || c == '-' || c == '+' || c == '$' || c == '.') {
            w_.WriteValue(Number());
        } else if (IsIdentStart(c)) {
            // Read with dots so that a reference such as Module.Table stays one identifier. Only
            // the bare words true, false and nil, in any case, get value types of their own.
            QByteArray id = Ident(true);
            QByteArray lower = id.toLower();
            if (lower == "true") w_.WriteValueType(ValueType::True);
            else if (lower == "false") w_.WriteValueType(ValueType::False);
            else if (lower == "nil") w_.WriteValueType(ValueType::Nil);
            else w_.WriteValue(StreamValue::Ident(id));
        } else if (c == '[') {
            ++pos_;
            w_.WriteValueType(ValueType::Set);
            Skip();
            if (Peek() != ']') {
                for (;;) {
                    Skip();
                    w_.WriteShortStr(Ident(false));
                    Skip();
                    if (Peek() == ',' && !AtEnd()) { ++pos_; continue; }
                    break;
                }
            }
            Expect(']');
            // An empty name ends the set, so [] becomes the Set type and this zero alone.
            w_.WriteByte(0);
        } else if (c == '(') {
            ++pos_;
            w_.WriteValueType(ValueType::List);
            for (;;) {
                Skip();
                if (Peek() == ')' && !AtEnd()) { ++pos_; break; }
                Value(depth + 1);
            }
            w_.WriteListEnd();
        } else if (c == '{') {
            ++pos_;
            // Digits are gathered without blanks, so even the two digits of one byte may stand on
            // different lines.
            QByteArray hex;
            for (;;) {
                Skip();
                if (AtEnd()) Error("'}' expected");
                if (Peek() == '}') { ++pos_; break; }
                if (!IsHex(Peek())) Error("Invalid binary data");
                hex.append(s_[pos_++]);
            }
            if (hex.size() % 2) Error("Invalid binary data: odd number of digits");
            w_.WriteValue(StreamValue::Binary(QByteArray::fromHex(hex)));
        } else if (c == '<') {
            ++pos_;
            w_.WriteValueType(ValueType::Collection);
            for (;;) {
                Skip();
                if (Peek() == '>' && !AtEnd()) { ++pos_; break; }
                if (Ident(false).toLower() != "item") Error("'item' expected", start_);
                Skip();
                if (Peek() == '[') {
                    ++pos_;
                    Skip();
                    const qsizetype at = pos_;
                    const int64_t index = Integer();
                    // The stream keeps an item's index in at most 32 bits.
                    if (index < INT32_MIN || index > INT32_MAX) Error("Integer out of range", at);
                    // The optional index goes in front of the item's list: "item [3]" writes 3,
                    // then the List type; without brackets the list comes at once.
                    w_.WriteInteger(index);
                    Skip();
                    Expect(']');
                }
                w_.WriteValueType(ValueType::List);
                for (;;) {
                    Skip();
                    QByteArray word = Ident(true);
                    if (word.toLower() == "end") break;
                    Property(word, depth + 1);
                }
                w_.WriteListEnd();
            }
            w_.WriteListEnd();
        } else {
            Error("Invalid property value");
        }
    }

    const QByteArray& s_;
    qsizetype pos_;
    qsizetype start_ = 0;
    ValueWriter w_;
};

} // namespace

void ObjectTextToBinary(const QByteArray& text, qsizetype& pos, QByteArray& binary)
{
    // A byte-order mark some editors put in front of UTF-8 text.
    if (text.startsWith("\xEF\xBB\xBF") && pos == 0) pos = 3;
    // The object is built in its own buffer and added to binary only once parsed in full, so an
    // exception leaves binary unchanged.
    QByteArray out;
    ValueWriter w(out);
    w.WriteSignature();
    TextParser p(text, pos, out);
    try {
        p.Object(0);
    } catch (const EWriteError& e) {
        // The writer's error carries no text position, so it is raised again as a parser error at
        // the point reached in the text.
        p.Error(e.Message().toLatin1().constData());
    }
    binary += out;
    pos = p.Position();
}

QByteArray ObjectsTextToBinary(const QByteArray& text)
{
    QByteArray binary;
    // The mark's bytes are above the space, so the blank loop would stop at them and take a text
    // holding only the mark for an object.
    qsizetype pos = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (;;) {
        while (pos < text.size() && uchar(text[pos]) <= ' ') ++pos;
        if (pos >= text.size()) break;
        ObjectTextToBinary(text, pos, binary);
    }
    // Written even when no object was found, so an empty text gives a single zero byte.
    binary.append('\0');
    return binary;
}

} // namespace streaming
