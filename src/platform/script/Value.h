#pragma once
// Script values: a small tagged union. Integers, floats, booleans and chars stay
// unboxed; strings, arrays, sets and script objects are reference-counted heap
// blocks so copying a value is a tag test plus, at most, one increment.
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

class TObject;

namespace script {

enum class VT : uint8_t {
    Empty, Null, Int, Float, Cur, Bool, Char, Date, Host, Ref, Proc,
    // heap kinds from here on
    Str, Arr, Set, Obj
};

struct Heap {
    int refs = 1;
    virtual ~Heap() = default;
};

struct StrBuf final : Heap {
    std::string s;
};

struct Value;
struct ArrBuf;
struct SetBuf;
struct ObjBuf;

struct Value {
    VT t = VT::Empty;
    union {
        int64_t i;
        double d;
        Heap* h;
        Value* ref;
        TObject* host;
        const void* proc;
    };

    Value() : i(0) {}
    ~Value() { if (t >= VT::Str) release(); }
    Value(const Value& o) : t(o.t), i(o.i) { if (t >= VT::Str && h) ++h->refs; }
    Value(Value&& o) noexcept : t(o.t), i(o.i) { o.t = VT::Empty; }
    Value& operator=(const Value& o)
    {
        if (o.t >= VT::Str && o.h) ++o.h->refs;
        if (t >= VT::Str) release();
        t = o.t; i = o.i;
        return *this;
    }
    Value& operator=(Value&& o) noexcept
    {
        if (this != &o) {
            if (t >= VT::Str) release();
            t = o.t; i = o.i; o.t = VT::Empty;
        }
        return *this;
    }

    static Value Int(int64_t v) { Value r; r.t = VT::Int; r.i = v; return r; }
    static Value Float(double v) { Value r; r.t = VT::Float; r.d = v; return r; }
    static Value Date(double v) { Value r; r.t = VT::Date; r.d = v; return r; }
    static Value Cur(int64_t scaled) { Value r; r.t = VT::Cur; r.i = scaled; return r; }
    static Value Bool(bool v) { Value r; r.t = VT::Bool; r.i = v ? 1 : 0; return r; }
    static Value Char(unsigned char c) { Value r; r.t = VT::Char; r.i = c; return r; }
    static Value Null() { Value r; r.t = VT::Null; return r; }
    static Value Str(std::string s);
    static Value Host(TObject* o) { Value r; r.t = VT::Host; r.host = o; return r; }
    static Value MakeRef(Value* p) { Value r; r.t = VT::Ref; r.ref = p; return r; }
    static Value Heaped(VT t, Heap* h) { Value r; r.t = t; r.h = h; return r; }

    void setInt(int64_t v) { if (t >= VT::Str) release(); t = VT::Int; i = v; }
    void setFloat(double v) { if (t >= VT::Str) release(); t = VT::Float; d = v; }
    void setBool(bool v) { if (t >= VT::Str) release(); t = VT::Bool; i = v; }
    void clear() { if (t >= VT::Str) release(); t = VT::Empty; i = 0; }

    bool isHeap() const { return t >= VT::Str; }
    bool isNumeric() const { return t == VT::Int || t == VT::Float || t == VT::Cur || t == VT::Date; }
    // Empty string is kept as a null buffer.
    const std::string& str() const;
    StrBuf* strBuf() const { return static_cast<StrBuf*>(h); }
    ArrBuf* arr() const { return reinterpret_cast<ArrBuf*>(h); }
    SetBuf* set() const { return reinterpret_cast<SetBuf*>(h); }
    ObjBuf* obj() const { return reinterpret_cast<ObjBuf*>(h); }

    // A string this value alone holds, ready to be changed in place.
    std::string& mutableStr();

private:
    void release();
};

struct ArrBuf final : Heap {
    std::vector<Value> v;
    int64_t low = 0;
    bool isStatic = false;  // static arrays and records are copied on assignment
};

struct SetBuf final : Heap {
    uint64_t bits[4] = {0, 0, 0, 0};
    bool has(int64_t e) const { return e >= 0 && e < 256 && (bits[e >> 6] >> (e & 63)) & 1; }
    void add(int64_t e) { if (e >= 0 && e < 256) bits[e >> 6] |= uint64_t(1) << (e & 63); }
    void remove(int64_t e) { if (e >= 0 && e < 256) bits[e >> 6] &= ~(uint64_t(1) << (e & 63)); }
};

struct ClassDef;
struct ObjBuf final : Heap {
    const ClassDef* cls = nullptr;
    std::vector<Value> fields;
    bool freed = false;
};

inline const std::string& EmptyStdString() { static const std::string e; return e; }
inline const std::string& Value::str() const
{
    return (t == VT::Str && h) ? static_cast<StrBuf*>(h)->s : EmptyStdString();
}

inline Value Value::Str(std::string s)
{
    Value r;
    r.t = VT::Str;
    if (s.empty()) { r.h = nullptr; return r; }
    auto* b = new StrBuf;
    b->s = std::move(s);
    r.h = b;
    return r;
}

inline void Value::release()
{
    if (h && --h->refs == 0) delete h;
}

inline Value& Deref(Value& v) { return v.t == VT::Ref ? *v.ref : v; }

// Copy for a store into a variable: static arrays and records get their own copy.
Value CopyForStore(const Value& v);
Value DeepCopyArray(const ArrBuf* a);

} // namespace script
