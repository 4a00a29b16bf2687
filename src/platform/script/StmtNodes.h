#pragma once
// Statement nodes. Control transfer (break, continue, exit) travels as the
// Flow a statement returns; exceptions travel as C++ exceptions, picking up
// the line and column of the innermost statement they leave.
#include "ExprNodes.h"

namespace script {

void Position(ScriptError& e, const Node* at);

inline Flow Run(Stmt* s, Ctx& c)
{
    try {
        return s->exec(c);
    } catch (ScriptError& e) {
        if (!e.positioned) Position(e, s);
        throw;
    }
}

struct Block final : Stmt {
    static constexpr int kTag = int(NodeTag::Block);
    int tag() const override { return kTag; }
    std::vector<Stmt*> list;
    Flow exec(Ctx& c) override
    {
        for (Stmt* s : list) {
            Flow f = Run(s, c);
            if (f != Flow::Normal) return f;
        }
        return Flow::Normal;
    }
};

struct ExprStmt final : Stmt {
    Expr* e;
    explicit ExprStmt(Expr* x) : e(x) {}
    Flow exec(Ctx& c) override { e->eval(c); return Flow::Normal; }
};

struct AssignStmt final : Stmt {
    Expr *target, *value;
    TypeP t;
    Flow exec(Ctx& c) override { target->assign(c, CoerceTo(t, value->eval(c))); return Flow::Normal; }
};

// Stores into a plain variable of a scalar type without building temporaries.
template <Where W, bool Indirect, TK K>
struct AssignVar final : Stmt {
    VarExpr<W, Indirect>* target;
    Expr* value;
    TypeP t;
    Flow exec(Ctx& c) override
    {
        if constexpr (K == TK::Int) {
            int64_t v = value->evalInt(c);
            target->at(c).setInt(t->bits < 64 ? WrapInt(t, v) : v);
        } else if constexpr (K == TK::Float) {
            double v = value->evalFloat(c);
            target->at(c).setFloat(t->isSingle ? double(float(v)) : v);
        } else if constexpr (K == TK::Bool) {
            target->at(c).setBool(value->evalBool(c));
        } else {
            target->at(c) = CoerceTo(t, value->eval(c));
        }
        return Flow::Normal;
    }
};
Stmt* MakeAssignVar(Expr* target, Expr* value, TypeP t);

// s := s + a + b, appending in place while the string is not shared.
struct AppendStmt final : Stmt {
    Expr* target;
    std::vector<Expr*> parts;
    Flow exec(Ctx& c) override;
};

struct IfStmt final : Stmt {
    Expr* cond;
    Stmt *then = nullptr, *els = nullptr;
    Flow exec(Ctx& c) override
    {
        if (cond->evalBool(c)) return then ? Run(then, c) : Flow::Normal;
        return els ? Run(els, c) : Flow::Normal;
    }
};

struct WhileStmt final : Stmt {
    Expr* cond;
    Stmt* body = nullptr;
    Flow exec(Ctx& c) override;
};

struct RepeatStmt final : Stmt {
    Expr* cond;
    Block* body;
    Flow exec(Ctx& c) override;
};

struct ForStmt final : Stmt {
    Expr* var;          // an lvalue
    Expr *from, *to;
    bool down = false;
    TypeP t;
    Stmt* body = nullptr;
    Flow exec(Ctx& c) override;
};

// for x in collection: arrays, strings (their chars) and sets (their members).
struct ForInStmt final : Stmt {
    Expr* var;
    Expr* coll;
    TypeP t;
    Stmt* body = nullptr;
    Flow exec(Ctx& c) override;
};

struct CaseStmt final : Stmt {
    struct Label { Value lo, hi; };
    struct Branch { std::vector<Label> labels; Stmt* body; };
    Expr* sel;
    bool isString = false;
    std::vector<Branch> branches;
    Stmt* els = nullptr;
    Flow exec(Ctx& c) override;
};

struct TryExceptStmt final : Stmt {
    struct Handler { const ClassDef* cls; int slot; Where where; Stmt* body; };
    Block* body;
    std::vector<Handler> handlers;
    Stmt* els = nullptr;     // "else" among handlers, or the bare except part
    bool bare = false;
    int excSlot = -1;        // where the exception in hand is kept for "raise;"
    Where excWhere = Where::Local;
    Flow exec(Ctx& c) override;
};

struct TryFinallyStmt final : Stmt {
    Block *body, *fin;
    Flow exec(Ctx& c) override;
};

struct RaiseStmt final : Stmt {
    Expr* e = nullptr;       // nullptr: re-raise the exception in hand
    int excSlot = -1;
    Where excWhere = Where::Local;
    Flow exec(Ctx& c) override;
};

struct FlowStmt final : Stmt {
    Flow f;
    explicit FlowStmt(Flow x) : f(x) {}
    Flow exec(Ctx&) override { return f; }
};

struct ExitStmt final : Stmt {
    Expr* result = nullptr;
    Expr* target = nullptr;
    TypeP t = nullptr;
    Flow exec(Ctx& c) override
    {
        if (result) target->assign(c, CoerceTo(t, result->eval(c)));
        return Flow::Exit;
    }
};

// Keeps a value in a hidden slot for the statement's duration (with).
struct WithStmt final : Stmt {
    Expr* obj;
    Expr* slot;
    Stmt* body;
    Flow exec(Ctx& c) override
    {
        slot->assign(c, obj->eval(c));
        return body ? Run(body, c) : Flow::Normal;
    }
};

} // namespace script
