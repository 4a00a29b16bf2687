#include "AnsiText.h"

#include <QStringDecoder>

namespace script {

namespace {
// 0x80..0x9F; the five bytes the code page leaves undefined map to the C1
// control of the same number, as Windows converts them.
const char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

char16_t UnicodeOf(unsigned char b) { return b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b); }

char AnsiChar(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return char(c);
    for (int k = 0; k < 32; ++k)
        if (kHigh[k] == c) return char(0x80 + k);
    return '?';
}

std::string ToAnsi(const QString& s)
{
    std::string out;
    out.reserve(size_t(s.size()));
    const char16_t* p = reinterpret_cast<const char16_t*>(s.utf16());
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t u = p[i];
        if (u < 0x80) { out += char(u); continue; }
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            ++i;  // outside the code page
            out += '?';
            continue;
        }
        out += AnsiChar(u);
    }
    return out;
}

QString FromAnsi(std::string_view s)
{
    QString out(qsizetype(s.size()), Qt::Uninitialized);
    char16_t* p = reinterpret_cast<char16_t*>(out.data());
    for (size_t i = 0; i < s.size(); ++i) p[i] = UnicodeOf((unsigned char)s[i]);
    return out;
}

std::string AnsiFromUtf8(std::string_view utf8)
{
    for (char c : utf8)
        if ((unsigned char)c >= 0x80) {
            QStringDecoder decode(QStringDecoder::Utf8);
            const QString text = decode(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
            // Bytes that are not UTF-8 come from a single-byte file already.
            return decode.hasError() ? std::string(utf8) : ToAnsi(text);
        }
    return std::string(utf8);
}

std::string Utf8FromAnsi(std::string_view ansi)
{
    for (char c : ansi)
        if ((unsigned char)c >= 0x80) return FromAnsi(ansi).toStdString();
    return std::string(ansi);
}

} // namespace script
