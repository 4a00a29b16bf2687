/*
 * Moves text between Qt strings, UTF-8 and single-byte Windows-1252, one character at a time
 * through the rtti conversions. UTF-8 is converted in its own buffer by two passes, the first
 * checking and the second rewriting. Text that fails the check is returned as it came.
 */
#include "AnsiText.h"
#include "platform/rtti/Windows1252.h"


namespace script {

char16_t UnicodeOf(unsigned char b) { return rtti::Windows1252ToUnicode(b); }
char AnsiChar(char32_t c) { return rtti::UnicodeToWindows1252(c); }

std::string ToAnsi(const QString& s)
{
    std::string out;
    out.reserve(size_t(s.size()));
    const char16_t* p = reinterpret_cast<const char16_t*>(s.utf16());
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t u = p[i];
        if (u < 0x80) { out += char(u); continue; }
        // A surrogate pair is one character and gives one '?', not two; a lone surrogate gets its
        // '?' from AnsiChar.
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            ++i;  // outside the code page
            out += '?';
            continue;
        }
        out += AnsiChar(u);
    }
    return out;
}

QString FromAnsi(std::string_view s) { return rtti::FromWindows1252(s.data(), qsizetype(s.size())); }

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
    // The least character each length may encode: C0 80 decodes to 0, below 0x80, so this overlong
    // form is refused.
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
    // Everything is checked before the first write, so a bad sequence near the end cannot leave
    // the text half converted.
    for (size_t k = i; k < n;) {
        const int len = Utf8Sequence(s + k, n - k, c);
        if (len == 0) return n;
        k += size_t(len);
    }
    // Writing never overtakes reading, since each sequence shrinks to one byte: E2 82 AC (U+20AC)
    // becomes 80.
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
