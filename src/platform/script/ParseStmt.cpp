// Statements.
#include "Parser.h"

namespace script {

// Reads statements up to one of the enders or the end of the source. The ender is not consumed, so
// the caller must expect it and can see which one it was. With an empty list only the end of the
// source stops it.
Block* Parser::parseStatements(std::initializer_list<const char*> enders)
{
    auto* b = mk<Block>();
    b->line = cur().line;
    b->col = cur().col;
    auto atEnd = [&] {
        if (cur().kind == Tok::End) return true;
        for (auto* e : enders) if (is(e)) return true;
        return false;
    };
    while (!atEnd()) {
        // Swallows empty statements, such as the second semicolon in "a;;".
        if (accept(";")) continue;
        // script files may declare between their top-level statements
        if (!routine_ && enders.size() == 0 && (is("var") || is("const") || is("procedure") || is("function") || is("type"))) {
            parseDecls(true);
            continue;
        }
        if (Stmt* s = parseStatement()) b->list.push_back(s);
        // The last statement before an ender needs no semicolon.
        if (atEnd()) break;
        if (!accept(";")) error("\";\" expected but " + (cur().kind == Tok::End ? std::string("end of file") : "\"" + std::string(cur().text) + "\"") + " found");
    }
    return b;
}

// Parses one statement by its first word. It returns null, consuming nothing, when it stands at a
// word or semicolon that ends a statement. That is how "if x then else y" gets an empty branch, so
// users of the result must allow for null.
Stmt* Parser::parseStatement()
{
    // Sets the position that own() gives to nodes which have none yet.
    mark();
    const Token& at = cur();
    Stmt* s = nullptr;
    if (is("begin")) {
        next();
        s = parseStatements({"end"});
        expect("end");
    } else if (is("if")) s = parseIf();
    else if (is("case")) s = parseCase();
    else if (is("for")) s = parseFor();
    else if (is("while")) s = parseWhile();
    else if (is("repeat")) s = parseRepeat();
    else if (is("try")) s = parseTry();
    else if (is("raise")) s = parseRaise();
    else if (is("with")) s = parseWith();
    else if (is("end") || is("else") || is("until") || is("except") || is("finally") || is(";")) return nullptr;
    else if (cur().lower == "break" && cur().kind == Tok::Ident && !find("break")) {
        // Break, Continue and Exit are plain identifiers in Pascal. If the script has declared the
        // name itself, find() succeeds and the word is handled like any other identifier.
        next();
        if (!loopDepth_) errorAt(at, "BREAK not allowed");
        s = mk<FlowStmt>(Flow::Break);
    } else if (cur().lower == "continue" && cur().kind == Tok::Ident && !find("continue")) {
        next();
        if (!loopDepth_) errorAt(at, "CONTINUE not allowed");
        s = mk<FlowStmt>(Flow::Continue);
    } else if (cur().lower == "exit" && cur().kind == Tok::Ident && !find("exit")) {
        next();
        auto* e = mk<ExitStmt>();
        if (accept("(")) {
            if (!is(")")) {
                // "Exit" and "Exit()" are allowed anywhere. Only a value needs a routine that has
                // a result.
                if (!routine_ || !routine_->result) errorAt(at, "Exit with a value outside a function");
                e->result = parseExpr();
                e->target = varAccess(top().names["result"]);
                for (int i = int(scopes_.size()) - 1; i >= 0; --i)
                    if (scopes_[size_t(i)].routine == routine_) { e->target = varAccess(scopes_[size_t(i)].names["result"]); break; }
                e->t = routine_->result;
            }
            expect(")");
        }
        s = e;
    } else s = parseAssignOrCall();
    // A node made after its inner statements has taken the position of the last one marked, as
    // with try, whose node comes after its body. So the position is set back to the first token. A
    // block keeps the one parseStatements gave it.
    if (s && !s->line) { s->line = at.line; s->col = at.col; }
    else if (s && s != nullptr && As<Block>(s) == nullptr) { s->line = at.line; s->col = at.col; }
    return s;
}

Stmt* Parser::parseIf()
{
    next();
    auto* s = mk<IfStmt>();
    s->cond = convertArg(parseExpr(), types::Boolean());
    expect("then");
    s->then = parseStatement();
    // A nested "if" in the then branch has already had its chance to take the "else", so an "else"
    // belongs to the nearest "if".
    if (accept("else")) s->els = parseStatement();
    return s;
}

Stmt* Parser::parseWhile()
{
    next();
    auto* s = mk<WhileStmt>();
    s->cond = convertArg(parseExpr(), types::Boolean());
    expect("do");
    // Only the body counts as inside the loop. The same pairing in each loop method lets
    // parseStatement reject a stray Break or Continue.
    ++loopDepth_;
    s->body = parseStatement();
    --loopDepth_;
    return s;
}

Stmt* Parser::parseRepeat()
{
    next();
    auto* s = mk<RepeatStmt>();
    ++loopDepth_;
    // The body is a statement list, so no begin and end are needed. "until" is left for the expect
    // below.
    s->body = parseStatements({"until"});
    --loopDepth_;
    expect("until");
    // The condition is parsed after loopDepth_ has been restored, since it stands after the body.
    s->cond = convertArg(parseExpr(), types::Boolean());
    return s;
}

Stmt* Parser::parseFor()
{
    next();
    const Token& vt = cur();
    auto* s = mk<ForStmt>();
    s->var = parseDesignator();
    // The ordinal rule is for counting loops. With "in" next the variable may have another type,
    // because it receives elements, but it must still be assignable.
    if (!s->var->isLvalue() || (!types::IsOrdinal(s->var->ty) && s->var->ty->k != TK::Variant && !is("in")))
        errorAt(vt, "Ordinal variable expected");
    s->t = s->var->ty;
    if (accept("in")) {
        // Here the ForStmt made above goes unused. The program owns it like any node, so it must
        // not be deleted.
        auto* fi = mk<ForInStmt>();
        fi->var = s->var;
        fi->t = s->var->ty;
        fi->coll = parseExpr();
        if (auto* lit = As<SetLiteral>(fi->coll)) fi->coll = fold(lit);
        expect("do");
        ++loopDepth_;
        fi->body = parseStatement();
        --loopDepth_;
        return fi;
    }
    expect(":=");
    s->from = parseExpr();
    if (accept("downto")) s->down = true;
    else expect("to");
    s->to = parseExpr();
    expect("do");
    ++loopDepth_;
    s->body = parseStatement();
    --loopDepth_;
    return s;
}

Stmt* Parser::parseCase()
{
    const Token& at = cur();
    next();
    auto* s = mk<CaseStmt>();
    s->sel = parseExpr();
    // A Variant selector is compared as a string too, so its labels are turned into strings below.
    s->isString = s->sel->ty->k == TK::Str || s->sel->ty->k == TK::Variant;
    expect("of");
    while (!is("end") && !is("else")) {
        CaseStmt::Branch br;
        do {
            const Token& lt = cur();
            Expr* a = fold(parseExpr());
            if (!a->isConst()) errorAt(lt, "Constant expression expected");
            CaseStmt::Label l;
            // The cast holds only because isConst was checked just before.
            l.lo = static_cast<ConstExpr*>(a)->v;
            if (accept("..")) {
                Expr* b = fold(parseExpr());
                if (!b->isConst()) errorAt(lt, "Constant expression expected");
                l.hi = static_cast<ConstExpr*>(b)->v;
            }
            // Labels are brought to the selector's kind now, once. A single value leaves hi empty,
            // which tells it from a range: "1, 5..7:" gives lo 1 with hi empty, then lo 5 with hi
            // 7.
            if (s->isString) {
                l.lo = Value::Str(ToStr(l.lo));
                if (l.hi.t != VT::Empty) l.hi = Value::Str(ToStr(l.hi));
            } else {
                l.lo = Value::Int(ToInt(l.lo));
                if (l.hi.t != VT::Empty) l.hi = Value::Int(ToInt(l.hi));
            }
            br.labels.push_back(l);
        } while (accept(","));
        expect(":");
        br.body = parseStatement();
        s->branches.push_back(br);
        // The semicolon may be missing after the last branch. Then only "else", "otherwise" or
        // "end" can follow.
        if (!accept(";")) break;
    }
    if (accept("else") || accept("otherwise")) {
        s->els = parseStatements({"end"});
    }
    expect("end");
    (void)at;
    return s;
}

Stmt* Parser::parseTry()
{
    next();
    // Which kind of try this is shows only after the body, so the body is parsed first and handed
    // to the right node.
    Block* body = parseStatements({"except", "finally"});
    if (accept("finally")) {
        auto* s = mk<TryFinallyStmt>();
        s->body = body;
        s->fin = parseStatements({"end"});
        expect("end");
        return s;
    }
    expect("except");
    auto* s = mk<TryExceptStmt>();
    s->body = body;
    hiddenSlot(types::Variant(), &s->excSlot, &s->excWhere);
    // Pushed after the try body and popped after the handlers, so a bare "raise" in a handler
    // finds this exception, while one in the try body belongs to an outer handler or is an error.
    excSlots_.push_back({s->excSlot, s->excWhere});
    if (!is("on")) {
        // Without "on" the whole part is one list that handles each exception. It is kept in els.
        s->bare = true;
        s->els = parseStatements({"end"});
    } else {
        while (accept("on")) {
            TryExceptStmt::Handler h{nullptr, -1, Where::Local, nullptr};
            std::string first = ident();
            // In "on E: EError do" the first name is the variable, and in "on EError do" it is the
            // class. The colon decides.
            std::string clsName = first;
            bool named = false;
            if (accept(":")) { clsName = ident(); named = true; }
            TypeP ct = lookupType(ToLower(clsName));
            if (!ct || ct->k != TK::Class) error("Exception class expected: " + clsName);
            h.cls = ct->cls;
            expect("do");
            if (named) {
                // the handler's variable lives in a scope of its own
                Scope sc = Scope{};
                // The scope takes over the current routine and level, so it only limits the name.
                // The variable's slot is still added to the current routine or to the globals.
                sc.routine = routine_;
                sc.level = level();
                scopes_.push_back(sc);
                Sym v;
                v.kind = Sym::Var;
                v.type = ct;
                v.level = level();
                v.slot = addSlot(ct);
                h.slot = v.slot;
                h.where = v.level == 0 ? Where::Global : Where::Local;
                top().names[ToLower(first)] = v;
                h.body = parseStatement();
                scopes_.pop_back();
            } else {
                h.body = parseStatement();
            }
            s->handlers.push_back(h);
            accept(";");
        }
        if (accept("else")) s->els = parseStatements({"end"});
    }
    excSlots_.pop_back();
    expect("end");
    return s;
}

Stmt* Parser::parseRaise()
{
    const Token& at = cur();
    next();
    auto* s = mk<RaiseStmt>();
    // A "raise" with nothing after it raises the current exception again, taken from the innermost
    // handler's slot.
    if (is(";") || is("end") || is("else") || is("until") || is("except") || is("finally")) {
        if (excSlots_.empty()) errorAt(at, "Re-raise outside an exception handler");
        s->excSlot = excSlots_.back().first;
        s->excWhere = excSlots_.back().second;
    } else {
        s->e = parseExpr();
        // The address after "at" is parsed and dropped.
        if (cur().lower == "at") { next(); parseExpr(); }
    }
    return s;
}

Stmt* Parser::parseWith()
{
    next();
    std::vector<WithStmt*> chain;
    size_t pushed = 0;
    do {
        auto* w = mk<WithStmt>();
        w->obj = parseExpr();
        w->slot = hiddenSlot(w->obj->ty);
        // Each object is entered before the next is parsed, so in "with A, B do" the name B may be
        // a member of A. The object's value has a hidden slot, so the body need not evaluate the
        // expression again.
        withs_.push_back({w->slot, w->obj->ty});
        ++pushed;
        chain.push_back(w);
    } while (accept(","));
    expect("do");
    Stmt* body = parseStatement();
    // Built from the inside out: for "with A, B do" the body goes into B's node, that one into
    // A's, and A's is returned.
    for (size_t i = chain.size(); i-- > 0;) {
        chain[i]->body = body;
        body = chain[i];
    }
    withs_.resize(withs_.size() - pushed);
    return body;
}

// True only if both are variables of the same storage and access kind with equal slot and hops.
// Fields and array elements give false, so they never count as the same.
static bool SameVar(Expr* a, Expr* b)
{
#define SAME(W, I) if (auto* x = As<VarExpr<W, I>>(a)) { auto* y = As<VarExpr<W, I>>(b); return y && x->slot == y->slot && x->hops == y->hops; }
    SAME(Where::Global, false) SAME(Where::Global, true) SAME(Where::Local, false)
    SAME(Where::Local, true) SAME(Where::Outer, false) SAME(Where::Outer, true)
#undef SAME
    return false;
}

Stmt* Parser::makeAssign(Expr* target, Expr* value, const Token& at)
{
    if (!target->isLvalue()) errorAt(at, "Variable identifier expected");
    TypeP t = target->ty;
    if (t->k == TK::Str) {
        // "s := s + 'a' + t" with the parts s, 'a', t becomes an append of 'a' and t, which avoids
        // building the whole string anew. It applies only if the target is the first part.
        if (auto* cat = As<StrConcat>(value); cat && SameVar(cat->parts[0], target)) {
            auto* s = mk<AppendStmt>();
            s->target = target;
            s->parts.assign(cat->parts.begin() + 1, cat->parts.end());
            return s;
        }
    }
    if (t->k == TK::Array && !t->isStatic) {
        // A bracket list parses as a set literal. Only the target's type shows that an array is
        // meant.
        if (As<SetLiteral>(value)) value = asArray(value);
    }
    value = convertArg(value, t);
    // Plain variables, direct or by reference, get a statement made for their kind. That node is
    // not made with mk, so it is passed to own(). Other targets use the general AssignStmt.
    if (As<VarExpr<Where::Global, false>>(target) || As<VarExpr<Where::Local, false>>(target)
        || As<VarExpr<Where::Local, true>>(target) || As<VarExpr<Where::Outer, false>>(target)
        || As<VarExpr<Where::Outer, true>>(target) || As<VarExpr<Where::Global, true>>(target))
        return own(MakeAssignVar(target, value, t));
    auto* s = mk<AssignStmt>();
    s->target = target;
    s->value = value;
    s->t = t;
    return s;
}

Stmt* Parser::parseAssignOrCall()
{
    const Token& at = cur();
    Expr* e = parseDesignator();
    if (accept(":=")) {
        Expr* v = parseExpr();
        return makeAssign(e, v, at);
    }
    if (is("+=") || is("-=") || is("*=") || is("/=")) {
        int op = is("+=") ? OpAdd : is("-=") ? OpSub : is("*=") ? OpMul : OpFDiv;
        const Token& ot = cur();
        next();
        Expr* v = parseExpr();
        // "a += b" becomes "a := a + b", with the same node e as target and as left operand.
        return makeAssign(e, binary(op, e, v, ot), at);
    }
    // An expression may stand alone only if it is a call or yields nothing, so "a;" with a
    // variable is refused.
    if (e->isCall() || (e->ty && e->ty->k == TK::Void))
        return mk<ExprStmt>(e);
    errorAt(at, "Illegal expression");
}

} // namespace script
