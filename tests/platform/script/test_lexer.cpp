// The tokens of a script: numbers at the edges of their range, hexadecimal,
// strings with doubled quotes and character codes, the two-character
// symbols and their bracket spellings, reserved words told from names, and
// where a malformed token is reported.
#include "platform/script/Lexer.h"
#include "platform/script/Nodes.h"

#include <gtest/gtest.h>

using script::CompileError;
using script::Tok;
using script::Token;
using script::Tokenize;

namespace {

// Feeds short sources to Tokenize and compares the tokens, their values and positions, or the
// error raised, with tables of expected results. Kinds turns a token list into one letter per
// token, so a whole sequence compares as a single string and a mismatch is easy to read. Reserved
// words share the kind of names and are told apart by a flag, hence K and I. The closing End token
// is part of each list and shows as $.
std::string Kinds(const std::vector<Token>& ts)
{
    std::string s;
    for (const Token& t : ts) {
        switch (t.kind) {
        case Tok::End: s += "$"; break;
        case Tok::Ident: s += t.keyword ? "K" : "I"; break;
        case Tok::Int: s += "N"; break;
        case Tok::Real: s += "R"; break;
        case Tok::Str: s += "S"; break;
        case Tok::Sym: s += "Y"; break;
        }
    }
    return s;
}

} // namespace

TEST(ScriptLexer, TokensTextAndValues)
{
    // The texts need one entry per token, the empty text of the End token included.
    struct Case { const char* src; const char* kinds; std::vector<std::string> texts; };
    // Words keep the case they were written in, while (. and .) come out as brackets. Adjacent
    // string pieces and character codes join into one token: 'it''s'#65#$42'!' is it's, then A,
    // then B, then !. A leading & makes a reserved word a plain name and is dropped from the text.
    // In 1..5 and 3.x the number stops before the dot, as no digit follows it.
    const Case cases[] = {
        {"Begin x := y; END", "KIYIYK$", {"Begin", "x", ":=", "y", ";", "END", ""}},
        {"a<=b<>c>=d..e", "IYIYIYIYI$", {"a", "<=", "b", "<>", "c", ">=", "d", "..", "e", ""}},
        {"(.1.)", "YNY$", {"[", "1", "]", ""}},
        {"x+=1;y-=2;z*=3;w/=4", "IYNYIYNYIYNYIYN$", {"x", "+=", "1", ";", "y", "-=", "2", ";", "z", "*=", "3", ";", "w", "/=", "4", ""}},
        {"'it''s'#65#$42'!'", "S$", {"it'sAB!", ""}},
        {"''", "S$", {"", ""}},
        {"&begin _under score9", "KII$", {"begin", "_under", "score9", ""}},
        {"// note\n{ block }(* star *)x", "I$", {"x", ""}},
        {"procedurex procedure Procedure", "IKK$", {"procedurex", "procedure", "Procedure", ""}},
        {"constructor destructor inherited xor", "KKKK$", {"constructor", "destructor", "inherited", "xor", ""}},
        {"1..5 1.5 2e3 7E-2 3.x", "NYNRRRNYI$", {"1", "..", "5", "1.5", "2e3", "7E-2", "3", ".", "x", ""}},
        {"$1F $ffFF", "NN$", {"$1F", "$ffFF", ""}},
        {"a^.b@c", "IYYIYI$", {"a", "^", ".", "b", "@", "c", ""}},
    };
    for (const Case& c : cases) {
        const std::string src = c.src;   // the tokens point into it
        const script::TokenList list = Tokenize(src);
        const std::vector<Token>& ts = list.tokens;
        EXPECT_EQ(Kinds(ts), c.kinds) << c.src;
        // Stops the test on a mismatch, since the loop below indexes both lists by the same
        // counter.
        ASSERT_EQ(ts.size(), c.texts.size()) << c.src;
        for (size_t i = 0; i < ts.size(); ++i) EXPECT_EQ(ts[i].text, c.texts[i]) << c.src << " token " << i;
    }
}

