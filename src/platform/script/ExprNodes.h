/*
 * Defines the tree a compiled script is evaluated from: a node points at its operands and gets its
 * result by evaluating them against the Ctx handed down from its parent. The parent calls eval,
 * evalInt, evalFloat or evalBool according to the form it wants, so typed operators pass plain
 * numbers to each other and box a Value only when eval is asked for. Nodes that stand for storage
 * hand out its address through ref or write through assign. Child pointers are raw and no node
 * here deletes them, so the tree's owner must keep all nodes alive while any can still run.
 */
#pragma once
// Expression nodes. Operators are specialised by the static types of their
// operands, so integer and float code runs on unboxed values; variants fall
// back to the dynamic operators.
#include "Nodes.h"
#include "Runtime.h"

#include <cmath>

namespace script {

// Left unscoped so that the values convert to int: they serve as template arguments (IntBin,
// FloatCmp) and also as the op number that StrCmp, DynCmp, DynBin and SetBin carry at run time.
// Both uses must agree on the numbering.
enum Op : int { OpAdd, OpSub, OpMul, OpFDiv, OpIDiv, OpMod, OpAnd, OpOr, OpXor, OpShl, OpShr,
                OpEq, OpNe, OpLt, OpGt, OpLe, OpGe, OpIn, OpIs, OpAs };

struct ConstExpr final : Expr {
    Value v;
    explicit ConstExpr(Value x, TypeP t) : v(std::move(x)) { ty = t; }
    Value eval(Ctx&) override { return v; }
    // Int, Char and Bool keep their payload in i, so it can be read directly; other tags hold
    // something else and have to go through ToInt.
    int64_t evalInt(Ctx&) override { return v.t == VT::Int || v.t == VT::Char || v.t == VT::Bool ? v.i : ToInt(v); }
    double evalFloat(Ctx&) override { return v.t == VT::Float ? v.d : ToFloat(v); }
    bool evalBool(Ctx&) override { return ToBool(v); }
    bool isConst() const override { return true; }
};

// Where a variable lives: globals, the current frame, or a frame reached by
// static links. Var parameters hold a reference to their argument.
enum class Where : uint8_t { Global, Local, Outer };

// Place and indirection are template arguments, so each instantiation contains just its own access
// path and no run-time test for it.
template <Where W, bool Indirect>
struct VarExpr final : Expr {
    // Gives six consecutive tags from NodeTag::Var on: Outer is 2, so an indirect outer variable
    // gets Var + 2 * 2 + 1 = Var + 5. The five values after Var must stay unused by other tags,
    // and reordering Where changes which access a tag means.
    static constexpr int kTag = int(NodeTag::Var) + int(W) * 2 + int(Indirect);   // one tag for each kind of access
    int tag() const override { return kTag; }
    int slot;
    // How many static links to follow; read only for Where::Outer.
    int hops;
    VarExpr(int s, int h, TypeP t) : slot(s), hops(h) { ty = t; }
    // All reads and writes of the variable go through here, so a var parameter behaves like its
    // argument in each of them.
    inline Value& at(Ctx& c) const
    {
        Value* p;
        if constexpr (W == Where::Global) p = &c.g[slot];
        else if constexpr (W == Where::Local) p = &c.fp->s[slot];
        else {
            // With hops 2 this goes to the frame that encloses the current one, then to the frame
            // enclosing that. The links are not tested for null, so hops must not exceed the
            // nesting depth the routine really has.
            Frame* f = c.fp;
            for (int i = 0; i < hops; ++i) f = f->up;
            p = &f->s[slot];
        }
        // The slot of a var parameter holds only a link. One level is followed, so the link must
        // lead to the argument's storage itself and not to another link.
        if constexpr (Indirect) return *p->ref;
        else return *p;
    }
    Value eval(Ctx& c) override { return at(c); }
    int64_t evalInt(Ctx& c) override
    {
        Value& v = at(c);
        // The static type does not guarantee the tag in the slot, so it is checked before i is
        // read; other tags are converted.
        return v.t == VT::Int ? v.i : ToInt(v);
    }
    double evalFloat(Ctx& c) override
    {
        Value& v = at(c);
        return v.t == VT::Float ? v.d : ToFloat(v);
    }
    bool evalBool(Ctx& c) override
    {
        Value& v = at(c);
        return v.t == VT::Bool ? v.i != 0 : ToBool(v);
    }
    // For a var parameter this is the address of the caller's argument, not of the slot.
    Value* ref(Ctx& c) override { return &at(c); }
    bool isLvalue() const override { return true; }
    // Stores the value as it comes, tag included. Conversion to ty has to happen before the call,
    // as ScriptMethodCall::SetArg does with CoerceTo.
    void assign(Ctx& c, Value v) override { at(c) = std::move(v); }
};

Expr* MakeVarExpr(Where w, bool indirect, int slot, int hops, TypeP t);

// Both operands are evaluated, left first, before the operator is applied. Add, Sub and Mul give
// the full 64-bit result whatever the width of ty; only the shifts look at ty->bits.
template <int O>
struct IntBin final : Expr {
    Expr *a, *b;
    IntBin(Expr* x, Expr* y, TypeP t) : a(x), b(y) { ty = t; }
    int64_t evalInt(Ctx& c) override
    {
        int64_t x = a->evalInt(c), y = b->evalInt(c);
        // Signed overflow is undefined in C++, so the sum is formed in unsigned arithmetic and
        // wraps: the largest int64_t plus 1 gives the smallest. Sub and Mul do the same.
        if constexpr (O == OpAdd) return int64_t(uint64_t(x) + uint64_t(y));
        else if constexpr (O == OpSub) return int64_t(uint64_t(x) - uint64_t(y));
        else if constexpr (O == OpMul) return int64_t(uint64_t(x) * uint64_t(y));
        else if constexpr (O == OpIDiv) { if (!y) Raise("EDivByZero", "Division by zero"); return y == -1 ? -x : x / y; }
        else if constexpr (O == OpMod) { if (!y) Raise("EDivByZero", "Division by zero"); return y == -1 ? 0 : x % y; }
        else if constexpr (O == OpAnd) return x & y;
        else if constexpr (O == OpOr) return x | y;
        else if constexpr (O == OpXor) return x ^ y;
        else if constexpr (O == OpShl) {
            // The mask keeps the count in the range C++ defines: a shift by 65 acts as a shift by
            // 1.
            if (ty->bits == 64) return int64_t(uint64_t(x) << (y & 63));
            // Shifts within 32 bits and sign-extends the result: 1 shl 31 gives -2147483648, and a
            // count of 33 acts as 1.
            return int64_t(int32_t(uint32_t(x) << (y & 31)));
        }
        else return int64_t((ty->bits == 64 ? uint64_t(x) : uint64_t(uint32_t(x))) >> (y & (ty->bits == 64 ? 63 : 31)));
    }
    Value eval(Ctx& c) override { return Value::Int(evalInt(c)); }
    double evalFloat(Ctx& c) override { return double(evalInt(c)); }
};

// The last branch of evalFloat takes every operator but Add, Sub and Mul, so the template must be
// instantiated only with those three and the division.
template <int O>
struct FloatBin final : Expr {
    Expr *a, *b;
    FloatBin(Expr* x, Expr* y, TypeP t) : a(x), b(y) { ty = t; }
    double evalFloat(Ctx& c) override
    {
        double x = a->evalFloat(c), y = b->evalFloat(c);
        if constexpr (O == OpAdd) return x + y;
        else if constexpr (O == OpSub) return x - y;
        else if constexpr (O == OpMul) return x * y;
        else {
            // Also true for -0.0. Division by zero raises instead of yielding an infinity or NaN:
            // 0 / 0 and NaN / 0 raise EInvalidOp, 1 / 0 raises EZeroDivide. A NaN divisor is not
            // equal to 0 and passes through to the result.
            if (y == 0) {
                if (x == 0 || std::isnan(x)) Raise("EInvalidOp", "Invalid floating point operation");
                Raise("EZeroDivide", "Floating point division by zero");
            }
            return x / y;
        }
    }
    Value eval(Ctx& c) override { return Value::Float(evalFloat(c)); }
};

// Any operator outside the five tested ones is taken as OpGe.
template <int O>
struct IntCmp final : Expr {
    Expr *a, *b;
    IntCmp(Expr* x, Expr* y) : a(x), b(y) { ty = types::Boolean(); }
    bool evalBool(Ctx& c) override
    {
        int64_t x = a->evalInt(c), y = b->evalInt(c);
        if constexpr (O == OpEq) return x == y;
        else if constexpr (O == OpNe) return x != y;
        else if constexpr (O == OpLt) return x < y;
        else if constexpr (O == OpGt) return x > y;
        else if constexpr (O == OpLe) return x <= y;
        else return x >= y;
    }
    Value eval(Ctx& c) override { return Value::Bool(evalBool(c)); }
    int64_t evalInt(Ctx& c) override { return evalBool(c); }
};

// Follows the C++ rules for NaN: if either side is NaN, only OpNe is true.
template <int O>
struct FloatCmp final : Expr {
    Expr *a, *b;
    FloatCmp(Expr* x, Expr* y) : a(x), b(y) { ty = types::Boolean(); }
    bool evalBool(Ctx& c) override
    {
        double x = a->evalFloat(c), y = b->evalFloat(c);
        if constexpr (O == OpEq) return x == y;
        else if constexpr (O == OpNe) return x != y;
        else if constexpr (O == OpLt) return x < y;
        else if constexpr (O == OpGt) return x > y;
        else if constexpr (O == OpLe) return x <= y;
        else return x >= y;
    }
    Value eval(Ctx& c) override { return Value::Bool(evalBool(c)); }
    int64_t evalInt(Ctx& c) override { return evalBool(c); }
};

struct StrCmp final : Expr {
    Expr *a, *b;
    int op;
    StrCmp(Expr* x, Expr* y, int o) : a(x), b(y), op(o) { ty = types::Boolean(); }
    bool evalBool(Ctx& c) override;
    Value eval(Ctx& c) override { return Value::Bool(evalBool(c)); }
};

// For operands whose types are not known until run time: both are boxed, and DynCompare decides by
// their tags.
struct DynCmp final : Expr {
    Expr *a, *b;
    int op;
    DynCmp(Expr* x, Expr* y, int o) : a(x), b(y), op(o) { ty = types::Boolean(); }
    bool evalBool(Ctx& c) override { return DynCompare(op, a->eval(c), b->eval(c)); }
    Value eval(Ctx& c) override { return Value::Bool(evalBool(c)); }
};

struct DynBin final : Expr {
    Expr *a, *b;
    int op;
    DynBin(Expr* x, Expr* y, int o, TypeP t) : a(x), b(y), op(o) { ty = t; }
    Value eval(Ctx& c) override { return DynBinary(op, a->eval(c), b->eval(c)); }
};

struct StrConcat final : Expr {
    static constexpr int kTag = int(NodeTag::StrConcat);
    int tag() const override { return kTag; }
    std::vector<Expr*> parts;
    StrConcat() { ty = types::String(); }
    Value eval(Ctx& c) override;
};

// The right side is evaluated only if the left is true, so (i <> 0) and (n div i > 1) does not
// raise for i = 0. BoolOr likewise stops at a true left side.
struct BoolAnd final : Expr {
    Expr *a, *b;
    BoolAnd(Expr* x, Expr* y) : a(x), b(y) { ty = types::Boolean(); }
    bool evalBool(Ctx& c) override { return a->evalBool(c) && b->evalBool(c); }
    Value eval(Ctx& c) override { return Value::Bool(evalBool(c)); }
};
struct BoolOr final : Expr {
    Expr *a, *b;
    BoolOr(Expr* x, Expr* y) : a(x), b(y) { ty = types::Boolean(); }
    bool evalBool(Ctx& c) override { return a->evalBool(c) || b->evalBool(c); }
    Value eval(Ctx& c) override { return Value::Bool(evalBool(c)); }
};
// Unlike And and Or, this needs both sides, so both are evaluated each time.
struct BoolXor final : Expr {
    Expr *a, *b;
    BoolXor(Expr* x, Expr* y) : a(x), b(y) { ty = types::Boolean(); }
    bool evalBool(Ctx& c) override { return a->evalBool(c) != b->evalBool(c); }
    Value eval(Ctx& c) override { return Value::Bool(evalBool(c)); }
};
struct BoolNot final : Expr {
    Expr* a;
    explicit BoolNot(Expr* x) : a(x) { ty = types::Boolean(); }
    bool evalBool(Ctx& c) override { return !a->evalBool(c); }
    Value eval(Ctx& c) override { return Value::Bool(evalBool(c)); }
};
struct IntNot final : Expr {
    Expr* a;
    IntNot(Expr* x, TypeP t) : a(x) { ty = t; }
    // The complement flips all 64 bits, including those above the width of ty, so WrapInt has to
    // bring the result back to that type.
    int64_t evalInt(Ctx& c) override { return WrapInt(ty, ~a->evalInt(c)); }
    Value eval(Ctx& c) override { return Value::Int(evalInt(c)); }
};
struct IntNeg final : Expr {
    Expr* a;
    IntNeg(Expr* x, TypeP t) : a(x) { ty = t; }
    // Subtracting in unsigned arithmetic keeps the smallest int64_t defined: it wraps to itself.
    int64_t evalInt(Ctx& c) override { return int64_t(0 - uint64_t(a->evalInt(c))); }
    double evalFloat(Ctx& c) override { return double(evalInt(c)); }
    Value eval(Ctx& c) override { return Value::Int(evalInt(c)); }
};
struct FloatNeg final : Expr {
    Expr* a;
    explicit FloatNeg(Expr* x) : a(x) { ty = types::Double(); }
    double evalFloat(Ctx& c) override { return -a->evalFloat(c); }
    Value eval(Ctx& c) override { return Value::Float(evalFloat(c)); }
};
struct DynUnary final : Expr {
    Expr* a;
    bool isNot;
    DynUnary(Expr* x, bool n, TypeP t) : a(x), isNot(n) { ty = t; }
    Value eval(Ctx& c) override { return isNot ? DynNot(a->eval(c)) : DynNegate(a->eval(c)); }
};

// Converts an operand to the static type its context needs.
struct ToFloatExpr final : Expr {
    // Asks the operand for evalFloat, so an integer operator below converts its result without
    // building a Value. Line and column are taken from the operand, so the inserted node keeps a
    // source position.
    Expr* a;
    explicit ToFloatExpr(Expr* x) : a(x) { ty = types::Double(); line = x->line; col = x->col; }
    double evalFloat(Ctx& c) override { return a->evalFloat(c); }
    Value eval(Ctx& c) override { return Value::Float(a->evalFloat(c)); }
};
struct CoerceExpr final : Expr {
    Expr* a;
    CoerceExpr(Expr* x, TypeP t) : a(x) { ty = t; line = x->line; col = x->col; }
    Value eval(Ctx& c) override { return CoerceTo(ty, a->eval(c)); }
};

// Set operators, membership and literals.
struct SetLiteral final : Expr {
    static constexpr int kTag = int(NodeTag::SetLiteral);
    int tag() const override { return kTag; }
    std::vector<std::pair<Expr*, Expr*>> items;  // second is nullptr for single elements
    Value eval(Ctx& c) override;
};
struct InExpr final : Expr {
    Expr *a, *b;
    SetBuf constSet;
    // Set this only once constSet is filled: from then on b is no longer evaluated.
    bool isConstSet = false;
    InExpr(Expr* x, Expr* y) : a(x), b(y) { ty = types::Boolean(); }
    bool evalBool(Ctx& c) override
    {
        int64_t e = a->evalInt(c);
        if (isConstSet) return constSet.has(e);
        Value s = b->eval(c);
        // The local s keeps the set alive during the test. A value that is not a set, or a set
        // without a buffer, contains nothing and gives false.
        return s.t == VT::Set && s.h && s.set()->has(e);
    }
    Value eval(Ctx& c) override { return Value::Bool(evalBool(c)); }
};
struct SetBin final : Expr {
    Expr *a, *b;
    int op;
    SetBin(Expr* x, Expr* y, int o, TypeP t) : a(x), b(y), op(o) { ty = t; }
    Value eval(Ctx& c) override;
};

// Indexing.
struct IndexExpr final : Expr {  // arrays, records' fields by index, variants
    Expr *a, *idx;
    IndexExpr(Expr* x, Expr* i, TypeP t) : a(x), idx(i) { ty = t; }
    Value* ref(Ctx& c) override;
    Value eval(Ctx& c) override;
    // The typed reads look at the element in place through ref, which avoids copying a whole Value
    // just to get a number.
    int64_t evalInt(Ctx& c) override { Value* p = ref(c); return p->t == VT::Int ? p->i : ToInt(*p); }
    double evalFloat(Ctx& c) override { Value* p = ref(c); return p->t == VT::Float ? p->d : ToFloat(*p); }
    bool evalBool(Ctx& c) override { Value* p = ref(c); return p->t == VT::Bool ? p->i != 0 : ToBool(*p); }
    bool isLvalue() const override { return true; }
};
struct StrIndexExpr final : Expr {
    Expr *a, *idx;
    StrIndexExpr(Expr* x, Expr* i) : a(x), idx(i) { ty = types::Char(); }
    Value eval(Ctx& c) override { return Value::Char((unsigned char)evalInt(c)); }
    int64_t evalInt(Ctx& c) override;
    // A character can be written only if its string can: s[1] is assignable for a variable s, but
    // not for the result of a call. Writing goes through assign, as this node does not override
    // ref.
    bool isLvalue() const override { return a->isLvalue(); }
    void assign(Ctx& c, Value v) override;
};
struct FieldExpr final : Expr {  // record fields (static index)
    Expr* a;
    int index;
    FieldExpr(Expr* x, int i, TypeP t) : a(x), index(i) { ty = t; }
    Value* ref(Ctx& c) override;
    Value eval(Ctx& c) override { return *ref(c); }
    bool isLvalue() const override { return true; }
};
struct ObjFieldExpr final : Expr {  // fields of script objects
    Expr* a;
    int index;
    ObjFieldExpr(Expr* x, int i, TypeP t) : a(x), index(i) { ty = t; }
    Value* ref(Ctx& c) override;
    Value eval(Ctx& c) override { return *ref(c); }
    int64_t evalInt(Ctx& c) override { Value* p = ref(c); return p->t == VT::Int ? p->i : ToInt(*p); }
    bool isLvalue() const override { return true; }
};

// Calls of script routines.
struct CallExpr final : Expr {
    static constexpr int kTag = int(NodeTag::CallExpr);
    int tag() const override { return kTag; }
    Routine* r = nullptr;
    std::vector<Expr*> args;
    Expr* self = nullptr;          // methods: the object; constructors: nullptr
    const ClassDef* ctorClass = nullptr;  // constructors called on a class
    int linkHops = -1;             // static link: -1 none, else hops from the caller's frame
    bool virtualCall = false;
    Expr* procValue = nullptr;     // calls through a procedural variable
    Value eval(Ctx& c) override;
    // Each evaluator runs the whole call, side effects included, so a parent must use exactly one
    // of them per evaluation.
    int64_t evalInt(Ctx& c) override { Value v = eval(c); return v.t == VT::Int ? v.i : ToInt(v); }
    double evalFloat(Ctx& c) override { Value v = eval(c); return v.t == VT::Float ? v.d : ToFloat(v); }
    bool evalBool(Ctx& c) override { Value v = eval(c); return v.t == VT::Bool ? v.i != 0 : ToBool(v); }
    // The target is passed in rather than taken from r, so the routine that runs can differ from
    // the one the node names.
    Value invoke(Ctx& c, Routine* target, Value selfValue);
    bool isCall() const override { return true; }
};

struct BuiltinCall final : Expr {
    const Builtin* b = nullptr;
    std::vector<Expr*> args;
    Value eval(Ctx& c) override;
    bool isCall() const override { return true; }
};

// Functions and procedures that the compiler shapes itself (Length, Inc, Ord...).
struct LambdaExpr final : Expr {
    std::function<Value(Ctx&)> fn;
    Value eval(Ctx& c) override { return fn(c); }
    bool isCall() const override { return true; }
};

struct IsExpr final : Expr {
    Expr* a;
    const ClassDef* cls;
    IsExpr(Expr* x, const ClassDef* k) : a(x), cls(k) { ty = types::Boolean(); }
    bool evalBool(Ctx& c) override
    {
        Value v = a->eval(c);
        // Tag and buffer are checked before cls is reached, so nil gives false. So does a host
        // object, whose tag is VT::Host.
        return v.t == VT::Obj && v.h && v.obj()->cls->inherits(cls);
    }
    Value eval(Ctx& c) override { return Value::Bool(evalBool(c)); }
};

// Members reached by name at run time: host objects and variants.
struct MemberExpr final : Expr {
    Expr* a;
    // Empty for an index applied to the object itself, Obj[i]; HostGet and HostSet then use the
    // default property.
    std::string name;
    // When this is set, reading goes to HostConstruct and a is not evaluated.
    std::string classRef;    // a host class reached by name: TStringList.Create
    std::vector<Expr*> args;
    bool hasArgs = false;
    bool isIndexed = false;  // Obj.Prop[i]
    Value eval(Ctx& c) override;
    void assign(Ctx& c, Value v) override;
    // Whether the member exists and can be written is known only at run time, so every member
    // counts as assignable here and SetMember raises for one that is not.
    bool isLvalue() const override { return true; }
    bool isCall() const override { return true; }
};

} // namespace script
