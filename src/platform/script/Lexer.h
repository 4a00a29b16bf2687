#pragma once
// Tokens of Pascal source: identifiers and keywords (case-insensitive), numbers
// (decimal, "$" hexadecimal, reals), strings with "#nn" characters merged in,
// symbols; the three comment forms and "{$...}" directives are skipped.
#include <cstdint>
#include <string>
#include <vector>

namespace script {

enum class Tok : uint8_t { End, Ident, Int, Real, Str, Sym };

struct Token {
    Tok kind = Tok::End;
    std::string text;    // identifier as written, symbol, or string contents
    std::string lower;   // identifiers: lower case
    int64_t ival = 0;
    double rval = 0;
    int line = 1, col = 1;
    bool is(const char* sym) const
    {
        // the parser tries many words on each token: the first letter settles most
        const std::string& s = kind == Tok::Sym ? text : lower;
        return (kind == Tok::Sym || kind == Tok::Ident) && !s.empty() && s[0] == sym[0] && s == sym;
    }
};

// Throws CompileError on a malformed token.
std::vector<Token> Tokenize(const std::string& src);

} // namespace script
