#pragma once
// Tokens of Pascal source: identifiers and keywords (case-insensitive), numbers
// (decimal, "$" hexadecimal, reals), strings with "#nn" characters merged in,
// symbols; the three comment forms and "{$...}" directives are skipped.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace script {

enum class Tok : uint8_t { End, Ident, Int, Real, Str, Sym };

// A long script has hundreds of thousands of these: kept small, with views of
// the text instead of strings of their own.
struct Token {
    int line = 1, col = 1;
    Tok kind = Tok::End;
    bool keyword = false;     // identifiers: a reserved word of the language
    std::string_view text;    // identifier as written, symbol, or string contents
    std::string_view lower;   // identifiers: lower case
    union {
        int64_t ival = 0;   // Int
        double rval;        // Real
    };
    bool is(const char* sym) const
    {
        if (kind != Tok::Sym && kind != Tok::Ident) return false;
        // the parser tries many words on each token: the first letter settles most
        const std::string_view s = kind == Tok::Sym ? text : lower;
        if (s.empty() || s[0] != sym[0]) return false;
        size_t i = 1;
        for (; i < s.size(); ++i)
            if (s[i] != sym[i]) return false;   // also stops at the end of a shorter `sym`
        return sym[i] == '\0';
    }
};

// The tokens of a text. Their views point into the text, which must outlive
// the list, or into the list's own buffers (lower-cased names, the contents of
// strings with doubled quotes or character codes).
struct TokenList {
    std::vector<Token> tokens;
    std::unique_ptr<char[]> lowered;   // as long as the text: never moves once filled
    std::unique_ptr<char[]> strings;
};

// Whether a lower-case word is reserved (begin, end, procedure...).
bool IsReservedWord(const char* lower, size_t n);

// Throws CompileError on a malformed token.
TokenList Tokenize(const std::string& src);
TokenList Tokenize(std::string&&) = delete;   // the tokens would point into a dead text

} // namespace script
