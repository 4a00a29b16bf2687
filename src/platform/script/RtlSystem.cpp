// Variants, dialogs through the host's hooks, and the library's constants.
#include "Runtime.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace script {

// Provides scripts with message and input dialogs, tests on variants, a few timing routines and
// the predefined constants. Dialog routines go to the hooks set in the runtime and fall back to
// text output or a default answer when no hook is set. Variant routines decide by the type tag of
// the dereferenced value. RegisterSystemRoutines adds the functions to the caller's map, while
// BuiltinConsts builds a separate table of values with their types. Several of those constants are
// numbers that the routines here and the string routines test for, so both sides have to agree.
std::vector<std::string> MonthDayNames(int which);

namespace {

// Without a hook the message goes to the runtime's output with a line break added.
Value ShowMessage(Ctx& c, Value* a, int)
{
    std::string s = ToStr(a[0]);
    if (c.rt->hooks.showMessage) c.rt->hooks.showMessage(s);
    else c.rt->Write(s + "\n");
    return Value();
}
Value MessageDlg(Ctx& c, Value* a, int n)
{
    std::string s = ToStr(a[0]);
    // The default 2 equals mtInformation in BuiltinConsts.
    int type = n > 1 ? int(ToInt(a[1])) : 2;
    int buttons = 0;
    if (n > 2) {
        Value& b = Deref(a[2]);
        // The hook expects one bit per button. The set's first word already has this form, whereas
        // an array literal is folded bit by bit below: mbYes and mbCancel, 0 and 3, give 1 + 8 =
        // 9. A plain number is taken as a finished mask.
        if (b.t == VT::Set && b.h) buttons = int(b.set()->bits[0]);
        else if (b.t == VT::Arr && b.h) for (auto& x : b.arr()->v) buttons |= 1 << ToInt(x);
        else buttons = int(ToInt(b));
    }
    if (c.rt->hooks.messageDlg) return Value::Int(c.rt->hooks.messageDlg(s, type, buttons));
    c.rt->Write(s + "\n");
    // With nobody to ask, the answer is 1, the value of mrOk.
    return Value::Int(1);
}
Value InputBox(Ctx& c, Value* a, int)
{
    std::string v = ToStr(a[2]);
    if (c.rt->hooks.inputQuery && c.rt->hooks.inputQuery(ToStr(a[0]), ToStr(a[1]), v)) return Value::Str(v);
    // The default is read again from the argument, since the hook may have changed v before
    // reporting a cancel.
    return Value::Str(ToStr(a[2]));
}
Value InputQuery(Ctx& c, Value* a, int)
{
    std::string v = ToStr(a[2]);
    if (c.rt->hooks.inputQuery && c.rt->hooks.inputQuery(ToStr(a[0]), ToStr(a[1]), v)) {
        // The caller's variable changes only after the hook has confirmed, so a cancel keeps the
        // old text.
        Deref(a[2]) = Value::Str(v);
        return Value::Bool(true);
    }
    return Value::Bool(false);
}
Value VarToStr(Ctx&, Value* a, int) { return Value::Str(ToStr(a[0])); }
Value VarToStrDef(Ctx&, Value* a, int)
{
    Value& v = Deref(a[0]);
    // Null and unassigned values take the default; an empty string is a real value and is returned
    // as it is.
    return v.t == VT::Null || v.t == VT::Empty ? Value::Str(ToStr(a[1])) : Value::Str(ToStr(v));
}
// Null and Empty are separate states: a variant set to Null is not empty, and an unassigned one is
// not Null.
Value VarIsNull(Ctx&, Value* a, int) { return Value::Bool(Deref(a[0]).t == VT::Null); }
Value VarIsEmpty(Ctx&, Value* a, int) { return Value::Bool(Deref(a[0]).t == VT::Empty); }
Value VarIsClear(Ctx&, Value* a, int) { return Value::Bool(Deref(a[0]).t == VT::Empty); }
Value VarIsArray(Ctx&, Value* a, int) { return Value::Bool(Deref(a[0]).t == VT::Arr); }
// Decides by type alone, so a string of digits is not numeric, and neither are booleans and dates.
Value VarIsNumeric(Ctx&, Value* a, int) { VT t = Deref(a[0]).t; return Value::Bool(t == VT::Int || t == VT::Float || t == VT::Cur); }
Value VarIsStr(Ctx&, Value* a, int) { VT t = Deref(a[0]).t; return Value::Bool(t == VT::Str || t == VT::Char); }
// The codes match the var constants in BuiltinConsts. Integers report 20, which is varInt64 and
// not varInteger. Arrays report 0x200C, which is varArray, 0x2000, plus varVariant, 12.
Value VarType(Ctx&, Value* a, int)
{
    switch (Deref(a[0]).t) {
    case VT::Empty: return Value::Int(0);
    case VT::Null: return Value::Int(1);
    case VT::Int: return Value::Int(20);
    case VT::Float: return Value::Int(5);
    case VT::Cur: return Value::Int(6);
    case VT::Date: return Value::Int(7);
    case VT::Bool: return Value::Int(11);
    case VT::Str: case VT::Char: return Value::Int(256);
    case VT::Arr: return Value::Int(0x200C);
    default: return Value::Int(9);
    }
}
Value NullFn(Ctx&, Value*, int) { return Value::Null(); }
Value Unassigned(Ctx&, Value*, int) { return Value(); }
Value VarArrayOf(Ctx&, Value* a, int)
{
    Value& v = Deref(a[0]);
    // The copy is deep, so later changes to the result do not reach the array that was passed in.
    if (v.t == VT::Arr && v.h) return DeepCopyArray(v.arr());
    return MakeArray({});
}
Value VarArrayHighBound(Ctx&, Value* a, int)
{
    Value& v = Deref(a[0]);
    // An array starting at 1 with three elements gives 1 + 3 - 1 = 3. For a value that is no array
    // the bounds are 0 and -1, so a loop from low to high runs zero times.
    return Value::Int(v.t == VT::Arr && v.h ? v.arr()->low + int64_t(v.arr()->v.size()) - 1 : -1);
}
Value VarArrayLowBound(Ctx&, Value* a, int)
{
    Value& v = Deref(a[0]);
    return Value::Int(v.t == VT::Arr && v.h ? v.arr()->low : 0);
}
Value Sleep(Ctx&, Value* a, int)
{
    // Blocks the calling thread, for at most ten seconds per call; negative times count as zero.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp<int64_t>(ToInt(a[0]), 0, 10000)));
    return Value();
}
Value GetTickCount(Ctx&, Value*, int)
{
    using namespace std::chrono;
    // A steady clock is not moved by changes to the system time. The mask keeps 32 bits, so the
    // count wraps to 0 after about 49.7 days, and just the difference between two readings is
    // meaningful.
    return Value::Int(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() & 0xFFFFFFFF);
}
Value Beep(Ctx&, Value*, int) { return Value(); }
// Raise does not return, so no Value is produced; the script sees an EAbort exception.
Value Abort(Ctx&, Value*, int) { Raise("EAbort", "Operation aborted"); }

// The 4 in the InputQuery row has bit 2 set, marking argument 2 as the one the routine writes
// back.
const Builtin kSystem[] = {
    {"ShowMessage", 1, 1, ShowMessage, RT::Void}, {"MessageDlg", 2, 4, MessageDlg, RT::Int},
    {"InputBox", 3, 3, InputBox, RT::Str}, {"InputQuery", 3, 3, InputQuery, RT::Bool, 4},
    {"VarToStr", 1, 1, VarToStr, RT::Str}, {"VarToStrDef", 2, 2, VarToStrDef, RT::Str},
    {"VarIsNull", 1, 1, VarIsNull, RT::Bool}, {"VarIsEmpty", 1, 1, VarIsEmpty, RT::Bool},
    {"VarIsClear", 1, 1, VarIsClear, RT::Bool}, {"VarIsArray", 1, 1, VarIsArray, RT::Bool},
    {"VarIsNumeric", 1, 1, VarIsNumeric, RT::Bool}, {"VarIsStr", 1, 1, VarIsStr, RT::Bool},
    {"VarType", 1, 1, VarType, RT::Int}, {"Null", 0, 0, NullFn, RT::Var}, {"Unassigned", 0, 0, Unassigned, RT::Var},
    {"VarArrayOf", 1, 1, VarArrayOf, RT::Var}, {"VarArrayHighBound", 2, 2, VarArrayHighBound, RT::Int},
    {"VarArrayLowBound", 2, 2, VarArrayLowBound, RT::Int},
    {"Sleep", 1, 1, Sleep, RT::Void}, {"GetTickCount", 0, 0, GetTickCount, RT::Int},
    {"Beep", 0, 0, Beep, RT::Void}, {"Abort", 0, 0, Abort, RT::Void},
};

} // namespace

