// Conversions between values with Delphi's rules, and the operators used when
// static types leave the choice to run time (variants).
#include "Nodes.h"
#include "Runtime.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace script {

// Changes ASCII letters only and leaves other bytes alone, whatever the locale. Routine and global
// lookups lower their names with it.
std::string ToLower(std::string s)
{
    for (auto& c : s) if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return s;
}

// Gives write access to the text, first making sure that this value alone holds the buffer. A
// value of another type is turned into its string form, a missing buffer is created, and a shared
// one is cloned so that other holders don't see the change.
std::string& Value::mutableStr()
{
    if (t != VT::Str) { *this = Value::Str(ToStr(*this)); }
    if (!h) { auto* b = new StrBuf; h = b; return b->s; }
    if (h->refs > 1) {
        auto* b = new StrBuf;
        b->s = static_cast<StrBuf*>(h)->s;
        // The count was above 1, so another holder remains and the old buffer needs no freeing
        // here.
        --h->refs;
        h = b;
    }
    return static_cast<StrBuf*>(h)->s;
}

Value DeepCopyArray(const ArrBuf* a)
{
    auto* n = new ArrBuf;
    n->low = a->low;
    n->isStatic = a->isStatic;
    n->v.reserve(a->v.size());
    // Going through CopyForStore makes the copy recursive for nested static arrays and records,
    // while dynamic arrays inside stay shared.
    for (auto& e : a->v) n->v.push_back(CopyForStore(e));
    return Value::Heaped(VT::Arr, n);
}

// Gives static arrays value semantics on assignment. Records follow the same path, since
// DefaultValue builds them as static buffers; dynamic arrays keep Pascal's reference behaviour and
// share one buffer.
Value CopyForStore(const Value& v)
{
    if (v.t == VT::Arr && v.h && v.arr()->isStatic) return DeepCopyArray(v.arr());
    return v;
}

namespace types {
// Each function returns the address of its own static, built on the first call. Types that name an
// element type, such as ByteSet, get it by calling that type's function, so it exists by then.
#define SIMPLE_TYPE(fn, ...) TypeP fn() { static const Type t = [] { Type x; __VA_ARGS__; return x; }(); return &t; }
SIMPLE_TYPE(Variant, x.k = TK::Variant; x.name = "Variant")
SIMPLE_TYPE(Integer, x.k = TK::Int; x.bits = 32; x.name = "Integer")
SIMPLE_TYPE(Int64, x.k = TK::Int; x.bits = 64; x.name = "Int64")
SIMPLE_TYPE(Byte, x.k = TK::Int; x.bits = 8; x.isUnsigned = true; x.name = "Byte")
SIMPLE_TYPE(Word, x.k = TK::Int; x.bits = 16; x.isUnsigned = true; x.name = "Word")
SIMPLE_TYPE(Cardinal, x.k = TK::Int; x.bits = 32; x.isUnsigned = true; x.name = "Cardinal")
SIMPLE_TYPE(ShortInt, x.k = TK::Int; x.bits = 8; x.name = "ShortInt")
SIMPLE_TYPE(SmallInt, x.k = TK::Int; x.bits = 16; x.name = "SmallInt")
SIMPLE_TYPE(Double, x.k = TK::Float; x.name = "Double")
SIMPLE_TYPE(Single, x.k = TK::Float; x.isSingle = true; x.name = "Single")
SIMPLE_TYPE(Currency, x.k = TK::Cur; x.name = "Currency")
SIMPLE_TYPE(DateTime, x.k = TK::Float; x.isDate = true; x.name = "TDateTime")
SIMPLE_TYPE(Boolean, x.k = TK::Bool; x.name = "Boolean")
SIMPLE_TYPE(Char, x.k = TK::Char; x.name = "Char")
SIMPLE_TYPE(String, x.k = TK::Str; x.name = "string")
SIMPLE_TYPE(Nil, x.k = TK::Nil; x.name = "Pointer")
SIMPLE_TYPE(Void, x.k = TK::Void; x.name = "")
SIMPLE_TYPE(Host, x.k = TK::Host; x.name = "TObject")
SIMPLE_TYPE(ByteSet, x.k = TK::Set; x.elem = Byte(); x.name = "set")
SIMPLE_TYPE(VarArray, x.k = TK::Array; x.elem = Variant(); x.name = "array of const")
#undef SIMPLE_TYPE
bool IsOrdinal(TypeP t) { return t->k == TK::Int || t->k == TK::Char || t->k == TK::Bool || t->k == TK::Enum; }
bool IsNumeric(TypeP t) { return t->k == TK::Int || t->k == TK::Float || t->k == TK::Cur; }
} // namespace types

