#include "Lexer.h"
#include "AnsiText.h"
#include "Nodes.h"

#include <array>
#include <cstring>
#include <cstdlib>
#include <iterator>
#include <string_view>

namespace script {

namespace {
// Character classes by table: the lexer asks about every byte of the text.
enum : uint8_t { kSpace = 1, kDigit = 2, kAlpha = 4, kHex = 8 };
constexpr std::array<uint8_t, 256> MakeClasses()
{
    std::array<uint8_t, 256> t{};
    for (int c : {' ', '\t', '\n', '\v', '\f', '\r'}) t[size_t(c)] |= kSpace;
    for (int c = '0'; c <= '9'; ++c) t[size_t(c)] |= kDigit | kHex;
    for (int c = 'a'; c <= 'z'; ++c) t[size_t(c)] |= kAlpha;
    for (int c = 'A'; c <= 'Z'; ++c) t[size_t(c)] |= kAlpha;
    for (int c = 'a'; c <= 'f'; ++c) t[size_t(c)] |= kHex;
    for (int c = 'A'; c <= 'F'; ++c) t[size_t(c)] |= kHex;
    t[size_t('_')] |= kAlpha;
    return t;
}
constexpr std::array<uint8_t, 256> kClass = MakeClasses();
inline bool Is(char c, uint8_t cls) { return kClass[(unsigned char)c] & cls; }
inline bool IdentStart(char c) { return Is(c, kAlpha); }
inline bool IdentChar(char c) { return Is(c, kAlpha | kDigit); }
inline bool IsDigit(char c) { return Is(c, kDigit); }
inline bool IsHex(char c) { return Is(c, kHex); }
inline char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; }

// #nn is the string's own byte below 256; a larger code is the Unicode
// character, put in the code page when it has it. One byte either way,
// never more than the "#nn" that asked for it.
char* AppendCharCode(char* out, uint32_t cp)
{
    *out++ = cp < 256 ? char(cp) : AnsiChar(char32_t(cp));
    return out;
}
} // namespace

namespace {
constexpr std::string_view kKeywords[] = {
    "and", "array", "as", "begin", "case", "class", "const", "constructor", "destructor", "div", "do",
    "downto", "else", "end", "except", "finally", "for", "function", "if", "in", "inherited", "is",
    "mod", "nil", "not", "of", "or", "procedure", "program", "property", "raise", "record", "repeat",
    "set", "shl", "shr", "then", "to", "try", "type", "until", "uses", "var", "while", "with", "xor",
};
constexpr size_t kLongestKeyword = 11;
constexpr size_t kPerSlot = 3;   // most words that share a length and a first letter ("if", "in", "is")
constexpr uint8_t kNone = 0xFF;

// The words by length and first letter, as indexes into kKeywords.
struct KeywordSlots {
    uint8_t at[kLongestKeyword + 1][26][kPerSlot];
};
constexpr KeywordSlots MakeSlots()
{
    KeywordSlots t{};
    for (auto& byLetter : t.at)
        for (auto& slot : byLetter)
            for (auto& k : slot) k = kNone;
    for (size_t i = 0; i < std::size(kKeywords); ++i) {
        uint8_t* slot = t.at[kKeywords[i].size()][kKeywords[i][0] - 'a'];
        size_t k = 0;
        while (slot[k] != kNone) ++k;   // past the end fails to compile: kPerSlot is too small
        slot[k] = uint8_t(i);
    }
    return t;
}
constexpr KeywordSlots kSlots = MakeSlots();
} // namespace

namespace {
// Asked for every name the lexer reads: kept where the lexer can inline it.
inline bool Reserved(const char* lower, size_t n)
{
    if (n < 2 || n > kLongestKeyword) return false;
    const unsigned first = unsigned((unsigned char)lower[0]) - 'a';
    if (first >= 26) return false;
    for (uint8_t k : kSlots.at[n][first]) {
        if (k == kNone) return false;
        if (std::memcmp(kKeywords[k].data() + 1, lower + 1, n - 1) == 0) return true;
    }
    return false;
}
} // namespace

bool IsReservedWord(const char* lower, size_t n) { return Reserved(lower, n); }

