// String routines of the run-time library (SysUtils, StrUtils).
#include "AnsiText.h"
#include "Runtime.h"

#include <QChar>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace script {

namespace {

// Routines in this file get their arguments as an array a and, where it matters, their count n. An
// optional argument must not be read before n has been checked.
std::string S(Value* a, int i) { return ToStr(a[i]); }
int64_t I(Value* a, int i) { return ToInt(a[i]); }
Value Str(std::string s) { return Value::Str(std::move(s)); }

// Changes ASCII letters only and keeps the length, so positions found in the result also hold for
// the original string. Replace relies on this.
std::string Upper(std::string s) { for (auto& c : s) if (c >= 'a' && c <= 'z') c = char(c - 32); return s; }
std::string Lower(std::string s) { for (auto& c : s) if (c >= 'A' && c <= 'Z') c = char(c + 32); return s; }
// Blank means a space or any control character. Without the cast, accented letters could be
// negative as char and would count as blank.
bool IsBlank(char c) { return (unsigned char)c <= ' '; }
// The Ansi routines also change the code page's accented letters.
char AnsiCase(char c, bool upper)
{
    const unsigned char b = (unsigned char)c;
    // ASCII is handled directly. Only bytes from 0x80 up need the way through Unicode and back.
    if (b < 0x80) return upper ? (c >= 'a' && c <= 'z' ? char(c - 32) : c) : (c >= 'A' && c <= 'Z' ? char(c + 32) : c);
    const char16_t u = UnicodeOf(b);
    const char r = AnsiChar(upper ? QChar::toUpper(char32_t(u)) : QChar::toLower(char32_t(u)));
    return r == '?' ? c : r;  // a letter whose other case the code page lacks stays
}
std::string AnsiUpper(std::string s) { for (auto& c : s) c = AnsiCase(c, true); return s; }
std::string AnsiLower(std::string s) { for (auto& c : s) c = AnsiCase(c, false); return s; }

// Strings count from 1. An index below 1 becomes 1 with the count unchanged, and the count is cut
// at the end of the string: index 4 and count 10 on "hello" leave min(10, 2), so "lo". An index
// past the end or a count of zero or less gives an empty string.
std::string CopyStr(const std::string& s, int64_t index, int64_t count)
{
    if (index < 1) index = 1;
    if (index > int64_t(s.size()) || count <= 0) return {};
    return s.substr(size_t(index - 1), size_t(std::min<int64_t>(count, int64_t(s.size()) - index + 1)));
}

std::string Replace(const std::string& s, const std::string& from, const std::string& to, bool all, bool icase)
{
    // An empty search text would match at each position without moving on, so the string is
    // returned as it is.
    if (from.empty()) return s;
    // The search runs on the upper-case copies, but the output is cut from s, so the text between
    // matches keeps its case. Replacing "x" by "-" in "aXbxc" without regard to case finds
    // positions 1 and 3 and gives "a-b-c".
    std::string hay = icase ? Upper(s) : s, needle = icase ? Upper(from) : from;
    std::string out;
    size_t pos = 0;
    while (true) {
        size_t f = hay.find(needle, pos);
        if (f == std::string::npos) break;
        out += s.substr(pos, f - pos) + to;
        // Goes on behind the match, so text that was just inserted is never searched again.
        pos = f + from.size();
        if (!all) break;
    }
    return out + s.substr(pos);
}

[[noreturn]] void BadInt(const std::string& s) { Raise("EConvertError", "\"" + s + "\" is an invalid integer"); }
[[noreturn]] void BadFloat(const std::string& s) { Raise("EConvertError", "\"" + s + "\" is an invalid float"); }

// Set arguments arrive as sets or, from a literal, as arrays of their elements.
bool SetHas(Value& v0, int64_t e)
{
    Value& v = Deref(v0);
    // A set without storage is empty and holds nothing.
    if (v.t == VT::Set) return v.h && v.set()->has(e);
    if (v.t == VT::Arr && v.h) for (auto& x : v.arr()->v) if (ToInt(x) == e) return true;
    return false;
}

// Without a count the rest of the string is taken, as CopyStr cuts the count at the end.
Value Copy(Ctx&, Value* a, int n) { return Str(CopyStr(S(a, 0), I(a, 1), n > 2 ? I(a, 2) : INT32_MAX)); }
// Returns a position counted from 1, or 0 if there is no match, if the search text is empty or if
// the start is out of range. With start 4, "l" in "hello" is searched from offset 3, found there,
// and reported as 4.
Value Pos(Ctx&, Value* a, int n)
{
    std::string sub = S(a, 0), s = S(a, 1);
    int64_t from = n > 2 ? I(a, 2) : 1;
    if (sub.empty() || from < 1 || from > int64_t(s.size())) return Value::Int(0);
    size_t f = s.find(sub, size_t(from - 1));
    return Value::Int(f == std::string::npos ? 0 : int64_t(f) + 1);
}
Value Delete(Ctx&, Value* a, int)
{
    Value& v = Deref(a[0]);
    int64_t index = I(a, 1), count = I(a, 2);
    std::string s = ToStr(v);
    // A start outside the string or a count of zero or less leaves the variable alone. A count
    // that is too large is cut at the end: deleting 10 from position 2 of "abc" erases 2
    // characters and leaves "a".
    if (index >= 1 && index <= int64_t(s.size()) && count > 0) {
        std::string& m = v.mutableStr();
        m.erase(size_t(index - 1), size_t(std::min<int64_t>(count, int64_t(m.size()) - index + 1)));
    }
    return Value();
}
Value Insert(Ctx&, Value* a, int)
{
    // Taken as a copy before the target is changed, so inserting a string into itself works.
    std::string sub = S(a, 0);
    Value& v = Deref(a[1]);
    int64_t index = I(a, 2);
    std::string& m = v.mutableStr();
    // The position is brought into range, not refused: inserting "X" into "abc" at 9 uses position
    // 4 and gives "abcX", and 0 puts it in front.
    if (index < 1) index = 1;
    if (index > int64_t(m.size()) + 1) index = int64_t(m.size()) + 1;
    m.insert(size_t(index - 1), sub);
    return Value();
}
Value UpperCase(Ctx&, Value* a, int) { return Str(Upper(S(a, 0))); }
Value LowerCase(Ctx&, Value* a, int) { return Str(Lower(S(a, 0))); }
// IfThen of StrUtils and of Math: both arguments are evaluated, as for any call.
Value IfThen(Ctx&, Value* a, int n)
{
    if (ToBool(Deref(a[0]))) return Deref(a[1]);
    if (n > 2) return Deref(a[2]);
    // With two arguments a false condition gives the empty value of the second argument's kind: an
    // empty string for text, 0.0 for a float, and the integer 0 for the rest.
    const Value& t = Deref(a[1]);
    if (t.t == VT::Str || t.t == VT::Char) return Value::Str({});
    return t.t == VT::Float ? Value::Float(0) : Value::Int(0);
}
Value AnsiUpperCase(Ctx&, Value* a, int) { return Str(AnsiUpper(S(a, 0))); }
Value AnsiLowerCase(Ctx&, Value* a, int) { return Str(AnsiLower(S(a, 0))); }
// Compares by byte order after the upper-case change and reduces the result to -1, 0 or 1, because
// std::string::compare promises only the sign.
Value AnsiCompareText(Ctx&, Value* a, int) { int r = AnsiUpper(S(a, 0)).compare(AnsiUpper(S(a, 1))); return Value::Int(r < 0 ? -1 : r > 0 ? 1 : 0); }
Value AnsiSameText(Ctx&, Value* a, int) { return Value::Bool(AnsiUpper(S(a, 0)) == AnsiUpper(S(a, 1))); }
Value UpCase(Ctx&, Value* a, int)
{
    Value& v = Deref(a[0]);
    // A character stays a character, and anything else is treated as a string. This is why the
    // table gives the result type as that of the first argument.
    if (v.t == VT::Char) { char c = char(v.i); return Value::Char((unsigned char)(c >= 'a' && c <= 'z' ? c - 32 : c)); }
    return Str(Upper(ToStr(v)));
}
Value Trim(Ctx&, Value* a, int)
{
    std::string s = S(a, 0);
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    // If the string is all blanks, b has reached e and the result is empty.
    return Str(s.substr(b, e - b));
}
Value TrimLeft(Ctx&, Value* a, int)
{
    std::string s = S(a, 0);
    size_t b = 0;
    while (b < s.size() && IsBlank(s[b])) ++b;
    return Str(s.substr(b));
}
Value TrimRight(Ctx&, Value* a, int)
{
    std::string s = S(a, 0);
    size_t e = s.size();
    while (e > 0 && IsBlank(s[e - 1])) --e;
    return Str(s.substr(0, e));
}
Value IntToStr(Ctx&, Value* a, int) { return Str(std::to_string(I(a, 0))); }
Value StrToInt(Ctx&, Value* a, int)
{
    std::string s = S(a, 0);
    int64_t v;
    // The text is kept in s so that the error message can show it.
    if (!TryStrToInt(s, v)) BadInt(s);
    return Value::Int(v);
}
Value StrToIntDef(Ctx&, Value* a, int)
{
    int64_t v;
    // The default is converted to an integer only when the text is not a number.
    if (!TryStrToInt(S(a, 0), v)) return Value::Int(I(a, 1));
    return Value::Int(v);
}
Value TryStrToIntFn(Ctx&, Value* a, int)
{
    int64_t v;
    if (!TryStrToInt(S(a, 0), v)) return Value::Bool(false);
    // Written through the reference only on success, so after a failure the script's variable
    // keeps its old value.
    Deref(a[1]) = Value::Int(v);
    return Value::Bool(true);
}
Value FloatToStr(Ctx&, Value* a, int) { return Str(FloatToStrG(ToFloat(a[0]))); }
Value StrToFloat(Ctx&, Value* a, int)
{
    std::string s = S(a, 0);
    double d;
    if (!TryStrToFloat(s, d)) BadFloat(s);
    return Value::Float(d);
}
Value StrToFloatDef(Ctx&, Value* a, int)
{
    double d;
    if (!TryStrToFloat(S(a, 0), d)) return Value::Float(ToFloat(a[1]));
    return Value::Float(d);
}
Value TryStrToFloatFn(Ctx&, Value* a, int)
{
    double d;
    // As with the integer form, the target is left alone when the text is not a number.
    if (!TryStrToFloat(S(a, 0), d)) return Value::Bool(false);
    Deref(a[1]) = Value::Float(d);
    return Value::Bool(true);
}
Value CurrToStr(Ctx&, Value* a, int) { return Str(ToStr(Value::Cur(ToCur(a[0])))); }
Value StrToCurr(Ctx&, Value* a, int)
{
    std::string s = S(a, 0);
    double d;
    if (!TryStrToFloat(s, d)) BadFloat(s);
    // Currency is held as an integer count of ten-thousandths, so "1.25" becomes 12500. Rounding
    // is needed because the product in floating point can fall just below the whole number.
    return Value::Cur(int64_t(std::nearbyint(d * 10000)));
}
Value FormatFloat(Ctx&, Value* a, int) { return Str(FormatFloatPattern(S(a, 0), ToFloat(a[1]))); }
Value FormatFn(Ctx&, Value* a, int)
{
    Value& args = Deref(a[1]);
    // An array without storage has no arguments to offer, so the pattern is then formatted with
    // none.
    if (args.t == VT::Arr && args.h) return Str(FormatString(S(a, 0), args.arr()->v.data(), int(args.arr()->v.size())));
    return Str(FormatString(S(a, 0), nullptr, 0));
}
Value FloatToStrF(Ctx&, Value* a, int)
{
    double v = ToFloat(a[0]);
    int64_t fmt = I(a, 1), prec = I(a, 2), digits = I(a, 3);
    switch (fmt) {
    // Only the general format limits the precision, to 1 through 15 digits. The fixed and number
    // formats ignore it and use digits.
    case 0: return Str(FloatToStrG(v, int(std::clamp<int64_t>(prec, 1, 15))));   // ffGeneral
    case 1: return Str(FloatToStrExp(v, int(prec), int(digits)));              // ffExponent
    case 2: return Str(FloatToStrFixed(v, int(digits), false));                // ffFixed
    case 3: return Str(FloatToStrFixed(v, int(digits), true));                 // ffNumber
    default: return Str(FloatToStrFixed(v, int(digits), true) + "$");          // ffCurrency
    }
}
// Quotes inside are doubled, so it's becomes 'it''s' with the outer quotes added.
Value QuotedStr(Ctx&, Value* a, int) { return Str("'" + Replace(S(a, 0), "'", "''", true, false) + "'"); }
Value StringReplace(Ctx&, Value* a, int)
{
    // Element 0 of the flags means replace all and element 1 means ignore case. Without element 0
    // only the first match is replaced.
    bool all = SetHas(a[3], 0), icase = SetHas(a[3], 1);
    return Str(Replace(S(a, 0), S(a, 1), S(a, 2), all, icase));
}
Value IntToHex(Ctx&, Value* a, int n)
{
    char b[32];
    // The unsigned cast prints a negative number as its 64-bit pattern, so -1 gives sixteen F
    // digits. That is the longest result and fits the buffer.
    std::snprintf(b, sizeof b, "%llX", (unsigned long long)I(a, 0));
    std::string s = b;
    int64_t w = n > 1 ? I(a, 1) : 0;
    // The width is a minimum: 255 with width 4 gives "00FF", while with width 1 it stays "FF".
    if (int64_t(s.size()) < w) s.insert(0, size_t(w - int64_t(s.size())), '0');
    return Str(s);
}
Value CompareStr(Ctx&, Value* a, int) { int r = S(a, 0).compare(S(a, 1)); return Value::Int(r < 0 ? -1 : r > 0 ? 1 : 0); }
Value CompareText(Ctx&, Value* a, int) { int r = Upper(S(a, 0)).compare(Upper(S(a, 1))); return Value::Int(r < 0 ? -1 : r > 0 ? 1 : 0); }
Value SameText(Ctx&, Value* a, int) { return Value::Bool(Upper(S(a, 0)) == Upper(S(a, 1))); }
Value SameStr(Ctx&, Value* a, int) { return Value::Bool(S(a, 0) == S(a, 1)); }
Value StringOfChar(Ctx&, Value* a, int)
{
    std::string c = S(a, 0);
    int64_t n = I(a, 1);
    // Only the first character of the argument is repeated. A count of zero or less, or an empty
    // argument, gives an empty string.
    return Str(n > 0 && !c.empty() ? std::string(size_t(n), c[0]) : std::string());
}
Value DupeString(Ctx&, Value* a, int)
{
    std::string s = S(a, 0), out;
    // A count of zero or less never enters the loop and gives an empty string.
    for (int64_t i = 0; i < I(a, 1); ++i) out += s;
    return Str(out);
}
Value ReverseString(Ctx&, Value* a, int) { std::string s = S(a, 0); std::reverse(s.begin(), s.end()); return Str(s); }
Value LeftStr(Ctx&, Value* a, int) { return Str(CopyStr(S(a, 0), 1, I(a, 1))); }
Value RightStr(Ctx&, Value* a, int)
{
    std::string s = S(a, 0);
    // A count below zero gives an empty string and one that is too large gives the whole string.
    // Without the clamp the subtraction below could wrap around.
    int64_t n = std::clamp<int64_t>(I(a, 1), 0, int64_t(s.size()));
    return Str(s.substr(s.size() - size_t(n)));
}
Value MidStr(Ctx&, Value* a, int) { return Str(CopyStr(S(a, 0), I(a, 1), I(a, 2))); }
// The text comes first and the part to look for second, the other way round from StartsText and
// EndsText. An empty part is always found.
Value ContainsText(Ctx&, Value* a, int) { return Value::Bool(Upper(S(a, 0)).find(Upper(S(a, 1))) != std::string::npos); }
Value ContainsStr(Ctx&, Value* a, int) { return Value::Bool(S(a, 0).find(S(a, 1)) != std::string::npos); }
// The prefix is the first argument. If the text is shorter than the prefix, compare sees only what
// is there and reports a difference, so no length check is needed.
Value StartsText(Ctx&, Value* a, int) { std::string p = Upper(S(a, 0)), s = Upper(S(a, 1)); return Value::Bool(s.compare(0, p.size(), p) == 0); }
Value EndsText(Ctx&, Value* a, int)
{
    std::string p = Upper(S(a, 0)), s = Upper(S(a, 1));
    // The length is checked first because the sizes are unsigned: with a longer suffix the
    // subtraction would wrap to a huge offset and compare would throw.
    return Value::Bool(p.size() <= s.size() && s.compare(s.size() - p.size(), p.size(), p) == 0);
}
Value StartsStr(Ctx&, Value* a, int) { std::string p = S(a, 0), s = S(a, 1); return Value::Bool(s.compare(0, p.size(), p) == 0); }
Value EndsStr(Ctx&, Value* a, int)
{
    std::string p = S(a, 0), s = S(a, 1);
    return Value::Bool(p.size() <= s.size() && s.compare(s.size() - p.size(), p.size(), p) == 0);
}
Value LastDelimiter(Ctx&, Value* a, int)
{
    std::string d = S(a, 0), s = S(a, 1);
    // The first argument is a set of characters, not a text to match. For ".:" and "a.b:c" the
    // last hit is at offset 3, so the result is 4.
    size_t f = s.find_last_of(d);
    return Value::Int(f == std::string::npos ? 0 : int64_t(f) + 1);
}
Value StrToBool(Ctx&, Value* a, int)
{
    std::string s = Upper(S(a, 0));
    if (s == "TRUE" || s == "YES" || s == "-1" || s == "1") return Value::Bool(true);
    if (s == "FALSE" || s == "NO" || s == "0") return Value::Bool(false);
    // Other whole numbers count as well: zero is false and the rest are true, so "7" gives true.
    // Text that is no number raises an error that shows it as it was written.
    int64_t v;
    if (TryStrToInt(s, v)) return Value::Bool(v != 0);
    Raise("EConvertError", "\"" + S(a, 0) + "\" is not a valid boolean.");
}
Value BoolToStr(Ctx&, Value* a, int n)
{
    bool b = ToBool(a[0]);
    // Words are used only if the second argument is present and true. Otherwise the result is "-1"
    // or "0", both of which StrToBool reads back.
    if (n > 1 && ToBool(a[1])) return Str(b ? "True" : "False");
    return Str(b ? "-1" : "0");
}
Value IsEmptyStr(Ctx&, Value* a, int) { return Value::Bool(S(a, 0).empty()); }
Value AnsiReplaceStr(Ctx&, Value* a, int) { return Str(Replace(S(a, 0), S(a, 1), S(a, 2), true, false)); }
Value AnsiReplaceText(Ctx&, Value* a, int) { return Str(Replace(S(a, 0), S(a, 1), S(a, 2), true, true)); }
Value PadLeft(Ctx&, Value* a, int)
{
    std::string s = S(a, 0);
    int64_t w = I(a, 1);
    // Blanks go in front until the width is reached. A string that is already as long is not cut.
    if (int64_t(s.size()) < w) s.insert(0, size_t(w - int64_t(s.size())), ' ');
    return Str(s);
}
Value AdjustLineBreaks(Ctx&, Value* a, int) { return Str(Replace(Replace(S(a, 0), "\r\n", "\n", true, false), "\n", "\n", true, false)); }
Value IsValidIdent(Ctx&, Value* a, int)
{
    std::string s = S(a, 0);
    // The first character must be a letter or an underscore, and digits are allowed only after it.
    // The casts are needed because these functions must not be given a negative char.
    if (s.empty() || !(std::isalpha((unsigned char)s[0]) || s[0] == '_')) return Value::Bool(false);
    for (char c : s) if (!(std::isalnum((unsigned char)c) || c == '_')) return Value::Bool(false);
    return Value::Bool(true);
}
Value CharInSet(Ctx&, Value* a, int)
{
    // The first argument is made a character first, so that its ordinal is looked up. A string
    // holding "5" is then tested as that character and not as the number 5.
    return Value::Bool(SetHas(a[1], ToInt(CoerceTo(types::Char(), a[0]))));
}

// Each entry has the script name, the least and the most arguments, the function and the result
// type. Entries whose function writes to an argument carry one more value. Several names may share
// a function: Pos, PosEx and AnsiPos all run Pos, and only PosEx allows the third argument.
const Builtin kStrings[] = {
    {"IfThen", 2, 3, IfThen, RT::Var},
    {"Copy", 2, 3, Copy, RT::Str}, {"Pos", 2, 3, Pos, RT::Int}, {"PosEx", 2, 3, Pos, RT::Int}, {"AnsiPos", 2, 2, Pos, RT::Int},
    {"Delete", 3, 3, Delete, RT::Void, 1}, {"Insert", 3, 3, Insert, RT::Void, 2},
    {"UpperCase", 1, 1, UpperCase, RT::Str}, {"LowerCase", 1, 1, LowerCase, RT::Str},
    {"AnsiUpperCase", 1, 1, AnsiUpperCase, RT::Str}, {"AnsiLowerCase", 1, 1, AnsiLowerCase, RT::Str}, {"UpCase", 1, 1, UpCase, RT::Arg0},
    {"Trim", 1, 1, Trim, RT::Str}, {"TrimLeft", 1, 1, TrimLeft, RT::Str}, {"TrimRight", 1, 1, TrimRight, RT::Str},
    {"IntToStr", 1, 1, IntToStr, RT::Str}, {"StrToInt", 1, 1, StrToInt, RT::Int}, {"StrToInt64", 1, 1, StrToInt, RT::Int},
    {"StrToIntDef", 2, 2, StrToIntDef, RT::Int}, {"StrToInt64Def", 2, 2, StrToIntDef, RT::Int},
    {"TryStrToInt", 2, 2, TryStrToIntFn, RT::Bool, 2}, {"TryStrToInt64", 2, 2, TryStrToIntFn, RT::Bool, 2},
    {"FloatToStr", 1, 1, FloatToStr, RT::Str}, {"StrToFloat", 1, 1, StrToFloat, RT::Float},
    {"StrToFloatDef", 2, 2, StrToFloatDef, RT::Float}, {"TryStrToFloat", 2, 2, TryStrToFloatFn, RT::Bool, 2},
    {"CurrToStr", 1, 1, CurrToStr, RT::Str}, {"StrToCurr", 1, 1, StrToCurr, RT::Cur},
    {"FormatFloat", 2, 2, FormatFloat, RT::Str}, {"Format", 2, 2, FormatFn, RT::Str}, {"FloatToStrF", 4, 4, FloatToStrF, RT::Str},
    {"QuotedStr", 1, 1, QuotedStr, RT::Str}, {"AnsiQuotedStr", 1, 1, QuotedStr, RT::Str},
    {"StringReplace", 4, 4, StringReplace, RT::Str}, {"IntToHex", 1, 2, IntToHex, RT::Str},
    {"CompareStr", 2, 2, CompareStr, RT::Int}, {"CompareText", 2, 2, CompareText, RT::Int},
    {"AnsiCompareStr", 2, 2, CompareStr, RT::Int}, {"AnsiCompareText", 2, 2, AnsiCompareText, RT::Int},
    {"SameText", 2, 2, SameText, RT::Bool}, {"AnsiSameText", 2, 2, AnsiSameText, RT::Bool}, {"SameStr", 2, 2, SameStr, RT::Bool},
    {"AnsiSameStr", 2, 2, SameStr, RT::Bool},
    {"StringOfChar", 2, 2, StringOfChar, RT::Str}, {"DupeString", 2, 2, DupeString, RT::Str},
    {"ReverseString", 1, 1, ReverseString, RT::Str}, {"AnsiReverseString", 1, 1, ReverseString, RT::Str},
    {"LeftStr", 2, 2, LeftStr, RT::Str}, {"RightStr", 2, 2, RightStr, RT::Str}, {"MidStr", 3, 3, MidStr, RT::Str},
    {"AnsiLeftStr", 2, 2, LeftStr, RT::Str}, {"AnsiRightStr", 2, 2, RightStr, RT::Str}, {"AnsiMidStr", 3, 3, MidStr, RT::Str},
    {"ContainsText", 2, 2, ContainsText, RT::Bool}, {"ContainsStr", 2, 2, ContainsStr, RT::Bool},
    {"AnsiContainsText", 2, 2, ContainsText, RT::Bool}, {"AnsiContainsStr", 2, 2, ContainsStr, RT::Bool},
    {"StartsText", 2, 2, StartsText, RT::Bool}, {"EndsText", 2, 2, EndsText, RT::Bool},
    {"AnsiStartsText", 2, 2, StartsText, RT::Bool}, {"AnsiEndsText", 2, 2, EndsText, RT::Bool},
    {"StartsStr", 2, 2, StartsStr, RT::Bool}, {"EndsStr", 2, 2, EndsStr, RT::Bool},
    {"AnsiStartsStr", 2, 2, StartsStr, RT::Bool}, {"AnsiEndsStr", 2, 2, EndsStr, RT::Bool},
    {"LastDelimiter", 2, 2, LastDelimiter, RT::Int}, {"StrToBool", 1, 1, StrToBool, RT::Bool},
    {"BoolToStr", 1, 2, BoolToStr, RT::Str}, {"IsEmptyStr", 1, 1, IsEmptyStr, RT::Bool},
    {"AnsiReplaceStr", 3, 3, AnsiReplaceStr, RT::Str}, {"AnsiReplaceText", 3, 3, AnsiReplaceText, RT::Str},
    {"ReplaceStr", 3, 3, AnsiReplaceStr, RT::Str}, {"ReplaceText", 3, 3, AnsiReplaceText, RT::Str},
    {"PadLeft", 2, 2, PadLeft, RT::Str}, {"AdjustLineBreaks", 1, 1, AdjustLineBreaks, RT::Str},
    {"IsValidIdent", 1, 1, IsValidIdent, RT::Bool}, {"CharInSet", 2, 2, CharInSet, RT::Bool},
};

} // namespace

void RegisterStringRoutines(std::unordered_map<std::string, const Builtin*>& into)
{
    // The map holds pointers to entries, and kStrings lives as long as the program, so pointers
    // into it stay good.
    AddBuiltins(into, kStrings, std::size(kStrings));
}

} // namespace script