// The typed forms evaluate to a Value and then convert it, so a value that doesn't fit raises the
// cast error of ToInt, ToFloat or ToBool.
int64_t Expr::evalInt(Ctx& c) { return ToInt(eval(c)); }
double Expr::evalFloat(Ctx& c) { return ToFloat(eval(c)); }
bool Expr::evalBool(Ctx& c) { return ToBool(eval(c)); }
void Expr::assign(Ctx& c, Value v)
{
    // A null ref means the expression has no storage to write to.
    Value* p = ref(c);
    if (!p) Raise("Exception", "Left side cannot be assigned to");
    *p = std::move(v);
}

// Lets printf round to the wanted number of significant digits in exponent form, then lays those
// digits out again in plain or E notation. With precision 15, 1234.5 becomes digits 12345 and
// exponent 3, and the point goes after digit 3 + 1: "1234.5".
std::string FloatToStrG(double d, int precision)
{
    if (std::isnan(d)) return "Nan";
    if (std::isinf(d)) return d > 0 ? "+Inf" : "-Inf";
    // Also catches negative zero, which would otherwise print with a minus sign.
    if (d == 0) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, d);
    // buf: [-]d.ddddde[+-]xx
    std::string s = buf;
    bool neg = s[0] == '-';
    if (neg) s.erase(0, 1);
    size_t e = s.find('e');
    int exp = std::atoi(s.c_str() + e + 1);
    // Skips s[1], the decimal point, to leave the digits alone; the exponent is held separately in
    // exp.
    std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out;
    // With precision 15, 1e15 prints as "1E15" and 0.000001 as "1E-6", while 0.00001 still prints
    // in full.
    if (exp >= precision || exp < -5) {
        out = digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += "E" + std::to_string(exp);
    } else if (exp < 0) {
        // 0.05 has digit 5 and exponent -2, so one zero goes between the point and the digit.
        out = "0." + std::string(size_t(-exp - 1), '0') + digits;
    } else {
        // Trailing zeros were stripped above, so whole numbers get them back: 1200 has digits 12
        // and exponent 3, and two zeros are added.
        if (int(digits.size()) <= exp + 1) out = digits + std::string(size_t(exp + 1 - int(digits.size())), '0');
        else out = digits.substr(0, size_t(exp + 1)) + "." + digits.substr(size_t(exp + 1));
    }
    return neg ? "-" + out : out;
}

// Currency is an integer count of ten-thousandths. 12500 splits into 1 and 2500, and dropping the
// end zeros gives "1.25".
static std::string CurToStr(int64_t c)
{
    bool neg = c < 0;
    uint64_t a = neg ? uint64_t(-c) : uint64_t(c);
    std::string s = std::to_string(a / 10000);
    uint64_t f = a % 10000;
    if (f) {
        char b[8];
        // The padding to four digits keeps the place value: 50 must become 0050 and so "0.005",
        // not "0.5".
        std::snprintf(b, sizeof b, "%04llu", (unsigned long long)f);
        std::string fs = b;
        while (fs.back() == '0') fs.pop_back();
        s += "." + fs;
    }
    return neg ? "-" + s : s;
}

// Reads an optional sign, then an optional base prefix, then digits up to the end of the text:
// "-$1F" gives -31, "&17" gives 15 and "%101" gives 5. Blanks and tabs are allowed only around the
// whole. On failure out is not touched.
static bool ParseInt(const std::string& s0, int64_t& out)
{
    std::string s = s0;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(0, 1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    if (s.empty()) return false;
    size_t i = 0;
    bool neg = false;
    if (s[i] == '-' || s[i] == '+') { neg = s[i] == '-'; ++i; }
    int base = 10;
    // the prefixes Val accepts: $ 0x x hexadecimal, & octal, % binary
    if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) { base = 16; ++i; }
    else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) { base = 16; i += 2; }
    else if (i < s.size() && s[i] == '&') { base = 8; ++i; }
    else if (i < s.size() && s[i] == '%') { base = 2; ++i; }
    // A sign or prefix with no digit after it is not a number.
    if (i >= s.size()) return false;
    uint64_t v = 0;
    for (; i < s.size(); ++i) {
        int d;
        char c = s[i];
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        // Rejects decimal digits too large for the base, such as 8 in octal or 2 in binary.
        if (d >= base) return false;
        v = v * uint64_t(base) + uint64_t(d);
    }
    out = neg ? -int64_t(v) : int64_t(v);
    return true;
}

