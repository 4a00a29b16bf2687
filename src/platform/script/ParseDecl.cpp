// Declarations: program header, uses, const, type, var, routines and classes.
#include "Parser.h"

#include <string_view>
#include <unordered_set>

namespace script {

bool Parser::isKeyword(const Token& t) const { return t.kind == Tok::Ident && t.keyword; }

// The whole text is split into tokens before any parsing, so a malformed token near the end is
// reported ahead of an earlier syntax error. The scope pushed first is the global one and stays at
// the bottom of the stack.
Parser::Parser(Program& prog, const std::string& source) : prog_(prog), tokenList_(Tokenize(source))
{
    scopes_.push_back(Scope{});
    // sized from the tokens so that a long script does not regrow (and copy)
    // these tables again and again while it compiles
    prog_.nodes.reserve(tokenList_.tokens.size() / 3 + 16);
    prog_.routines.reserve(tokenList_.tokens.size() / 16 + 4);
}

void Parser::errorAt(const Token& t, const std::string& msg) const
{
    throw CompileError{t.line, t.col, msg};
}
void Parser::error(const std::string& msg) const { errorAt(cur(), msg); }

// Words a token for an error message. The end of the text has nothing to quote, so it is named
// instead.
static std::string Describe(const Token& t)
{
    switch (t.kind) {
    case Tok::End: return "end of file";
    case Tok::Str: return "'" + std::string(t.text) + "'";
    default: return "\"" + std::string(t.text) + "\"";
    }
}

void Parser::expect(const char* s)
{
    if (!accept(s)) error(std::string("\"") + s + "\" expected but " + Describe(cur()) + " found");
}

// Returns the name as written, for messages and declarations. Lookups need it in lower case, which
// is left to the caller.
std::string Parser::ident()
{
    if (cur().kind != Tok::Ident || isKeyword(cur())) error("Identifier expected but " + Describe(cur()) + " found");
    std::string s = std::string(cur().text);
    next();
    return s;
}

// The program owns each type through its own pointer, so the returned address stays valid while
// the table grows. Types are compared and shared by that address.
TypeP Parser::newType(Type t)
{
    prog_.types.push_back(std::make_unique<Type>(std::move(t)));
    return prog_.types.back().get();
}

// A slot number is the index of its type in the table of the routine being parsed, or in the
// global table outside routines. Slots are only appended, so numbers already handed out do not
// shift.
int Parser::addSlot(TypeP t)
{
    if (routine_) {
        routine_->slotTypes.push_back(t);
        return routine_->nslots() - 1;
    }
    prog_.globalTypes.push_back(t);
    return int(prog_.globalTypes.size()) - 1;
}

void Parser::declare(const std::string& name, Sym s, const Token& at) { declareLower(ToLower(name), name, std::move(s), at); }

// Only the innermost scope is checked, so a name may hide one from an outer scope. A repeat within
// the scope is an error unless both symbols carry the same routine, in which case the new symbol
// replaces the old. `lower` must already be the lower-case form of `name`.
void Parser::declareLower(const std::string& lower, const std::string& name, Sym s, const Token& at)
{
    auto [it, fresh] = top().names.try_emplace(lower);
    if (!fresh) {
        // a forward declaration met its body
        bool forwardDone = it->second.routine && s.routine && it->second.routine == s.routine;
        if (!forwardDone) errorAt(at, "Duplicate identifier '" + name + "'");
    }
    it->second = std::move(s);
}

// The symbol records the level along with the slot, because a slot number means nothing without
// knowing whose table it indexes. Global variables are also entered in the program's table by
// name.
void Parser::declareVar(const std::string& name, TypeP t, const Token& at)
{
    Sym s;
    s.kind = Sym::Var;
    s.type = t;
    s.level = level();
    s.slot = addSlot(t);
    if (!routine_) prog_.globalByName[ToLower(name)] = s.slot;
    declare(name, s, at);
}

// Searches from the innermost scope outwards, so the nearest declaration wins. `scopeIndex` is
// written only when the name is found.
const Sym* Parser::find(const std::string& lower, int* scopeIndex) const
{
    for (int i = int(scopes_.size()) - 1; i >= 0; --i) {
        auto it = scopes_[size_t(i)].names.find(lower);
        if (it != scopes_[size_t(i)].names.end()) {
            if (scopeIndex) *scopeIndex = i;
            return &it->second;
        }
    }
    return nullptr;
}

// The symbol's level against the current one picks the kind of access. A routine at level 3 that
// uses a variable of level 1 gets an Outer access with a distance of 2; global and local accesses
// need no distance.
Expr* Parser::varAccess(const Sym& s)
{
    Expr* e;
    if (s.level == 0) e = MakeVarExpr(Where::Global, s.indirect, s.slot, 0, s.type);
    else if (s.level == level()) e = MakeVarExpr(Where::Local, s.indirect, s.slot, 0, s.type);
    else e = MakeVarExpr(Where::Outer, s.indirect, s.slot, level() - s.level, s.type);
    return own(e);
}

// Reserves storage for the compiler's own use. The slot enters no scope, so script code cannot
// name it or clash with it. Either out pointer may be null.
Expr* Parser::hiddenSlot(TypeP t, int* slot, Where* where)
{
    Sym s;
    s.type = t;
    s.level = level();
    s.slot = addSlot(t);
    if (slot) *slot = s.slot;
    if (where) *where = s.level == 0 ? Where::Global : Where::Local;
    return varAccess(s);
}

// Expects a lower-case name. The script's own types come first, so a script may redefine even
// "integer"; then come the table, the built-in classes and the host's classes. A symbol that is
// not a type does not stop the search. Returns nullptr for an unknown name, which callers must
// check.
TypeP Parser::lookupType(const std::string& l) const
{
    if (const Sym* s = find(l); s && s->kind == Sym::TypeName) return s->type;
    static const std::unordered_map<std::string, TypeP> builtin = {
        {"integer", types::Integer()}, {"longint", types::Integer()}, {"int64", types::Int64()},
        {"nativeint", types::Int64()}, {"uint64", types::Int64()}, {"qword", types::Int64()},
        {"byte", types::Byte()}, {"word", types::Word()}, {"cardinal", types::Cardinal()},
        {"longword", types::Cardinal()}, {"shortint", types::ShortInt()}, {"smallint", types::SmallInt()},
        {"double", types::Double()}, {"real", types::Double()}, {"extended", types::Double()},
        {"single", types::Single()}, {"currency", types::Currency()}, {"comp", types::Int64()},
        {"tdatetime", types::DateTime()}, {"tdate", types::DateTime()}, {"ttime", types::DateTime()},
        {"boolean", types::Boolean()}, {"bytebool", types::Boolean()}, {"wordbool", types::Boolean()}, {"longbool", types::Boolean()},
        {"char", types::Char()}, {"ansichar", types::Char()}, {"widechar", types::Char()},
        {"string", types::String()}, {"ansistring", types::String()}, {"widestring", types::String()},
        {"unicodestring", types::String()}, {"shortstring", types::String()}, {"pchar", types::String()},
        {"variant", types::Variant()}, {"olevariant", types::Variant()}, {"pointer", types::Nil()},
        {"tobject", types::Host()},
    };
    auto it = builtin.find(l);
    if (it != builtin.end()) return it->second;
    if (const ClassDef* k = BuiltinClass(l)) return k->type;
    if (prog_.host && prog_.host->IsClassName(l)) return types::Host();
    return nullptr;
}

// Reads the optional heading and uses clause, then declarations, then a main block or loose
// statements. Initial values gathered on the way are added to the main list at the end.
void Parser::ParseProgram()
{
    if (accept("program")) { ident(); if (accept("(")) { while (!accept(")")) next(); } expect(";"); }
    if (is("uses")) parseUses();
    parseDecls(true);
    if (is("begin")) {
        next();
        prog_.hasMainBlock = true;
        prog_.main = parseStatements({"end"});
        expect("end");
        // The closing "." may be replaced by ";" or left out.
        if (!accept(".")) accept(";");
    } else {
        // scripts may hold top-level statements instead of a main block
        prog_.main = parseStatements({});
        // Judged before the initial values are inserted below, so a script holding only
        // declarations does not count as having a main block.
        if (!prog_.main->list.empty()) prog_.hasMainBlock = true;
        accept(".");
    }
    if (cur().kind != Tok::End) error("End of file expected but " + Describe(cur()) + " found");
    // Placed in front, in order of declaration, so that these variables hold their values before
    // the first statement of the script runs.
    prog_.main->list.insert(prog_.main->list.begin(), initializers_.begin(), initializers_.end());
    // Can be checked only now, since a body may come anywhere after its forward declaration.
    for (auto& r : prog_.routines)
        if (!r->defined) errorAt(peek(0), "Forward declaration not solved: " + r->name);
}

// Dotted unit names are joined before the check, and an error points at their first part.
void Parser::parseUses()
{
    next();
    while (true) {
        const Token& t = cur();
        std::string name = ident();
        while (accept(".")) name += "." + ident();
        std::string l = ToLower(name);
        static const char* known[] = {"sysutils", "variants", "classes", "strutils", "dateutils", "math",
                                      "system", "windows", "dialogs", "forms", "controls", "graphics",
                                      "stdctrls", "extctrls", "db", "types", "messages"};
        bool ok = false;
        for (auto* k : known) if (l == k) ok = true;
        // The host is told of each unit named, even one the table already accepts.
        if (prog_.host && prog_.host->Uses(l)) ok = true;
        if (!ok) errorAt(t, "Unknown unit '" + name + "'");
        prog_.uses.push_back(l);
        if (accept(",")) continue;
        expect(";");
        break;
    }
}

// Takes sections in any order and repetition, and returns at the first token that starts none of
// them, leaving it unread for the caller. With allowRoutines false, a routine heading also ends
// the loop.
void Parser::parseDecls(bool allowRoutines)
{
    while (true) {
        // The section parsers step over their own keyword, whereas the keywords of routines are
        // consumed here.
        if (is("const")) parseConst();
        else if (is("type")) parseTypeSection();
        else if (is("var")) parseVar();
        else if (allowRoutines && (is("procedure") || is("function"))) { bool f = is("function"); next(); parseRoutine(f); }
        else if (allowRoutines && is("constructor")) { next(); parseRoutine(false, true); }
        else if (allowRoutines && is("destructor")) { next(); parseRoutine(false, false, true); }
        else if (allowRoutines && is("class") && (peek().is("procedure") || peek().is("function"))) {
            // The first step passes "class" and the second the routine word, so the test for a
            // function has to sit between them.
            next(); bool f = is("function"); next(); parseRoutine(f);
        } else break;
    }
}

// Handles both forms of constant. An untyped one lives only in its symbol and takes no slot; a
// typed one becomes a variable with an assignment. The section ends at the first token that cannot
// be a name.
void Parser::parseConst()
{
    next();
    while (cur().kind == Tok::Ident && !isKeyword(cur())) {
        const Token& at = cur();
        std::string name = ident();
        if (accept(":")) {
            // a typed constant is an initialised variable
            TypeP t = parseType();
            expect("=");
            // Parsed before the name is declared, so the value cannot refer to the constant being
            // defined.
            Value v = parseTypedConst(t);
            declareVar(name, t, at);
            const Sym* s = find(ToLower(name));
            Expr* target = varAccess(*s);
            auto* init = mk<AssignStmt>();
            init->target = target;
            init->value = mk<ConstExpr>(v, t);
            init->t = t;
            initializers_.push_back(init);
        } else {
            expect("=");
            Expr* e = fold(parseExpr());
            // This test also guards the cast below, which is valid only for a folded constant.
            if (!e->isConst()) errorAt(at, "Constant expression expected");
            Sym s;
            s.kind = Sym::Const;
            s.type = e->ty;
            s.cval = static_cast<ConstExpr*>(e)->v;
            declare(name, s, at);
        }
        expect(";");
    }
}

// Follows the type's structure: arrays and records call this again for each element or field, so
// nested parentheses match nested types. Anything else must fold to a constant.
Value Parser::parseTypedConst(TypeP t)
{
    if (t->k == TK::Array && t->isStatic) {
        expect("(");
        std::vector<Value> items;
        do { items.push_back(parseTypedConst(t->elem)); } while (accept(","));
        expect(")");
        // Bounds are inclusive: array[1..3] needs 3 - 1 + 1 = 3 elements, neither more nor fewer.
        if (int64_t(items.size()) != t->high - t->low + 1) error("Number of elements differs from declaration");
        return MakeArray(std::move(items), true, t->low);
    }
    if (t->k == TK::Record) {
        expect("(");
        // Starting from the default value lets the script leave fields out and give the others in
        // any order.
        Value rec = DefaultValue(t);
        while (!is(")")) {
            std::string f = ToLower(ident());
            expect(":");
            bool found = false;
            for (size_t i = 0; i < t->fields.size(); ++i)
                if (ToLower(t->fields[i].name) == f) { rec.arr()->v[i] = parseTypedConst(t->fields[i].type); found = true; }
            if (!found) error("Unknown record field '" + f + "'");
            // A ";" after the last field is accepted, since the loop then meets the closing
            // parenthesis.
            if (!accept(";")) break;
        }
        expect(")");
        return rec;
    }
    Expr* e = fold(parseExpr());
    if (!e->isConst()) error("Constant expression expected");
    // Converted to the declared type here, so elements and fields too hold values of their own
    // type.
    return CoerceTo(t, static_cast<ConstExpr*>(e)->v);
}

void Parser::parseTypeSection()
{
    next();
    while (cur().kind == Tok::Ident && !isKeyword(cur())) {
        const Token& at = cur();
        std::string name = ident();
        expect("=");
        accept("type");
        TypeP t;
        // "class of" is a reference type and goes to parseType; only a real class goes to
        // parseClass.
        if (is("class") && !peek().is("of")) {
            t = parseClass(name);
        } else {
            t = parseType(name);
        }
        Sym s;
        s.kind = Sym::TypeName;
        s.type = t;
        // a class may already be declared forward under this name
        std::string l = ToLower(name);
        // The name already stands for this very type, so there is nothing to add. Any other
        // earlier use in this scope goes on to declare and is reported as a duplicate.
        if (auto it = top().names.find(l); it != top().names.end() && it->second.kind == Sym::TypeName && it->second.type == t) {}
        else declare(name, s, at);
        expect(";");
    }
}

void Parser::parseVar()
{
    next();
    // "a := 1" after declarations is a top-level statement, not another variable
    while (cur().kind == Tok::Ident && !isKeyword(cur()) && (peek().is(":") || peek().is(","))) {
        std::vector<Token> names;
        // Tokens are kept rather than plain names, so that a duplicate is reported at the name
        // itself and not at the end of the list.
        do { names.push_back(cur()); ident(); } while (accept(","));
        // A list without a type, such as "a, b;", declares variants. A single name gets into this
        // loop only with a ":" after it.
        TypeP t = types::Variant();
        if (accept(":")) t = parseType();
        Expr* init = nullptr;
        // Parsed once, before the names exist, so it cannot refer to them. The assignments made
        // below all share this one expression node.
        if (accept("=")) init = fold(parseExpr());
        for (auto& n : names) {
            declareVar(std::string(n.text), t, n);
            if (init) {
                const Sym* s = find(std::string(n.lower));
                auto* a = mk<AssignStmt>();
                a->target = varAccess(*s);
                a->value = init;
                a->t = t;
                // Values of a routine's variables are kept apart from the global ones, which
                // ParseProgram puts ahead of the main block.
                if (routine_) routineInits_.push_back(a); else initializers_.push_back(a);
            }
        }
        expect(";");
    }
}

// The first token decides the form. `name` is given only to types created here; a plain reference
// to an existing type returns that same type under its own name.
TypeP Parser::parseType(const std::string& name)
{
    const Token& at = cur();
    if (accept("array")) {
        Type t;
        t.k = TK::Array;
        t.name = name;
        if (accept("[")) {
            // array[a..b, c..d] of T is an array of arrays
            std::vector<std::pair<int64_t, int64_t>> dims;
            do {
                int64_t lo, hi;
                const Token& dt = cur();
                // An index is either a type name or a pair of bounds. A name followed by ".." is a
                // constant used as a bound, and a name that is no type also falls through to the
                // expression branch.
                if (TypeP idx = (cur().kind == Tok::Ident && !peek().is("..")) ? lookupType(std::string(cur().lower)) : nullptr) {
                    next();
                    // The named type supplies the bounds: an enumeration of three names gives
                    // 0..2, and Char gives 0..255.
                    if (idx->k == TK::Enum) { lo = 0; hi = int64_t(idx->enumNames.size()) - 1; }
                    else if (idx->k == TK::Char) { lo = 0; hi = 255; }
                    else if (idx->k == TK::Bool) { lo = 0; hi = 1; }
                    else if (idx->k == TK::Int && idx->bits <= 16) { lo = idx->low; hi = idx->high; if (hi < lo) { lo = 0; hi = (1 << idx->bits) - 1; } }
                    else errorAt(dt, "Ordinal index type expected");
                } else {
                    Expr* a = fold(parseSimple());
                    expect("..");
                    Expr* b = fold(parseSimple());
                    if (!a->isConst() || !b->isConst()) errorAt(dt, "Constant expression expected");
                    lo = ToInt(static_cast<ConstExpr*>(a)->v);
                    hi = ToInt(static_cast<ConstExpr*>(b)->v);
                }
                dims.push_back({lo, hi});
            } while (accept(","));
            expect("]");
            expect("of");
            TypeP elem = parseType();
            // Built from the last dimension outwards. For array[1..2, 0..4] of T the first round
            // makes 0..4 of T and the second makes 1..2 of that. Only the outermost array carries
            // the declared name.
            for (size_t i = dims.size(); i-- > 0;) {
                Type d;
                d.k = TK::Array;
                d.isStatic = true;
                d.low = dims[i].first;
                d.high = dims[i].second;
                d.elem = elem;
                d.name = i == 0 ? name : "";
                elem = newType(d);
            }
            return elem;
        }
        expect("of");
        if (accept("const")) return types::VarArray();
        // Without bounds the array stays dynamic, since isStatic is left false.
        t.elem = parseType();
        return newType(t);
    }
    if (accept("set")) {
        expect("of");
        Type t;
        t.k = TK::Set;
        t.elem = parseType();
        t.name = name;
        return newType(t);
    }
    if (accept("record")) {
        Type t;
        t.k = TK::Record;
        t.name = name;
        while (!is("end")) {
            if (accept("case")) error("Variant records are not supported");
            std::vector<std::string> names;
            do { names.push_back(ident()); } while (accept(","));
            expect(":");
            TypeP ft = parseType();
            for (auto& n : names) t.fields.push_back({n, ft});
            // The ";" before "end" is optional, as the loop test sees "end" after it.
            if (!accept(";")) break;
        }
        expect("end");
        return newType(t);
    }
    if (accept("(")) {
        Type t;
        t.k = TK::Enum;
        t.name = name;
        // Registered while still empty, because each element's constant needs the final address of
        // its type. The names and bounds are then filled in through the mutable pointer.
        TypeP tp = newType(t);
        Type* mt = const_cast<Type*>(tp);
        do {
            const Token& et = cur();
            std::string n = ident();
            Sym s;
            s.kind = Sym::Const;
            s.type = tp;
            // Numbered by position, taken before the name is added: in (Red, Green, Blue) Blue is
            // 2, and high becomes 2. The names are declared in the surrounding scope, so two
            // enumerations there cannot share one.
            s.cval = Value::Int(int64_t(mt->enumNames.size()));
            mt->enumNames.push_back(n);
            declare(n, s, et);
        } while (accept(","));
        expect(")");
        mt->low = 0;
        mt->high = int64_t(mt->enumNames.size()) - 1;
        return tp;
    }
    // The target type must be valid but is then dropped: every pointer type becomes the one Nil
    // type.
    if (accept("^")) { parseType(); return types::Nil(); }
    if (is("procedure") || is("function")) {
        bool f = is("function");
        next();
        std::vector<Param> ps;
        if (is("(")) parseParams(ps);
        TypeP result = nullptr;
        if (f) { expect(":"); result = parseType(); }
        if (accept("of")) expect("object");
        Type t;
        t.k = TK::Proc;
        t.name = name;
        // For procedure types elem holds the result, and nullptr means there is none. Of the
        // parameters only the types are kept; names, modes and "of object" are read and dropped.
        t.elem = result;
        for (auto& p : ps) t.procParams.push_back(p.type);
        return newType(t);
    }
    if (accept("class")) {
        expect("of");
        const Token& ct = cur();
        TypeP c = parseType();
        if (c->k != TK::Class) errorAt(ct, "Class type expected");
        // The class's own reference type is shared, so repeated "class of" one class gives the
        // same type.
        return c->cls->refType;
    }
    // A name followed by ".." starts a subrange and is left for the code below.
    if (cur().kind == Tok::Ident && !isKeyword(cur()) && !peek().is("..")) {
        TypeP t = lookupType(std::string(cur().lower));
        if (!t) error("Unknown type '" + std::string(cur().text) + "'");
        next();
        // The length in string[20] is parsed and then ignored; the type is the ordinary string.
        if (t->k == TK::Str && accept("[")) { fold(parseExpr()); expect("]"); }
        return t;
    }
    // subrange lo..hi
    Expr* a = fold(parseSimple());
    expect("..");
    Expr* b = fold(parseSimple());
    if (!a->isConst() || !b->isConst()) errorAt(at, "Constant expression expected");
    Type t;
    t.name = name;
    t.low = ToInt(static_cast<ConstExpr*>(a)->v);
    t.high = ToInt(static_cast<ConstExpr*>(b)->v);
    // The lower bound's type decides what kind of subrange this is. For an enumeration the whole
    // type is copied, so the names remain known, and only the bounds change.
    if (a->ty->k == TK::Char) { t.k = TK::Char; return newType(t); }
    if (a->ty->k == TK::Enum) { Type e = *a->ty; e.low = t.low; e.high = t.high; return newType(e); }
    t.k = TK::Int;
    t.bits = 64;
    // Tried from narrow to wide, so the first match is the smallest storage for both bounds.
    // 0..100 takes 8 unsigned bits, -1..200 takes 16 signed ones, and a range beyond 32 bits keeps
    // the 64 set above.
    if (t.low >= 0 && t.high <= 255) { t.bits = 8; t.isUnsigned = true; }
    else if (t.low >= -128 && t.high <= 127) t.bits = 8;
    else if (t.low >= 0 && t.high <= 65535) { t.bits = 16; t.isUnsigned = true; }
    else if (t.low >= -32768 && t.high <= 32767) t.bits = 16;
    else if (t.low >= INT32_MIN && t.high <= INT32_MAX) t.bits = 32;
    return newType(t);
}

// Appends to `out` one group at a time, each group sharing a mode, a type and a default. An empty
// pair of parentheses is accepted.
void Parser::parseParams(std::vector<Param>& out)
{
    expect("(");
    while (!is(")")) {
        // "out" sets the mode only when another identifier follows it, so a parameter may itself
        // be called out.
        Param::Mode mode = Param::Val;
        if (accept("var")) mode = Param::Var;
        else if (accept("const")) mode = Param::Const;
        else if (cur().lower == "out" && peek().kind == Tok::Ident) { next(); mode = Param::Out; }
        // the names go in first; their type and default follow them
        const size_t first = out.size();
        do {
            Param p;
            p.name = ident();
            p.mode = mode;
            out.push_back(std::move(p));
        } while (accept(","));
        TypeP t = nullptr;
        if (accept(":")) t = parseType();
        Expr* def = nullptr;
        if (accept("=")) def = fold(parseExpr());
        // In "a, b: Integer = 1" both names receive the same type and the same default node.
        // Without a ":" the type stays nullptr.
        for (size_t k = first; k < out.size(); ++k) {
            out[k].type = t;
            out[k].def = def;
        }
        if (!accept(";")) break;
    }
    expect(")");
}

} // namespace script
