// The engine's public entry: compile errors with line and column, run-time
// errors with routine, line and column, calls by name with var parameters
// written back, and the string and array semantics that appends rely on.
#include "platform/script/AnsiText.h"
#include "platform/script/Engine.h"

#include <gtest/gtest.h>

using script::Engine;
using script::ScriptFailure;
using script::Value;

namespace {

// Feeds short Pascal scripts to the engine as C++ strings and checks the text they write or the
// ScriptFailure they end in. RunText and FailureOf each take a script through Compile and Run on
// an engine of their own: the first returns what reached the write hook and lets a failure escape,
// the second discards the output and returns the failure. Tests that need calls by name, globals
// or a stop drive an Engine themselves. Output is in the Windows code page, so accented text goes
// through FromAnsi before it is compared.
std::string RunText(const std::string& src)
{
    Engine e;
    std::string out;
    e.Hooks().write = [&](const std::string& s) { out += s; };
    e.Compile(src);
    e.Run();
    return out;
}

// Compile and Run share one try block, so both kinds of error come back the same way and
// compileError tells them apart. If the script ends normally, ADD_FAILURE marks the test failed
// without leaving it, and the caller goes on with an empty ScriptFailure.
ScriptFailure FailureOf(const std::string& src)
{
    Engine e;
    e.Hooks().write = [](const std::string&) {};
    try {
        e.Compile(src);
        e.Run();
    } catch (const ScriptFailure& f) {
        return f;
    }
    ADD_FAILURE() << "no failure for: " << src;
    return {};
}

} // namespace

TEST(ScriptCompileErrors, NameLineColumnAndWhatWasExpected)
{
    struct Case { const char* src; int line, col; const char* message; };
    const Case cases[] = {
        {"begin\n  x := 1;\nend.", 2, 3, "Unknown identifier 'x'"},
        {"var i: Integer;\nbegin\n  i := 1\n  i := 2;\nend.", 4, 3, "\";\" expected but \"i\" found"},
        {"var s: string;\nbegin\n  s := 5;\nend.", 3, 8, "Incompatible types: got \"Integer\" expected \"string\""},
        {"begin\n  if True then\n    WriteLn('a')\n  else;\n  WriteLn(1 +);\nend.", 5, 14, "Illegal expression: \")\""},
        {"procedure P(var x: Integer); begin end;\nbegin\n  P(3);\nend.", 3, 5, "Variable identifier expected"},
        {"begin\n  WriteLn('open);\nend.", 2, 11, "Unterminated string"},
        {"begin\n  WriteLn(1);\n  { open\n  WriteLn(2);\nend.", 3, 3, "Unterminated comment"},
        {"begin\n  (* open\n\nend.", 2, 3, "Unterminated comment"},
        {"uses Nowhere;\nbegin end.", 1, 6, "Unknown unit 'Nowhere'"},
        {"function F(a: Integer): Integer; begin Result := a; end;\nbegin\n  F(1, 2);\nend.", 3, 3,
         "Wrong number of parameters specified for call to \"F\""},
        {"begin\n  Break;\nend.", 2, 3, "BREAK not allowed"},
    };
    for (const Case& c : cases) {
        ScriptFailure f = FailureOf(c.src);
        EXPECT_TRUE(f.compileError) << c.src;
        EXPECT_EQ(f.line, c.line) << c.src;
        EXPECT_EQ(f.col, c.col) << c.src;
        EXPECT_EQ(f.message, c.message) << c.src;
    }
}

TEST(ScriptRunErrors, NameRoutineLineColumnAndMessage)
{
    ScriptFailure f = FailureOf("uses SysUtils;\n"
                                "procedure Convert(const s: string);\n"
                                "var n: Integer;\n"
                                "begin\n"
                                "  n := StrToInt(s);\n"
                                "end;\n"
                                "begin\n"
                                "  Convert('12');\n"
                                "  Convert('abc');\n"
                                "end.");
    EXPECT_FALSE(f.compileError);
    EXPECT_EQ(f.routine, "Convert");
    // The position is where the failing statement starts, not the StrToInt call at column 8.
    // Convert('12') has already passed through the same line, so the error comes from the second
    // call.
    EXPECT_EQ(f.line, 5);
    EXPECT_EQ(f.col, 3);
    EXPECT_EQ(f.className, "EConvertError");
    EXPECT_EQ(f.message, "\"abc\" is an invalid integer");
    EXPECT_EQ(std::string(f.what()), "Convert: 5, 3: \"abc\" is an invalid integer");

    ScriptFailure g = FailureOf("type EMine = class(Exception);\nbegin\n  raise EMine.Create('mine');\nend.");
    EXPECT_EQ(g.className, "EMine");
    EXPECT_EQ(g.line, 3);
    EXPECT_EQ(g.routine, "");
}

