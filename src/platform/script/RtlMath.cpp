// Math routines (System and the Math unit).
#include "Runtime.h"

#include <cmath>
#include <ctime>

namespace script {

namespace {

// Implements the numeric builtins that scripts call, such as rounding, logarithms, min and max,
// random numbers and tolerant comparison. A routine receives its arguments in the array a, reads
// them as doubles through F or as integers through ToInt, and hands back a fresh Value. Domain
// errors leave through InvalidOp or Checked as script exceptions. The random routines share one
// piece of state, the seed in the runtime reached through Ctx. The table kMath ties script names
// to these functions, and RegisterMathRoutines adds it to the caller's map.
double F(Value* a, int i) { return ToFloat(a[i]); }
// Follows one reference, then accepts Int, Char and Bool. Currency is left out although it is
// stored as an integer, so Sqr, Max, Min and EnsureRange handle it as a floating point number.
bool IsIntV(const Value& v0) { const Value& v = v0.t == VT::Ref ? *v0.ref : v0; return v.t == VT::Int || v.t == VT::Char || v.t == VT::Bool; }

[[noreturn]] void InvalidOp() { Raise("EInvalidOp", "Invalid floating point operation"); }
// Turns a silent floating point failure into a script exception: Power(-8, 0.5) is NaN and raises
// EInvalidOp, while Exp(1000) is infinite and raises EOverflow.
double Checked(double r)
{
    if (std::isnan(r)) InvalidOp();
    if (std::isinf(r)) Raise("EOverflow", "Floating point overflow");
    return r;
}
// The limit is 2^63, the first double above the int64 range. Converting a larger double or a NaN
// would be undefined behaviour in C++, so the test has to come before the cast. Infinity fails it
// as well.
int64_t ToInt64Checked(double d)
{
    if (std::isnan(d) || std::fabs(d) >= 9.2233720368547758e18) InvalidOp();
    return int64_t(d);
}

// Integers and currency keep their own kind and stay exact; the remaining kinds come back as
// Float.
Value Abs(Ctx&, Value* a, int)
{
    Value& v = Deref(a[0]);
    if (v.t == VT::Int) return Value::Int(v.i < 0 ? -v.i : v.i);
    if (v.t == VT::Cur) return Value::Cur(v.i < 0 ? -v.i : v.i);
    return Value::Float(std::fabs(ToFloat(v)));
}
Value Round(Ctx&, Value* a, int)
{
    Value& v = Deref(a[0]);
    // An integer is returned as it is, because a trip through double would lose digits above 2^53.
    if (v.t == VT::Int) return v;
    if (v.t == VT::Cur) {
        // currency rounds half to even on its exact decimal value
        int64_t q = v.i / 10000, r = v.i % 10000;
        // The stored value is the amount times 10000. 2.5 is 25000, giving q = 2 and r = 5000; q
        // is even, so the result stays 2. 3.5 gives q = 3, which is odd, and goes up to 4.
        // Division truncates toward zero, so negative amounts have a negative r and need the
        // mirrored branch.
        if (r > 5000 || (r == 5000 && (q & 1))) ++q;
        else if (r < -5000 || (r == -5000 && (q & 1))) --q;
        return Value::Int(q);
    }
    // nearbyint follows the current rounding mode, which by default sends ties to the even
    // neighbour, matching the currency branch.
    return Value::Int(ToInt64Checked(std::nearbyint(ToFloat(v))));
}
// Drops the fraction toward zero, so -1.5 gives -1. Floor gives -2 for the same input and Ceil
// gives -1.
Value Trunc(Ctx&, Value* a, int) { return Value::Int(ToInt64Checked(std::trunc(F(a, 0)))); }
Value Ceil(Ctx&, Value* a, int) { return Value::Int(ToInt64Checked(std::ceil(F(a, 0)))); }
Value Floor(Ctx&, Value* a, int) { return Value::Int(ToInt64Checked(std::floor(F(a, 0)))); }
// Unlike Trunc the result stays a Float, so the int64 range check does not apply.
Value Int(Ctx&, Value* a, int) { return Value::Float(std::trunc(F(a, 0))); }
// The fraction keeps the sign of the argument: -1.25 gives -0.25.
Value Frac(Ctx&, Value* a, int) { double d = F(a, 0); return Value::Float(d - std::trunc(d)); }
Value Sqrt(Ctx&, Value* a, int) { double d = F(a, 0); if (d < 0) InvalidOp(); return Value::Float(std::sqrt(d)); }
Value Sqr(Ctx&, Value* a, int)
{
    // Integer kinds are multiplied as integers, so the result is an Int and not a rounded double.
    if (IsIntV(a[0])) { int64_t i = ToInt(a[0]); return Value::Int(i * i); }
    double d = F(a, 0);
    return Value::Float(d * d);
}
Value Power(Ctx&, Value* a, int) { return Value::Float(Checked(std::pow(F(a, 0), F(a, 1)))); }
Value IntPower(Ctx&, Value* a, int) { return Value::Float(std::pow(F(a, 0), double(ToInt(a[1])))); }
Value Exp(Ctx&, Value* a, int) { return Value::Float(Checked(std::exp(F(a, 0)))); }
// Zero is refused together with negative numbers, since its logarithm would be minus infinity.
Value Ln(Ctx&, Value* a, int) { double d = F(a, 0); if (d <= 0) InvalidOp(); return Value::Float(std::log(d)); }
Value Log10(Ctx&, Value* a, int) { double d = F(a, 0); if (d <= 0) InvalidOp(); return Value::Float(std::log10(d)); }
Value Log2(Ctx&, Value* a, int) { double d = F(a, 0); if (d <= 0) InvalidOp(); return Value::Float(std::log2(d)); }
// The base comes first: LogN(2, 8) is log 8 / log 2 = 3.
Value LogN(Ctx&, Value* a, int) { return Value::Float(std::log(F(a, 1)) / std::log(F(a, 0))); }
Value Sin(Ctx&, Value* a, int) { return Value::Float(std::sin(F(a, 0))); }
Value Cos(Ctx&, Value* a, int) { return Value::Float(std::cos(F(a, 0))); }
Value Tan(Ctx&, Value* a, int) { return Value::Float(std::tan(F(a, 0))); }
Value ArcTan(Ctx&, Value* a, int) { return Value::Float(std::atan(F(a, 0))); }
// The y coordinate comes first and x second, as in std::atan2.
Value ArcTan2(Ctx&, Value* a, int) { return Value::Float(std::atan2(F(a, 0), F(a, 1))); }
Value ArcSin(Ctx&, Value* a, int) { return Value::Float(std::asin(F(a, 0))); }
Value ArcCos(Ctx&, Value* a, int) { return Value::Float(std::acos(F(a, 0))); }
Value Hypot(Ctx&, Value* a, int) { return Value::Float(std::hypot(F(a, 0), F(a, 1))); }
Value Pi(Ctx&, Value*, int) { return Value::Float(M_PI); }
Value DegToRad(Ctx&, Value* a, int) { return Value::Float(F(a, 0) * M_PI / 180.0); }
Value RadToDeg(Ctx&, Value* a, int) { return Value::Float(F(a, 0) * 180.0 / M_PI); }
Value Max(Ctx&, Value* a, int)
{
    // Both arguments must be integer kinds for an Int result. Max(3, 2.5) compares as doubles and
    // returns Float 3.0.
    if (IsIntV(a[0]) && IsIntV(a[1])) return Value::Int(std::max(ToInt(a[0]), ToInt(a[1])));
    return Value::Float(std::max(F(a, 0), F(a, 1)));
}
Value Min(Ctx&, Value* a, int)
{
    if (IsIntV(a[0]) && IsIntV(a[1])) return Value::Int(std::min(ToInt(a[0]), ToInt(a[1])));
    return Value::Float(std::min(F(a, 0), F(a, 1)));
}
Value Odd(Ctx&, Value* a, int) { return Value::Bool(ToInt(a[0]) & 1); }
Value Sign(Ctx&, Value* a, int)
{
    double d = F(a, 0);
    return Value::Int(d > 0 ? 1 : d < 0 ? -1 : 0);
}
Value IsNan(Ctx&, Value* a, int) { return Value::Bool(std::isnan(F(a, 0))); }
Value IsInfinite(Ctx&, Value* a, int) { return Value::Bool(std::isinf(F(a, 0))); }
// The second argument is a power of ten, so it may also be positive: RoundTo(1250, 2) divides by
// 100, rounds 12.5 to the even 12 and returns 1200.
Value RoundTo(Ctx&, Value* a, int)
{
    // RoundTo(x, -2) rounds to hundredths, half to even as the FPU does
    double f = std::pow(10.0, double(ToInt(a[1])));
    return Value::Float(std::nearbyint(F(a, 0) / f) * f);
}
Value SimpleRoundTo(Ctx&, Value* a, int n)
{
    int64_t digits = n > 1 ? ToInt(a[1]) : -2;
    double f = std::pow(10.0, double(digits));
    double x = F(a, 0);
    return Value::Float(x < 0 ? -std::floor(-x / f + 0.5) * f : std::floor(x / f + 0.5) * f);
}

// A small generator of our own; sequences are not meant to match any other program's.
uint32_t NextRandom(Ctx& c)
{
    uint32_t& s = c.rt->randSeed;
    s ^= s << 13; s ^= s >> 17; s ^= s << 5;
    // Zero maps to itself under these shifts, so a zero seed would stay zero for good. The
    // replacement also means that the returned number is never 0.
    if (!s) s = 2463534242u;
    return s;
}
Value Random(Ctx& c, Value* a, int n)
{
    // With an argument the result is an integer from 0 to range - 1; without one it is a fraction
    // below 1, as the largest draw is 2^32 - 1. This is why the table lists the result as RT::Var.
    if (n > 0) {
        int64_t range = ToInt(a[0]);
        if (range <= 0) return Value::Int(0);
        return Value::Int(int64_t(NextRandom(c) % uint64_t(range)));
    }
    return Value::Float(double(NextRandom(c)) / 4294967296.0);
}
Value RandomRange(Ctx& c, Value* a, int)
{
    int64_t lo = ToInt(a[0]), hi = ToInt(a[1]);
    // Bounds may come in either order. The lower one is included and the upper one is not, so
    // RandomRange(5, 1) yields 1 to 4. Equal bounds return early, which avoids a modulo by zero.
    if (hi < lo) std::swap(lo, hi);
    if (hi == lo) return Value::Int(lo);
    return Value::Int(lo + int64_t(NextRandom(c) % uint64_t(hi - lo)));
}
// The clock counts whole seconds, so two calls within the same second restart the same sequence.
// Setting the lowest bit keeps the seed from being zero.
Value Randomize(Ctx& c, Value*, int) { c.rt->randSeed = uint32_t(std::time(nullptr)) | 1u; return Value(); }
Value EnsureRange(Ctx&, Value* a, int)
{
    // std::clamp requires that the lower bound does not exceed the upper one. Taking the larger of
    // the two bounds as the upper one ensures that; with reversed bounds, as in EnsureRange(5, 10,
    // 1), the result is the lower bound argument, 10.
    if (IsIntV(a[0])) return Value::Int(std::clamp(ToInt(a[0]), ToInt(a[1]), std::max(ToInt(a[1]), ToInt(a[2]))));
    return Value::Float(std::clamp(F(a, 0), F(a, 1), std::max(F(a, 1), F(a, 2))));
}
Value SameValue(Ctx&, Value* a, int n)
{
    double x = F(a, 0), y = F(a, 1);
    double eps = n > 2 ? F(a, 2) : 0;
    // A missing or zero tolerance is derived from the smaller magnitude, with a floor of 1e-12.
    // Two values near 1000000 may differ by about 1e-6 and still count as the same.
    if (eps == 0) eps = std::max(std::min(std::fabs(x), std::fabs(y)) * 1e-12, 1e-12);
    return Value::Bool(std::fabs(x - y) <= eps);
}
// An explicit tolerance of 0 is taken literally here, whereas SameValue replaces it with its
// default.
Value IsZero(Ctx&, Value* a, int n) { return Value::Bool(std::fabs(F(a, 0)) <= (n > 1 ? F(a, 1) : 1e-12)); }
Value CompareValue(Ctx&, Value* a, int)
{
    double x = F(a, 0), y = F(a, 1);
    return Value::Int(x < y ? -1 : x > y ? 1 : 0);
}
// Both bounds belong to the range.
Value InRange(Ctx&, Value* a, int) { double x = F(a, 0); return Value::Bool(x >= F(a, 1) && x <= F(a, 2)); }

// Each row gives the script name, the least and greatest number of arguments, the function and the
// kind of its result. Routines with an optional argument look at n to see whether it was passed,
// so the limits here and those tests must agree.
const Builtin kMath[] = {
    {"Abs", 1, 1, Abs, RT::Arg0}, {"Round", 1, 1, Round, RT::Int}, {"Trunc", 1, 1, Trunc, RT::Int},
    {"Ceil", 1, 1, Ceil, RT::Int}, {"Floor", 1, 1, Floor, RT::Int}, {"Int", 1, 1, Int, RT::Float},
    {"Frac", 1, 1, Frac, RT::Float}, {"Sqrt", 1, 1, Sqrt, RT::Float}, {"Sqr", 1, 1, Sqr, RT::Arg0},
    {"Power", 2, 2, Power, RT::Float}, {"IntPower", 2, 2, IntPower, RT::Float}, {"Exp", 1, 1, Exp, RT::Float},
    {"Ln", 1, 1, Ln, RT::Float}, {"Log10", 1, 1, Log10, RT::Float}, {"Log2", 1, 1, Log2, RT::Float},
    {"LogN", 2, 2, LogN, RT::Float}, {"Sin", 1, 1, Sin, RT::Float}, {"Cos", 1, 1, Cos, RT::Float},
    {"Tan", 1, 1, Tan, RT::Float}, {"ArcTan", 1, 1, ArcTan, RT::Float}, {"ArcTan2", 2, 2, ArcTan2, RT::Float},
    {"ArcSin", 1, 1, ArcSin, RT::Float}, {"ArcCos", 1, 1, ArcCos, RT::Float}, {"Hypot", 2, 2, Hypot, RT::Float},
    {"Pi", 0, 0, Pi, RT::Float}, {"DegToRad", 1, 1, DegToRad, RT::Float}, {"RadToDeg", 1, 1, RadToDeg, RT::Float},
    {"Max", 2, 2, Max, RT::Arg0}, {"Min", 2, 2, Min, RT::Arg0}, {"Odd", 1, 1, Odd, RT::Bool},
    {"Sign", 1, 1, Sign, RT::Int}, {"IsNan", 1, 1, IsNan, RT::Bool}, {"IsInfinite", 1, 1, IsInfinite, RT::Bool},
    {"RoundTo", 2, 2, RoundTo, RT::Float}, {"SimpleRoundTo", 1, 2, SimpleRoundTo, RT::Float},
    {"Random", 0, 1, Random, RT::Var}, {"RandomRange", 2, 2, RandomRange, RT::Int}, {"Randomize", 0, 0, Randomize, RT::Void},
    {"EnsureRange", 3, 3, EnsureRange, RT::Arg0}, {"SameValue", 2, 3, SameValue, RT::Bool},
    {"IsZero", 1, 2, IsZero, RT::Bool}, {"CompareValue", 2, 2, CompareValue, RT::Int}, {"InRange", 3, 3, InRange, RT::Bool},
};

} // namespace

void RegisterMathRoutines(std::unordered_map<std::string, const Builtin*>& into)
{
    AddBuiltins(into, kMath, std::size(kMath));
}

} // namespace script