bool TryStrToInt(const std::string& s, int64_t& out) { return ParseInt(s, out); }

bool TryStrToFloat(const std::string& s0, double& out)
{
    std::string s = s0;
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    if (s.empty()) return false;
    // strtod alone would also take "inf", "nan" and hexadecimal text; this filter keeps those out.
    for (char c : s)
        if (!(std::isdigit((unsigned char)c) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // The whole text must be used up: for "1e" strtod stops at the e, and the result is false
    // although out has been written.
    return end && *end == 0;
}

static const char* VarTypeName(const Value& v)
{
    switch (v.t) {
    case VT::Empty: return "Empty";
    case VT::Null: return "Null";
    case VT::Int: return "Int64";
    case VT::Float: return "Double";
    case VT::Cur: return "Currency";
    case VT::Bool: return "Boolean";
    case VT::Char: case VT::Str: return "String";
    case VT::Date: return "Date";
    default: return "Unknown";
    }
}

// Text that doesn't parse raises EVariantError with a fixed message; other types raise
// EVariantTypeCastError, which names both types.
[[noreturn]] static void CastError(const Value& v, const char* to)
{
    if (v.t == VT::Str || v.t == VT::Char) Raise("EVariantError", "Invalid variant type cast");
    Raise("EVariantTypeCastError", std::string("Could not convert variant of type (") + VarTypeName(v) + ") into type (" + to + ")");
}

// Follows one level of reference, then converts. Empty counts as 0, but Null, arrays and sets
// raise a cast error.
int64_t ToInt(const Value& v0)
{
    const Value& v = v0.t == VT::Ref ? *v0.ref : v0;
    switch (v.t) {
    case VT::Int: case VT::Bool: case VT::Char: return v.i;
    case VT::Float: case VT::Date: {
        // The bound lies just below 2^63, about 9.223e18, because casting a double outside the
        // int64 range is undefined.
        if (std::isnan(v.d) || std::fabs(v.d) > 9.2e18) CastError(v, "Int64");
        // In the default rounding mode ties go to the even number, as with Pascal's Round: 2.5
        // gives 2 and 3.5 gives 4.
        return int64_t(std::nearbyint(v.d));
    }
    case VT::Cur: return int64_t(std::nearbyint(double(v.i) / 10000.0));
    case VT::Empty: return 0;
    case VT::Str: {
        int64_t r;
        if (ParseInt(v.str(), r)) return r;
        CastError(v, "Int64");
    }
    case VT::Host: return int64_t(reinterpret_cast<intptr_t>(v.host));
    default: CastError(v, "Int64");
    }
}

// Unlike ToInt, this refuses host objects: an object has an address but no float value.
double ToFloat(const Value& v0)
{
    const Value& v = v0.t == VT::Ref ? *v0.ref : v0;
    switch (v.t) {
    case VT::Int: case VT::Bool: case VT::Char: return double(v.i);
    case VT::Float: case VT::Date: return v.d;
    case VT::Cur: return double(v.i) / 10000.0;
    case VT::Empty: return 0;
    case VT::Str: {
        double d;
        if (TryStrToFloat(v.str(), d)) return d;
        CastError(v, "Double");
    }
    default: CastError(v, "Double");
    }
}

int64_t ToCur(const Value& v0)
{
    const Value& v = v0.t == VT::Ref ? *v0.ref : v0;
    // Currency and integers skip the trip through double, which is exact only up to 2^53. Other
    // values are rounded to four decimals: 1.23456 gives 12346.
    if (v.t == VT::Cur) return v.i;
    if (v.t == VT::Int) return v.i * 10000;
    return int64_t(std::nearbyint(ToFloat(v) * 10000.0));
}

bool ToBool(const Value& v0)
{
    const Value& v = v0.t == VT::Ref ? *v0.ref : v0;
    switch (v.t) {
    case VT::Bool: case VT::Int: case VT::Char: return v.i != 0;
    case VT::Float: case VT::Date: return v.d != 0;
    case VT::Cur: return v.i != 0;
    case VT::Empty: return false;
    case VT::Str: {
        // Text may be "true" or "false" in any case, or an integer where 0 is false. "1.5" raises
        // a cast error, since ParseInt takes no point.
        std::string l = ToLower(v.str());
        if (l == "true") return true;
        if (l == "false") return false;
        int64_t r;
        if (ParseInt(l, r)) return r != 0;
        CastError(v, "Boolean");
    }
    default: CastError(v, "Boolean");
    }
}

std::string ToStr(const Value& v0)
{
    const Value& v = v0.t == VT::Ref ? *v0.ref : v0;
    switch (v.t) {
    case VT::Str: return v.str();
    case VT::Char: return std::string(1, char(v.i));
    case VT::Int: return std::to_string(v.i);
    case VT::Float: return FloatToStrG(v.d);
    case VT::Cur: return CurToStr(v.i);
    case VT::Bool: return v.i ? "True" : "False";
    case VT::Date: return DateTimeToString(v.d);
    // Null turns into empty text here, though the numeric and Boolean conversions reject it.
    case VT::Empty: case VT::Null: return "";
    default: CastError(v, "String");
    }
}

// Keeps the low bits and reads them back with the type's sign: 300 as Byte gives 44, and 200 as
// ShortInt gives -56.
int64_t WrapInt(TypeP t, int64_t v)
{
    switch (t->bits) {
    case 8: return t->isUnsigned ? int64_t(uint8_t(v)) : int64_t(int8_t(v));
    case 16: return t->isUnsigned ? int64_t(uint16_t(v)) : int64_t(int16_t(v));
    case 32: return t->isUnsigned ? int64_t(uint32_t(v)) : int64_t(int32_t(v));
    default: return v;
    }
}

Value DefaultValue(TypeP t)
{
    if (!t) return Value();
    switch (t->k) {
    case TK::Int: case TK::Enum: return Value::Int(0);
    case TK::Float: return Value::Float(0);
    case TK::Cur: return Value::Cur(0);
    case TK::Bool: return Value::Bool(false);
    case TK::Char: return Value::Char(0);
    case TK::Str: return Value::Str({});
    case TK::Set: return Value::Heaped(VT::Set, new SetBuf);
    case TK::Array:
        if (t->isStatic) {
            auto* a = new ArrBuf;
            a->isStatic = true;
            a->low = t->low;
            // Both bounds are inclusive: array[1..3] gets 3 elements, and low keeps the 1 for
            // indexing.
            a->v.resize(size_t(t->high - t->low + 1));
            for (auto& e : a->v) e = DefaultValue(t->elem);
            return Value::Heaped(VT::Arr, a);
        }
        // A dynamic array starts as nil, an Arr value without a buffer, so code that reads h must
        // allow for null.
        return Value::Heaped(VT::Arr, nullptr);
    case TK::Record: {
        // A record is a static array with one slot per field in declared order; the isStatic mark
        // is what makes CopyForStore copy it on assignment.
        auto* a = new ArrBuf;
        a->isStatic = true;
        for (auto& f : t->fields) a->v.push_back(DefaultValue(f.type));
        return Value::Heaped(VT::Arr, a);
    }
    case TK::Class: case TK::Nil: case TK::Host: case TK::ClassRef: case TK::Proc: return Value::Host(nullptr);
    default: return Value();
    }
}

// Brings a value into the form a variable of type t stores. References are resolved first, so what
// is stored is the value and not a link to another variable; without a type the value passes as it
// is.
Value CoerceTo(TypeP t, Value v)
{
    if (v.t == VT::Ref) v = Value(*v.ref);
    if (!t) return v;
    switch (t->k) {
    case TK::Int: case TK::Enum:
        if (v.t == VT::Int) { if (t->bits < 64) v.i = WrapInt(t, v.i); return v; }
        return Value::Int(WrapInt(t, ToInt(v)));
    case TK::Float:
        // Single is held as a double, so the pass through float drops the extra precision at the
        // time of storing.
        if (v.t == VT::Float) return t->isSingle ? Value::Float(double(float(v.d))) : v;
        return Value::Float(t->isSingle ? double(float(ToFloat(v))) : ToFloat(v));
    case TK::Cur: return Value::Cur(ToCur(v));
    case TK::Bool: return v.t == VT::Bool ? v : Value::Bool(ToBool(v));
    case TK::Char:
        if (v.t == VT::Char) return v;
        // Takes the first byte of the text, or character 0 when it is empty.
        if (v.t == VT::Str) return Value::Char(v.str().empty() ? 0 : (unsigned char)v.str()[0]);
        return Value::Char((unsigned char)ToInt(v));
    case TK::Str:
        if (v.t == VT::Str) return v;
        return Value::Str(ToStr(v));
    case TK::Variant:
        // A variant holds a character as a one-character string.
        if (v.t == VT::Char) return Value::Str(std::string(1, char(v.i)));
        return v;
    case TK::Array:
        if (v.t != VT::Arr) return Value::Heaped(VT::Arr, nullptr);  // nil
        return CopyForStore(v);
    case TK::Record: return CopyForStore(v);
    default: return v;
    }
}

} // namespace script
