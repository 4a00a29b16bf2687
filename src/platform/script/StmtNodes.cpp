// Statements: loops, case, exception handling, string appends.
#include "AnsiText.h"
#include "StmtNodes.h"

#include "platform/rtti/Exceptions.h"

namespace script {

void Position(ScriptError& e, const Node* at)
{
    e.line = at->line;
    e.col = at->col;
    e.positioned = true;
}

// Picks the node for a variable whose storage is already known; type kinds other than Int, Float
// and Bool share the Variant node. The static_cast relies on the caller having checked the
// target's exact type.
template <Where W, bool I>
static Stmt* MakeAssignVarK(Expr* target, Expr* value, TypeP t)
{
    auto* v = static_cast<VarExpr<W, I>*>(target);
    auto make = [&](auto* s) { s->target = v; s->value = value; s->t = t; return (Stmt*)s; };
    switch (t->k) {
    case TK::Int: return make(new AssignVar<W, I, TK::Int>);
    case TK::Float: return make(new AssignVar<W, I, TK::Float>);
    case TK::Bool: return make(new AssignVar<W, I, TK::Bool>);
    default: return make(new AssignVar<W, I, TK::Variant>);
    }
}

// Tries each kind of plain variable so that the common assignments get a specialised node. Other
// targets fall back to the general AssignStmt.
Stmt* MakeAssignVar(Expr* target, Expr* value, TypeP t)
{
    if (auto* v = dynamic_cast<VarExpr<Where::Global, false>*>(target)) return MakeAssignVarK<Where::Global, false>(v, value, t);
    if (auto* v = dynamic_cast<VarExpr<Where::Local, false>*>(target)) return MakeAssignVarK<Where::Local, false>(v, value, t);
    if (auto* v = dynamic_cast<VarExpr<Where::Local, true>*>(target)) return MakeAssignVarK<Where::Local, true>(v, value, t);
    if (auto* v = dynamic_cast<VarExpr<Where::Outer, false>*>(target)) return MakeAssignVarK<Where::Outer, false>(v, value, t);
    if (auto* v = dynamic_cast<VarExpr<Where::Outer, true>*>(target)) return MakeAssignVarK<Where::Outer, true>(v, value, t);
    if (auto* v = dynamic_cast<VarExpr<Where::Global, true>*>(target)) return MakeAssignVarK<Where::Global, true>(v, value, t);
    auto* s = new AssignStmt;
    s->target = target; s->value = value; s->t = t;
    return s;
}

Flow AppendStmt::exec(Ctx& c)
{
    // evaluate the pieces first: one of them may read the target
    Value tmp[4];
    std::vector<Value> more;
    Value* vals = tmp;
    if (parts.size() > 4) { more.resize(parts.size()); vals = more.data(); }
    for (size_t i = 0; i < parts.size(); ++i) vals[i] = parts[i]->eval(c);
    // The target is looked up after the pieces have run, as their evaluation may change what it
    // refers to.
    Value* p = target->ref(c);
    Value& v = Deref(*p);
    std::string& s = v.mutableStr();
    for (size_t i = 0; i < parts.size(); ++i) {
        const Value& x = vals[i];
        if (x.t == VT::Str) s += x.str();
        else if (x.t == VT::Char) s += char(x.i);
        else s += ToStr(x);
    }
    return Flow::Normal;
}

static inline void CheckStop(Ctx& c) { CheckInterrupt(c); }

Flow WhileStmt::exec(Ctx& c)
{
    // The stop check comes before the body, so even an empty endless loop can be interrupted.
    // Break ends here as Normal, Exit travels on to the callers, and any other flow goes on to the
    // next test.
    while (cond->evalBool(c)) {
        CheckStop(c);
        if (!body) continue;
        Flow f = Run(body, c);
        if (f == Flow::Break) break;
        if (f == Flow::Exit) return f;
    }
    return Flow::Normal;
}

Flow RepeatStmt::exec(Ctx& c)
{
    do {
        CheckStop(c);
        Flow f = body->exec(c);
        if (f == Flow::Break) break;
        if (f == Flow::Exit) return f;
    } while (!cond->evalBool(c));
    return Flow::Normal;
}

Flow ForStmt::exec(Ctx& c)
{
    // Both bounds are evaluated once, before the variable is touched; changing them in the body
    // has no effect on the number of rounds.
    int64_t a = from->evalInt(c), b = to->evalInt(c);
    Value* v = var->ref(c);
    auto store = [&](int64_t i) {
        Value& slot = Deref(*v);
        if (t->k == TK::Char) slot = Value::Char((unsigned char)i);
        else if (t->k == TK::Bool) slot.setBool(i != 0);
        else slot.setInt(i);
    };
    // An empty range, such as 5 to 3, leaves the loop variable unchanged.
    if (down ? a < b : a > b) return Flow::Normal;
    for (int64_t i = a;; down ? --i : ++i) {
        store(i);
        CheckStop(c);
        if (body) {
            Flow f = Run(body, c);
            if (f == Flow::Break) break;
            if (f == Flow::Exit) return f;
        }
        // The end is tested before the step, so i never moves past b and cannot overflow when b is
        // the largest integer. After 1 to 3 the variable holds 3.
        if (i == b) break;
    }
    return Flow::Normal;
}

Flow ForInStmt::exec(Ctx& c)
{
    Value coll = this->coll->eval(c);
    // The loop runs over a copy, so the body may change the collection. Strings yield characters,
    // sets their elements from 0 to 255 in ascending order; other values give no rounds.
    std::vector<Value> items;
    if (coll.t == VT::Arr && coll.h) items = coll.arr()->v;
    else if (coll.t == VT::Str || coll.t == VT::Char) for (char ch : ToStr(coll)) items.push_back(Value::Char((unsigned char)ch));
    else if (coll.t == VT::Set && coll.h) { for (int e = 0; e < 256; ++e) if (coll.set()->has(e)) items.push_back(Value::Int(e)); }
    for (auto& item : items) {
        var->assign(c, CoerceTo(t, item));
        CheckStop(c);
        if (!body) continue;
        Flow f = Run(body, c);
        if (f == Flow::Break) break;
        if (f == Flow::Exit) return f;
    }
    return Flow::Normal;
}

Flow CaseStmt::exec(Ctx& c)
{
    if (isString) {
        Value s = sel->eval(c);
        std::string k = ToStr(s);
        for (auto& br : branches)
            for (auto& l : br.labels) {
                // An empty hi marks a single label. String ranges compare byte by byte: 'b'..'d'
                // matches 'cat' but not 'dog', which sorts after 'd'. The first match in source
                // order wins.
                if (l.hi.t == VT::Empty ? k == ToStr(l.lo) : (k >= ToStr(l.lo) && k <= ToStr(l.hi)))
                    return Run(br.body, c);
            }
    } else {
        int64_t k = sel->evalInt(c);
        for (auto& br : branches)
            for (auto& l : br.labels) {
                if (l.hi.t == VT::Empty ? k == l.lo.i : (k >= l.lo.i && k <= l.hi.i))
                    return br.body ? Run(br.body, c) : Flow::Normal;
            }
    }
    return els ? Run(els, c) : Flow::Normal;
}

static Value& SlotAt(Ctx& c, Where w, int slot)
{
    return w == Where::Global ? c.g[slot] : c.fp->s[slot];
}

// Host failures (property writes, conversions in the platform) become script exceptions.
static ScriptError FromHost(const char* cls, const std::string& msg)
{
    // A class name that scripts don't know becomes the general exception class, so the failure can
    // still be caught.
    const ClassDef* k = BuiltinClass(ToLower(cls));
    ScriptError e;
    e.exc = MakeException(k ? k : ExceptionClass(), msg);
    return e;
}

// The catch clauses only record the error; the handlers run after them, so an exception raised in
// a handler leaves this statement. C++ exceptions of other types pass through.
Flow TryExceptStmt::exec(Ctx& c)
{
    ScriptError err;
    try {
        return body->exec(c);
    } catch (ScriptError& e) {
        err = std::move(e);
    } catch (const ::Exception& e) {
        err = FromHost(e.ClassName(), ToAnsi(e.Message()));
    } catch (const std::bad_alloc&) {
        err = FromHost("EOutOfMemory", "Out of memory");
    }
    const Value exc = err.exc;
    // Stored for a raise without operand, which reads this slot.
    if (excSlot >= 0) SlotAt(c, excWhere, excSlot) = exc;
    const ClassDef* k = exc.t == VT::Obj && exc.h ? exc.obj()->cls : nullptr;
    if (bare) return els ? Run(els, c) : Flow::Normal;
    for (auto& h : handlers) {
        // The first handler whose class matches or is an ancestor wins, so a handler for a general
        // class hides the more specific ones after it.
        if (k && k->inherits(h.cls)) {
            if (h.slot >= 0) SlotAt(c, h.where, h.slot) = exc;
            return h.body ? Run(h.body, c) : Flow::Normal;
        }
    }
    if (els) return Run(els, c);
    // No handler matched: the recorded error goes on with the position it already had.
    throw err;
}

Flow TryFinallyStmt::exec(Ctx& c)
{
    Flow f;
    try {
        f = body->exec(c);
    } catch (...) {
        // On this path the flow returned by the finally part is dropped and the exception
        // continues, unless that part throws one of its own.
        fin->exec(c);
        throw;
    }
    Flow g = fin->exec(c);
    // A Break or Exit in the finally part overrides the body's flow; otherwise the body's own goes
    // on, so an Exit in the body still leaves the routine afterwards.
    return g != Flow::Normal ? g : f;
}

Flow RaiseStmt::exec(Ctx& c)
{
    ScriptError err;
    if (e) {
        Value v = e->eval(c);
        if (v.t != VT::Obj || !v.h) Raise("Exception", "Raise of a value that is not an exception");
        err.exc = v;
    } else {
        // A raise without operand needs the slot that TryExceptStmt filled; a negative slot means
        // there is no enclosing handler.
        if (excSlot < 0) Raise("Exception", "Re-raise outside an exception handler");
        err.exc = SlotAt(c, excWhere, excSlot);
    }
    throw err;
}

} // namespace script