void RegisterSystemRoutines(std::unordered_map<std::string, const Builtin*>& into)
{
    AddBuiltins(into, kSystem, std::size(kSystem));
}

const std::unordered_map<std::string, std::pair<Value, TypeP>>& BuiltinConsts()
{
    // The lambda runs once, on the first call, and C++ guarantees that this is thread-safe. Later
    // calls return the same table.
    static const auto table = [] {
        std::unordered_map<std::string, std::pair<Value, TypeP>> m;
        // Names are stored in lower case, so a lookup must lower its key first. Entries written
        // directly into m below have to be spelled in lower case by hand.
        auto i = [&](const char* n, int64_t v, TypeP t = types::Integer()) { m[ToLower(n)] = {Value::Int(v), t}; };
        m["true"] = {Value::Bool(true), types::Boolean()};
        m["false"] = {Value::Bool(false), types::Boolean()};
        i("MaxInt", 2147483647); i("MaxLongInt", 2147483647); i("MinInt", -2147483647 - 1);
        i("MaxSmallInt", 32767); i("MaxByte", 255); i("MaxWord", 65535);
        i("MaxInt64", INT64_MAX, types::Int64()); i("MinInt64", INT64_MIN, types::Int64());
        // StringReplace tests for these two numbers and FloatToStrF switches on the five in the
        // next row.
        i("rfReplaceAll", 0); i("rfIgnoreCase", 1);
        i("ffGeneral", 0); i("ffExponent", 1); i("ffFixed", 2); i("ffNumber", 3); i("ffCurrency", 4);
        i("mtWarning", 0); i("mtError", 1); i("mtInformation", 2); i("mtConfirmation", 3); i("mtCustom", 4);
        // These are element numbers, which MessageDlg uses as bit positions, and not masks
        // themselves.
        i("mbYes", 0); i("mbNo", 1); i("mbOK", 2); i("mbCancel", 3); i("mbAbort", 4); i("mbRetry", 5);
        i("mbIgnore", 6); i("mbAll", 7); i("mbNoToAll", 8); i("mbYesToAll", 9); i("mbHelp", 10);
        i("mrNone", 0); i("mrOk", 1); i("mrCancel", 2); i("mrAbort", 3); i("mrRetry", 4); i("mrIgnore", 5);
        i("mrYes", 6); i("mrNo", 7); i("mrAll", 8); i("mrNoToAll", 9); i("mrYesToAll", 10);
        i("varEmpty", 0); i("varNull", 1); i("varSmallint", 2); i("varInteger", 3); i("varSingle", 4);
        i("varDouble", 5); i("varCurrency", 6); i("varDate", 7); i("varOleStr", 8); i("varBoolean", 11);
        i("varVariant", 12); i("varByte", 17); i("varInt64", 20); i("varString", 256); i("varArray", 0x2000);
        auto setOf = [&](const char* n, std::initializer_list<int> els) {
            // The raw buffer is handed to Value::Heaped and is not released here.
            auto* s = new SetBuf;
            for (int e : els) s->add(e);
            m[ToLower(n)] = {Value::Heaped(VT::Set, s), types::ByteSet()};
        };
        // The elements are the mb numbers above: 0, 1 and 3 are Yes, No and Cancel.
        setOf("mbYesNo", {0, 1}); setOf("mbYesNoCancel", {0, 1, 3}); setOf("mbOKCancel", {2, 3});
        setOf("mbAbortRetryIgnore", {4, 5, 6});
        m["slinebreak"] = {Value::Str("\n"), types::String()};
        m["lineending"] = {Value::Str("\n"), types::String()};
        m["pathdelim"] = {Value::Char('/'), types::Char()};
        m["decimalseparator"] = {Value::Char('.'), types::Char()};
        m["thousandseparator"] = {Value::Char(','), types::Char()};
        m["dateseparator"] = {Value::Char('-'), types::Char()};
        m["timeseparator"] = {Value::Char(':'), types::Char()};
        m["shortdateformat"] = {Value::Str("d/m/y"), types::String()};
        m["longdateformat"] = {Value::Str("dd\" \"mmmm\" \"yyyy"), types::String()};
        m["shorttimeformat"] = {Value::Str("hh:nn"), types::String()};
        m["longtimeformat"] = {Value::Str("hh:nn:ss"), types::String()};
        m["currencystring"] = {Value::Str("$"), types::String()};
        m["nan"] = {Value::Float(std::nan("")), types::Double()};
        m["infinity"] = {Value::Float(HUGE_VAL), types::Double()};
        m["neginfinity"] = {Value::Float(-HUGE_VAL), types::Double()};
        m["maxdouble"] = {Value::Float(1.7976931348623157e308), types::Double()};
        // This is the smallest positive subnormal double, not the most negative number.
        m["mindouble"] = {Value::Float(4.9406564584124654e-324), types::Double()};
        // The table keeps pointers to these types, so they must outlive the lambda. Local objects
        // would leave the pointers dangling.
        static Type nameArrays[4];
        const char* names[] = {"LongMonthNames", "ShortMonthNames", "LongDayNames", "ShortDayNames"};
        for (int k = 0; k < 4; ++k) {
            std::vector<Value> vs;
            // The index k selects the list of names, so its order must match the names array
            // above.
            for (auto& s : MonthDayNames(k)) vs.push_back(Value::Str(s));
            Type& t = nameArrays[k];
            t.k = TK::Array;
            t.isStatic = true;
            t.low = 1;
            // The count has to be taken before vs is moved into MakeArray below. Scripts index
            // these arrays from 1, and the 1 passed to MakeArray must equal the type's low bound.
            t.high = int64_t(vs.size());
            t.elem = types::String();
            m[ToLower(names[k])] = {MakeArray(std::move(vs), true, 1), &t};
        }
        return m;
    }();
    return table;
}

} // namespace script
