#pragma once
// Class descriptions: one per class, holding its Pascal name, parent, factory
// and published properties in declaration order (inherited ones first). The
// streaming code, the inspector, the script bridge, undo and the clipboard all
// work over this one table. A class's properties are described the first time
// anything asks for them (from any thread), so registering the classes at
// start-up costs only their names.
#include "Method.h"
#include "TypeInfo.h"

#include <QHash>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

class TObject;
class TComponent;
class TPersistent;

inline constexpr int64_t NoDefault = INT64_MIN;

struct PropInfo {
    QString name;
    const TypeInfo* type = nullptr;
    int index = 0;                     // position in the class's full property list
    const ClassInfo* declaredIn = nullptr;

    // Typed accessors: exactly the pair that fits the kind is set.
    int64_t (*getOrd)(const TObject*) = nullptr;       // Integer, Char, WChar, Enumeration, Set, Int64
    void (*setOrd)(TObject*, int64_t) = nullptr;
    double (*getFloat)(const TObject*) = nullptr;      // Float
    void (*setFloat)(TObject*, double) = nullptr;
    QString (*getStr)(const TObject*) = nullptr;       // String, LString, WString
    void (*setStr)(TObject*, const QString&) = nullptr;
    TObject* (*getObj)(const TObject*) = nullptr;      // Class
    void (*setObj)(TObject*, TObject*) = nullptr;
    MethodRef (*getMethod)(const TObject*) = nullptr;  // Method
    void (*setMethod)(TObject*, const MethodRef&) = nullptr;
    QVariant (*getVariant)(const TObject*) = nullptr;  // Variant
    void (*setVariant)(TObject*, const QVariant&) = nullptr;

    int64_t defaultValue = NoDefault;                  // ordinal default; NoDefault = always stored
    bool stored = true;
    bool (*isStored)(const TObject*) = nullptr;

    TypeKind Kind() const { return type->kind; }
    bool IsReadOnly() const
    {
        return !(setOrd || setFloat || setStr || setObj || setMethod || setVariant);
    }
    bool IsStored(const TObject* obj) const { return stored && (!isStored || isStored(obj)); }
    bool HasDefault() const { return defaultValue != NoDefault; }

    // Builder-style refinements.
    PropInfo& Default(int64_t v) { defaultValue = v; return *this; }
    PropInfo& NoStore() { stored = false; return *this; }
    PropInfo& StoredIf(bool (*fn)(const TObject*)) { isStored = fn; return *this; }
};

class ClassInfo {
public:
    using Factory = TObject* (*)(TComponent* owner);
    using Describe = void (*)(ClassInfo&);  // adds the class's own properties

    ClassInfo(QString name, const ClassInfo* parent, Factory factory, Describe describe = nullptr);

    const QString& Name() const { return name_; }
    const ClassInfo* Parent() const { return parent_; }
    bool InheritsFrom(const ClassInfo* other) const;
    bool InheritsFrom(const QString& className) const;
    bool IsComponentClass() const;
    bool CanCreate() const { return factory_ != nullptr; }
    TObject* Create(TComponent* owner) const;  // throws EClassNotFound for abstract classes

    // All published properties, inherited first, in declaration order.
    const std::vector<const PropInfo*>& Properties() const { EnsureProperties(); return all_; }
    const PropInfo* FindProperty(const QString& name) const;  // case-insensitive
    const PropInfo* FindPropertyExact(const QString& name) const;

    // The published properties that refer to other components, found once.
    const std::vector<const PropInfo*>& ComponentReferences() const;

    PropInfo& AddProperty(PropInfo p);  // used by ClassBuilder while the class is described
    void SetHiddenFromScripts(bool b) { hidden_ = b; }

private:
    void EnsureProperties() const
    {
        if (!propertiesReady_.load(std::memory_order_acquire)) BuildProperties();
    }
    void BuildProperties() const;

    QString name_;
    const ClassInfo* parent_;
    Factory factory_;
    Describe describe_;
    // Filled once, by BuildProperties: the class's own descriptions in the
    // order they were added, then the full list and the lookup by name.
    mutable std::once_flag propertiesOnce_;
    mutable std::atomic<bool> propertiesReady_{false};
    std::vector<std::unique_ptr<PropInfo>> own_;
    mutable std::vector<const PropInfo*> all_;
    mutable QHash<QString, const PropInfo*> byLowerName_;
    mutable std::vector<const PropInfo*> componentRefs_;
    mutable bool componentRefsKnown_ = false;
    bool hidden_ = false;
};