TEST(ScriptLexer, NumberValuesAndTheirLimits)
{
    // Values are unsigned 64-bit patterns held in a signed field, so 18446744073709551615 is
    // stored as -1. One more than that in decimal is an error, tested further down, whereas an
    // overlong hexadecimal number settles at the maximum.
    struct Case { const char* src; int64_t value; };
    const Case cases[] = {
        {"0", 0},
        {"2147483648", 2147483648LL},
        {"18446744073709551615", int64_t(UINT64_MAX)},
        {"$1F", 31},
        {"$7FFFFFFFFFFFFFFF", INT64_MAX},
        {"$FFFFFFFFFFFFFFFF", int64_t(UINT64_MAX)},
        {"$10000000000000000", int64_t(UINT64_MAX)},   // too long: the largest value, as strtoull gives
    };
    for (const Case& c : cases) {
        const std::string src = c.src;
        const script::TokenList list = Tokenize(src);
        const std::vector<Token>& ts = list.tokens;
        // The number and the End token; a number split in two would show here.
        ASSERT_EQ(ts.size(), 2u) << c.src;
        EXPECT_EQ(ts[0].kind, Tok::Int) << c.src;
        EXPECT_EQ(ts[0].ival, c.value) << c.src;
    }
    const std::string reals = "2.5e2 0.125";
    const script::TokenList realList = Tokenize(reals);
    const std::vector<Token>& rs = realList.tokens;
    EXPECT_DOUBLE_EQ(rs[0].rval, 250.0);
    EXPECT_DOUBLE_EQ(rs[1].rval, 0.125);
}

TEST(ScriptLexer, LinesColumnsAndMalformedTokens)
{
    const std::string text = "a\n  bb := 'x'\n\t{ two\nlines } c";
    const script::TokenList list = Tokenize(text);
    const std::vector<Token>& ts = list.tokens;
    ASSERT_EQ(ts.size(), 6u);
    const int where[][2] = {{1, 1}, {2, 3}, {2, 6}, {2, 9}, {4, 9}, {4, 10}};
    for (size_t i = 0; i < ts.size(); ++i) {
        EXPECT_EQ(ts[i].line, where[i][0]) << "token " << i;
        EXPECT_EQ(ts[i].col, where[i][1]) << "token " << i;
    }

    // The position is where the faulty token starts, not where the scan gave up: in 'ok' + 'open
    // it is column 8, the second opening quote, and an open comment is reported at its brace even
    // if the text runs on to later lines.
    struct Bad { const char* src; int line, col; const char* message; };
    const Bad bad[] = {
        {"x := 18446744073709551616;", 1, 6, "Integer constant too large"},
        {"a\n  'open\nb", 2, 3, "Unterminated string"},
        {"'ok' + 'open", 1, 8, "Unterminated string"},
        {"a\n b { never\n closed", 2, 4, "Unterminated comment"},
        {"(* open", 1, 1, "Unterminated comment"},
        {"x := #;", 1, 6, "Invalid character code"},
        {"x := #$;", 1, 6, "Invalid character code"},
        {"a ? b", 1, 3, "Illegal character '?'"},
        {"ok\n  \"q\"", 2, 3, "Illegal character '\"'"},
        {"a } b", 1, 3, "Illegal character '}'"},
    };
    for (const Bad& b : bad) {
        try {
            const std::string src = b.src;
            Tokenize(src);
            // Records the failure without leaving the test, so the remaining rows are still tried.
            ADD_FAILURE() << "no error for: " << b.src;
        } catch (const CompileError& e) {
            EXPECT_EQ(e.line, b.line) << b.src;
            EXPECT_EQ(e.col, b.col) << b.src;
            EXPECT_EQ(e.message, b.message) << b.src;
        }
    }
}
