#pragma once
// The resolved program: static types, routines, classes, and the executable
// tree the compiler builds. Every name is bound while parsing (Pascal declares
// before use), so running never looks a local up by name.
#include "Value.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace script {

enum class TK : uint8_t {
    Variant, Int, Float, Cur, Bool, Char, Str, Set, Array, Record, Class, Enum, Nil, Void, Host, ClassRef, Proc
};

struct Type;
using TypeP = const Type*;
struct ClassDef;
struct Routine;

struct Field {
    std::string name;   // as declared
    TypeP type = nullptr;
};

struct Type {
    TK k = TK::Variant;
    std::string name;
    int bits = 64;            // integers: storage width
    bool isUnsigned = false;
    bool isDate = false;      // TDateTime floats
    bool isSingle = false;
    TypeP elem = nullptr;     // arrays, sets
    int64_t low = 0, high = -1;
    bool isStatic = false;    // static arrays
    std::vector<Field> fields;               // records
    std::vector<std::string> enumNames;      // enumerations
    const ClassDef* cls = nullptr;           // script classes and class references
    std::vector<TypeP> procParams;           // procedure types (arity only)
};

namespace types {
TypeP Variant(); TypeP Integer(); TypeP Int64(); TypeP Byte(); TypeP Word(); TypeP Cardinal();
TypeP ShortInt(); TypeP SmallInt(); TypeP Double(); TypeP Single(); TypeP Currency(); TypeP DateTime();
TypeP Boolean(); TypeP Char(); TypeP String(); TypeP Nil(); TypeP Void(); TypeP Host(); TypeP ByteSet();
TypeP VarArray();   // open array of const
bool IsOrdinal(TypeP t);
bool IsNumeric(TypeP t);
}

struct ScriptError;

struct Frame {
    Value* s = nullptr;
    Frame* up = nullptr;
};

class Runtime;
struct Ctx {
    Frame* fp = nullptr;
    Value* g = nullptr;       // globals
    Value* sp = nullptr;      // free stack
    Value* stackEnd = nullptr;
    Runtime* rt = nullptr;
    int depth = 0;
    std::atomic<bool>* stop = nullptr;   // raised to interrupt the run (see Interrupted)
    const char* stackBase = nullptr;   // where the run started on the C++ stack
    size_t stackLimit = 0;
};

// The run was interrupted: to poll the host now and then, or to stop.
void Interrupted(Ctx& c);
inline void CheckInterrupt(Ctx& c)
{
    if (c.stop->load(std::memory_order_relaxed)) Interrupted(c);
}

// Deep script recursion ends in "Stack overflow" before the C++ stack runs out:
// the stack's size limit less a margin for the host's own frames.
size_t ScriptStackBytes();

enum class Flow : uint8_t { Normal, Break, Continue, Exit };

// A region the nodes and routines of one compile are carved from, while it is in use on
// the thread: a program only compiled to find its errors (the editor's check
// of a long script) makes tens of thousands of nodes and drops them all at
// once. Nodes are still deleted one by one (their destructors run); deleting
// one from the region only leaves its memory to the region.
class NodeArena {
public:
    NodeArena() = default;
    ~NodeArena();
    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;

    void* Allocate(size_t n);
    bool Owns(const void* p) const;
    static NodeArena* Current();

