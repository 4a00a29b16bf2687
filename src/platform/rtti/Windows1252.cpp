/*
 * Converts between Windows-1252 bytes and UTF-16 with one table for 0x80..0x9F; other bytes equal
 * their code points.
 */
#include "Windows1252.h"

namespace rtti {

namespace {
// 0x80..0x9F; the rest of the code page is Latin-1.
const char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

char16_t Windows1252ToUnicode(unsigned char b) { return b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b); }

char UnicodeToWindows1252(char32_t c)
{
    // U+0080..U+009F go on to the table: U+0081 is in it and gives 0x81, U+0080 is not and gives
    // '?'.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return char(c);
    for (int k = 0; k < 32; ++k)
        if (kHigh[k] == c) return char(0x80 + k);
    return '?';
}

QString FromWindows1252(const char* p, qsizetype n)
{
    // Left unfilled because the loop writes all n units, one per byte.
    QString out(n, Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < n; ++i) d[i] = Windows1252ToUnicode(static_cast<unsigned char>(p[i]));
    return out;
}

} // namespace rtti
