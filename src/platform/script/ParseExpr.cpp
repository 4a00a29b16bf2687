// Expressions: precedence, static typing of operators, constant folding.
#include "Parser.h"

#include <strings.h>
#include <typeinfo>
#include <unordered_map>

namespace script {

// Parses script expressions by recursive descent into typed Expr trees. parseExpr handles
// comparisons, parseSimple additive operators, parseTerm multiplicative ones and parseFactor the
// operands, so each level hands a tighter-binding operand to the one above. Those loops pass most
// operators to binary, which picks a node from the static types of both sides, stamps the
// operator's position on it and gives it to fold. Folding works bottom-up: 2 + 3 * 4 first turns 3
// * 4 into 12, then the sum into 14. convertArg and asArray adapt a finished expression to the
// type its user wants.
static bool IsStrLike(TypeP t) { return t->k == TK::Str || t->k == TK::Char; }
// Kinds compared as plain integers. Char counts here and in IsStrLike too, so the order of the
// tests in binary decides how a Char is treated.
static bool IsIntLike(TypeP t) { return t->k == TK::Int || t->k == TK::Enum || t->k == TK::Char || t->k == TK::Bool; }

namespace {

// Whether a node's operands are all constants, for one kind of node; nullptr
// for kinds that never fold (calls, variables...).
using OperandsConst = bool (*)(Expr*);

// A null operand counts as not constant, so a node with a missing side is left for run time.
bool AllConst(std::initializer_list<Expr*> xs)
{
    for (auto* x : xs)
        if (!x || !x->isConst()) return false;
    return true;
}

// The static_cast is valid only because FindOperandsConst has already matched this exact T by
// dynamic_cast; calling it with another kind of node is undefined behaviour.
template <class T> bool BinaryConst(Expr* e) { auto* n = static_cast<T*>(e); return AllConst({n->a, n->b}); }
template <class T> bool UnaryConst(Expr* e) { return static_cast<T*>(e)->a->isConst(); }

bool ConcatConst(Expr* e)
{
    for (auto* p : static_cast<StrConcat*>(e)->parts)
        if (!p->isConst()) return false;
    return true;
}

// An item is a single element or a range; b is null for a single element and must be constant too
// when present. An empty literal passes as constant.
bool SetConst(Expr* e)
{
    for (auto& [a, b] : static_cast<SetLiteral*>(e)->items)
        if (!a->isConst() || (b && !b->isConst())) return false;
    return true;
}

bool BuiltinConst(Expr* e)
{
    auto* n = static_cast<BuiltinCall*>(e);
    // A routine with any varMask bit set is never folded, whatever its arguments are.
    if (n->b->varMask) return false;
    // The routine tables live as long as the program: whether a routine has
    // effects (or a new result each time) is worked out once for each.
    thread_local std::unordered_map<const Builtin*, bool> pure;
    auto it = pure.find(n->b);
    if (it == pure.end()) {
        // Names whose calls must stay in the program: folding would run them once during parsing
        // and freeze the result. A new routine with effects or a varying result has to be added
        // here, since any name not listed counts as pure. The comparison ignores case.
        static const char* impure[] = {"random", "now", "date", "time", "gettickcount", "randomize", "showmessage",
                                       "messagedlg", "inputbox", "inputquery", "writeln", "write", "sleep"};
        bool p = true;
        for (auto* x : impure)
            if (strcasecmp(n->b->name, x) == 0) p = false;
        it = pure.emplace(n->b, p).first;
    }
    if (!it->second) return false;
    for (auto* a : n->args)
        if (!a->isConst()) return false;
    return true;
}

// The first time a kind of node is met its test is found through the casts;
// after that by the node's type alone.
OperandsConst FindOperandsConst(Expr* e)
{
#define TRY2(T) if (dynamic_cast<T*>(e)) return &BinaryConst<T>;
    TRY2(IntBin<OpAdd>) TRY2(IntBin<OpSub>) TRY2(IntBin<OpMul>) TRY2(IntBin<OpIDiv>) TRY2(IntBin<OpMod>)
    TRY2(IntBin<OpAnd>) TRY2(IntBin<OpOr>) TRY2(IntBin<OpXor>) TRY2(IntBin<OpShl>) TRY2(IntBin<OpShr>)
    TRY2(FloatBin<OpAdd>) TRY2(FloatBin<OpSub>) TRY2(FloatBin<OpMul>) TRY2(FloatBin<OpFDiv>)
    TRY2(IntCmp<OpEq>) TRY2(IntCmp<OpNe>) TRY2(IntCmp<OpLt>) TRY2(IntCmp<OpGt>) TRY2(IntCmp<OpLe>) TRY2(IntCmp<OpGe>)
    TRY2(FloatCmp<OpEq>) TRY2(FloatCmp<OpNe>) TRY2(FloatCmp<OpLt>) TRY2(FloatCmp<OpGt>) TRY2(FloatCmp<OpLe>) TRY2(FloatCmp<OpGe>)
    TRY2(StrCmp) TRY2(DynBin) TRY2(DynCmp) TRY2(BoolAnd) TRY2(BoolOr) TRY2(BoolXor) TRY2(SetBin)
#undef TRY2
#define TRY1(T) if (dynamic_cast<T*>(e)) return &UnaryConst<T>;
    TRY1(IntNeg) TRY1(FloatNeg) TRY1(IntNot) TRY1(BoolNot) TRY1(ToFloatExpr) TRY1(CoerceExpr)
#undef TRY1
    if (dynamic_cast<StrConcat*>(e)) return &ConcatConst;
    if (dynamic_cast<SetLiteral*>(e)) return &SetConst;
    if (dynamic_cast<BuiltinCall*>(e)) return &BuiltinConst;
    return nullptr;
}

} // namespace

// Evaluates a node at parse time when its operands are constants and returns a ConstExpr of the
// same static type; otherwise the node itself comes back. Callers must use the returned pointer,
// as it may be a different node.
Expr* Parser::fold(Expr* e)
{
    if (e->isConst()) return e;
    // Keyed by the type's identity, not its name: hashing and comparing the
    // names of types costs more than the folding itself.
    thread_local std::unordered_map<const std::type_info*, OperandsConst> byKind;
    const std::type_info* kind = &typeid(*e);
    auto it = byKind.find(kind);
    // A kind without a test is cached as nullptr too, so the chain of casts runs at most once per
    // kind and thread.
    if (it == byKind.end()) it = byKind.emplace(kind, FindOperandsConst(e)).first;
    const bool allConst = it->second && it->second(e);
    if (!allConst) return e;
    // The context is bare apart from the stop flag, so a node that needs more of the runtime must
    // not be given an operand test.
    Ctx c;
    std::atomic<bool> stop{false};
    c.stop = &stop;
    try {
        Value v = e->eval(c);
        return mk<ConstExpr>(v, e->ty);
    } catch (ScriptError&) {
        // Keeping the node means that a constant expression which raises, such as a division by
        // zero, fails only if the script reaches it.
        return e;  // reported when it runs
    }
}

// Converts an expression for a store into (or a parameter of) type `want`.
Expr* Parser::convertArg(Expr* e, TypeP want)
{
    if (!want || want->k == TK::Variant || e->ty == want) return e;
    if (want->k == TK::Proc) {
        // A bare routine name has been parsed as a call without arguments. Where a procedural type
        // is wanted, that call is replaced by a constant holding the routine, so it is passed and
        // not run. Calls with arguments, with a self, or to a routine whose level is not 1 stay as
        // they are.
        if (auto* call = As<CallExpr>(e); call && call->args.empty() && !call->self && call->r->level == 1) {
            auto* v = mk<ConstExpr>(Value(), want);
            v->v.t = VT::Proc;
            v->v.proc = call->r;
            return v;
        }
        return e;
    }
    // Only Int is widened; Enum, Char and Bool are not. A constant 3 passed for a Float becomes
    // the constant 3.0 through fold.
    if (want->k == TK::Float && IsIntLike(e->ty) && e->ty->k == TK::Int) return fold(mk<ToFloatExpr>(e));
    // The types differ as pointers here but share a kind, for instance two Int types of different
    // width. They are accepted without a range check at this point.
    if (want->k == TK::Int && e->ty->k == TK::Int) return e;
    if (want->k == TK::Bool && e->ty->k == TK::Bool) return e;
    if (want->k == TK::Float && e->ty->k == TK::Float) return e;
    if (want->k == TK::Str && e->ty->k == TK::Str) return e;
    // a few static mismatches are errors in Pascal; say so at compile time
    auto bad = [&] {
        throw CompileError{e->line, e->col, "Incompatible types: got \"" + (e->ty->name.empty() ? std::string("?") : e->ty->name)
                                            + "\" expected \"" + want->name + "\""};
    };
    if (want->k == TK::Int && (e->ty->k == TK::Float || e->ty->k == TK::Str || e->ty->k == TK::Bool)) bad();
    if (want->k == TK::Str && (e->ty->k == TK::Int || e->ty->k == TK::Float || e->ty->k == TK::Bool)) bad();
    if (want->k == TK::Bool && (e->ty->k == TK::Int || e->ty->k == TK::Str || e->ty->k == TK::Float)) bad();
    if (want->k == TK::Float && e->ty->k == TK::Str) bad();
    return e;
}

// Lowest precedence level. The loop groups to the left, so a = b = c means (a = b) = c, and `a = 1
// and b = 2` needs parentheses, since `and` binds tighter in parseTerm.
Expr* Parser::parseExpr()
{
    Expr* a = parseSimple();
    while (true) {
        // Kept as a reference across next() and used afterwards for the error position, so a token
        // must stay in place while parsing moves on.
        const Token& at = cur();
        int op;
        if (is("=")) op = OpEq; else if (is("<>")) op = OpNe; else if (is("<")) op = OpLt;
        else if (is(">")) op = OpGt; else if (is("<=")) op = OpLe; else if (is(">=")) op = OpGe;
        else if (is("in")) op = OpIn; else if (is("is")) op = OpIs;
        else break;
        next();
        // The right side of `is` is a class name and not an expression, so it is read as an
        // identifier and never reaches binary.
        if (op == OpIs) {
            const Token& ct = cur();
            TypeP t = lookupType(ToLower(ident()));
            if (!t || t->k != TK::Class) errorAt(ct, "Class type expected");
            a = mk<IsExpr>(a, t->cls);
            continue;
        }
        a = binary(op, a, parseSimple(), at);
    }
    return a;
}

// Additive level, also left-grouping: 10 - 4 - 3 is (10 - 4) - 3 = 3. A leading sign is not
// handled here but in parseFactor, so -a * b is read as (-a) * b.
Expr* Parser::parseSimple()
{
    Expr* a = parseTerm();
    while (true) {
        const Token& at = cur();
        int op;
        if (is("+")) op = OpAdd; else if (is("-")) op = OpSub; else if (is("or")) op = OpOr; else if (is("xor")) op = OpXor;
        else break;
        next();
        a = binary(op, a, parseTerm(), at);
    }
    return a;
}

Expr* Parser::parseTerm()
{
    Expr* a = parseFactor();
    while (true) {
        const Token& at = cur();
        int op;
        if (is("*")) op = OpMul; else if (is("/")) op = OpFDiv; else if (is("div")) op = OpIDiv;
        else if (is("mod")) op = OpMod; else if (is("and")) op = OpAnd; else if (is("shl")) op = OpShl;
        else if (is("shr")) op = OpShr; else if (is("as")) op = OpAs;
        else break;
        next();
        // `as` yields the operand's value unchanged under the static type t, with the class tested
        // at run time.
        if (op == OpAs) {
            const Token& ct = cur();
            TypeP t = lookupType(ToLower(ident()));
            if (!t || (t->k != TK::Class && t->k != TK::Host)) errorAt(ct, "Class type expected");
            auto* l = mk<LambdaExpr>();
            l->ty = t;
            const ClassDef* k = t->cls;
            Expr* x = a;
            l->fn = [x, k](Ctx& c) {
                Value v = x->eval(c);
                // A nil reference passes the cast, as does any value that is not an Obj or a
                // target type without a ClassDef. Only a live object of an unrelated class raises.
                if (k && v.t == VT::Obj && v.h && !v.obj()->cls->inherits(k)) Raise("EInvalidCast", "Invalid type cast");
                return v;
            };
            a = l;
            continue;
        }
        a = binary(op, a, parseFactor(), at);
    }
    return a;
}

// Operands and prefix operators. `not` and the signs recurse into this method and so bind tighter
// than any binary operator: not a = b is (not a) = b.
Expr* Parser::parseFactor()
{
    mark();
    const Token& at = cur();
    if (accept("not")) {
        Expr* a = parseFactor();
        if (a->ty->k == TK::Bool) return fold(mk<BoolNot>(a));
        if (a->ty->k == TK::Int) return fold(mk<IntNot>(a, a->ty));
        return mk<DynUnary>(a, true, a->ty);
    }
    if (accept("-")) {
        Expr* a = parseFactor();
        // The result is typed Int64 even for an Integer operand, because negating the lowest
        // Integer, -2147483648, gives 2147483648, which does not fit 32 bits.
        if (a->ty->k == TK::Int) return fold(mk<IntNeg>(a, types::Int64()));
        if (a->ty->k == TK::Float) return fold(mk<FloatNeg>(a));
        return fold(mk<DynUnary>(a, false, a->ty));
    }
    if (accept("+")) return parseFactor();
    // The address sign adds no node: the operand is returned as parsed, and convertArg turns a
    // bare routine name into a procedural value where one is wanted.
    if (accept("@")) return parseFactor();
    // None of the accept calls above matched, so `at` is still the current token.
    switch (at.kind) {
    case Tok::Int: {
        next();
        // The literal's size picks its type: 5 is an Integer, 3000000000 an Int64. That type later
        // steers the result width in binary.
        return mk<ConstExpr>(Value::Int(at.ival), at.ival > INT32_MAX || at.ival < INT32_MIN ? types::Int64() : types::Integer());
    }
    case Tok::Real: next(); return mk<ConstExpr>(Value::Float(at.rval), types::Double());
    case Tok::Str: {
        next();
        // A literal of exactly one character is typed Char, not String. Both kinds count as
        // string-like, so it still concatenates and compares with strings.
        Expr* e = at.text.size() == 1 ? (Expr*)mk<ConstExpr>(Value::Char((unsigned char)at.text[0]), types::Char())
                                      : mk<ConstExpr>(Value::Str(std::string(at.text)), types::String());
        return parsePostfix(e);
    }
    default: break;
    }
    if (accept("(")) {
        Expr* e = parseExpr();
        expect(")");
        return parsePostfix(e);
    }
    if (accept("[")) {
        auto* s = mk<SetLiteral>();
        s->ty = types::ByteSet();
        TypeP elemType = nullptr;
        while (!is("]")) {
            Expr* a = parseExpr();
            Expr* b = nullptr;
            if (accept("..")) b = parseExpr();
            // The first element alone decides the set's type; later elements are not compared with
            // it here. Unless it is an Enum, the literal stays a ByteSet.
            if (!elemType) elemType = a->ty;
            s->items.push_back({a, b});
            if (!accept(",")) break;
        }
        expect("]");
        if (elemType && elemType->k == TK::Enum) {
            Type t;
            t.k = TK::Set;
            t.elem = elemType;
            s->ty = newType(t);
        }
        return s;  // folded where it is used as a set; an argument may take it as an array
    }
    if (accept("nil")) return mk<ConstExpr>(Value::Host(nullptr), types::Nil());
    if (at.kind == Tok::Ident && !isKeyword(at)) return parseDesignator();
    if (at.is("inherited")) return parseDesignator();
    error("Illegal expression: " + (at.kind == Tok::End ? std::string("end of file") : "\"" + std::string(at.text) + "\""));
}

// Builds the node for `a op b`. The tests run from special to general and their order matters:
// sets come before Variants, Variants before the static kinds, and Currency before Float and Int.
// Anything moved up takes cases away from the tests below it.
Expr* Parser::binary(int op, Expr* a, Expr* b, const Token& at)
{
    TypeP ta = a->ty, tb = b->ty;
    // The position is set before folding so that a node left for run time carries the operator's
    // place.
    auto setRes = [&](Expr* e) { e->line = at.line; e->col = at.col; return fold(e); };
    bool var = ta->k == TK::Variant || tb->k == TK::Variant;
    if (op == OpIn) {
        // parseFactor leaves set literals unfolded, so a constant one is folded here to make the
        // shortcut below possible.
        if (As<SetLiteral>(b)) b = fold(b);
        auto* e = mk<InExpr>(a, b);
        if (b->isConst() && static_cast<ConstExpr*>(b)->v.t == VT::Set) {
            e->isConstSet = true;
            const Value& sv = static_cast<ConstExpr*>(b)->v;
            if (sv.h) e->constSet = *sv.set();
            // Copying the set also copied the reference count of the shared buffer; the node's own
            // copy starts again at one.
            e->constSet.refs = 1;
        }
        return setRes(e);
    }
    if (ta->k == TK::Set || tb->k == TK::Set) {
        if (op == OpAdd || op == OpSub || op == OpMul) return setRes(mk<SetBin>(a, b, op, ta->k == TK::Set ? ta : tb));
        if (op == OpEq || op == OpNe || op == OpLe || op == OpGe) return setRes(mk<SetBin>(a, b, op, types::Boolean()));
    }
    // Relies on the six comparison codes lying next to each other in the enum, from OpEq to OpGe.
    if (op >= OpEq && op <= OpGe) {
        if (var) return setRes(mk<DynCmp>(a, b, op));
        // Two Chars are left out on purpose and compared as integers just below, which avoids
        // building strings; 'a' = 'ab' is a string comparison.
        if (IsStrLike(ta) && IsStrLike(tb) && !(ta->k == TK::Char && tb->k == TK::Char)) return setRes(mk<StrCmp>(a, b, op));
        if (IsIntLike(ta) && IsIntLike(tb)) {
            switch (op) {
            case OpEq: return setRes(mk<IntCmp<OpEq>>(a, b));
            case OpNe: return setRes(mk<IntCmp<OpNe>>(a, b));
            case OpLt: return setRes(mk<IntCmp<OpLt>>(a, b));
            case OpGt: return setRes(mk<IntCmp<OpGt>>(a, b));
            case OpLe: return setRes(mk<IntCmp<OpLe>>(a, b));
            default: return setRes(mk<IntCmp<OpGe>>(a, b));
            }
        }
        // Int against Float is compared as Float. Currency is kept out and falls to DynCmp at the
        // end.
        if (types::IsNumeric(ta) && types::IsNumeric(tb) && ta->k != TK::Cur && tb->k != TK::Cur) {
            switch (op) {
            case OpEq: return setRes(mk<FloatCmp<OpEq>>(a, b));
            case OpNe: return setRes(mk<FloatCmp<OpNe>>(a, b));
            case OpLt: return setRes(mk<FloatCmp<OpLt>>(a, b));
            case OpGt: return setRes(mk<FloatCmp<OpGt>>(a, b));
            case OpLe: return setRes(mk<FloatCmp<OpLe>>(a, b));
            default: return setRes(mk<FloatCmp<OpGe>>(a, b));
            }
        }
        if ((IsStrLike(ta) && !IsStrLike(tb) && tb->k != TK::Variant) || (IsStrLike(tb) && !IsStrLike(ta)))
            errorAt(at, "Incompatible types: got \"" + tb->name + "\" expected \"" + ta->name + "\"");
        return setRes(mk<DynCmp>(a, b, op));
    }
    // Flattens a chain of + into one StrConcat, so s + t + u evaluates three parts in one node.
    // The left node is extended in place, so it must not be in use elsewhere. Constants fold only
    // from the left: 'x' + 'y' + s holds 'xy' and s, while s + 'x' + 'y' keeps three parts.
    if (op == OpAdd && !var && IsStrLike(ta) && IsStrLike(tb)) {
        auto* cat = As<StrConcat>(a);
        if (!cat) {
            cat = mk<StrConcat>();
            cat->parts.reserve(2);   // one allocation for the common a + b
            cat->parts.push_back(a);
            cat->line = at.line;
            cat->col = at.col;
        }
        if (auto* rc = As<StrConcat>(b)) for (auto* p : rc->parts) cat->parts.push_back(p);
        else cat->parts.push_back(b);
        return fold(cat);
    }
    if (var) return setRes(mk<DynBin>(a, b, op, types::Variant()));
    if (op == OpAnd || op == OpOr || op == OpXor) {
        if (ta->k == TK::Bool && tb->k == TK::Bool) {
            if (op == OpAnd) return setRes(mk<BoolAnd>(a, b));
            if (op == OpOr) return setRes(mk<BoolOr>(a, b));
            return setRes(mk<BoolXor>(a, b));
        }
        // Two integers make the operator bitwise, and the result is 64 bits wide if either side
        // is. Bool mixed with Int is rejected.
        if (ta->k == TK::Int && tb->k == TK::Int) {
            TypeP t = (ta->bits == 64 || tb->bits == 64) ? types::Int64() : types::Integer();
            if (op == OpAnd) return setRes(mk<IntBin<OpAnd>>(a, b, t));
            if (op == OpOr) return setRes(mk<IntBin<OpOr>>(a, b, t));
            return setRes(mk<IntBin<OpXor>>(a, b, t));
        }
        errorAt(at, "Operator is not overloaded");
    }
    if (op == OpShl || op == OpShr || op == OpIDiv || op == OpMod) {
        if (!(ta->k == TK::Int && tb->k == TK::Int)) errorAt(at, "Operator is not overloaded");
        // Two constants are computed in 64 bits so that 1 shl 40 gives 1099511627776. With a
        // variable Integer on the left the shift stays an Integer. div and mod ignore this and are
        // typed Int64.
        bool wide = ta->bits == 64 || (a->isConst() && b->isConst());
        TypeP t = wide ? types::Int64() : types::Integer();
        if (op == OpShl) return setRes(mk<IntBin<OpShl>>(a, b, t));
        if (op == OpShr) return setRes(mk<IntBin<OpShr>>(a, b, t));
        if (op == OpIDiv) return setRes(mk<IntBin<OpIDiv>>(a, b, types::Int64()));
        return setRes(mk<IntBin<OpMod>>(a, b, types::Int64()));
    }
    if (!types::IsNumeric(ta) || !types::IsNumeric(tb)) {
        if (ta->k == TK::Enum || tb->k == TK::Enum || ta->k == TK::Char || tb->k == TK::Char) errorAt(at, "Operator is not overloaded");
        return setRes(mk<DynBin>(a, b, op, types::Variant()));
    }
    // Currency with Int or Currency stays Currency, while a division or a Float on the other side
    // gives Double.
    if (ta->k == TK::Cur || tb->k == TK::Cur) {
        if (op == OpFDiv || ta->k == TK::Float || tb->k == TK::Float)
            return setRes(mk<DynBin>(a, b, op, types::Double()));
        return setRes(mk<DynBin>(a, b, op, types::Currency()));
    }
    if (op == OpFDiv || ta->k == TK::Float || tb->k == TK::Float) {
        // A date combined with an Int remains a date, so d + 1 is a DateTime. If the other side is
        // of Float kind the result is a Double, and a division is always Double.
        TypeP t = (ta->isDate && tb->k != TK::Float) || (tb->isDate && ta->k != TK::Float) ? types::DateTime() : types::Double();
        if (op == OpAdd) return setRes(mk<FloatBin<OpAdd>>(a, b, t));
        if (op == OpSub) return setRes(mk<FloatBin<OpSub>>(a, b, t));
        if (op == OpMul) return setRes(mk<FloatBin<OpMul>>(a, b, t));
        return setRes(mk<FloatBin<OpFDiv>>(a, b, types::Double()));
    }
    // Int64 even for two Integers, so 2000000000 + 2000000000 has the type to hold 4000000000.
    if (op == OpAdd) return setRes(mk<IntBin<OpAdd>>(a, b, types::Int64()));
    if (op == OpSub) return setRes(mk<IntBin<OpSub>>(a, b, types::Int64()));
    return setRes(mk<IntBin<OpMul>>(a, b, types::Int64()));
}

// Reads the parenthesised list without converting anything; matching arguments to parameter types
// is up to the caller. The loop also accepts a comma just before the closing parenthesis.
std::vector<Expr*> Parser::parseArgs()
{
    std::vector<Expr*> args;
    expect("(");
    if (!is(")")) args.reserve(4);   // most calls take a few: one allocation
    while (!is(")")) {
        args.push_back(parseExpr());
        if (!accept(",")) break;
    }
    expect(")");
    return args;
}

// Reinterprets a literal in brackets as an open array. It works only on the unfolded SetLiteral,
// which is why parseFactor does not fold one; any other expression is returned as it is.
Expr* Parser::asArray(Expr* e)
{
    auto* s = As<SetLiteral>(e);
    if (!s) return e;
    auto* l = mk<LambdaExpr>();
    l->ty = types::VarArray();
    std::vector<Expr*> items;
    for (auto& [a, b] : s->items) items.push_back(a);
    // The item pointers are captured by value because the local vector is gone when the node runs.
    // Each evaluation computes the items in order and makes a new array.
    l->fn = [items](Ctx& c) {
        std::vector<Value> vs;
        vs.reserve(items.size());
        for (auto* x : items) vs.push_back(x->eval(c));
        return MakeArray(std::move(vs));
    };
    return l;
}

} // namespace script
