// Routines the compiler shapes by the static types of their arguments
// (Length, High, Inc, Ord, WriteLn...) and type casts.
#include "Parser.h"

#include <cmath>
#include <string_view>

namespace script {

// Builds the nodes for built-in routines and type casts, whose result type or behaviour depends on
// the static types of their arguments. callIntrinsic takes a lower-case name, checks the arguments
// while parsing and returns either a constant or a LambdaExpr whose closure does the work at run
// time. When it clears `handled`, the name is not its own and the caller has to resolve it in
// another way. writeCall and the Str routine share the text formatter here, which goes by both the
// static type and the tag of the value.
static std::string WriteText(const Value& v0, TypeP t, int width, int prec, bool hasPrec, bool constSingle = false)
{
    const Value& v = v0.t == VT::Ref ? *v0.ref : v0;
    std::string s;
    if (constSingle && !hasPrec && v.t == VT::Float) {
        // real constants that fit a Single are written with a Single's digits
        s = FloatToStrExp(v.d, 10, 2);
        // A positive number gets a blank where the minus sign would stand, and only then is the
        // width applied.
        if (s[0] != '-') s.insert(0, " ");
        if (width > 0 && int(s.size()) < width) s.insert(0, size_t(width - int(s.size())), ' ');
        return s;
    }
    // An enum value outside its name list matches none of the typed cases and is printed as a
    // number by ToStr. The typed cases skip Variants, whose text comes from ToStr unless a
    // precision was given for a Float.
    if (t->k == TK::Enum && v.t == VT::Int && v.i >= 0 && v.i < int64_t(t->enumNames.size())) s = t->enumNames[size_t(v.i)];
    else if (v.t == VT::Bool && t->k != TK::Variant) s = v.i ? "TRUE" : "FALSE";
    else if (v.t == VT::Float && t->k != TK::Variant) s = WriteFloat(v.d, hasPrec ? width : (width > 0 ? width : -1), hasPrec ? prec : -1);
    else if (v.t == VT::Cur && t->k != TK::Variant) {
        // Currency is held as an integer scaled by 10000, so 12345 is written as 1.2345.
        if (hasPrec) s = WriteFloat(double(v.i) / 10000.0, width, prec);
        else {
            char buf[64];
            std::snprintf(buf, sizeof buf, "% .18E", double(v.i) / 10000.0);
            s = buf;
            // two exponent digits, as the currency writer prints them
            size_t e = s.find('E');
            // The C library may print more than two exponent digits, so the exponent is read back
            // and written again: E+000 becomes E+00.
            int exp = std::atoi(s.c_str() + e + 1);
            char eb[16];
            std::snprintf(eb, sizeof eb, "E%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
            s = s.substr(0, e) + eb;
        }
    } else if (v.t == VT::Float && hasPrec) s = WriteFloat(v.d, width, prec);
    else s = ToStr(v);
    // The width is a minimum: "42" with width 5 gets three blanks in front, and longer text is
    // never cut.
    if (width > 0 && int(s.size()) < width) s.insert(0, size_t(width - int(s.size())), ' ');
    return s;
}

// Parses Write and WriteLn with their own argument syntax, value:width:precision, which parseArgs
// does not know. The parentheses may be missing, in which case WriteLn writes just the line end.
Expr* Parser::writeCall(bool line, const Token& at)
{
    next();
    struct Arg { Expr* e; Expr* w; Expr* p; };
    std::vector<Arg> args;
    if (accept("(")) {
        while (!is(")")) {
            Arg a{parseExpr(), nullptr, nullptr};
            if (accept(":")) {
                a.w = parseExpr();
                if (accept(":")) a.p = parseExpr();
            }
            args.push_back(a);
            if (!accept(",")) break;
        }
        expect(")");
    }
    auto* e = mk<LambdaExpr>();
    e->line = at.line;
    e->col = at.col;
    e->ty = types::Void();
    // The text of all arguments is collected first and written in one call, so if evaluating an
    // argument raises, nothing of this statement is printed.
    e->fn = [args, line](Ctx& c) {
        std::string out;
        for (auto& a : args) {
            Value v = a.e->eval(c);
            int w = a.w ? int(a.w->evalInt(c)) : 0;
            int p = a.p ? int(a.p->evalInt(c)) : 0;
            // True for a constant that survives the trip through float unchanged: 0.5 does, 0.1
            // does not.
            bool single = a.e->isConst() && v.t == VT::Float && double(float(v.d)) == v.d;
            out += WriteText(v, a.e->ty, w, p, a.p != nullptr, single);
        }
        if (line) out += '\n';
        c.rt->Write(out);
        return Value();
    };
    return e;
}

// Parses the parenthesised operand; the type name itself must already have been consumed. The
// conversion runs in a closure chosen by the target kind, and the node takes t as its static type.
Expr* Parser::typeCast(TypeP t, const Token& at)
{
    expect("(");
    Expr* a = parseExpr();
    expect(")");
    auto* e = mk<LambdaExpr>();
    e->line = at.line;
    e->col = at.col;
    e->ty = t;
    TypeP from = a->ty;
    switch (t->k) {
    case TK::Int: case TK::Enum:
        // Only a static Float is refused here. A Variant that holds a real passes this test and is
        // converted by evalInt when it runs.
        if (from->k == TK::Float) errorAt(at, "Illegal type conversion: \"" + from->name + "\" to \"" + t->name + "\"");
        // Int targets go through WrapInt for their own width; an Enum takes the number as it is,
        // with no check against its names.
        e->fn = [a, t](Ctx& c) { return Value::Int(t->k == TK::Int ? WrapInt(t, a->evalInt(c)) : a->evalInt(c)); };
        break;
    case TK::Char:
        // A string gives its first byte, or 0 when empty. Other values keep their low eight bits,
        // so 321 becomes 65.
        e->fn = [a](Ctx& c) {
            Value v = a->eval(c);
            if (v.t == VT::Str) return Value::Char(v.str().empty() ? 0 : (unsigned char)v.str()[0]);
            return Value::Char((unsigned char)ToInt(v));
        };
        break;
    case TK::Bool: e->fn = [a](Ctx& c) { return Value::Bool(a->evalInt(c) != 0); }; break;
    case TK::Str: e->fn = [a](Ctx& c) { return Value::Str(ToStr(a->eval(c))); }; break;
    case TK::Float: e->fn = [a](Ctx& c) { return Value::Float(a->evalFloat(c)); }; break;
    case TK::Cur: e->fn = [a](Ctx& c) { return Value::Cur(ToCur(a->eval(c))); }; break;
    // For the remaining kinds, classes among them, the value is passed on and only the static type
    // changes. Unlike `as`, no class test is made.
    default: e->fn = [a](Ctx& c) { return a->eval(c); }; break;
    }
    return fold(e);
}

// An argument that may name a type instead of holding a value (High(Integer), SizeOf(Double)).
static TypeP TypeArg(Parser&, TypeP t) { return t; }

Expr* Parser::callIntrinsic(const std::string& l, const Token& at, bool* handled)
{
    *handled = true;
    if (l == "write" || l == "writeln") return writeCall(l == "writeln", at);
    // Shared by the branches below: a closure node with result type t, placed at the routine's
    // name for error messages. The closures outlive this call, so they must capture by value.
    auto lambda = [&](TypeP t, std::function<Value(Ctx&)> fn) {
        auto* e = mk<LambdaExpr>();
        e->line = at.line;
        e->col = at.col;
        e->ty = t;
        e->fn = std::move(fn);
        return e;
    };
    // every call of a routine passes here: the lengths settle most names at once
    static constexpr std::string_view names[] = {"length", "high", "low", "setlength", "inc", "dec", "ord", "chr", "succ", "pred",
                                                 "include", "exclude", "assigned", "sizeof", "copy", "concat", "freeandnil", "str", "val", "halt"};
    bool mine = false;
    for (std::string_view n : names)
        if (l.size() == n.size() && std::string_view(l) == n) { mine = true; break; }
    // Without a following parenthesis the name is given back, so it can still be resolved as
    // something else. High and Low go on regardless and stop at the expect for the parenthesis.
    if (!mine || !peek().is("(")) {
        if (!(mine && (l == "high" || l == "low"))) { *handled = false; return nullptr; }
    }
    if (l == "copy") {
        // Copy of a dynamic array; strings go to the routine table
        size_t save = pos_;
        next();
        expect("(");
        Expr* a = parseExpr();
        // Only the parsed argument tells whether this is the array form. If it is not, the
        // position goes back to the routine name, so that the caller can parse the whole call
        // again.
        if (a->ty->k != TK::Array) { pos_ = save; *handled = false; return nullptr; }
        std::vector<Expr*> rest;
        while (accept(",")) rest.push_back(parseExpr());
        expect(")");
        TypeP t = a->ty;
        // A copy of a static array is dynamic, so its type is cloned with isStatic cleared and the
        // low bound set to 0.
        return lambda(t->isStatic ? newType([&] { Type x = *t; x.isStatic = false; x.low = 0; return x; }()) : t, [a, rest](Ctx& c) {
            Value v = a->eval(c);
            if (v.t != VT::Arr || !v.h) return Value::Heaped(VT::Arr, nullptr);
            auto& src = v.arr()->v;
            int64_t from = rest.size() > 0 ? rest[0]->evalInt(c) : 0;
            int64_t n = rest.size() > 1 ? rest[1]->evalInt(c) : int64_t(src.size());
            // The start is clamped first because the count is limited by what remains after it.
            // With 5 elements, Copy(a, 3, 10) gives from = 3 and n = 2. The start counts from 0 in
            // storage, whatever the array's low bound.
            from = std::clamp<int64_t>(from, 0, int64_t(src.size()));
            n = std::clamp<int64_t>(n, 0, int64_t(src.size()) - from);
            std::vector<Value> out;
            for (int64_t i = 0; i < n; ++i) out.push_back(CopyForStore(src[size_t(from + i)]));
            return MakeArray(std::move(out));
        });
    }
    // Consumes the routine name; from here on the current token is the opening parenthesis.
    next();
    if (l == "high" || l == "low") {
        bool isHigh = l == "high";
        expect("(");
        TypeP tt = nullptr;
        // A lone identifier is taken as a type if no symbol has that name or if the symbol is
        // itself a type. A variable named like a type therefore wins and is handled as an
        // expression below.
        if (cur().kind == Tok::Ident && peek().is(")") && !find(std::string(cur().lower))) tt = lookupType(std::string(cur().lower));
        else if (cur().kind == Tok::Ident && peek().is(")")) { const Sym* s = find(std::string(cur().lower)); if (s && s->kind == Sym::TypeName) tt = s->type; }
        if (tt) {
            next();
            expect(")");
            int64_t lo = 0, hi = 0;
            if (tt->k == TK::Int) {
                // Declared bounds go first; otherwise the range follows from the width and sign: 8
                // signed bits give -128..127, 16 unsigned bits 0..65535. An unsigned 64-bit type
                // ends at INT64_MAX, since values are held in an int64_t.
                if (tt->high >= tt->low && tt->high != -1) { lo = tt->low; hi = tt->high; }
                else if (tt->isUnsigned) { lo = 0; hi = tt->bits == 64 ? INT64_MAX : (int64_t(1) << tt->bits) - 1; }
                else { lo = tt->bits == 64 ? INT64_MIN : -(int64_t(1) << (tt->bits - 1)); hi = tt->bits == 64 ? INT64_MAX : (int64_t(1) << (tt->bits - 1)) - 1; }
            } else if (tt->k == TK::Char) { lo = 0; hi = 255; if (tt->high >= tt->low && tt->high > 0) { lo = tt->low; hi = tt->high; } }
            else if (tt->k == TK::Bool) { lo = 0; hi = 1; }
            else if (tt->k == TK::Enum) { lo = tt->low; hi = tt->high; }
            else if (tt->k == TK::Array && tt->isStatic) { lo = tt->low; hi = tt->high; }
            else errorAt(at, "Ordinal type expected");
            TypeP rt = tt->k == TK::Array ? types::Integer() : tt;
            // The constant needs the tag that fits its type, so Char and Bool get their own kind
            // of Value. For an array type the result is an index and typed Integer.
            Value v = tt->k == TK::Char ? Value::Char((unsigned char)(isHigh ? hi : lo)) : tt->k == TK::Bool ? Value::Bool(isHigh) : Value::Int(isHigh ? hi : lo);
            return mk<ConstExpr>(v, rt);
        }
        Expr* a = parseExpr();
        expect(")");
        TypeP t = a->ty;
        // The bounds of a static array are part of its type, so the argument is dropped and never
        // evaluated.
        if (t->k == TK::Array && t->isStatic) return mk<ConstExpr>(Value::Int(isHigh ? t->high : t->low), types::Integer());
        return lambda(types::Int64(), [a, isHigh](Ctx& c) {
            Value v = a->eval(c);
            if (v.t == VT::Arr) {
                // An unallocated array gives High = -1 and Low = 0, so a loop from Low to High
                // does not run at all.
                if (!v.h) return Value::Int(isHigh ? -1 : 0);
                return Value::Int(isHigh ? v.arr()->low + int64_t(v.arr()->v.size()) - 1 : v.arr()->low);
            }
            // Strings are indexed from 1, so High is the length, and an empty string gives 0.
            if (v.t == VT::Str || v.t == VT::Char) return Value::Int(isHigh ? int64_t(ToStr(v).size()) : 1);
            Raise("Exception", "High/Low need an array or a string");
        });
    }
    // The current token is the opening parenthesis, so peek() is the name and peek(2) the closing
    // one. An identifier that is no type is left untouched for the general SizeOf branch.
    if (l == "sizeof" && peek().kind == Tok::Ident && peek(2).is(")")) {
        // SizeOf of a type name
        TypeP tt = lookupType(std::string(peek().lower));
        if (tt) {
            next(); next(); next();
            // Eight bytes is the answer for every kind not listed. A static array of integers is
            // counted in full: ten 32-bit elements give 10 * 32 / 8 = 40.
            int64_t n = 8;
            if (tt->k == TK::Int) n = tt->bits / 8;
            else if (tt->k == TK::Char || tt->k == TK::Bool) n = 1;
            else if (tt->k == TK::Float) n = tt->isSingle ? 4 : 8;
            else if (tt->k == TK::Variant) n = 16;
            else if (tt->k == TK::Array && tt->isStatic && tt->elem && tt->elem->k == TK::Int) n = (tt->high - tt->low + 1) * tt->elem->bits / 8;
            return mk<ConstExpr>(Value::Int(n), types::Integer());
        }
    }
    std::vector<Expr*> args = parseArgs();
    auto need = [&](size_t lo, size_t hi) {
        if (args.size() < lo || args.size() > hi) errorAt(at, "Wrong number of parameters specified for call to \"" + std::string(at.text) + "\"");
    };
    // Must follow a count check, as it indexes args directly. The error points at the argument and
    // not at the routine name.
    auto lval = [&](size_t i) {
        if (!args[i]->isLvalue()) throw CompileError{args[i]->line, args[i]->col, "Variable identifier expected"};
    };
    if (l == "length") {
        need(1, 1);
        Expr* a = args[0];
        if (a->ty->k == TK::Array && a->ty->isStatic) return mk<ConstExpr>(Value::Int(a->ty->high - a->ty->low + 1), types::Integer());
        return fold(lambda(types::Integer(), [a](Ctx& c) {
            // Asking for the storage first avoids copying a whole string or array just to measure
            // it. An expression without storage is evaluated into tmp, which is declared outside
            // the test so that p stays valid.
            Value* p = a->ref(c);
            Value tmp;
            if (!p) { tmp = a->eval(c); p = &tmp; }
            const Value& v = Deref(*p);
            if (v.t == VT::Str) return Value::Int(int64_t(v.str().size()));
            if (v.t == VT::Arr) return Value::Int(v.h ? int64_t(v.arr()->v.size()) : 0);
            if (v.t == VT::Char) return Value::Int(1);
            return Value::Int(int64_t(ToStr(v).size()));
        }));
    }
    if (l == "setlength") {
        // Extra arguments are allowed: each one sizes a further level of a nested array.
        if (args.size() < 2) need(2, 2);
        lval(0);
        Expr* a = args[0];
        std::vector<Expr*> dims(args.begin() + 1, args.end());
        TypeP t = a->ty;
        return lambda(types::Void(), [a, dims, t](Ctx& c) {
            Value& v = Deref(*a->ref(c));
            int64_t n = dims[0]->evalInt(c);
            if (n < 0) n = 0;
            // Only strings are resized in place, through mutableStr. Growth is filled with zero
            // bytes, and a negative length counts as 0.
            if (t->k == TK::Str || (t->k == TK::Variant && v.t == VT::Str)) {
                std::string& s = v.mutableStr();
                s.resize(size_t(n), '\0');
                return Value();
            }
            // a dynamic array gets its own copy, as Delphi does
            std::function<void(Value&, TypeP, size_t)> resize = [&](Value& x, TypeP tt, size_t d) {
                int64_t len = dims[d]->evalInt(c);
                if (len < 0) len = 0;
                auto* na = new ArrBuf;
                if (x.t == VT::Arr && x.h) {
                    auto& old = x.arr()->v;
                    for (size_t i = 0; i < old.size() && int64_t(i) < len; ++i) na->v.push_back(old[i]);
                }
                TypeP et = tt && tt->k == TK::Array ? tt->elem : nullptr;
                while (int64_t(na->v.size()) < len) na->v.push_back(DefaultValue(et));
                // Replaced only after the old elements are copied, because `old` refers into the
                // buffer that x still holds.
                x = Value::Heaped(VT::Arr, na);
                if (d + 1 < dims.size())
                    for (auto& e : na->v) resize(e, et, d + 1);
            };
            resize(v, t, 0);
            return Value();
        });
    }
    if (l == "inc" || l == "dec") {
        need(1, 2);
        lval(0);
        Expr* a = args[0];
        Expr* by = args.size() > 1 ? args[1] : nullptr;
        int64_t sign = l == "inc" ? 1 : -1;
        TypeP t = a->ty;
        // Shortcut for a plain local integer: its slot is changed directly, without the ref, Deref
        // and tag tests of the general path.
        if (dynamic_cast<VarExpr<Where::Local, false>*>(a) && t->k == TK::Int) {
            auto* v = static_cast<VarExpr<Where::Local, false>*>(a);
            return lambda(types::Void(), [v, by, sign, t](Ctx& c) {
                Value& x = v->at(c);
                x.i = WrapInt(t, x.i + sign * (by ? by->evalInt(c) : 1));
                return Value();
            });
        }
        return lambda(types::Void(), [a, by, sign, t](Ctx& c) {
            // The step is evaluated before the address is taken, so code run by the step cannot
            // leave p pointing at storage that has since moved.
            int64_t d = sign * (by ? by->evalInt(c) : 1);
            Value* p = a->ref(c);
            // A target that can be assigned but has no address is read, changed and stored back
            // through assign.
            if (!p) { a->assign(c, Value::Int(ToInt(a->eval(c)) + d)); return Value(); }
            Value& x = Deref(*p);
            // A Char wraps within a byte: 255 plus 1 gives 0. An Int is wrapped to the variable's
            // declared type, while an Int value under another static type uses the full 64 bits.
            if (x.t == VT::Char) x.i = (x.i + d) & 255;
            else if (x.t == VT::Int) x.i = WrapInt(t->k == TK::Int ? t : types::Int64(), x.i + d);
            else x = Value::Int(ToInt(x) + d);
            return Value();
        });
    }
    if (l == "ord") {
        need(1, 1);
        Expr* a = args[0];
        // Only a static String is refused. A Variant may still turn out to hold text at run time,
        // and then the first byte is used, or 0 if it is empty.
        if (a->ty->k == TK::Str) errorAt(at, "Ordinal expression expected");
        return fold(lambda(a->ty->k == TK::Int ? a->ty : types::Integer(), [a](Ctx& c) {
            Value v = a->eval(c);
            if (v.t == VT::Str) return Value::Int(v.str().empty() ? 0 : (unsigned char)v.str()[0]);
            return Value::Int(ToInt(v));
        }));
    }
    if (l == "chr") {
        need(1, 1);
        Expr* a = args[0];
        // The cast keeps the low eight bits, so Chr(321) is the same as Chr(65).
        return fold(lambda(types::Char(), [a](Ctx& c) { return Value::Char((unsigned char)a->evalInt(c)); }));
    }
    if (l == "succ" || l == "pred") {
        need(1, 1);
        Expr* a = args[0];
        int64_t d = l == "succ" ? 1 : -1;
        TypeP t = a->ty;
        // An integer result is widened to Int64 so that the successor of the largest Integer still
        // fits; other kinds keep their type, and the closure returns a value tagged to match.
        return fold(lambda(t->k == TK::Int ? types::Int64() : t, [a, d, t](Ctx& c) {
            int64_t v = a->evalInt(c) + d;
            if (t->k == TK::Char) return Value::Char((unsigned char)v);
            if (t->k == TK::Bool) return Value::Bool(v != 0);
            return Value::Int(v);
        }));
    }
    if (l == "include" || l == "exclude") {
        need(2, 2);
        lval(0);
        Expr *a = args[0], *e = args[1];
        bool inc = l == "include";
        return lambda(types::Void(), [a, e, inc](Ctx& c) {
            Value& s = Deref(*a->ref(c));
            // Works on a fresh buffer and then swaps it in, because other variables may share the
            // old one and must not see the change. A value that is not yet a set contributes no
            // elements.
            auto* n = new SetBuf;
            if (s.t == VT::Set && s.h) std::copy(s.set()->bits, s.set()->bits + 4, n->bits);
            if (inc) n->add(e->evalInt(c)); else n->remove(e->evalInt(c));
            s = Value::Heaped(VT::Set, n);
            return Value();
        });
    }
    if (l == "assigned") {
        need(1, 1);
        Expr* a = args[0];
        return lambda(types::Boolean(), [a](Ctx& c) {
            Value v = a->eval(c);
            // Heap kinds are tested by their pointer. Values with no pointer, such as numbers,
            // count as assigned unless they are Empty or Null.
            if (v.t == VT::Obj || v.t == VT::Arr || v.t == VT::Str) return Value::Bool(v.h != nullptr);
            if (v.t == VT::Host) return Value::Bool(v.host != nullptr);
            return Value::Bool(v.t != VT::Empty && v.t != VT::Null);
        });
    }
    if (l == "sizeof") {
        need(1, 1);
        // Goes by the static type alone; the argument is parsed but never evaluated.
        TypeP t = args[0]->ty;
        int64_t n = 8;
        if (t->k == TK::Int) n = t->bits / 8;
        else if (t->k == TK::Char || t->k == TK::Bool) n = 1;
        else if (t->k == TK::Float) n = t->isSingle ? 4 : 8;
        else if (t->k == TK::Variant) n = 16;
        return mk<ConstExpr>(Value::Int(n), types::Integer());
    }
    if (l == "concat") {
        // Uses the same node as the + operator on strings, so a Concat of constants folds to one
        // constant.
        auto* cat = mk<StrConcat>();
        cat->parts = args;
        return fold(cat);
    }
    if (l == "freeandnil") {
        need(1, 1);
        lval(0);
        Expr* a = args[0];
        return lambda(types::Void(), [a](Ctx& c) {
            Value& v = Deref(*a->ref(c));
            // The object is only marked as freed, so other references to it can still see the
            // flag; the variable itself becomes nil.
            if (v.t == VT::Obj && v.h) v.obj()->freed = true;
            v = Value::Host(nullptr);
            return Value();
        });
    }
    if (l == "val") {
        need(3, 3);
        lval(1);
        lval(2);
        Expr *s = args[0], *v = args[1], *code = args[2];
        // The target's static type decides how the text is read: "1.5" is tried as a real for a
        // Float variable and as an integer for others.
        bool isFloat = v->ty->k == TK::Float;
        return lambda(types::Void(), [s, v, code, isFloat](Ctx& c) {
            std::string text = ToStr(s->eval(c));
            int64_t i = 0;
            double d = 0;
            bool ok = isFloat ? TryStrToFloat(text, d) : TryStrToInt(text, i);
            if (ok) {
                // On success the code is 0. On failure the target keeps its old value and only the
                // code is set.
                v->assign(c, CoerceTo(v->ty, isFloat ? Value::Float(d) : Value::Int(i)));
                code->assign(c, Value::Int(0));
                return Value();
            }
            // the position of the first character that does not belong to the number
            size_t k = 0;
            while (k < text.size() && text[k] == ' ') ++k;
            if (k < text.size() && (text[k] == '-' || text[k] == '+')) ++k;
            while (k < text.size() && (std::isdigit((unsigned char)text[k]) || (isFloat && (text[k] == '.' || text[k] == 'e' || text[k] == 'E')))) ++k;
            // Positions count from 1: for "12x4" the scan stops at k = 2 and the code is 3. If the
            // scan reaches the end although the number was refused, as with a lone "-", the code
            // is the text's length, here 1.
            code->assign(c, Value::Int(int64_t(k == text.size() ? k : k + 1)));
            return Value();
        });
    }
    if (l == "halt") {
        need(0, 1);
        Expr* a = args.empty() ? nullptr : args[0];
        // The return type is spelled out because a body that only throws would be deduced as void,
        // which does not convert to a function returning Value.
        return lambda(types::Void(), [a](Ctx& c) -> Value {
            int code = a ? int(a->evalInt(c)) : 0;
            throw HaltRequest{code};
        });
    }
    if (l == "str") {
        need(2, 2);
        lval(1);
        Expr *a = args[0], *s = args[1];
        return lambda(types::Void(), [a, s](Ctx& c) {
            Value v = a->eval(c);
            // Formats like Write with no width or precision, but constants do not take the short
            // form with a Single's digits, as that flag keeps its default.
            s->assign(c, Value::Str(WriteText(v, a->ty, 0, 0, false)));
            return Value();
        });
    }
    *handled = false;
    (void)TypeArg;
    return nullptr;
}

} // namespace script