namespace {
// Decimal digits into an unsigned 64-bit value; false on overflow, as strtoull's ERANGE.
bool ParseDecimal(const char* p, const char* e, uint64_t& out)
{
    uint64_t v = 0;
    for (; p < e; ++p) {
        const uint64_t d = uint64_t(*p - '0');
        if (v > (UINT64_MAX - d) / 10) return false;
        v = v * 10 + d;
    }
    out = v;
    return true;
}
// Hexadecimal digits, saturating as strtoull does.
uint64_t ParseHex(const char* p, const char* e)
{
    uint64_t v = 0;
    for (; p < e; ++p) {
        const char c = *p;
        const uint64_t d = c <= '9' ? uint64_t(c - '0') : uint64_t(Lower(c) - 'a' + 10);
        if (v > (UINT64_MAX >> 4)) return UINT64_MAX;
        v = (v << 4) | d;
    }
    return v;
}
} // namespace

TokenList Tokenize(const std::string& src)
{
    TokenList list;
    std::vector<Token>& out = list.tokens;
    const size_t n = src.size();
    const char* const p = src.data();
    // about one token in four bytes of a typical script: one allocation for most texts
    out.reserve(n / 4 + 16);
    // Lower-cased names and the contents of strings are never longer than
    // the text they come from: buffers of the text's size never move.
    list.lowered.reset(new char[n + 1]);
    list.strings.reset(new char[n + 1]);
    char* lowered = list.lowered.get();
    char* strings = list.strings.get();
    size_t i = 0;
    int line = 1;
    size_t lineStart = 0;
    auto fail = [&](const std::string& msg, size_t at) {
        throw CompileError{line, int(at - lineStart) + 1, msg};
    };
    while (true) {
        // whitespace and comments
        while (i < n) {
            const char c = p[i];
            if (c == '\n') { ++line; lineStart = ++i; continue; }
            if (Is(c, kSpace)) { ++i; continue; }
            if (c == '/' && i + 1 < n && p[i + 1] == '/') {
                const void* nl = std::memchr(p + i, '\n', n - i);
                i = nl ? size_t(static_cast<const char*>(nl) - p) : n;
                continue;
            }
            if (c == '{') {
                size_t at = i;
                const int atLine = line;
                const size_t atLineStart = lineStart;
                while (i < n && p[i] != '}') { if (p[i] == '\n') { ++line; lineStart = i + 1; } ++i; }
                // reported where the comment opens, not at the end of the text
                if (i >= n) { line = atLine; lineStart = atLineStart; fail("Unterminated comment", at); }
                ++i; continue;
            }
            if (c == '(' && i + 1 < n && p[i + 1] == '*') {
                size_t at = i; i += 2;
                const int atLine = line;
                const size_t atLineStart = lineStart;
                while (i + 1 < n && !(p[i] == '*' && p[i + 1] == ')')) { if (p[i] == '\n') { ++line; lineStart = i + 1; } ++i; }
                if (i + 1 >= n) { line = atLine; lineStart = atLineStart; fail("Unterminated comment", at); }
                i += 2; continue;
            }
            break;
        }
        Token& t = out.emplace_back();
        t.line = line;
        t.col = int(i - lineStart) + 1;
        if (i >= n) { t.kind = Tok::End; break; }
        const char c = p[i];
        if (IdentStart(c) || (c == '&' && i + 1 < n && IdentStart(p[i + 1]))) {
            if (c == '&') ++i;
            const size_t s = i;
            while (i < n && IdentChar(p[i])) ++i;
            t.kind = Tok::Ident;
            t.text = std::string_view(p + s, i - s);
            size_t k = s;
            while (k < i && !(p[k] >= 'A' && p[k] <= 'Z')) ++k;
            if (k == i) t.lower = t.text;   // already in lower case: the same view
            else {
                char* l = lowered;
                for (size_t j = s; j < i; ++j) *lowered++ = Lower(p[j]);
                t.lower = std::string_view(l, i - s);
            }
            t.keyword = Reserved(t.lower.data(), t.lower.size());
        } else if (IsDigit(c)) {
            const size_t s = i;
            while (i < n && IsDigit(p[i])) ++i;
            bool real = false;
            if (i + 1 < n && p[i] == '.' && IsDigit(p[i + 1])) {
                real = true; ++i;
                while (i < n && IsDigit(p[i])) ++i;
            }
            if (i < n && (p[i] == 'e' || p[i] == 'E')) {
                size_t j = i + 1;
                if (j < n && (p[j] == '+' || p[j] == '-')) ++j;
                if (j < n && IsDigit(p[j])) {
                    real = true; i = j;
                    while (i < n && IsDigit(p[i])) ++i;
                }
            }
            t.text = std::string_view(p + s, i - s);
            if (real) { t.kind = Tok::Real; t.rval = std::strtod(std::string(t.text).c_str(), nullptr); }
            else {
                t.kind = Tok::Int;
                uint64_t v = 0;
                if (!ParseDecimal(p + s, p + i, v)) fail("Integer constant too large", s);
                t.ival = int64_t(v);
            }
        } else if (c == '$' && i + 1 < n && IsHex(p[i + 1])) {
            const size_t s = ++i;
            while (i < n && IsHex(p[i])) ++i;
            t.kind = Tok::Int;
            t.text = std::string_view(p + s - 1, i - s + 1);
            t.ival = int64_t(ParseHex(p + s, p + i));
        } else if (c == '\'' || c == '#') {
            t.kind = Tok::Str;
            char* const contents = strings;
            while (i < n && (p[i] == '\'' || p[i] == '#')) {
                if (p[i] == '\'') {
                    size_t at = i++;
                    char* const quoted = strings;  // the source's UTF-8, put in the code page below
                    while (true) {
                        // the run up to the next quote or line end goes in at once
                        size_t e = i;
                        while (e < n && p[e] != '\'' && p[e] != '\n') ++e;
                        std::memcpy(strings, p + i, e - i);
                        strings += e - i;
                        i = e;
                        if (i >= n || p[i] == '\n') fail("Unterminated string", at);
                        if (i + 1 < n && p[i + 1] == '\'') { *strings++ = '\''; i += 2; continue; }
                        ++i;
                        break;
                    }
                    strings = quoted + AnsiFromUtf8InPlace(quoted, size_t(strings - quoted));
                } else {
                    size_t at = i++;
                    uint32_t cp = 0;
                    if (i < n && p[i] == '$') {
                        size_t s = ++i;
                        while (i < n && IsHex(p[i])) ++i;
                        if (s == i) fail("Invalid character code", at);
                        cp = uint32_t(std::strtoul(src.substr(s, i - s).c_str(), nullptr, 16));
                    } else {
                        size_t s = i;
                        while (i < n && IsDigit(p[i])) ++i;
                        if (s == i) fail("Invalid character code", at);
                        cp = uint32_t(std::strtoul(src.substr(s, i - s).c_str(), nullptr, 10));
                    }
                    strings = AppendCharCode(strings, cp);
                }
            }
            t.text = std::string_view(contents, size_t(strings - contents));
        } else {
            t.kind = Tok::Sym;
            const char d = i + 1 < n ? p[i + 1] : '\0';
            const char* two = nullptr;
            switch (c) {
            case ':': if (d == '=') two = ":="; break;
            case '<': if (d == '=') two = "<="; else if (d == '>') two = "<>"; break;
            case '>': if (d == '=') two = ">="; break;
            case '.': if (d == '.') two = ".."; else if (d == ')') two = "]"; break;
            case '+': if (d == '=') two = "+="; break;
            case '-': if (d == '=') two = "-="; break;
            case '*': if (d == '=') two = "*="; break;
            case '/': if (d == '=') two = "/="; break;
            case '(': if (d == '.') two = "["; break;
            default: break;
            }
            if (two) { t.text = two; i += 2; }   // a literal: views of it never dangle
            else {
                switch (c) {
                case '+': case '-': case '*': case '/': case '=': case '<': case '>': case '(': case ')':
                case '[': case ']': case '.': case ',': case ';': case ':': case '^': case '@': break;
                default: fail(std::string("Illegal character '") + c + "'", i);
                }
                t.text = std::string_view(p + i, 1);
                ++i;
            }
        }
    }
    return list;
}

} // namespace script
