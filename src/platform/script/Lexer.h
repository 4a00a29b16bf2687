#pragma once
// Tokens of Pascal source: identifiers and keywords (case-insensitive), numbers
// (decimal, "$" hexadecimal, reals), strings with "#nn" characters merged in,
// symbols; the three comment forms and "{$...}" directives are skipped.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace script {

enum class Tok : uint8_t { End, Ident, Int, Real, Str, Sym };

// A long script has hundreds of thousands of these: kept small.
struct Token {
    int line = 1, col = 1;
    Tok kind = Tok::End;
    bool keyword = false;   // identifiers: a reserved word of the language
    std::string text;    // identifier as written, symbol, or string contents
    std::string lower;   // identifiers: lower case
    union {
        int64_t ival = 0;   // Int
        double rval;        // Real
    };
    bool is(const char* sym) const
    {
        if (kind != Tok::Sym && kind != Tok::Ident) return false;
        // the parser tries many words on each token: the first letter settles most
        const std::string& s = kind == Tok::Sym ? text : lower;
        return !s.empty() && s[0] == sym[0] && std::strcmp(s.c_str() + 1, sym + 1) == 0;
    }
};

// Whether a lower-case word is reserved (begin, end, procedure...).
bool IsReservedWord(const char* lower, size_t n);

// Throws CompileError on a malformed token.
std::vector<Token> Tokenize(const std::string& src);

} // namespace script
