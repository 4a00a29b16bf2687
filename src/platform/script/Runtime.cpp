// Run-time support: exception classes, objects, arrays, the built-in table and
// the variant operators.
#include "Runtime.h"
#include "AnsiText.h"
#include "ExprNodes.h"

#include <cmath>
#include <cstdio>
#include <mutex>

namespace script {

// Supplies what a running script leans on: text output, the ready-made exception classes, object
// and array values, the lookup table of native routines, and operators on values whose types are
// known only at run time. The class and routine tables are built on first use and only read
// afterwards. Errors detected here go through Raise, which looks up a class by name, builds an
// object of it and throws it inside a C++ ScriptError. The binary operators first normalise both
// operands, then choose a rule from the type tags, so the order of their tests decides the result
// type.
Runtime::Runtime() : hooks(DefaultHostHooks()) { stack.resize(1 << 16); }

// A host hook gets the text unconverted; only the stdout fallback turns it into UTF-8. Passing the
// size to fwrite keeps embedded zero bytes.
void Runtime::Write(const std::string& s)
{
    if (hooks.write) {
        hooks.write(s);
        return;
    }
    const std::string out = Utf8FromAnsi(s);
    std::fwrite(out.data(), 1, out.size(), stdout);
}

namespace {
// Classes and types live on the heap, so the raw pointers between them and in byName stay valid
// when the vectors grow or the table is moved.
struct ClassTable {
    std::vector<std::unique_ptr<ClassDef>> owned;
    std::vector<std::unique_ptr<Type>> types;
    std::unordered_map<std::string, const ClassDef*> byName;
    ClassDef* add(const char* name, const char* parent)
    {
        auto c = std::make_unique<ClassDef>();
        c->name = name;
        if (parent) {
            // The parent must already be in the table, or at() throws. Its fields are copied as
            // they stand now, so fields added to it later never reach this class.
            c->parent = byName.at(ToLower(parent));
            c->fields = c->parent->fields;
            c->fieldIndex = c->parent->fieldIndex;
        }
        auto t = std::make_unique<Type>();
        t->k = TK::Class;
        t->name = name;
        t->cls = c.get();
        c->type = t.get();
        types.push_back(std::move(t));
        auto rt = std::make_unique<Type>();
        rt->k = TK::ClassRef;
        rt->name = name;
        rt->cls = c.get();
        c->refType = rt.get();
        types.push_back(std::move(rt));
        ClassDef* p = c.get();
        byName[ToLower(name)] = p;
        owned.push_back(std::move(c));
        return p;
    }
};

const ClassTable& Classes()
{
    static const ClassTable table = [] {
        ClassTable t;
        t.add("TObject", nullptr);
        ClassDef* e = t.add("Exception", "TObject");
        // Both fields must be in place before the loop below copies them into the descendants.
        // Message has to stay in slot 0, where MakeException and ExceptionMessage look for it.
        e->fields.push_back({"Message", types::String()});
        e->fieldIndex["message"] = 0;
        e->fields.push_back({"HelpContext", types::Integer()});
        e->fieldIndex["helpcontext"] = 1;
        // Order matters: a class must come after its parent, as EDivByZero comes after EIntError.
        static const char* const list[][2] = {
            {"EConvertError", "Exception"}, {"EVariantError", "Exception"}, {"EVariantTypeCastError", "EVariantError"}, {"EAbort", "Exception"},
            {"EIntError", "Exception"}, {"EDivByZero", "EIntError"}, {"ERangeError", "EIntError"},
            {"EIntOverflow", "EIntError"}, {"EMathError", "Exception"}, {"EZeroDivide", "EMathError"},
            {"EInvalidOp", "EMathError"}, {"EOverflow", "EMathError"}, {"EUnderflow", "EMathError"},
            {"EAccessViolation", "Exception"}, {"EAbstractError", "Exception"}, {"EInvalidCast", "Exception"}, {"EStackOverflow", "Exception"},
            {"EOutOfMemory", "Exception"}, {"EListError", "Exception"}, {"EStringListError", "Exception"},
            {"EArgumentException", "Exception"}, {"EArgumentOutOfRangeException", "EArgumentException"},
            {"EInOutError", "Exception"}, {"EPropertyError", "Exception"}, {"EComponentError", "Exception"},
            {"EInvalidOperation", "Exception"}, {"EClassNotFound", "Exception"}, {"EInvalidPointer", "Exception"},
            {"ENotSupportedException", "Exception"}, {"EFilerError", "Exception"}, {"EReadError", "EFilerError"},
            {"EWriteError", "EFilerError"}, {"EParserError", "Exception"}, {"EInvalidGraphic", "Exception"},
            {"EDatabaseError", "Exception"}, {"EExternal", "Exception"}, {"EHeapException", "Exception"},
        };
        for (auto& p : list) t.add(p[0], p[1]);
        return t;
    }();
    return table;
}
} // namespace

// The key must already be lower case; an unknown name gives nullptr.
const ClassDef* BuiltinClass(const std::string& lowerName)
{
    auto& m = Classes().byName;
    auto it = m.find(lowerName);
    return it == m.end() ? nullptr : it->second;
}

const ClassDef* ExceptionClass()
{
    static const ClassDef* e = BuiltinClass("exception");
    return e;
}

// Values are created in the order of cls->fields, so a number from fieldIndex also addresses the
// object's slot. The class must not be null.
Value NewObject(const ClassDef* cls)
{
    auto* o = new ObjBuf;
    o->cls = cls;
    o->fields.reserve(cls->fields.size());
    for (auto& f : cls->fields) o->fields.push_back(DefaultValue(f.type));
    return Value::Heaped(VT::Obj, o);
}

// The message overwrites slot 0, so cls should descend from Exception. A class without fields,
// such as TObject, drops the message.
Value MakeException(const ClassDef* cls, const std::string& message)
{
    Value v = NewObject(cls);
    if (!v.obj()->fields.empty()) v.obj()->fields[0] = Value::Str(message);
    return v;
}

void Throw(Value exc)
{
    ScriptError e;
    e.exc = std::move(exc);
    throw e;
}

// An unknown class name falls back to Exception, so the script still gets an error it can catch.
void Raise(const char* className, const std::string& message)
{
    const ClassDef* k = BuiltinClass(ToLower(className));
    Throw(MakeException(k ? k : ExceptionClass(), message));
}

// A value that is not an object, or is an empty reference, is itself converted to text.
std::string ExceptionMessage(const Value& exc)
{
    if (exc.t == VT::Obj && exc.h && !exc.obj()->fields.empty()) return ToStr(exc.obj()->fields[0]);
    return ToStr(exc);
}

std::string ExceptionClassName(const Value& exc)
{
    if (exc.t == VT::Obj && exc.h) return exc.obj()->cls->name;
    return "Exception";
}

Value MakeArray(std::vector<Value> items, bool isStatic, int64_t low)
{
    auto* a = new ArrBuf;
    a->v = std::move(items);
    a->isStatic = isStatic;
    a->low = low;
    return Value::Heaped(VT::Arr, a);
}

// The map stores pointers into the caller's array, which must therefore outlive it. A name added
// twice keeps the later entry.
void AddBuiltins(std::unordered_map<std::string, const Builtin*>& into, const Builtin* table, size_t n)
{
    for (size_t i = 0; i < n; ++i) into[ToLower(table[i].name)] = &table[i];
}

const std::unordered_map<std::string, const Builtin*>& Builtins()
{
    static const auto table = [] {
        std::unordered_map<std::string, const Builtin*> m;
        RegisterStringRoutines(m);
        RegisterMathRoutines(m);
        RegisterDateRoutines(m);
        RegisterSystemRoutines(m);
        return m;
    }();
    return table;
}

// ----- variant operators ----------------------------------------------------------------

static bool IsStrV(const Value& v) { return v.t == VT::Str || v.t == VT::Char; }

// Follows one level of reference and returns a copy, so operators need not handle characters
// separately.
static Value CharAsStr(const Value& v0)
{
    const Value& v = v0.t == VT::Ref ? *v0.ref : v0;
    if (v.t == VT::Char) return Value::Str(std::string(1, char(v.i)));
    return v;
}

Value DynBinary(int op, const Value& a0, const Value& b0)
{
    const Value a = CharAsStr(a0);
    const Value b = CharAsStr(b0);
    // Null wins over every operator, including division by zero and the logical ones.
    if (a.t == VT::Null || b.t == VT::Null) return Value::Null();
    // Only two texts are joined: "1" + "2" gives "12", while "12" + 3 falls through to integer
    // addition and gives 15.
    if (op == OpAdd && IsStrV(a) && IsStrV(b)) return Value::Str(ToStr(a) + ToStr(b));
    // Two Booleans combine logically; any other pair is converted to integers and combined
    // bitwise, so 6 and 3 gives 2.
    if (op == OpAnd || op == OpOr || op == OpXor) {
        if (a.t == VT::Bool && b.t == VT::Bool) {
            bool x = a.i, y = b.i;
            return Value::Bool(op == OpAnd ? (x && y) : op == OpOr ? (x || y) : (x != y));
        }
        int64_t x = ToInt(a), y = ToInt(b);
        return Value::Int(op == OpAnd ? (x & y) : op == OpOr ? (x | y) : (x ^ y));
    }
    if (op == OpIDiv || op == OpMod || op == OpShl || op == OpShr) {
        int64_t x = ToInt(a), y = ToInt(b);
        if ((op == OpIDiv || op == OpMod) && y == 0) Raise("EDivByZero", "Division by zero");
        switch (op) {
        case OpIDiv: return Value::Int(y == -1 ? -x : x / y);
        // The remainder by -1 is always 0, and computing it for the smallest 64-bit integer would
        // be undefined in C++. Otherwise the sign follows x: -7 mod 2 is -1.
        case OpMod: return Value::Int(y == -1 ? 0 : x % y);
        // The count is masked to 0..63, since a larger C++ shift is undefined; 1 shl 65 gives 2.
        // The right shift below fills with zeros, even for negative numbers.
        case OpShl: return Value::Int(int64_t(uint64_t(x) << (y & 63)));
        default: return Value::Int(int64_t(uint64_t(x) >> (y & 63)));
        }
    }
    // Text that does not parse as an integer counts as floating point, which moves the whole
    // operation to doubles.
    auto isFloaty = [](const Value& v) {
        if (v.t == VT::Float || v.t == VT::Date) return true;
        if (v.t == VT::Str) { int64_t i; return !TryStrToInt(v.str(), i); }
        return false;
    };
    // Currency arithmetic stays exact for sums only while neither side is floating; Currency plus
    // Float gives Float.
    bool cur = (a.t == VT::Cur || b.t == VT::Cur) && !isFloaty(a) && !isFloaty(b);
    if (cur && op != OpFDiv) {
        int64_t x = ToCur(a), y = ToCur(b);
        switch (op) {
        case OpAdd: return Value::Cur(x + y);
        case OpSub: return Value::Cur(x - y);
        // Amounts are integers scaled by 10000, so a product carries the scale twice: 1.5 * 2 is
        // 15000 * 20000 / 10000 = 30000, which is 3.
        case OpMul: return Value::Cur(int64_t(std::nearbyint(double(x) * double(y) / 10000.0)));
        default: break;
        }
    }
    // A date plus or minus a number stays a date, but the difference of two dates is a plain
    // Float.
    bool date = (a.t == VT::Date || b.t == VT::Date) && (op == OpAdd || op == OpSub) && !(a.t == VT::Date && b.t == VT::Date && op == OpSub);
    // The / operator always ends here, even for two integers: 7 / 2 gives 3.5. Currency division
    // gives Float too.
    if (op == OpFDiv || isFloaty(a) || isFloaty(b) || cur) {
        double x = ToFloat(a), y = ToFloat(b);
        double r;
        switch (op) {
        case OpAdd: r = x + y; break;
        case OpSub: r = x - y; break;
        case OpMul: r = x * y; break;
        default:
            if (y == 0) {
                // Zero divided by zero raises a different class from any other division by zero.
                if (x == 0) Raise("EInvalidOp", "Invalid floating point operation");
                Raise("EZeroDivide", "Floating point division by zero");
            }
            r = x / y;
        }
        return date ? Value::Date(r) : Value::Float(r);
    }
    // Going through unsigned makes overflow wrap around instead of being undefined: the largest
    // integer plus 1 gives the smallest.
    int64_t x = ToInt(a), y = ToInt(b);
    switch (op) {
    case OpAdd: return Value::Int(int64_t(uint64_t(x) + uint64_t(y)));
    case OpSub: return Value::Int(int64_t(uint64_t(x) - uint64_t(y)));
    default: return Value::Int(int64_t(uint64_t(x) * uint64_t(y)));
    }
}

bool DynCompare(int op, const Value& a0, const Value& b0)
{
    const Value a = CharAsStr(a0);
    const Value b = CharAsStr(b0);
    int r;
    bool objA = a.t == VT::Obj || a.t == VT::Host, objB = b.t == VT::Obj || b.t == VT::Host;
    // Objects compare by identity, with equality and inequality only. A side holding no object
    // counts as a null pointer.
    if (objA || objB) {
        const void* pa = a.t == VT::Obj ? (const void*)a.h : a.t == VT::Host ? (const void*)a.host : nullptr;
        const void* pb = b.t == VT::Obj ? (const void*)b.h : b.t == VT::Host ? (const void*)b.host : nullptr;
        r = pa == pb ? 0 : 1;
        if (op == OpEq) return r == 0;
        if (op == OpNe) return r != 0;
        Raise("EInvalidOp", "Invalid comparison of object references");
    }
    if (a.t == VT::Null || b.t == VT::Null || a.t == VT::Empty || b.t == VT::Empty) {
        bool an = a.t == VT::Null || a.t == VT::Empty, bn = b.t == VT::Null || b.t == VT::Empty;
        if (an && bn) r = 0;
        else if (IsStrV(a) || IsStrV(b)) r = ToStr(a).compare(ToStr(b));
        else r = an ? (ToFloat(b) == 0 && a.t == VT::Empty ? 0 : -1) : (ToFloat(a) == 0 && b.t == VT::Empty ? 0 : 1);
    } else if (IsStrV(a) && IsStrV(b)) {
        r = ToStr(a).compare(ToStr(b));
    } else if ((IsStrV(a) || IsStrV(b)) && (a.t == VT::Bool || b.t == VT::Bool)) {
        int x = ToBool(a) ? 1 : 0, y = ToBool(b) ? 1 : 0;
        r = x - y;
    } else if (a.t == VT::Bool || b.t == VT::Bool) {
        int x = ToBool(a) ? 1 : 0, y = ToBool(b) ? 1 : 0;
        r = x - y;
    } else if (a.t == VT::Int && b.t == VT::Int) {
        // Integers are compared directly because doubles cannot tell neighbours above 2^53 apart.
        r = a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
    } else {
        double x = ToFloat(a), y = ToFloat(b);
        r = x < y ? -1 : x > y ? 1 : 0;
    }
    switch (op) {
    case OpEq: return r == 0;
    case OpNe: return r != 0;
    case OpLt: return r < 0;
    case OpGt: return r > 0;
    case OpLe: return r <= 0;
    default: return r >= 0;
    }
}

// Integer text gives an Int, so "5" becomes -5; other remaining types go through ToFloat. The
// const_cast only satisfies Deref, as the operand is never written.
Value DynNegate(const Value& a0)
{
    const Value& a = Deref(const_cast<Value&>(a0));
    switch (a.t) {
    case VT::Int: return Value::Int(-a.i);
    case VT::Cur: return Value::Cur(-a.i);
    case VT::Float: return Value::Float(-a.d);
    case VT::Date: return Value::Date(-a.d);
    case VT::Null: return a;
    default: {
        int64_t i;
        if (a.t == VT::Str && TryStrToInt(a.str(), i)) return Value::Int(-i);
        return Value::Float(-ToFloat(a));
    }
    }
}

// Booleans flip and Null stays Null; everything else is complemented bitwise, so not 5 gives -6.
Value DynNot(const Value& a0)
{
    const Value& a = Deref(const_cast<Value&>(a0));
    if (a.t == VT::Bool) return Value::Bool(!a.i);
    if (a.t == VT::Null) return a;
    return Value::Int(~ToInt(a));
}

} // namespace script
