#pragma once
// Script strings are single-byte Windows-1252 text, as the forms' scripts
// were written for: one byte a character, so Length, Copy, Pos, s[i], Chr
// and Ord count and cut Portuguese text by its letters. Text crosses into
// and out of the engine only through these (Qt strings, the UTF-8 source's
// literals, standard output); a character the code page lacks becomes '?'.
#include <QString>
#include <string>
#include <string_view>

namespace script {

std::string ToAnsi(const QString& s);
QString FromAnsi(std::string_view s);
// The code page's byte for a Unicode character, or '?'.
char AnsiChar(char32_t c);
char16_t UnicodeOf(unsigned char b);
std::string AnsiFromUtf8(std::string_view utf8);
std::string Utf8FromAnsi(std::string_view ansi);

} // namespace script