// The registry of classes that may be created by name (form files, scripts).
namespace rtti {
void RegisterClass(const ClassInfo* cls);          // twice is harmless
void RegisterClasses(std::initializer_list<const ClassInfo*> classes);
void UnregisterClass(const ClassInfo* cls);
const ClassInfo* FindClass(const QString& name);   // nullptr when not registered; any case
// The key names are looked up by in any case: name.toLower(), without Qt's
// Unicode case tables when the name is plain ASCII, as class, property and
// component names nearly always are.
QString LowerCaseKey(const QString& name);
const ClassInfo* GetClass(const QString& name);    // throws EClassNotFound
std::vector<const ClassInfo*> RegisteredClasses();
TComponent* CreateComponent(const QString& className, TComponent* owner);  // throws
} // namespace rtti

// ----- describing a class --------------------------------------------------------------

namespace rtti::detail {

template <class T> struct MemberTraits;
template <class C, class R> struct MemberTraits<R (C::*)() const> { using Class = C; using Value = std::decay_t<R>; };
template <class C, class R> struct MemberTraits<R (C::*)() const noexcept> { using Class = C; using Value = std::decay_t<R>; };
template <class C, class R> struct MemberTraits<R C::*> { using Class = C; using Value = std::decay_t<R>; };
template <class C, class A> struct MemberTraits<void (C::*)(A)> { using Class = C; using Value = std::decay_t<A>; };

template <auto Get, class C>
decltype(auto) Read(const TObject* o)
{
    const C* c = static_cast<const C*>(o);
    if constexpr (std::is_member_object_pointer_v<decltype(Get)>)
        return (c->*Get);
    else
        return (c->*Get)();
}

template <auto Set, class C, class V>
void Write(TObject* o, V&& v)
{
    C* c = static_cast<C*>(o);
    if constexpr (std::is_member_object_pointer_v<decltype(Set)>)
        c->*Set = std::forward<V>(v);
    else
        (c->*Set)(std::forward<V>(v));
}

template <class V> int64_t ToOrd(const V& v)
{
    if constexpr (requires { v.Bits(); }) return int64_t(v.Bits());
    else return static_cast<int64_t>(v);
}
template <class V> V FromOrd(int64_t i)
{
    if constexpr (requires { V::FromBits(0); }) return V::FromBits(uint64_t(i));
    else return static_cast<V>(i);
}

} // namespace rtti::detail

// Describes the published properties of C. Each accessor is a member function
// or a data member; the builder turns it into a plain function pointer so the
// generic access costs one indirect call.
template <class C>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    // Ordinal kinds: Integer, Int64, Char, Enumeration (incl. Boolean) and Set.
    template <auto Get, auto Set = nullptr>
    PropInfo& Ord(const char* name, const TypeInfo* type, int64_t def = NoDefault)
    {
        using V = typename rtti::detail::MemberTraits<decltype(Get)>::Value;
        PropInfo p = make(name, type);
        p.getOrd = [](const TObject* o) -> int64_t { return rtti::detail::ToOrd<V>(rtti::detail::Read<Get, C>(o)); };
        if constexpr (!std::is_null_pointer_v<decltype(Set)>)
            p.setOrd = [](TObject* o, int64_t v) { rtti::detail::Write<Set, C>(o, rtti::detail::FromOrd<V>(v)); };
        p.defaultValue = def;
        return info_.AddProperty(std::move(p));
    }
    template <auto Get, auto Set = nullptr>
    PropInfo& Int(const char* name, int64_t def = NoDefault) { return Ord<Get, Set>(name, rtti::TypeInteger(), def); }
    template <auto Get, auto Set = nullptr>
    PropInfo& Bool(const char* name, bool def) { return Ord<Get, Set>(name, rtti::TypeBoolean(), def ? 1 : 0); }
    template <auto Get, auto Set = nullptr>
    PropInfo& Enum(const char* name, int64_t def)
    {
        using V = typename rtti::detail::MemberTraits<decltype(Get)>::Value;
        return Ord<Get, Set>(name, rtti::TypeOf<V>(), def);
    }
    template <auto Get, auto Set = nullptr>
    PropInfo& SetProp(const char* name, int64_t def = 0)
    {
        using V = typename rtti::detail::MemberTraits<decltype(Get)>::Value;
        return Ord<Get, Set>(name, rtti::TypeOf<V>(), def);
    }

    template <auto Get, auto Set = nullptr>
    PropInfo& Float(const char* name, const TypeInfo* type = rtti::TypeDouble())
    {
        PropInfo p = make(name, type);
        p.getFloat = [](const TObject* o) -> double { return double(rtti::detail::Read<Get, C>(o)); };
        if constexpr (!std::is_null_pointer_v<decltype(Set)>) {
            using V = typename rtti::detail::MemberTraits<decltype(Get)>::Value;
            p.setFloat = [](TObject* o, double v) { rtti::detail::Write<Set, C>(o, V(v)); };
        }
        return info_.AddProperty(std::move(p));
    }

    template <auto Get, auto Set = nullptr>
    PropInfo& Str(const char* name, const TypeInfo* type = rtti::TypeString())
    {
        PropInfo p = make(name, type);
        p.getStr = [](const TObject* o) -> QString { return rtti::detail::Read<Get, C>(o); };
        if constexpr (!std::is_null_pointer_v<decltype(Set)>)
            p.setStr = [](TObject* o, const QString& v) { rtti::detail::Write<Set, C>(o, v); };
        return info_.AddProperty(std::move(p));
    }

    // An object property. For a persistent the object belongs to C and a write
    // assigns into it (Font, Lines); for a component it is a reference.
    template <auto Get, auto Set = nullptr>
    PropInfo& Obj(const char* name, const TypeInfo* type)
    {
        PropInfo p = make(name, type);
        p.getObj = [](const TObject* o) -> TObject* { return rtti::detail::Read<Get, C>(o); };
        if constexpr (!std::is_null_pointer_v<decltype(Set)>) {
            using V = typename rtti::detail::MemberTraits<decltype(Get)>::Value;
            p.setObj = [](TObject* o, TObject* v) { rtti::detail::Write<Set, C>(o, static_cast<V>(v)); };
        }
        return info_.AddProperty(std::move(p));
    }

    // An event: a MethodRef data member.
    template <auto Member>
    PropInfo& Event(const char* name, const TypeInfo* type = rtti::TypeNotifyEvent())
    {
        PropInfo p = make(name, type);
        p.getMethod = [](const TObject* o) -> MethodRef { return static_cast<const C*>(o)->*Member; };
        p.setMethod = [](TObject* o, const MethodRef& m) { static_cast<C*>(o)->*Member = m; };
        return info_.AddProperty(std::move(p));
    }

    template <auto Get, auto Set = nullptr>
    PropInfo& Var(const char* name)
    {
        PropInfo p = make(name, rtti::TypeVariant());
        p.getVariant = [](const TObject* o) -> QVariant { return rtti::detail::Read<Get, C>(o); };
        if constexpr (!std::is_null_pointer_v<decltype(Set)>)
            p.setVariant = [](TObject* o, const QVariant& v) { rtti::detail::Write<Set, C>(o, v); };
        return info_.AddProperty(std::move(p));
    }

    // Adds a copy of a property described elsewhere (a base class's protected
    // property that this class publishes); its accessors work on any descendant.
    PropInfo& Add(const PropInfo& proto)
    {
        PropInfo p = proto;
        return info_.AddProperty(std::move(p));
    }