    // Every node made on this thread while it lives comes from `arena`; the
    // nodes must be deleted before it ends.
    class Use {
    public:
        explicit Use(NodeArena& arena);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        NodeArena* saved_;
    };

private:
    struct Chunk {
        char* begin;
        char* end;
    };
    std::vector<Chunk> chunks_;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

// The classes As() can tell apart; every other node answers None.
enum class NodeTag : uint8_t { None, Block, CallExpr, StrConcat, SetLiteral, Var };

// Made from the thread's NodeArena while one is in use, else from the heap.
struct ArenaAllocated {
    static void* operator new(size_t n);
    static void operator delete(void* p);
};

struct Node : ArenaAllocated {
    int line = 0, col = 0;
    virtual ~Node() = default;
    virtual int tag() const { return int(NodeTag::None); }
};

// The node as the final class T, or nullptr, for the few classes the
// compiler asks about on paths most nodes take: a tag that T gives itself
// (kTag and tag()), compared where a dynamic_cast would walk up the classes.
template <class T> T* As(Node* n)
{
    static_assert(std::is_final_v<T>, "only a final class has no subclass to miss");
    return n && n->tag() == T::kTag ? static_cast<T*>(n) : nullptr;
}

struct Expr : Node {
    TypeP ty = nullptr;
    virtual Value eval(Ctx& c) = 0;
    virtual int64_t evalInt(Ctx& c);
    virtual double evalFloat(Ctx& c);
    virtual bool evalBool(Ctx& c);
    // Lvalues: the address of the stored value, or nullptr when it has none.
    virtual Value* ref(Ctx&) { return nullptr; }
    virtual bool isLvalue() const { return false; }
    virtual void assign(Ctx& c, Value v);
    virtual bool isConst() const { return false; }
    virtual bool isCall() const { return false; }   // may stand as a statement
};

struct Stmt : Node {
    virtual Flow exec(Ctx& c) = 0;
};

struct Param {
    std::string name;
    TypeP type = nullptr;       // nullptr: untyped
    enum Mode : uint8_t { Val, Var, Const, Out } mode = Val;
    Expr* def = nullptr;
    bool byRef() const { return mode == Var || mode == Out; }
};

struct Routine : ArenaAllocated {
    std::string name;
    std::vector<Param> params;
    TypeP result = nullptr;             // nullptr: procedure
    std::vector<TypeP> slotTypes;       // slot 0: Result (functions), then params, then locals
    int firstParam = 0;
    int selfSlot = -1;
    Stmt* body = nullptr;
    int level = 0;                      // 1: a top-level routine
    const ClassDef* ownerClass = nullptr;
    bool isCtor = false, isDtor = false, isClassMethod = false, isVirtual = false;
    bool defined = false;
    int line = 0, col = 0;
    int nslots() const { return int(slotTypes.size()); }
};

struct PropDef {
    std::string name;
    TypeP type = nullptr;
    int readField = -1, writeField = -1;
    Routine* reader = nullptr;
    Routine* writer = nullptr;
    std::string readerName, writerName;
    bool indexed = false;
};

struct ClassDef {
    std::string name;
    const ClassDef* parent = nullptr;
    std::vector<Field> fields;                       // inherited first
    std::unordered_map<std::string, int> fieldIndex; // lower-case
    std::unordered_map<std::string, Routine*> methods;
    std::unordered_map<std::string, PropDef> props;
    Type* type = nullptr;
    Type* refType = nullptr;  // "class of" value
    bool inherits(const ClassDef* other) const
    {
        for (auto* c = this; c; c = c->parent) if (c == other) return true;
        return false;
    }
    Routine* findMethod(const std::string& lower) const
    {
        for (auto* c = this; c; c = c->parent) {
            auto it = c->methods.find(lower);
            if (it != c->methods.end()) return it->second;
        }
        return nullptr;
    }
    const PropDef* findProp(const std::string& lower) const
    {
        for (auto* c = this; c; c = c->parent) {
            auto it = c->props.find(lower);
            if (it != c->props.end()) return &it->second;
        }
        return nullptr;
    }
};

// A raised script exception travelling through the host stack.
struct ScriptError {
    Value exc;                 // ObjBuf of an Exception class
    int line = 0, col = 0;
    std::string routine;
    bool positioned = false;
};

// Halt: ends the program (not an exception scripts can catch).
struct HaltRequest {
    int code = 0;
};

struct CompileError {
    int line = 0, col = 0;
    std::string message;
};

// Raising helpers (exception classes live in the runtime library).
[[noreturn]] void Raise(const char* className, const std::string& message);
std::string ExceptionMessage(const Value& exc);
std::string ExceptionClassName(const Value& exc);

// Conversions with Delphi's rules.
int64_t ToInt(const Value& v);
double ToFloat(const Value& v);
bool ToBool(const Value& v);
std::string ToStr(const Value& v);
int64_t ToCur(const Value& v);   // scaled by 10000
Value CoerceTo(TypeP t, Value v);  // for stores into typed variables
Value DefaultValue(TypeP t);
int64_t WrapInt(TypeP t, int64_t v);

// Dynamic operators used where static types do not decide.
Value DynBinary(int op, const Value& a, const Value& b);
bool DynCompare(int op, const Value& a, const Value& b);
Value DynNegate(const Value& a);
Value DynNot(const Value& a);

std::string FloatToStrG(double d, int precision = 15);
std::string ToLower(std::string s);

} // namespace script