TEST(ScriptCalls, RoutineByNameWritesBackVarParameters)
{
    Engine e;
    e.Compile("var Total: Integer;\n"
              "function Twice(x: Integer): Integer; begin Result := x * 2; end;\n"
              "procedure Swap(var a, b: Variant); var t: Variant; begin t := a; a := b; b := t; end;\n"
              "procedure Accumulate(n: Integer); begin Total := Total + n; end;\n"
              "begin Total := 100; end.");
    // Calls come after Run because the main block first sets Total to 100.
    e.Run();
    std::vector<Value> args{Value::Int(21)};
    EXPECT_EQ(script::ToInt(e.Call("twice", args)), 42);
    std::vector<Value> pair{Value::Str("left"), Value::Int(7)};
    // The vector is also the way back: after the call its elements hold the final values of a and
    // b, here with their types exchanged too.
    e.Call("Swap", pair);
    EXPECT_EQ(script::ToInt(pair[0]), 7);
    EXPECT_EQ(script::ToStr(pair[1]), "left");
    std::vector<Value> five{Value::Int(5)};
    e.Call("Accumulate", five);
    e.Call("Accumulate", five);
    EXPECT_EQ(script::ToInt(e.Global("Total")), 110);  // globals keep their values between calls
    EXPECT_THROW(e.Call("Missing"), ScriptFailure);
}

TEST(ScriptStrings, AppendInPlaceLeavesSharedCopiesAlone)
{
    // t must keep ab when s grows to abc. The loop then makes abc1a, abc1a2a and abc1a2a3a, with
    // s[1] still a. In the second script, growing s before the last operand is read would give
    // xxxx.
    EXPECT_EQ(RunText("var s, t: string; i: Integer;\n"
                      "begin\n"
                      "  s := 'ab';\n"
                      "  t := s;\n"
                      "  s := s + 'c';\n"
                      "  for i := 1 to 3 do s := s + IntToStr(i) + s[1];\n"
                      "  WriteLn(s, ' ', t);\n"
                      "end."),
              "abc1a2a3a ab\n");
    // the appended piece may read the string being appended to
    EXPECT_EQ(RunText("var s: string; begin s := 'x'; s := s + s + s; WriteLn(s); end."), "xxx\n");
}

// Copying the whole string at each step would move about 1,000,000 * 1,000,000 / 2 =
// 500,000,000,000 characters in total.
TEST(ScriptStrings, LongAppendLoopStaysLinear)
{
    // 1,000,000 one-character appends: quadratic copying would not finish in the test's time
    EXPECT_EQ(RunText("var s: string; i: Integer;\n"
                      "begin for i := 1 to 1000000 do s := s + 'x'; WriteLn(Length(s)); end."),
              "1000000\n");
}

TEST(ScriptTopLevel, StatementsWithoutMainBlockAndDeclarationsBetween)
{
    EXPECT_EQ(RunText("var a: Integer;\na := 2;\nprocedure Show; begin WriteLn(a * 10); end;\nShow;\n"), "20\n");
}

TEST(ScriptStop, RunawayLoopEndsOnRequest)
{
    Engine e;
    int lines = 0;
    e.Hooks().write = [&](const std::string&) {
        // Asking for the stop inside the hook leaves the fifth line written, and no sixth may
        // follow.
        if (++lines == 5) e.RequestStop();  // as the event loop does when the user presses Esc
    };
    e.Compile("begin while True do WriteLn('again'); end.");
    try {
        e.Run();
        FAIL() << "the loop did not stop";
    } catch (const ScriptFailure& f) {
        EXPECT_EQ(f.className, "EAbort");
        EXPECT_EQ(f.message, "Script stopped");
    }
    EXPECT_EQ(lines, 5);
}

