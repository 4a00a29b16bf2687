#pragma once
// Windows-1252, the code page the forms' first users wrote in: the character
// of a byte (the five bytes it leaves undefined give the C1 control of the
// same number, as Windows converts them) and the byte of a character.
#include <QString>

namespace rtti {

char16_t Windows1252ToUnicode(unsigned char b);
// The code page's byte for a character, or '?' when it has none.
char UnicodeToWindows1252(char32_t c);
QString FromWindows1252(const char* p, qsizetype n);

} // namespace rtti
