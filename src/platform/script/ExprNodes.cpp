// Expression nodes that need more than a line: strings, sets, indexing, calls.
#include "ExprNodes.h"
#include "StmtNodes.h"

namespace script {

// Builds variable nodes and evaluates the expressions that touch strings, sets, storage addresses
// and calls. Evaluation walks a node tree with a shared Ctx, whose value stack, frame pointer and
// depth are changed by a call and put back by FrameGuard, also when an exception passes. A node
// that needs storage first asks its operand for ref(); a null answer means the operand is a
// temporary, which is then evaluated into a local or refused. Failures leave as script exceptions
// through Raise.
Expr* MakeVarExpr(Where w, bool indirect, int slot, int hops, TypeP t)
{
    switch (w) {
    // The two arms create unrelated template types, so one is cast to Expr* to give the
    // conditional a common type.
    case Where::Global: return indirect ? (Expr*)new VarExpr<Where::Global, true>(slot, hops, t) : new VarExpr<Where::Global, false>(slot, hops, t);
    case Where::Local: return indirect ? (Expr*)new VarExpr<Where::Local, true>(slot, hops, t) : new VarExpr<Where::Local, false>(slot, hops, t);
    default: return indirect ? (Expr*)new VarExpr<Where::Outer, true>(slot, hops, t) : new VarExpr<Where::Outer, false>(slot, hops, t);
    }
}

static void AppendValue(std::string& out, const Value& v)
{
    // A Char is added as its single byte, with no temporary string.
    if (v.t == VT::Str) out += v.str();
    else if (v.t == VT::Char) out += char(v.i);
    else out += ToStr(v);
}

Value StrConcat::eval(Ctx& c)
{
    Value first = parts[0]->eval(c);
    // The first part is copied into the buffer that the later parts extend, so 'a', 5 and 'b' give
    // "a5b" without a Value for each partial result.
    std::string s = first.t == VT::Str ? first.str() : ToStr(first);
    for (size_t i = 1; i < parts.size(); ++i) AppendValue(s, parts[i]->eval(c));
    return Value::Str(std::move(s));
}

bool StrCmp::evalBool(Ctx& c)
{
    Value x = a->eval(c), y = b->eval(c);
    std::string xs = x.t == VT::Str ? x.str() : ToStr(x);
    std::string ys = y.t == VT::Str ? y.str() : ToStr(y);
    // The comparison goes byte by byte as unsigned values and respects case: 'Z' (90) sorts before
    // 'a' (97), and a prefix sorts before the longer string.
    int r = xs.compare(ys);
    switch (op) {
    case OpEq: return r == 0;
    case OpNe: return r != 0;
    case OpLt: return r < 0;
    case OpGt: return r > 0;
    case OpLe: return r <= 0;
    default: return r >= 0;
    }
}

Value SetLiteral::eval(Ctx& c)
{
    auto* s = new SetBuf;
    // The buffer goes into a Value before any element is evaluated, so it has an owner if an
    // element expression throws.
    Value r = Value::Heaped(VT::Set, s);
    for (auto& [lo, hi] : items) {
        int64_t a = lo->evalInt(c);
        if (!hi) { s->add(a); continue; }
        int64_t b = hi->evalInt(c);
        // The range is clamped before looping, so huge bounds cost nothing: -3..2 adds 0, 1 and 2,
        // 250..300 stops at 255, and 5..3 adds nothing.
        for (int64_t e = std::max<int64_t>(a, 0); e <= b && e < 256; ++e) s->add(e);
    }
    return r;
}

Value SetBin::eval(Ctx& c)
{
    Value x = a->eval(c), y = b->eval(c);
    // An operand that is no set, or a set without a buffer, counts as the empty set.
    SetBuf empty;
    const SetBuf* sx = x.t == VT::Set && x.h ? x.set() : &empty;
    const SetBuf* sy = y.t == VT::Set && y.h ? y.set() : &empty;
    if (op == OpEq || op == OpNe || op == OpLe || op == OpGe) {
        // For <=, no bit of x may be missing from y: [1, 2] <= [1, 2, 3] holds, the reverse does
        // not. For <> the loop computes equality, and the return negates it.
        bool r = true;
        for (int i = 0; i < 4; ++i) {
            if (op == OpEq || op == OpNe) r = r && sx->bits[i] == sy->bits[i];
            else if (op == OpLe) r = r && (sx->bits[i] & ~sy->bits[i]) == 0;
            else r = r && (sy->bits[i] & ~sx->bits[i]) == 0;
        }
        return Value::Bool(op == OpNe ? !r : r);
    }
    auto* s = new SetBuf;
    for (int i = 0; i < 4; ++i) {
        if (op == OpAdd) s->bits[i] = sx->bits[i] | sy->bits[i];
        else if (op == OpSub) s->bits[i] = sx->bits[i] & ~sy->bits[i];
        else s->bits[i] = sx->bits[i] & sy->bits[i];
    }
    return Value::Heaped(VT::Set, s);
}

[[noreturn]] static void RangeError() { Raise("ERangeError", "Range check error"); }

// Finds the element's address by subtracting the array's lower bound: with low = 1, index 3 is
// v[2]. The result points into the array's own storage, so it holds only while that storage stays
// in place.
Value* IndexExpr::ref(Ctx& c)
{
    Value* base = a->ref(c);
    Value tmp;
    if (!base) { tmp = a->eval(c); base = &tmp; }
    Value& arrv = Deref(*base);
    int64_t i = idx->evalInt(c);
    if (arrv.t != VT::Arr || !arrv.h) RangeError();
    ArrBuf* arr = arrv.arr();
    int64_t k = i - arr->low;
    if (k < 0 || k >= int64_t(arr->v.size())) RangeError();
    // a temporary array dies with this call, so only stored arrays hand out addresses
    if (base == &tmp) Raise("Exception", "Cannot take the address of a temporary array element");
    return &arr->v[size_t(k)];
}

Value IndexExpr::eval(Ctx& c)
{
    Value* base = a->ref(c);
    Value tmp;
    if (!base) { tmp = a->eval(c); base = &tmp; }
    Value& arrv = Deref(*base);
    int64_t i = idx->evalInt(c);
    // Strings count from 1, so index 1 reads byte 0, and index 0 is a range error.
    if (arrv.t == VT::Str) {
        const std::string& s = arrv.str();
        if (i < 1 || i > int64_t(s.size())) RangeError();
        return Value::Char((unsigned char)s[size_t(i - 1)]);
    }
    if (arrv.t != VT::Arr || !arrv.h) RangeError();
    ArrBuf* arr = arrv.arr();
    int64_t k = i - arr->low;
    if (k < 0 || k >= int64_t(arr->v.size())) RangeError();
    return arr->v[size_t(k)];
}

int64_t StrIndexExpr::evalInt(Ctx& c)
{
    Value* p = a->ref(c);
    Value tmp;
    if (!p) { tmp = a->eval(c); p = &tmp; }
    const Value& v = Deref(*p);
    int64_t i = idx->evalInt(c);
    // A Char acts as a string of length one, so index 1 yields its own code.
    if (v.t == VT::Char && i == 1) return v.i;
    const std::string& s = v.str();
    if (i < 1 || i > int64_t(s.size())) RangeError();
    return (unsigned char)s[size_t(i - 1)];
}

// Writes one byte in place. It needs a stored string, since a change to a temporary would be lost.
// The range check comes before the new value is converted to a Char.
void StrIndexExpr::assign(Ctx& c, Value v)
{
    Value* p = a->ref(c);
    if (!p) Raise("Exception", "Left side cannot be assigned to");
    int64_t i = idx->evalInt(c);
    std::string& s = Deref(*p).mutableStr();
    if (i < 1 || i > int64_t(s.size())) RangeError();
    s[size_t(i - 1)] = char(ToInt(CoerceTo(types::Char(), std::move(v))));
}

Value* FieldExpr::ref(Ctx& c)
{
    Value* base = a->ref(c);
    if (!base) Raise("Exception", "Record value has no address");
    Value& rv = Deref(*base);
    // A record uses the same buffer type as an array, one slot per field. The index is not checked
    // here, so it must come from the layout of this record's type.
    return &rv.arr()->v[size_t(index)];
}

Value* ObjFieldExpr::ref(Ctx& c)
{
    Value* base = a->ref(c);
    Value tmp;
    if (!base) { tmp = a->eval(c); base = &tmp; }
    Value& ov = Deref(*base);
    if (ov.t != VT::Obj || !ov.h) Raise("EAccessViolation", "Access violation");
    // the object outlives a temporary reference to it: it is held elsewhere or leaks until freed
    return &ov.obj()->fields[size_t(index)];
}

namespace {
// Undoes a call on every way out of invoke(). It clears the slots so that they release what they
// hold, then gives the stack space back and restores the caller's frame.
struct FrameGuard {
    Ctx& c;
    Value* base;
    int n;
    Frame* saved;
    ~FrameGuard()
    {
        for (int i = 0; i < n; ++i) base[i].clear();
        c.sp = base;
        c.fp = saved;
        --c.depth;
    }
};
} // namespace

Value CallExpr::eval(Ctx& c)
{
    Value selfValue;
    Routine* target = r;
    if (procValue) {
        Value p = procValue->eval(c);
        if (p.t == VT::Ref) p = Value(*p.ref);
        if (p.t != VT::Proc || !p.proc) Raise("EAccessViolation", "Access violation: call of an unassigned procedure variable");
        // The target is known only now, so its parameter count is checked here; too few arguments
        // are caught in invoke(), where defaults can fill in.
        target = const_cast<Routine*>(static_cast<const Routine*>(p.proc));
        if (args.size() > target->params.size()) Raise("Exception", "Wrong number of parameters for '" + target->name + "'");
        return invoke(c, target, Value());
    }
    if (ctorClass) {
        selfValue = NewObject(ctorClass);
    } else if (self) {
        selfValue = self->eval(c);
        if (selfValue.t == VT::Ref) selfValue = Value(*selfValue.ref);
        if (selfValue.t != VT::Obj || !selfValue.h) {
            // A class method may run without an object; other methods need one.
            if (!r->isClassMethod) Raise("EAccessViolation", "Access violation");
        } else if (virtualCall) {
            // The override is looked up by lower-case name in the object's run-time class; if none
            // is found, the statically chosen routine runs.
            if (Routine* o = selfValue.obj()->cls->findMethod(ToLower(r->name))) target = o;
        }
    }
    Value res = invoke(c, target, selfValue);
    // A constructor call yields the new object, whatever the routine itself returned.
    if (ctorClass) return selfValue;
    return res;
}

// Runs the target in n fresh slots at the top of the value stack: arguments first, then defaults
// for the other slots, then self, then the body. Slot 0 holds the result when the routine has one.
Value CallExpr::invoke(Ctx& c, Routine* target, Value selfValue)
{
    const int n = target->nslots();
    Value* base = c.sp;
    char here;
    // The distance between a local's address and the recorded stack base measures native stack use
    // in either growth direction, as script recursion also recurses in C++.
    bool deep = c.stackBase && size_t(c.stackBase > &here ? c.stackBase - &here : &here - c.stackBase) > c.stackLimit;
    if (base + n > c.stackEnd || deep) Raise("EStackOverflow", "Stack overflow");
    if (c.stop) CheckInterrupt(c);
    // arguments are evaluated in the caller's frame, into the callee's slots
    c.sp = base + n;
    // The static link starts at the caller's frame: linkHops 0 links to that frame itself, 1 to
    // the frame above it.
    Frame f{base, nullptr};
    if (linkHops >= 0) {
        Frame* l = c.fp;
        for (int i = 0; i < linkHops && l; ++i) l = l->up;
        f.up = l;
    }
    ++c.depth;
    // From here on, a throwing argument also restores the stack.
    FrameGuard guard{c, base, n, c.fp};
    const auto& ps = target->params;
    for (size_t i = 0; i < ps.size(); ++i) {
        Value& slot = base[target->firstParam + int(i)];
        const Param& p = ps[i];
        Expr* a = i < args.size() ? args[i] : p.def;
        if (!a) Raise("Exception", "Not enough actual parameters for '" + target->name + "'");
        if (p.byRef()) {
            Value* addr = a->ref(c);
            if (!addr) Raise("Exception", "Variable required");
            // A reference passed on is flattened to its final target, because an indirect VarExpr
            // follows only one reference.
            slot = Value::MakeRef(addr->t == VT::Ref ? addr->ref : addr);
        } else if (p.type && p.type->k == TK::Int) {
            slot.setInt(WrapInt(p.type, a->evalInt(c)));
        } else if (p.type && p.type->k == TK::Float) {
            slot.setFloat(a->evalFloat(c));
        } else {
            slot = CoerceTo(p.type, a->eval(c));
        }
    }
    for (int i = 0; i < n; ++i) {
        if (i >= target->firstParam && i < target->firstParam + int(ps.size())) continue;
        if (i == target->selfSlot) continue;
        base[i] = DefaultValue(target->slotTypes[size_t(i)]);
    }
    if (target->selfSlot >= 0) base[target->selfSlot] = std::move(selfValue);
    // The frame is switched only after the arguments and defaults are in place; earlier, argument
    // variables would be read from the callee's slots.
    c.fp = &f;
    try {
        if (target->body) target->body->exec(c);
        else Raise("Exception", "Routine '" + target->name + "' has no body");
    } catch (ScriptError& e) {
        // The innermost routine puts its name on the error, and outer calls leave it as it is.
        if (e.routine.empty()) e.routine = target->name;
        throw;
    }
    // The result is moved out before the guard clears slot 0.
    return target->result ? std::move(base[0]) : Value();
}

Value BuiltinCall::eval(Ctx& c)
{
    // Up to eight arguments stay on the native stack; longer lists move to a vector.
    Value buf[8];
    std::vector<Value> more;
    Value* av = buf;
    int n = int(args.size());
    if (n > 8) { more.resize(size_t(n)); av = more.data(); }
    for (int i = 0; i < n; ++i) {
        // Bit i marks argument i as a var parameter: a mask of 2 passes the second one by
        // reference.
        if (b->varMask & (1u << i)) {
            Value* p = args[i]->ref(c);
            if (!p) Raise("Exception", "Variable required");
            av[i] = Value::MakeRef(p->t == VT::Ref ? p->ref : p);
        } else {
            av[i] = args[i]->eval(c);
        }
    }
    return b->fn(c, av, n);
}

} // namespace script
