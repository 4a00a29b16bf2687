/*
 * Turns a token list into a tree of nodes in one pass, binding each name to a slot through a stack
 * of scopes. The statement methods call one another and the expression methods, and all of them
 * share the read position, the scope stack and the routine being compiled. State that depends on
 * nesting, such as loop depth, with objects and exception slots, is raised before an inner part is
 * parsed and lowered after it. The nodes made on the way belong to the Program, so the parser
 * hands out plain pointers.
 */
#pragma once
// The compiler: one pass over the tokens that builds the resolved tree. Names
// are bound to slots as they are met, since Pascal declares before use.
#include "Lexer.h"
#include "Program.h"
#include "StmtNodes.h"

#include <unordered_map>

namespace script {

// What a name stands for. The kind decides which other fields count: a variable uses slot, level
// and indirect, and a routine uses routine. A slot of -1 means none was given.
struct Sym {
    enum Kind : uint8_t { Var, Const, TypeName, Proc, Func } kind = Var;
    TypeP type = nullptr;
    int slot = -1;
    int level = 0;          // 0: globals
    bool indirect = false;  // var parameters
    Value cval;
    Routine* routine = nullptr;
};

// One layer of names, keyed in lower case because Pascal ignores case. A scope need not mean a new
// routine: an exception handler's variable gets one with the same routine and level as the scope
// around it.
struct Scope {
    std::unordered_map<std::string, Sym> names;
    Routine* routine = nullptr;   // nullptr: the program's globals
    int level = 0;
};

// One object of an open "with" statement.
struct WithEntry {
    Expr* obj;        // reads the hidden slot
    TypeP type;
};

class Parser {
public:
    Parser(Program& prog, const std::string& source);
    void ParseProgram();

    // Node ownership stays with the program.
    template <class T> T* own(T* n)
    {
        // The program takes the node at once, so a node that is dropped later or left behind by a
        // parse error is still freed.
        prog_.nodes.emplace_back(n);
        // A node that already has a line keeps its position.
        if (!n->line) { n->line = lastLine_; n->col = lastCol_; }
        return n;
    }
    template <class T, class... A> T* mk(A&&... a) { return own(new T(std::forward<A>(a)...)); }

private:
    friend struct ExprParser;
    // tokens
    const Token& cur() const { return tokenList_.tokens[pos_]; }
    const Token& peek(int k = 1) const
    {
        // Stops at the last token, so looking ahead near the end is always in range.
        return tokenList_.tokens[std::min(pos_ + size_t(k), tokenList_.tokens.size() - 1)];
    }
    bool is(const char* s) const { return cur().is(s); }
    bool accept(const char* s) { if (is(s)) { next(); return true; } return false; }
    // Never moves past the last token. cur() is therefore valid after any number of calls, and
    // loops must test for Tok::End themselves.
    void next() { if (pos_ + 1 < tokenList_.tokens.size()) ++pos_; }
    void expect(const char* s);
    std::string ident();   // an identifier as written
    // Does not return, which lets callers use a checked value straight after the test.
    [[noreturn]] void error(const std::string& msg) const;
    [[noreturn]] void errorAt(const Token& t, const std::string& msg) const;
    void mark() { lastLine_ = cur().line; lastCol_ = cur().col; }
    bool isKeyword(const Token& t) const;

    // declarations
    void parseUses();
    void parseDecls(bool allowRoutines);
    void parseConst();
    void parseTypeSection();
    void parseVar();
    void parseRoutine(bool isFunction, bool isCtor = false, bool isDtor = false);
    TypeP parseType(const std::string& name = {});
    TypeP parseClass(const std::string& name);
    void parseParams(std::vector<Param>& out);
    Value parseTypedConst(TypeP t);
    TypeP lookupType(const std::string& lower) const;
    TypeP newType(Type t);

    // scopes and slots
    Scope& top() { return scopes_.back(); }
    int level() const { return scopes_.back().level; }
    int addSlot(TypeP t);
    void declareVar(const std::string& name, TypeP t, const Token& at);
    void declare(const std::string& name, Sym s, const Token& at);
    void declareLower(const std::string& lower, const std::string& name, Sym s, const Token& at);
    const Sym* find(const std::string& lower, int* scopeIndex = nullptr) const;
    Expr* varAccess(const Sym& s);
    Expr* hiddenSlot(TypeP t, int* slot = nullptr, Where* where = nullptr);

    // statements
    Block* parseStatements(std::initializer_list<const char*> enders);
    Stmt* parseStatement();
    Stmt* parseAssignOrCall();
    Stmt* parseIf();
    Stmt* parseCase();
    Stmt* parseFor();
    Stmt* parseWhile();
    Stmt* parseRepeat();
    Stmt* parseTry();
    Stmt* parseRaise();
    Stmt* parseWith();
    Stmt* makeAssign(Expr* target, Expr* value, const Token& at);

    // expressions
    Expr* parseExpr();
    Expr* parseSimple();
    Expr* parseTerm();
    Expr* parseFactor();
    Expr* parseDesignator();
    Expr* parsePostfix(Expr* e);
    Expr* parseIdentifier();
    Expr* binary(int op, Expr* a, Expr* b, const Token& at);
    Expr* fold(Expr* e);
    std::vector<Expr*> parseArgs();
    Expr* callRoutine(Routine* r, std::vector<Expr*> args, Expr* self, const Token& at, bool virt = true);
    Expr* callBuiltin(const Builtin* b, const Token& at);
    Expr* callIntrinsic(const std::string& lower, const Token& at, bool* handled);
    Expr* member(Expr* obj, const Token& nameTok);
    Expr* classMember(const ClassDef* cls, const Token& nameTok);
    Expr* typeCast(TypeP t, const Token& at);
    Expr* writeCall(bool line, const Token& at);
    Expr* convertArg(Expr* e, TypeP want);
    Expr* asArray(Expr* e);
    Expr* withMember(const std::string& lower, const Token& at, bool* found);
    Expr* hostName(const Token& t);

    Program& prog_;
    TokenList tokenList_;   // never changes once made: references to its tokens stay good
    size_t pos_ = 0;
    // The innermost scope is last. The stack must not be empty when top() or level() is called.
    std::vector<Scope> scopes_;
    std::vector<Scope> spareScopes_;   // routines' scopes, emptied, for the next routines
    // Objects of the "with" statements around the current position, innermost last.
    std::vector<WithEntry> withs_;
    std::vector<std::pair<int, Where>> excSlots_;   // exceptions in hand, innermost last
    // Null while top-level code is parsed.
    Routine* routine_ = nullptr;      // the routine being compiled
    // The class whose method is being compiled, also within routines nested in that method.
    const ClassDef* selfClass_ = nullptr;
    int lastLine_ = 0, lastCol_ = 0;
    // The number of loops around the current statement. Zero makes Break and Continue errors.
    int loopDepth_ = 0;
    std::vector<Stmt*> initializers_;
    // Statements to be put at the front of the current routine's body. parseRoutine saves and
    // restores them around nested routines.
    std::vector<Stmt*> routineInits_;
};

} // namespace script
