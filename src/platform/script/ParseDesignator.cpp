// Names, members, indexing and calls.
#include "Parser.h"

namespace script {

// Properties of script classes: a field or an accessor method on each side.
struct ScriptPropExpr final : Expr {
    // Evaluated anew on every access through a field, so the property follows whatever object the
    // expression yields at that moment.
    Expr* obj;
    const PropDef* p;
    // The accessor calls are built by member() when the property is parsed. They stay null when
    // the property has no such method.
    CallExpr* reader = nullptr;
    CallExpr* writer = nullptr;
    // Stands in for the setter's argument. The call tree is fixed at compile time, so assign()
    // passes the new value by putting it here before running the call.
    struct Holder final : Expr {
        Value v;
        Value eval(Ctx&) override { return v; }
    }* holder = nullptr;
    Value eval(Ctx& c) override
    {
        // A negative index means that no field backs this side. A field takes precedence over an
        // accessor method.
        if (p->readField >= 0) {
            Value o = obj->eval(c);
            if (o.t != VT::Obj || !o.h) Raise("EAccessViolation", "Access violation");
            return o.obj()->fields[size_t(p->readField)];
        }
        // Reported at run time, because member() builds the node without knowing whether it will
        // be read or assigned.
        if (!reader) Raise("Exception", "Property '" + p->name + "' cannot be read");
        return reader->eval(c);
    }
    void assign(Ctx& c, Value v) override
    {
        if (p->writeField >= 0) {
            Value o = obj->eval(c);
            if (o.t != VT::Obj || !o.h) Raise("EAccessViolation", "Access violation");
            // The value is converted to the property's type first, so the field never holds what
            // the script happened to pass, such as an integer in a Double property.
            o.obj()->fields[size_t(p->writeField)] = CoerceTo(p->type, std::move(v));
            return;
        }
        if (!writer) Raise("Exception", "Property '" + p->name + "' cannot be written");
        holder->v = std::move(v);
        writer->eval(c);
        // Drops the value after the call, so the node does not keep a string, array or object
        // alive until the next assignment.
        holder->v.clear();
    }
    // True even for a read-only property. Writing to one is reported by assign() when it runs.
    bool isLvalue() const override { return true; }
};

Expr* Parser::parseDesignator()
{
    mark();
    const Token& at = cur();
    if (accept("inherited")) {
        if (!selfClass_ || !routine_) errorAt(at, "\"inherited\" outside a method");
        std::string name = routine_->name;
        bool explicitName = false;
        if (cur().kind == Tok::Ident && !isKeyword(cur())) { name = ident(); explicitName = true; }
        std::vector<Expr*> args;
        if (is("(")) args = parseArgs();
        else if (!explicitName)
            for (size_t i = 0; i < routine_->params.size(); ++i) args.push_back(varAccess(top().names[ToLower(routine_->params[i].name)]));
        Expr* selfE = varAccess(top().names["self"]);
        Routine* target = selfClass_->parent ? selfClass_->parent->findMethod(ToLower(name)) : nullptr;
        if (!target) {
            // reaching the built-in classes: Exception.Create sets the message
            if (ToLower(name).rfind("create", 0) == 0) {
                auto* l = mk<LambdaExpr>();
                l->ty = types::Void();
                bool fmt = ToLower(name) == "createfmt";
                l->fn = [selfE, args, fmt](Ctx& c) {
                    Value s = selfE->eval(c);
                    if (s.t == VT::Obj && s.h && !args.empty() && !s.obj()->fields.empty()) {
                        std::string msg = ToStr(args[0]->eval(c));
                        if (fmt && args.size() > 1) {
                            Value a = args[1]->eval(c);
                            msg = FormatString(msg, a.arr() ? a.arr()->v.data() : nullptr, a.arr() ? int(a.arr()->v.size()) : 0);
                        }
                        s.obj()->fields[0] = Value::Str(msg);
                    }
                    return Value();
                };
                if (fmt && args.size() > 1) args[1] = asArray(args[1]);
                return l;
            }
            auto* l = mk<LambdaExpr>();
            l->ty = types::Void();
            l->fn = [](Ctx&) { return Value(); };
            return l;
        }
        return parsePostfix(callRoutine(target, args, selfE, at, false));
    }
    return parsePostfix(parseIdentifier());
}

// Covers "with" targets whose members are known at compile time. Host and variant targets are
// skipped here and tried near the end of parseIdentifier, as they would accept any name.
Expr* Parser::withMember(const std::string& lower, const Token& at, bool* found)
{
    *found = false;
    // Runs from the innermost "with" outwards, so in nested blocks the nearest target that has the
    // member wins.
    for (size_t i = withs_.size(); i-- > 0;) {
        TypeP t = withs_[i].type;
        bool has = false;
        if (t->k == TK::Record) {
            for (auto& f : t->fields) if (ToLower(f.name) == lower) has = true;
        } else if (t->k == TK::Class) {
            has = t->cls->fieldIndex.count(lower) || t->cls->findMethod(lower) || t->cls->findProp(lower);
        }
        if (has) {
            *found = true;
            // The name token is still current at this point, because member() consumes it itself.
            return member(withs_[i].obj, at);
        }
    }
    return nullptr;
}

Expr* Parser::parseIdentifier()
{
    const Token& at = cur();
    if (at.kind != Tok::Ident || isKeyword(at)) error("Identifier expected but \"" + std::string(at.text) + "\" found");
    const std::string l(at.lower);
    bool found;
    if (Expr* w = withMember(l, at, &found); found) return w;
    int scopeIndex = -1;
    const Sym* s = find(l, &scopeIndex);
    // members of Self come before globals
    if (selfClass_ && (!s || scopeIndex == 0) && l != "self") {
        if (selfClass_->fieldIndex.count(l) || selfClass_->findMethod(l) || selfClass_->findProp(l)) {
            Expr* selfE = varAccess(*find("self"));
            return member(selfE, at);
        }
    }
    if (s) {
        switch (s->kind) {
        case Sym::Var: next(); return varAccess(*s);
        case Sym::Const: next(); return mk<ConstExpr>(s->cval, s->type);
        case Sym::TypeName: {
            next();
            if (is("(")) return typeCast(s->type, at);
            if (s->type->k == TK::Class) return mk<ConstExpr>(Value::Int(0), s->type->cls->refType);
            errorAt(at, "Expression expected, but type '" + std::string(at.text) + "' found");
        }
        case Sym::Proc: case Sym::Func: {
            next();
            Routine* r = s->routine;
            if (is(":=") && r->result) {
                // assigning to the function's name sets its result
                for (int i = int(scopes_.size()) - 1; i >= 0; --i)
                    if (scopes_[size_t(i)].routine == r) return varAccess(scopes_[size_t(i)].names["result"]);
            }
            std::vector<Expr*> args;
            if (is("(")) args = parseArgs();
            else if (r->level == 1 && !r->ownerClass && !r->params.empty() && r->params[0].def == nullptr) {
                // the routine itself as a value (passed to a procedural parameter)
                auto* v = mk<CallExpr>();
                v->r = r;
                v->ty = r->result ? r->result : types::Void();
                return v;
            }
            return callRoutine(r, std::move(args), nullptr, at);
        }
        }
    }
    if (auto& consts = BuiltinConsts(); consts.count(l)) {
        next();
        auto& [v, t] = consts.at(l);
        return mk<ConstExpr>(v, t);
    }
    bool handled = false;
    if (Expr* e = callIntrinsic(l, at, &handled); handled) return e;
    if (auto it = Builtins().find(l); it != Builtins().end()) return callBuiltin(it->second, at);
    if (TypeP t = lookupType(l)) {
        if (t->k == TK::Host && !peek().is("("))
            if (Expr* h = hostName(at)) return h;  // a class of the host: TStringList.Create
        next();
        if (is("(")) return typeCast(t, at);
        if (t->k == TK::Class) return mk<ConstExpr>(Value::Int(0), t->cls->refType);
        errorAt(at, "Expression expected, but type '" + std::string(at.text) + "' found");
    }
    // with Label1 do Caption := ...: members of host objects are known only at run time
    for (size_t i = withs_.size(); i-- > 0;)
        if (withs_[i].type->k == TK::Host || withs_[i].type->k == TK::Variant) {
            if (prog_.host) {
                size_t save = pos_;
                if (Expr* h = hostName(at)) return h;
                pos_ = save;
            }
            return member(withs_[i].obj, at);
        }
    if (Expr* h = hostName(at)) return h;
    errorAt(at, "Unknown identifier '" + std::string(at.text) + "'");
}

Expr* Parser::hostName(const Token& at)
{
    if (!prog_.host) return nullptr;
    size_t save = pos_;
    next();
    std::vector<Expr*> args;
    bool hasArgs = false;
    if (is("(")) { args = parseArgs(); hasArgs = true; }
    if (Expr* e = prog_.host->Resolve(std::string(at.text), &args, hasArgs)) {
        own(e);
        if (!e->line) { e->line = at.line; e->col = at.col; }
        return e;
    }
    pos_ = save;
    return nullptr;
}

Expr* Parser::parsePostfix(Expr* e)
{
    while (true) {
        const Token& at = cur();
        if (accept(".")) {
            if (cur().kind != Tok::Ident) error("Identifier expected");
            e = member(e, cur());
            continue;
        }
        if (is("[")) {
            next();
            MemberExpr* group = nullptr;  // Obj.Prop[a, b] passes both indexes to the property
            do {
                const Token& it = cur();
                Expr* idx = parseExpr();
                TypeP t = e->ty;
                if (auto* m = dynamic_cast<MemberExpr*>(e); m && ((!m->isIndexed && !m->hasArgs) || m == group)) {
                    m->args.push_back(idx);
                    m->isIndexed = true;
                    group = m;
                }
                else if (t->k == TK::Str || t->k == TK::Char) e = mk<StrIndexExpr>(e, idx);
                else if (t->k == TK::Array) {
                    if (!types::IsOrdinal(idx->ty) && idx->ty->k != TK::Variant) errorAt(it, "Ordinal expression expected");
                    e = mk<IndexExpr>(e, idx, t->elem ? t->elem : types::Variant());
                } else if (t->k == TK::Variant) e = mk<IndexExpr>(e, idx, types::Variant());
                else if (t->k == TK::Host) {
                    // the default array property of a host object (Items, Strings)
                    auto* m = mk<MemberExpr>();
                    m->a = e; m->name = ""; m->ty = types::Variant(); m->isIndexed = true; m->args.push_back(idx);
                    e = m;
                } else errorAt(it, "Array type required");
                e->line = it.line; e->col = it.col;
            } while (accept(","));
            expect("]");
            continue;
        }
        if (is("^")) { next(); continue; }
        if (is("(") && e->ty->k == TK::Proc) {
            // a call through a procedural variable
            auto* call = mk<CallExpr>();
            call->line = at.line;
            call->col = at.col;
            call->procValue = e;
            call->args = parseArgs();
            call->ty = e->ty->elem ? e->ty->elem : types::Void();
            e = call;
            continue;
        }
        break;
    }
    return e;
}

Expr* Parser::member(Expr* obj, const Token& nameTok0)
{
    const Token nameTok = nameTok0;
    std::string name = std::string(nameTok.text);
    std::string l = std::string(nameTok.lower);
    TypeP t = obj->ty;
    if (t->k == TK::ClassRef && t->cls) return classMember(t->cls, nameTok);
    next();
    if (t->k == TK::ClassRef) {
        auto* m = mk<MemberExpr>();
        m->a = obj;
        m->name = name;
        m->classRef = t->name;
        m->ty = types::Host();
        m->line = nameTok.line;
        m->col = nameTok.col;
        if (is("(")) { m->args = parseArgs(); m->hasArgs = true; for (auto*& a : m->args) a = asArray(a); }
        return m;
    }
    if (t->k == TK::Record) {
        for (size_t i = 0; i < t->fields.size(); ++i)
            if (ToLower(t->fields[i].name) == l) {
                auto* f = mk<FieldExpr>(obj, int(i), t->fields[i].type);
                f->line = nameTok.line; f->col = nameTok.col;
                return f;
            }
        errorAt(nameTok, "Unknown record field '" + name + "'");
    }
    if (t->k == TK::Class) {
        const ClassDef* k = t->cls;
        if (auto it = k->fieldIndex.find(l); it != k->fieldIndex.end())
            return mk<ObjFieldExpr>(obj, it->second, k->fields[size_t(it->second)].type);
        if (Routine* r = k->findMethod(l)) {
            std::vector<Expr*> args;
            if (is("(")) args = parseArgs();
            return callRoutine(r, std::move(args), obj, nameTok);
        }
        if (const PropDef* p = k->findProp(l)) {
            auto* e = mk<ScriptPropExpr>();
            e->obj = obj;
            e->p = p;
            e->ty = p->type;
            if (p->reader) e->reader = static_cast<CallExpr*>(callRoutine(p->reader, {}, obj, nameTok));
            if (p->writer) {
                e->holder = mk<ScriptPropExpr::Holder>();
                e->holder->ty = p->type;
                e->writer = static_cast<CallExpr*>(callRoutine(p->writer, {e->holder}, obj, nameTok));
            }
            return e;
        }
        if (l == "classname" || l == "free" || l == "destroy") {
            if (is("(")) { expect("("); expect(")"); }
            auto* e = mk<LambdaExpr>();
            bool isName = l == "classname";
            // Free runs the destructor the script declared
            CallExpr* dtor = nullptr;
            if (!isName)
                if (Routine* d = k->findMethod("destroy")) dtor = static_cast<CallExpr*>(callRoutine(d, {}, obj, nameTok));
            if (dtor) {
                e->ty = types::Void();
                e->fn = [obj, dtor](Ctx& c) {
                    Value v = obj->eval(c);
                    if (v.t == VT::Obj && v.h && !v.obj()->freed) {
                        dtor->eval(c);
                        v.obj()->freed = true;
                    }
                    return Value();
                };
                return e;
            }
            e->ty = isName ? types::String() : types::Void();
            e->fn = [obj, isName](Ctx& c) {
                Value v = obj->eval(c);
                if (isName) {
                    if (v.t != VT::Obj || !v.h) Raise("EAccessViolation", "Access violation");
                    return Value::Str(v.obj()->cls->name);
                }
                if (v.t == VT::Obj && v.h) v.obj()->freed = true;
                return Value();
            };
            return e;
        }
        errorAt(nameTok, "Unknown member '" + name + "' of " + k->name);
    }
    if (t->k == TK::Host || t->k == TK::Variant || t->k == TK::Nil) {
        auto* m = mk<MemberExpr>();
        m->a = obj;
        m->name = name;
        m->ty = types::Variant();
        m->line = nameTok.line;
        m->col = nameTok.col;
        if (is("(")) { m->args = parseArgs(); m->hasArgs = true; for (auto*& a : m->args) a = asArray(a); }
        return m;
    }
    errorAt(nameTok, "Illegal qualifier");
}

Expr* Parser::classMember(const ClassDef* cls, const Token& nameTok)
{
    std::string l = std::string(nameTok.lower);
    next();
    if (Routine* r = cls->findMethod(l)) {
        std::vector<Expr*> args;
        if (is("(")) args = parseArgs();
        if (r->isCtor) {
            auto* ce = static_cast<CallExpr*>(callRoutine(r, std::move(args), nullptr, nameTok, false));
            ce->ctorClass = cls;
            ce->ty = cls->type;
            return ce;
        }
        return callRoutine(r, std::move(args), mk<ConstExpr>(Value::Host(nullptr), types::Nil()), nameTok, false);
    }
    if (l == "classname") {
        if (is("(")) { expect("("); expect(")"); }
        return mk<ConstExpr>(Value::Str(cls->name), types::String());
    }
    if (l == "create" || l == "createfmt") {
        // constructors inherited from the built-in classes
        std::vector<Expr*> args;
        if (is("(")) args = parseArgs();
        bool fmt = l == "createfmt";
        if (fmt && args.size() > 1) args[1] = asArray(args[1]);
        auto* e = mk<LambdaExpr>();
        e->ty = cls->type;
        e->fn = [cls, args, fmt](Ctx& c) {
            Value o = NewObject(cls);
            if (!args.empty() && !o.obj()->fields.empty() && cls->inherits(ExceptionClass())) {
                std::string msg = ToStr(args[0]->eval(c));
                if (fmt && args.size() > 1) {
                    Value a = args[1]->eval(c);
                    msg = FormatString(msg, a.arr() ? a.arr()->v.data() : nullptr, a.arr() ? int(a.arr()->v.size()) : 0);
                }
                o.obj()->fields[0] = Value::Str(msg);
            }
            return o;
        };
        return e;
    }
    errorAt(nameTok, "Unknown member '" + std::string(nameTok.text) + "' of " + cls->name);
}

// Builds the call used for plain routines, methods, constructors and property accessors. It
// returns a CallExpr in every case, which the casts in member() and classMember() depend on.
Expr* Parser::callRoutine(Routine* r, std::vector<Expr*> args, Expr* self, const Token& at, bool virt)
{
    size_t required = 0;
    // With parameters (a; b = 2) one is required, so one or two arguments are accepted. Omitted
    // ones are not filled in here; the call keeps just those that were written.
    for (auto& p : r->params) if (!p.def) ++required;
    if (args.size() < required || args.size() > r->params.size())
        errorAt(at, "Wrong number of parameters specified for call to \"" + r->name + "\"");
    auto* c = mk<CallExpr>();
    c->line = at.line;
    c->col = at.col;
    c->r = r;
    c->self = self;
    // Without an object there is nothing to dispatch on, so such a call is never virtual.
    c->virtualCall = virt && self;
    c->ty = r->result ? r->result : types::Void();
    for (size_t i = 0; i < args.size(); ++i) {
        const Param& p = r->params[i];
        Expr* a = args[i];
        if (p.type && p.type->k == TK::Array) a = asArray(a);
        if (p.byRef()) {
            // A by-reference argument is not converted, because the routine works on the caller's
            // own variable and a converted copy would lose its changes. The call's position is
            // used when the argument has none.
            if (!a->isLvalue()) throw CompileError{a->line ? a->line : at.line, a->col ? a->col : at.col, "Variable identifier expected"};
        } else a = convertArg(a, p.type);
        args[i] = a;
    }
    c->args = std::move(args);
    // Counts the steps from the caller to the frame that encloses the routine. For a routine of
    // level 2, a call from level 1 gives 1 - 1 = 0, a recursive call gives 2 - 1 = 1, and a call
    // from level 3 gives 2. Top-level routines have no enclosing frame to find.
    if (r->level > 1) c->linkHops = level() - (r->level - 1);
    return c;
}

Expr* Parser::callBuiltin(const Builtin* b, const Token& at)
{
    next();
    std::vector<Expr*> args;
    if (is("(")) args = parseArgs();
    if (int(args.size()) < b->minArgs || int(args.size()) > b->maxArgs)
        errorAt(at, "Wrong number of parameters specified for call to \"" + std::string(b->name) + "\"");
    for (size_t i = 0; i < args.size(); ++i) {
        if (b->varMask & (1u << i)) {
            if (!args[i]->isLvalue()) throw CompileError{args[i]->line, args[i]->col, "Variable identifier expected"};
        } else args[i] = asArray(args[i]);
    }
    auto* e = mk<BuiltinCall>();
    e->line = at.line;
    e->col = at.col;
    e->b = b;
    e->args = std::move(args);
    switch (b->result) {
    case RT::Void: e->ty = types::Void(); break;
    case RT::Int: e->ty = types::Int64(); break;
    case RT::Float: e->ty = types::Double(); break;
    case RT::Str: e->ty = types::String(); break;
    case RT::Bool: e->ty = types::Boolean(); break;
    case RT::Char: e->ty = types::Char(); break;
    case RT::Cur: e->ty = types::Currency(); break;
    case RT::Date: e->ty = types::DateTime(); break;
    case RT::Set: e->ty = types::ByteSet(); break;
    case RT::Arg0: e->ty = e->args.empty() ? types::Variant() : (e->args[0]->ty->k == TK::Int ? types::Int64() : e->args[0]->ty); break;
    default: e->ty = types::Variant(); break;
    }
    return fold(e);
}

} // namespace script
