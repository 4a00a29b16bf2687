#include "AnsiText.h"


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

namespace {
// The length of the UTF-8 sequence at `s` (of `n` bytes left) and its
// character, or 0 when it is not well-formed UTF-8.
int Utf8Sequence(const unsigned char* s, size_t n, char32_t& c)
{
    const unsigned char b = s[0];
    int len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || size_t(len) > n) return 0;
    c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len; ++k) {
        if ((s[k] & 0xC0) != 0x80) return 0;
        c = (c << 6) | (s[k] & 0x3F);
    }
    static const char32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return len;
}
} // namespace

size_t AnsiFromUtf8InPlace(char* text, size_t n)
{
    auto* s = reinterpret_cast<unsigned char*>(text);
    size_t i = 0;
    while (i < n && s[i] < 0x80) ++i;
    if (i == n) return n;
    // Bytes that are not UTF-8 come from a single-byte text already: kept.
    char32_t c;
    for (size_t k = i; k < n;) {
        const int len = Utf8Sequence(s + k, n - k, c);
        if (len == 0) return n;
        k += size_t(len);
    }
    size_t out = i;
    while (i < n) {
        const int len = Utf8Sequence(s + i, n - i, c);
        s[out++] = (unsigned char)AnsiChar(c);
        i += size_t(len);
    }
    return out;
}

std::string AnsiFromUtf8(std::string_view utf8)
{
    std::string out(utf8);
    out.resize(AnsiFromUtf8InPlace(out.data(), out.size()));
    return out;
}

std::string Utf8FromAnsi(std::string_view ansi)
{
    for (char c : ansi)
        if ((unsigned char)c >= 0x80) return FromAnsi(ansi).toStdString();
    return std::string(ansi);
}

} // namespace script
