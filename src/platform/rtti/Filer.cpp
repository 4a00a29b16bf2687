/*
 * Builds the tagged values that carry properties to and from the component stream, and reads them
 * back as text, integers or floating-point numbers. Each factory sets the tag and fills the field
 * that goes with it; the As methods use the tag to choose which field to read. A tag that does not
 * fit the requested kind throws EReadError.
 */
#include "Filer.h"
#include "Exceptions.h"

#include <QStringDecoder>

StreamValue StreamValue::Int(int64_t v)
{
    StreamValue s;
    s.integer = v;
    // Ranges are tried from narrowest to widest: 127 becomes Int8, 128 Int16 and 40000 Int32.
    if (v >= -128 && v <= 127) s.type = ValueType::Int8;
    else if (v >= -32768 && v <= 32767) s.type = ValueType::Int16;
    else if (v >= INT32_MIN && v <= INT32_MAX) s.type = ValueType::Int32;
    else s.type = ValueType::Int64;
    return s;
}

StreamValue StreamValue::Text(const QString& str)
{
    StreamValue s;
    bool ascii = true;
    for (QChar c : str)
        if (c.unicode() > 127) { ascii = false; break; }
    if (!ascii) {
        s.type = ValueType::WString;
        s.wide = str;
        return s;
    }
    s.bytes = str.toLatin1();
    // Only ASCII text gets here, so a character is one byte: 255 characters still make a String,
    // 256 an LString.
    s.type = s.bytes.size() > 255 ? ValueType::LString : ValueType::String;
    return s;
}

StreamValue StreamValue::Ident(const QByteArray& name)
{
    StreamValue s;
    s.type = ValueType::Ident;
    s.bytes = name;
    return s;
}

bool StreamValue::IsInteger() const
{
    return type == ValueType::Int8 || type == ValueType::Int16 || type == ValueType::Int32 || type == ValueType::Int64;
}

bool StreamValue::IsString() const
{
    return type == ValueType::String || type == ValueType::LString || type == ValueType::WString ||
           type == ValueType::UTF8String;
}

bool StreamValue::IsFloat() const
{
    return type == ValueType::Extended || type == ValueType::Double || type == ValueType::Single ||
           type == ValueType::Date || type == ValueType::Currency;
}

QString DecodeStreamBytes(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end count as an error, so such bytes also fall
    // through to the table.
    auto utf8 = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8(bytes);
    if (!utf8.hasError()) return s;
    // Windows-1252: Latin-1 except for 0x80..0x9F.
    static const char16_t cp1252[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        // The cast keeps high bytes from going negative where char is signed: 0x80 takes entry 0,
        // while 0xE9 maps straight to U+00E9.
        auto b = uchar(ch);
        out += (b >= 0x80 && b < 0xA0) ? QChar(cp1252[b - 0x80]) : QChar(b);
    }
    return out;
}

QString StreamValue::AsString() const
{
    switch (type) {
    case ValueType::WString: return wide;
    case ValueType::UTF8String: return QString::fromUtf8(bytes);
    case ValueType::String:
    case ValueType::LString:
    case ValueType::Ident: return DecodeStreamBytes(bytes);
    default: throw EReadError(QStringLiteral("Invalid property value: a string was expected"));
    }
}

int64_t StreamValue::AsInteger() const
{
    if (IsInteger()) return integer;
    throw EReadError(QStringLiteral("Invalid property value: an integer was expected"));
}

long double StreamValue::AsFloat() const
{
    if (IsInteger()) return (long double)integer;
    // Must come before the IsFloat test, which accepts Currency too: the number is in integer, not
    // real, so 12500 gives 1.25.
    if (type == ValueType::Currency) return (long double)integer / 10000.0L;
    if (IsFloat()) return real;
    throw EReadError(QStringLiteral("Invalid property value: a number was expected"));
}
