/*
 * Splits source text into a flat token list in one pass from left to right. Each round skips
 * blanks and comments, stamps the token's position, then lets the first character choose the
 * branch that reads it. Lines are counted only while skipping, because no token may span a line
 * end. Errors leave as CompileError through one helper that shares the scanner's line counters, so
 * those must match the reported spot at that moment. The list is closed by an End token, so it is
 * not empty even for empty text.
 */
#include "Lexer.h"
#include "AnsiText.h"
#include "Nodes.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace script {

namespace {
// The cast matters: a byte above 127 can be a negative char, and passing that to isalpha is
// undefined.
bool IdentStart(char c) { return std::isalpha((unsigned char)c) || c == '_'; }
bool IdentChar(char c) { return std::isalnum((unsigned char)c) || c == '_'; }

// #nn is the string's own byte below 256; a larger code is the Unicode
// character, put in the code page when it has it.
void AppendCharCode(std::string& out, uint32_t cp) { out += cp < 256 ? char(cp) : AnsiChar(char32_t(cp)); }
} // namespace

std::vector<Token> Tokenize(const std::string& src)
{
    std::vector<Token> out;
    size_t i = 0, n = src.size();
    int line = 1;
    // Index of the current line's first byte, from which columns are counted in bytes. In "a", a
    // line feed and two blanks before "b", lineStart becomes 2 and b at index 4 gets column 3.
    size_t lineStart = 0;
    // Does not return. The line comes from the shared counter, so `at` has to lie on the line that
    // counter names.
    auto fail = [&](const std::string& msg, size_t at) {
        throw CompileError{line, int(at - lineStart) + 1, msg};
    };
    while (true) {
        // whitespace and comments
        while (i < n) {
            char c = src[i];
            // Tested before isspace, which accepts a line feed too and would skip it uncounted.
            if (c == '\n') { ++line; lineStart = ++i; continue; }
            if (std::isspace((unsigned char)c)) { ++i; continue; }
            // Stops on the line feed rather than past it, so that the case above counts it.
            if (c == '/' && i + 1 < n && src[i + 1] == '/') { while (i < n && src[i] != '\n') ++i; continue; }
            // Brace comments do not nest: the first closing brace ends them. "{$...}" takes the
            // same path.
            if (c == '{') {
                size_t at = i;
                const int atLine = line;
                const size_t atLineStart = lineStart;
                while (i < n && src[i] != '}') { if (src[i] == '\n') { ++line; lineStart = i + 1; } ++i; }
                // reported where the comment opens, not at the end of the text
                if (i >= n) { line = atLine; lineStart = atLineStart; fail("Unterminated comment", at); }
                ++i; continue;
            }
            if (c == '(' && i + 1 < n && src[i + 1] == '*') {
                // Both opening characters are passed before the search, so "(*)" does not close
                // itself with its own star.
                size_t at = i; i += 2;
                const int atLine = line;
                const size_t atLineStart = lineStart;
                while (i + 1 < n && !(src[i] == '*' && src[i + 1] == ')')) { if (src[i] == '\n') { ++line; lineStart = i + 1; } ++i; }
                if (i + 1 >= n) { line = atLine; lineStart = atLineStart; fail("Unterminated comment", at); }
                i += 2; continue;
            }
            break;
        }
        Token t;
        t.line = line;
        t.col = int(i - lineStart) + 1;
        if (i >= n) { t.kind = Tok::End; out.push_back(t); break; }
        char c = src[i];
        // A leading "&" is dropped from the text, so "&begin" reads as begin, while the column
        // still points at the "&".
        if (IdentStart(c) || (c == '&' && i + 1 < n && IdentStart(src[i + 1]))) {
            if (c == '&') ++i;
            size_t s = i;
            while (i < n && IdentChar(src[i])) ++i;
            t.kind = Tok::Ident;
            t.text = src.substr(s, i - s);
            t.lower = ToLower(t.text);
        } else if (std::isdigit((unsigned char)c)) {
            size_t s = i;
            while (i < n && std::isdigit((unsigned char)src[i])) ++i;
            bool real = false;
            // The point belongs to the number only when a digit follows, so "1..5" gives 1, ".."
            // and 5.
            if (i + 1 < n && src[i] == '.' && std::isdigit((unsigned char)src[i + 1])) {
                real = true; ++i;
                while (i < n && std::isdigit((unsigned char)src[i])) ++i;
            }
            // The exponent is probed with j, and i moves only once a digit is found. "1e5" is a
            // real, while "2else" stays the integer 2 followed by a word.
            if (i < n && (src[i] == 'e' || src[i] == 'E')) {
                size_t j = i + 1;
                if (j < n && (src[j] == '+' || src[j] == '-')) ++j;
                if (j < n && std::isdigit((unsigned char)src[j])) {
                    real = true; i = j;
                    while (i < n && std::isdigit((unsigned char)src[i])) ++i;
                }
            }
            t.text = src.substr(s, i - s);
            if (real) { t.kind = Tok::Real; t.rval = std::strtod(t.text.c_str(), nullptr); }
            else {
                t.kind = Tok::Int;
                // strtoull sets errno on overflow but does not clear it on success, so a stale
                // value would look like an error.
                errno = 0;
                unsigned long long v = std::strtoull(t.text.c_str(), nullptr, 10);
                if (errno) fail("Integer constant too large", s);
                t.ival = int64_t(v);
            }
        } else if (c == '$' && i + 1 < n && std::isxdigit((unsigned char)src[i + 1])) {
            // s marks the first digit after the "$". The text keeps the sign and the value is read
            // without it: "$FF" gives 255.
            size_t s = ++i;
            while (i < n && std::isxdigit((unsigned char)src[i])) ++i;
            t.kind = Tok::Int;
            t.text = src.substr(s - 1, i - s + 1);
            t.ival = int64_t(std::strtoull(src.substr(s, i - s).c_str(), nullptr, 16));
        } else if (c == '\'' || c == '#') {
            t.kind = Tok::Str;
            // Quoted parts and character codes that touch form one token: 'a'#13'b' is a single
            // string of three bytes.
            while (i < n && (src[i] == '\'' || src[i] == '#')) {
                if (src[i] == '\'') {
                    size_t at = i++;
                    size_t from = i;  // the literal's text is the source's UTF-8
                    std::string quoted;
                    while (true) {
                        if (i >= n || src[i] == '\n') fail("Unterminated string", at);
                        if (src[i] == '\'') {
                            quoted.append(src, from, i - from);
                            // A doubled quote stands for one: the text so far is saved, a quote is
                            // added and the next piece starts after the pair. 'it''s' becomes
                            // it's.
                            if (i + 1 < n && src[i + 1] == '\'') { quoted += '\''; i += 2; from = i; continue; }
                            ++i; break;
                        }
                        ++i;
                    }
                    // Only quoted text is converted. Codes are appended separately, so a byte
                    // given as #200 is not mistaken for part of a UTF-8 sequence.
                    t.text += AnsiFromUtf8(quoted);
                } else {
                    size_t at = i++;
                    uint32_t cp = 0;
                    if (i < n && src[i] == '$') {
                        size_t s = ++i;
                        while (i < n && std::isxdigit((unsigned char)src[i])) ++i;
                        if (s == i) fail("Invalid character code", at);
                        cp = uint32_t(std::strtoul(src.substr(s, i - s).c_str(), nullptr, 16));
                    } else {
                        size_t s = i;
                        while (i < n && std::isdigit((unsigned char)src[i])) ++i;
                        if (s == i) fail("Invalid character code", at);
                        cp = uint32_t(std::strtoul(src.substr(s, i - s).c_str(), nullptr, 10));
                    }
                    AppendCharCode(t.text, cp);
                }
            }
        } else {
            // Pairs are tried before single characters, otherwise ":=" would come out as ":" and
            // "=".
            static const char* two[] = {":=", "<=", ">=", "<>", "..", "+=", "-=", "*=", "/=", "(.", ".)"};
            t.kind = Tok::Sym;
            for (auto* s : two) {
                if (i + 1 < n && src[i] == s[0] && src[i + 1] == s[1]) { t.text = s; i += 2; break; }
            }
            // The two-character spellings of the brackets are replaced here, so the parser has
            // just one form to test for.
            if (t.text == "(.") t.text = "[";
            else if (t.text == ".)") t.text = "]";
            if (t.text.empty()) {
                static const std::string one = "+-*/=<>()[].,;:^@";
                if (one.find(c) == std::string::npos) fail(std::string("Illegal character '") + c + "'", i);
                t.text = std::string(1, c);
                ++i;
            }
        }
        out.push_back(std::move(t));
    }
    return out;
}

} // namespace script