private:
    PropInfo make(const char* name, const TypeInfo* type)
    {
        PropInfo p;
        p.name = QString::fromLatin1(name);
        p.type = type;
        return p;
    }
    ClassInfo& info_;
};

namespace rtti::detail {
const ClassInfo* MakeClassInfo(const char* name, const ClassInfo* parent, ClassInfo::Factory factory,
                               ClassInfo::Describe describe);
template <class C> TObject* Construct(TComponent* owner)
{
    if constexpr (std::is_constructible_v<C, TComponent*>) return new C(owner);
    else return new C();
}
} // namespace rtti::detail

// In the class body: the class's description and its virtual accessor.
#define VCL_DECLARE_CLASS(Cls)                                              \
public:                                                                     \
    static const ::ClassInfo* StaticClass();                                \
    const ::ClassInfo* ClassType() const override { return StaticClass(); } \
private:

// In one source file: describes the class and its published properties.
// `Parent` is the Pascal parent; Describe is a function taking ClassBuilder<Cls>&.
#define VCL_DEFINE_CLASS_IMPL(Cls, ParentInfo, FactoryFn, ...)                                   \
    const ::ClassInfo* Cls::StaticClass()                                                         \
    {                                                                                             \
        static const ::ClassInfo* info = rtti::detail::MakeClassInfo(                             \
            #Cls, ParentInfo, FactoryFn, [](::ClassInfo& ci) { ClassBuilder<Cls> b(ci); (__VA_ARGS__)(b); }); \
        return info;                                                                              \
    }
#define VCL_DEFINE_CLASS(Cls, Parent, ...) \
    VCL_DEFINE_CLASS_IMPL(Cls, Parent::StaticClass(), &rtti::detail::Construct<Cls>, __VA_ARGS__)
#define VCL_DEFINE_ABSTRACT_CLASS(Cls, Parent, ...) \
    VCL_DEFINE_CLASS_IMPL(Cls, Parent::StaticClass(), nullptr, __VA_ARGS__)

// Describe function for classes that add no published properties.
template <class C> void NoProperties(ClassBuilder<C>&) {}

namespace rtti {
// The type description of an object property whose declared class is C.
template <class C>
const TypeInfo* ClassTypeOf(const char* name)
{
    static const TypeInfo* t = MakeClassType(name, +[]() -> const ::ClassInfo* { return C::StaticClass(); });
    return t;
}
} // namespace rtti
#define VCL_CLASS_TYPE(C) rtti::ClassTypeOf<C>(#C)
