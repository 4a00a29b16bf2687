// Routines (with nesting and forward declarations) and script classes.
#include "Parser.h"

#include <string_view>

namespace script {

// The match is exact, so callers pass lower-case text. "forward" is left out because parseRoutine
// must act on it, while the words listed here are skipped there.
static bool IsDirective(std::string_view l)
{
    static constexpr std::string_view d[] = {"virtual", "override", "overload", "abstract", "reintroduce", "dynamic",
                                             "stdcall", "cdecl", "register", "inline", "static", "final", "message"};
    for (std::string_view x : d)
        if (l == x) return true;
    return false;
}

// Handles a plain routine, a nested one, or a method body written as Class.Method. The heading is
// matched to a Routine that already exists, or a new one is made, and then the body is parsed in a
// scope of its own. It calls itself through parseDecls for nested routines, so the parser state it
// changes is saved first and put back at the end.
void Parser::parseRoutine(bool isFunction, bool isCtor, bool isDtor)
{
    (void)isCtor;  // constructors and destructors are known from their class declaration
    (void)isDtor;
    const Token& at = cur();
    std::string name = ident();
    const ClassDef* ownerCls = nullptr;
    Routine* r = nullptr;
    // A dot means a method body. Its Routine was made by parseClass, so the class and the method
    // must both have been declared by now.
    if (accept(".")) {
        TypeP ct = lookupType(ToLower(name));
        if (!ct || ct->k != TK::Class) errorAt(at, "Unknown class '" + name + "'");
        ownerCls = ct->cls;
        const Token& mt = cur();
        std::string mname = ident();
        auto it = ownerCls->methods.find(ToLower(mname));
        if (it == ownerCls->methods.end()) errorAt(mt, "Method '" + mname + "' is not declared in " + ownerCls->name);
        r = it->second;
        name = mname;
    }
    bool fresh = false;
    const std::string lname = ToLower(name);
    // Only the innermost scope is searched, so a nested routine never completes a forward
    // declaration of an outer scope. A routine that is already defined is not picked up here and
    // goes on to be declared as new.
    if (!r) {
        auto& names = top().names;
        auto it = names.find(lname);
        const Sym* prev = it != names.end() ? &it->second : nullptr;
        if (prev && prev->routine && !prev->routine->defined) r = prev->routine;
    }
    std::vector<Param> params;
    // For a routine already declared, this list is parsed but not used: the parameters of the
    // first declaration hold, and the implementation may leave them out.
    if (is("(")) parseParams(params);
    TypeP result = nullptr;
    if (isFunction) {
        // An implementation may omit the result type and then takes it from its declaration.
        // Without a declaration the colon is required.
        if (accept(":")) result = parseType();
        else if (r) result = r->result;
        else error("\":\" expected but " + std::string(cur().text) + " found");
    }
    expect(";");
    bool isForward = false;
    // The semicolon after a directive is optional, so several directives can stand in a row. Of
    // these words only "forward" has an effect.
    while (cur().kind == Tok::Ident && (IsDirective(cur().lower) || cur().lower == "forward")) {
        if (cur().lower == "forward") isForward = true;
        next();
        accept(";");
    }
    if (!r) {
        fresh = true;
        prog_.routines.push_back(std::make_unique<Routine>());
        r = prog_.routines.back().get();
        r->name = name;
        r->params = std::move(params);
        r->result = result;
        // Routines at the top level get level 1 and a routine nested in one gets level 2, as level
        // 0 is for globals.
        r->level = level() + 1;
        r->line = at.line;
        r->col = at.col;
        // Slots are laid out as Result, then the parameters. For function F(a: Integer; var b:
        // Integer): Integer that gives Result 0, a 1, b 2 and firstParam 1. A by-reference
        // parameter gets a Variant slot whatever its declared type.
        r->slotTypes.reserve(r->params.size() + (result ? 1 : 0));
        if (result) r->slotTypes.push_back(result);
        r->firstParam = int(r->slotTypes.size());
        for (auto& p : r->params) r->slotTypes.push_back(p.byRef() ? types::Variant() : p.type);
        Sym s;
        s.kind = result ? Sym::Func : Sym::Proc;
        s.routine = r;
        // The name is declared before the body is parsed, so that the routine can call itself.
        declareLower(lname, name, s, at);
        if (level() == 0) prog_.routineByName[lname] = r;
    }
    (void)fresh;
    // A forward declaration stops before any scope is opened and leaves defined false, which is
    // how the later heading finds it.
    if (isForward) return;
    // Catches a second body for the same method, and also a body for an abstract method, which
    // parseClass has already marked as defined.
    if (r->defined) errorAt(at, "Duplicate implementation of '" + name + "'");
    r->defined = true;

    // the routine's scope: parameters, Result, Self
    Routine* savedRoutine = routine_;
    const ClassDef* savedSelf = selfClass_;
    // The enclosing routine's pending initializers are set aside, or they would end up in the body
    // of this one.
    auto savedInits = std::move(routineInits_);
    routineInits_.clear();
    routine_ = r;
    // a scope's table keeps its buckets for the next routine
    if (spareScopes_.empty()) scopes_.emplace_back();
    else {
        scopes_.push_back(std::move(spareScopes_.back()));
        spareScopes_.pop_back();
    }
    top().routine = r;
    top().level = r->level;
    // Set only for methods. A routine nested in a method has no ownerClass and so keeps the class
    // of the method around it.
    if (r->ownerClass) selfClass_ = r->ownerClass;
    for (size_t i = 0; i < r->params.size(); ++i) {
        Sym s;
        s.kind = Sym::Var;
        // A parameter without a type is treated as a Variant.
        s.type = r->params[i].type ? r->params[i].type : types::Variant();
        s.slot = r->firstParam + int(i);
        s.level = r->level;
        // The symbol keeps the declared type although its slot is a Variant. This flag tells the
        // two cases apart.
        s.indirect = r->params[i].byRef();
        declare(r->params[i].name, s, at);
    }
    if (r->result) {
        Sym s;
        s.kind = Sym::Var;
        s.type = r->result;
        // Result is slot 0 in plain functions and in methods alike, since both layouts push it
        // first.
        s.slot = 0;
        s.level = r->level;
        top().names["result"] = s;
    }
    if (r->selfSlot >= 0) {
        Sym s;
        s.kind = Sym::Var;
        s.type = r->ownerClass->type;
        s.slot = r->selfSlot;
        s.level = r->level;
        // Like Result, Self is written straight into the table without going through declare, so
        // it replaces an entry of the same name.
        top().names["self"] = s;
    }
    // Nested routines may add to scopes_ and prog_.routines here. The pointer r stays good because
    // each Routine is held by its own unique_ptr, but a reference from top() must not be kept
    // across this call.
    parseDecls(true);
    const Token& bt = cur();
    expect("begin");
    Block* body = parseStatements({"end"});
    expect("end");
    expect(";");
    // The initializers gathered for this routine go in front of its first statement, so they run
    // on each call before the code that reads the variables.
    body->list.insert(body->list.begin(), routineInits_.begin(), routineInits_.end());
    if (r->isCtor) body->line = bt.line;
    r->body = body;
    // The table is emptied before it is put aside, or the next routine to take it would see these
    // names.
    top().names.clear();
    spareScopes_.push_back(std::move(scopes_.back()));
    scopes_.pop_back();
    routine_ = savedRoutine;
    selfClass_ = savedSelf;
    routineInits_ = std::move(savedInits);
}

// Makes or completes a class type. It can return early, at a forward declaration or at a
// class(Parent) without a body. Otherwise it reads members until "end" and then links properties
// to their accessor methods.
TypeP Parser::parseClass(const std::string& name)
{
    next();  // class
    std::string l = ToLower(name);
    ClassDef* cls = nullptr;
    if (auto it = top().names.find(l); it != top().names.end() && it->second.kind == Sym::TypeName
        && it->second.type->k == TK::Class)
        cls = const_cast<ClassDef*>(it->second.type->cls);  // completes a forward declaration
    // The class gets an instance type and a ClassRef type, and its name is declared before the
    // members are read, so that a field or a parameter can be of the class itself.
    if (!cls) {
        prog_.classes.push_back(std::make_unique<ClassDef>());
        cls = prog_.classes.back().get();
        cls->name = name;
        Type t;
        t.k = TK::Class;
        t.name = name;
        t.cls = cls;
        cls->type = const_cast<Type*>(newType(t));
        Type rt;
        rt.k = TK::ClassRef;
        rt.name = name;
        rt.cls = cls;
        cls->refType = const_cast<Type*>(newType(rt));
        Sym s;
        s.kind = Sym::TypeName;
        s.type = cls->type;
        declare(name, s, cur());
    }
    if (is(";")) return cls->type;  // forward
    // A class that names no parent descends from TObject.
    const ClassDef* parent = BuiltinClass("tobject");
    if (accept("(")) {
        const Token& pt = cur();
        TypeP p = lookupType(ToLower(ident()));
        if (!p || p->k != TK::Class) errorAt(pt, "Class type expected");
        parent = p->cls;
        while (accept(",")) ident();  // interfaces are not kept
        expect(")");
    }
    cls->parent = parent;
    // Inherited fields are copied in front, so they keep the parent's indexes: with two parent
    // fields, the first own field has index 2. The copy is taken now, so the parent's body must
    // already have been parsed.
    cls->fields = parent ? parent->fields : std::vector<Field>{};
    for (size_t i = 0; i < cls->fields.size(); ++i) cls->fieldIndex[ToLower(cls->fields[i].name)] = int(i);
    if (is(";")) return cls->type;  // class(Parent); with no body
    while (!is("end")) {
        // Visibility words are accepted and dropped, so no access rule is recorded.
        if (accept("private") || accept("protected") || accept("public") || accept("published")) continue;
        if (cur().lower == "strict") { next(); continue; }
        bool classMethod = false;
        // The look ahead keeps "class" from being consumed unless a method follows.
        if (is("class") && (peek().is("procedure") || peek().is("function"))) { next(); classMethod = true; }
        if (is("procedure") || is("function") || is("constructor") || is("destructor")) {
            bool isFunc = is("function"), isCtor = is("constructor"), isDtor = is("destructor");
            next();
            const Token& at = cur();
            std::string mname = ident();
            std::vector<Param> params;
            if (is("(")) parseParams(params);
            TypeP result = nullptr;
            if (isFunc) { expect(":"); result = parseType(); }
            expect(";");
            bool isVirtual = false, isAbstract = false;
            while (cur().kind == Tok::Ident && IsDirective(cur().lower)) {
                // An override counts as virtual as well, and "dynamic" is treated the same way.
                if (cur().lower == "virtual" || cur().lower == "override" || cur().lower == "dynamic") isVirtual = true;
                if (cur().lower == "abstract") isAbstract = true;
                next();
                accept(";");
            }
            prog_.routines.push_back(std::make_unique<Routine>());
            Routine* r = prog_.routines.back().get();
            r->name = mname;
            // Copied, not moved, because the slot layout below still reads params.
            r->params = params;
            r->result = result;
            r->level = 1;
            r->ownerClass = cls;
            r->isCtor = isCtor;
            r->isDtor = isDtor;
            r->isClassMethod = classMethod;
            r->isVirtual = isVirtual;
            // The body made here is a single statement that raises, so a call needs no special
            // case for abstract methods.
            if (isAbstract) {
                // an abstract method has no body; calling it is a run-time error
                r->defined = true;
                auto* fail = mk<LambdaExpr>();
                fail->ty = types::Void();
                fail->fn = [](Ctx&) -> Value { Raise("EAbstractError", "Abstract method called"); };
                auto* b = mk<Block>();
                b->list.push_back(mk<ExprStmt>(fail));
                r->body = b;
            }
            r->line = at.line;
            r->col = at.col;
            // Slots are Result, Self, then the parameters. In a function method Self is 1 and
            // firstParam is 2. In a procedure method they are 0 and 1.
            if (result) r->slotTypes.push_back(result);
            r->selfSlot = int(r->slotTypes.size());
            r->slotTypes.push_back(cls->type);
            r->firstParam = int(r->slotTypes.size());
            for (auto& p : params) r->slotTypes.push_back(p.byRef() ? types::Variant() : p.type);
            cls->methods[ToLower(mname)] = r;
            continue;
        }
        if (accept("property")) {
            PropDef p;
            p.name = ident();
            if (accept("[")) {
                std::vector<Param> ip;
                while (!is("]")) next();
                expect("]");
                p.indexed = true;
            }
            expect(":");
            p.type = parseType();
            while (cur().kind == Tok::Ident && (cur().lower == "read" || cur().lower == "write" || cur().lower == "default")) {
                std::string kind = std::string(cur().lower);
                next();
                // The default value is parsed only to get past it. The result is dropped.
                if (kind == "default") { if (!is(";")) fold(parseExpr()); continue; }
                std::string target = ToLower(ident());
                // An accessor that is a known field, own or inherited, is bound to its index at
                // once. Another name is kept as a method name, since that method may be declared
                // further down.
                auto fi = cls->fieldIndex.find(target);
                if (kind == "read") {
                    if (fi != cls->fieldIndex.end()) p.readField = fi->second;
                    else p.readerName = target;
                } else {
                    if (fi != cls->fieldIndex.end()) p.writeField = fi->second;
                    else p.writerName = target;
                }
            }
            expect(";");
            // This is the directive after the semicolon, as on an indexed property. It is skipped
            // and not recorded.
            if (cur().lower == "default") { next(); expect(";"); }
            cls->props[ToLower(p.name)] = p;
            continue;
        }
        // fields
        std::vector<Token> names;
        // The type comes after the whole list, as in "a, b: Integer", so the name tokens are held
        // until it is known.
        do { names.push_back(cur()); ident(); } while (accept(","));
        expect(":");
        TypeP t = parseType();
        expect(";");
        for (auto& n : names) {
            // The index is the size before the push. A field named like an inherited one gets a
            // new index, and the name then leads to the new field.
            cls->fieldIndex[std::string(n.lower)] = int(cls->fields.size());
            cls->fields.push_back({std::string(n.text), t});
        }
    }
    expect("end");
    // accessor methods are resolved once the class body is complete
    for (auto& [k, p] : cls->props) {
        if (!p.readerName.empty()) p.reader = cls->findMethod(p.readerName);
        if (!p.writerName.empty()) p.writer = cls->findMethod(p.writerName);
        // A name that was neither a field at that point nor a method now is an error. So a field
        // must be declared before the property that uses it.
        if ((!p.readerName.empty() && !p.reader) || (!p.writerName.empty() && !p.writer))
            error("Unknown property accessor in class " + name);
    }
    return cls->type;
}

} // namespace script