// The host is polled while a run lasts, even in a loop that calls nothing and
// swallows exceptions; a stop from the poll ends the run, and the next call
// starts clean.
TEST(ScriptStop, PolledHostStopsALoopThatSwallowsExceptionsAndTheNextCallRuns)
{
    Engine e;
    std::vector<int64_t> polls;
    e.Hooks().write = [](const std::string&) {};
    // Returning true asks the engine to stop; the values are kept so that the order of the polls
    // can be checked afterwards.
    e.Hooks().poll = [&](int64_t elapsed) {
        polls.push_back(elapsed);
        return elapsed >= 300;
    };
    e.Compile("var n: Integer;\n"
              "procedure Gira;\n"
              "begin\n"
              "  while True do\n"
              "    try n := n + 1; except end;\n"
              "end;\n"
              "function Um: Integer; begin Result := 1; end;\n"
              "begin end.");
    e.Run();
    std::vector<Value> none;
    try {
        // Gira catches exceptions with an empty except, so the stop must get past the script's own
        // handlers to end the loop.
        e.Call("Gira", none);
        FAIL() << "the loop did not stop";
    } catch (const ScriptFailure& f) {
        EXPECT_EQ(f.message, "Script stopped");
    }
    ASSERT_GE(polls.size(), 3u);
    // The last entry is the closing -1, so the one before it is the poll that asked for the stop.
    EXPECT_GE(polls[polls.size() - 2], 300);
    EXPECT_EQ(polls.back(), -1);  // told that the run is over
    // The stop must not stick to the engine, or this call would fail too.
    EXPECT_EQ(e.Call("Um", none).i, 1);
}

TEST(ScriptStop, RunawayRecursionIsAStackOverflowErrorNotACrash)
{
    // R(100) shows that ordinary depth works; R(100000000) then needs more nested calls than the
    // engine allows and must fail inside R, at the recursive line.
    ScriptFailure f = FailureOf("function R(n: Integer): Integer;\n"
                                "begin\n"
                                "  if n = 0 then Result := 0 else Result := R(n - 1) + 1;\n"
                                "end;\n"
                                "begin WriteLn(R(100)); WriteLn(R(100000000)); end.");
    EXPECT_EQ(f.className, "EStackOverflow");
    EXPECT_EQ(f.routine, "R");
    EXPECT_EQ(f.line, 3);
}

// Strings hold one byte a character in the Windows code page the forms'
// scripts were written for, so routines that count, cut or index count
// letters, also accented ones; the output hook gets that code page.
TEST(ScriptStrings, CountCutAndIndexAccentedTextByLetter)
{
    struct Case {
        const char* expr;
        const char* text;  // UTF-8
    };
    // With one byte a letter, ação has length 4, where UTF-8 would count 6, and Mundo starts at 6
    // rather than 7. UpperCase changes only ASCII letters while AnsiUpperCase also changes
    // accented ones; #8364 is the Unicode number of the euro sign.
    const Case cases[] = {
        {"IntToStr(Length('ação'))", "4"},
        {"Copy('Olá, Mundo', 1, 3)", "Olá"},
        {"IntToStr(Pos('Mundo', 'Olá, Mundo'))", "6"},
        {"IntToStr(Ord('ç'))", "231"},
        {"Chr(227) + 'o'", "ão"},
        {"#$E9 + #8364", "é€"},
        {"'Ol' + 'á'[1]", "Olá"},
        {"AnsiUpperCase('ação é')", "AÇÃO É"},
        {"UpperCase('ação')", "AçãO"},
        {"AnsiLowerCase('ÀÉÎÕÜ')", "àéîõü"},
        {"ReverseString('Pão')", "oãP"},
        {"IntToStr(AnsiCompareText('ÁRVORE', 'árvore'))", "0"},
        {"Format('[%-5s]', ['Pão'])", "[Pão  ]"},
        {"StringOfChar('ç', 3)", "ççç"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        const std::string out = RunText(std::string("begin WriteLn(") + c.expr + "); end.");
        EXPECT_EQ(script::FromAnsi(out), QString::fromUtf8(c.text) + u'\n');
    }
    // Changing a string in place keeps whole letters.
    const std::string out = RunText("var s: string; begin s := 'Pão'; Delete(s, 2, 1); WriteLn(s); s := 'Pão';"
                                    " Insert('-', s, 3); WriteLn(s); s[2] := 'ê'; WriteLn(s); end.");
    // Position 2 is the whole ã, so Delete gives Po; Insert puts the hyphen at position 3, giving
    // Pã-o, and s[2] then replaces ã with ê.
    EXPECT_EQ(script::FromAnsi(out), QStringLiteral("Po\nPã-o\nPê-o\n"));
}
