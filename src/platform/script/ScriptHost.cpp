// Libraries, names of the host and the event broker of one engine.
#include "ScriptHost.h"
#include "AnsiText.h"
#include "Engine.h"
#include "HostBridge.h"

#include "platform/rtti/Component.h"
#include "platform/rtti/PropAccess.h"

#include <mutex>

namespace script {

namespace {
// The name is read once at registration, so a lookup needs no library instance. An entry with
// loadOnUses is skipped by LoadDefaultLibraries and comes in only through Uses.
struct Registration {
    LibraryFactory factory;
    bool loadOnUses;
    QString name;
};
// One list for the whole process, shared by every host. As a function-local static it exists from
// the first call, so code that registers during static initialization finds it ready.
std::vector<Registration>& Registry()
{
    static std::vector<Registration> r;
    return r;
}
} // namespace

// Builds one instance just to read its name. A name already present, in whatever case, has its
// factory replaced in place, so registering again keeps its position and adds no second entry.
// Hosts that loaded the earlier library keep it until they are reset.
void RegisterScripterLibrary(LibraryFactory factory, bool loadOnUses)
{
    QString name = factory()->LibraryName();
    for (auto& r : Registry())
        if (r.name.compare(name, Qt::CaseInsensitive) == 0) { r.factory = std::move(factory); r.loadOnUses = loadOnUses; return; }
    Registry().push_back({std::move(factory), loadOnUses, name});
}

namespace {
// Defines nothing; its name alone makes Uses succeed for a unit that scripts list but that brings
// no definitions.
class UnitNameLibrary final : public TatScripterLibrary {
public:
    explicit UnitNameLibrary(QString name) : name_(std::move(name)) {}
    QString LibraryName() const override { return name_; }
    void Init(LibraryDefiner&) override {}

private:
    QString name_;
};
} // namespace

void RegisterUnitName(const QString& unitName, bool loadOnUses)
{
    RegisterScripterLibrary([unitName] { return std::make_unique<UnitNameLibrary>(unitName); }, loadOnUses);
}

void UnregisterScripterLibraries(const QString& libraryName)
{
    auto& r = Registry();
    r.erase(std::remove_if(r.begin(), r.end(), [&](const Registration& x) { return x.name.compare(libraryName, Qt::CaseInsensitive) == 0; }), r.end());
}

// What the libraries defined for one class. Keys are lower-case, so lookups must pass lower-case
// names. Defining a name again replaces the earlier entry; there are no overloads by argument
// count.
struct ScriptHost::ClassDefs final : ClassDefiner {
    std::unordered_map<std::string, MethodDef> methods;
    std::unordered_map<std::string, PropDef> props;
    std::unordered_map<std::string, MethodDef> ctors;
    std::string defaultProp;
    ClassDefiner& DefineMethod(const QString& name, int argCount, ResultKind result, MethodProc proc,
                               std::vector<int> byRef, int minArgs) override
    {
        // A negative minArgs means that no argument is optional: argCount 3 with minArgs -1 stores
        // a minimum of 3, with minArgs 1 a minimum of 1.
        methods[ToLower(name.toStdString())] = {name, argCount, minArgs < 0 ? argCount : minArgs, result, std::move(proc), std::move(byRef)};
        return *this;
    }
    ClassDefiner& DefineProp(const QString& name, int indexCount, MethodProc getter, MethodProc setter, bool isDefault) override
    {
        std::string l = ToLower(name.toStdString());
        props[l] = {indexCount, std::move(getter), std::move(setter)};
        // Keeps the key, not a pointer. The last property defined as default wins; a later one
        // without the flag leaves it alone.
        if (isDefault) defaultProp = l;
        return *this;
    }
    ClassDefiner& DefineConstructor(const QString& name, int argCount, MethodProc proc, int minArgs) override
    {
        ctors[ToLower(name.toStdString())] = {name, argCount, minArgs < 0 ? argCount : minArgs, ResultKind::Object, std::move(proc), {}};
        return *this;
    }
};

// With a null root no component name resolves. The default libraries run their Init here, before
// SetEngine, so they can't count on an engine. alive_ holds the host's address for event handlers,
// which keep only weak references to it.
ScriptHost::ScriptHost(TComponent* scripter, TComponent* root)
    : scripter_(scripter), root_(root), alive_(std::make_shared<ScriptHost*>(this))
{
    LoadDefaultLibraries();
}

// Puts the replaced handlers back while the host is still whole, then drops alive_: a copy of a
// handler that remains somewhere finds the weak reference expired and does nothing.
ScriptHost::~ScriptHost()
{
    ReleaseEvents();
    alive_.reset();
}

// Forgets everything the libraries defined and loads the default ones again; those named in a uses
// clause return when Uses is asked. Compiled calls point into globals_, so a program compiled
// before a reset must be compiled again before it runs. Event bindings are kept.
void ScriptHost::Reset()
{
    loaded_.clear();
    loadedNames_.clear();
    classes_.clear();
    globals_.clear();
    consts_.clear();
    adapters_.clear();
    LoadDefaultLibraries();
}

// Runs Init once per name. The caller keeps the ownership and stores the instance in loaded_, even
// when the name was already there and Init was skipped.
void ScriptHost::Load(TatScripterLibrary* lib)
{
    std::string name = ToLower(lib->LibraryName().toStdString());
    for (auto& n : loadedNames_) if (n == name) return;
    loadedNames_.push_back(name);
    lib->Init(*this);
}

void RegisterBuiltinLibraries();

// Registration must come before the loop, which walks the registry itself: a factory or Init that
// registered a new library here could invalidate the iteration.
void ScriptHost::LoadDefaultLibraries()
{
    RegisterBuiltinLibraries();
    for (auto& r : Registry()) {
        if (r.loadOnUses) continue;
        auto lib = r.factory();
        Load(lib.get());
        loaded_.push_back(std::move(lib));
    }
}

// Expects a lower-case name. A library already loaded counts as success without a second Init;
// false means that no library of that name is registered.
bool ScriptHost::Uses(const std::string& lowerName)
{
    for (auto& n : loadedNames_) if (n == lowerName) return true;
    for (auto& r : Registry()) {
        if (ToLower(r.name.toStdString()) != lowerName) continue;
        auto lib = r.factory();
        Load(lib.get());
        loaded_.push_back(std::move(lib));
        return true;
    }
    return false;
}

bool ScriptHost::IsClassName(const std::string& lowerName)
{
    return classes_.count(lowerName) || rtti::FindClass(QString::fromStdString(lowerName));
}

// Returns the same definer for a repeated name, so several libraries can add to one class. The
// reference holds until Reset clears classes_.
ClassDefiner& ScriptHost::DefineClass(const QString& className)
{
    auto& slot = classes_[ToLower(className.toStdString())];
    if (!slot) slot = std::make_unique<ClassDefs>();
    return *slot;
}

void ScriptHost::DefineMethod(const QString& name, int argCount, ResultKind result, MethodProc proc, std::vector<int> byRef, int minArgs)
{
    globals_[ToLower(name.toStdString())] = {name, argCount, minArgs < 0 ? argCount : minArgs, result, std::move(proc), std::move(byRef)};
}

void ScriptHost::AddConstant(const QString& name, const QVariant& value) { consts_[ToLower(name.toStdString())] = value; }

void ScriptHost::DefineEventAdapter(const QString& eventTypeName, EventAdapterProc proc)
{
    adapters_[ToLower(eventTypeName.toStdString())] = std::move(proc);
}

// Walks from the class up through its ancestors, and the nearest definition wins: a method defined
// for TComponent is also found for TatPascalFormScripter, two steps up. className counts only when
// cls is null. The pointer is valid until Reset.
const ScriptHost::MethodDef* ScriptHost::FindMethod(const ::ClassInfo* cls, const QString& className, const std::string& lower) const
{
    auto look = [&](const QString& n) -> const MethodDef* {
        auto it = classes_.find(ToLower(n.toStdString()));
        if (it == classes_.end()) return nullptr;
        auto m = it->second->methods.find(lower);
        return m == it->second->methods.end() ? nullptr : &m->second;
    };
    for (auto* c = cls; c; c = c->Parent()) if (auto* m = look(c->Name())) return m;
    return cls ? nullptr : look(className);
}

const ScriptHost::PropDef* ScriptHost::FindProp(const ::ClassInfo* cls, const QString& className, const std::string& lower) const
{
    auto look = [&](const QString& n) -> const PropDef* {
        auto it = classes_.find(ToLower(n.toStdString()));
        if (it == classes_.end()) return nullptr;
        auto p = it->second->props.find(lower);
        return p == it->second->props.end() ? nullptr : &p->second;
    };
    for (auto* c = cls; c; c = c->Parent()) if (auto* p = look(c->Name())) return p;
    return cls ? nullptr : look(className);
}

// The nearest ancestor with a default property wins. Without class information the result is null,
// as there is no lookup by className here.
const ScriptHost::PropDef* ScriptHost::FindDefaultProp(const ::ClassInfo* cls, const QString& className) const
{
    for (auto* c = cls; c; c = c->Parent()) {
        auto it = classes_.find(ToLower(c->Name().toStdString()));
        if (it != classes_.end() && !it->second->defaultProp.empty()) return &it->second->props.at(it->second->defaultProp);
    }
    (void)className;
    return nullptr;
}

// Tries the registered class and its ancestors first, then the plain name, which covers classes
// that only a library defined and that have no ClassInfo.
const ScriptHost::MethodDef* ScriptHost::FindConstructor(const std::string& classLower, const std::string& lower) const
{
    const ::ClassInfo* cls = rtti::FindClass(QString::fromStdString(classLower));
    for (auto* c = cls; c; c = c->Parent()) {
        auto it = classes_.find(ToLower(c->Name().toStdString()));
        if (it == classes_.end()) continue;
        auto m = it->second->ctors.find(lower);
        if (m != it->second->ctors.end()) return &m->second;
    }
    auto it = classes_.find(classLower);
    if (it == classes_.end()) return nullptr;
    auto m = it->second->ctors.find(lower);
    return m == it->second->ctors.end() ? nullptr : &m->second;
}

// ----- names the compiler asks for ---------------------------------------------------

namespace {

// A component of the form, looked up by name each time (it may be renamed or freed).
struct HostNameExpr final : Expr {
    TComponent* root;
    QString name;
    Value eval(Ctx&) override
    {
        // The form's own name is tried before its components. A component that has vanished since
        // compilation raises a script exception here, at run time.
        if (root->Name().compare(name, Qt::CaseInsensitive) == 0) return Value::Host(root);
        TComponent* c = root->FindComponent(name);
        // "Form" names the script's own form unless a component has that name
        if (!c && name.compare(QLatin1String("Form"), Qt::CaseInsensitive) == 0) return Value::Host(root);
        if (!c) Raise("Exception", "Component '" + name.toStdString() + "' not found");
        return Value::Host(c);
    }
};

// A call of a library function without an object, hence the null self. def points into the host's
// globals_, whose entries stay put when others are added but die with Reset.
struct HostCallExpr final : Expr {
    const ScriptHost::MethodDef* def;
    std::vector<Expr*> args;
    Value eval(Ctx& c) override { return CallHostMethod(c, *def, nullptr, args); }
    bool isCall() const override { return true; }
};

// Enumeration, set element and identifier names of published property types.
const std::unordered_map<std::string, int64_t>& PropertyIdents()
{
    // Shared by all hosts and extended only when the number of registered classes has changed.
    // Entries are never removed; if two types use the same identifier, the one visited last sets
    // its value.
    static std::unordered_map<std::string, int64_t> map;
    static size_t known = 0;
    auto classes = rtti::RegisteredClasses();
    if (classes.size() == known) return map;
    known = classes.size();
    std::vector<const ::ClassInfo*> todo(classes.begin(), classes.end());
    std::unordered_map<const ::ClassInfo*, bool> seen;
    while (!todo.empty()) {
        const ::ClassInfo* cls = todo.back();
        todo.pop_back();
        // A property type may lead back to a class already visited; without this check such a
        // cycle would never end.
        if (!cls || seen[cls]) continue;
        seen[cls] = true;
        for (const PropInfo* p : cls->Properties()) {
            const TypeInfo* t = p->type;
            if (t->kind == TypeKind::Class) todo.push_back(t->ClassType());  // Font.Style and the like
            // A set contributes the names of its elements, each with its ordinal: the third name
            // gets 2, not a bit mask.
            if (t->kind == TypeKind::Set && t->compType) t = t->compType;
            // Boolean is left out, or its names would enter the map as plain integers.
            if (t->kind == TypeKind::Enumeration && t->name.compare("Boolean", Qt::CaseInsensitive) != 0)
                for (int i = 0; i < t->EnumCount(); ++i) map[ToLower(t->enumNames[i].toStdString())] = i;
            if (t->idents)
                for (auto& e : t->idents->entries) map[ToLower(e.name)] = e.value;
        }
    }
    return map;
}

} // namespace

// Looks a name up in a fixed order: component, library function, constant, class, enumeration
// name. An earlier kind hides a later one. With hasArgs only library functions are considered.
// Null means that the host doesn't know the name.
Expr* ScriptHost::Resolve(const std::string& name, std::vector<Expr*>* args, bool hasArgs)
{
    std::string l = ToLower(name);
    QString qn = QString::fromStdString(name);
    // The component must exist now for the name to resolve, but only the name is kept;
    // HostNameExpr finds the object at each evaluation.
    if (root_ && !hasArgs && (root_->Name().compare(qn, Qt::CaseInsensitive) == 0 || root_->FindComponent(qn) || l == "form")) {
        auto* e = new HostNameExpr;
        e->root = root_;
        e->name = qn;
        e->ty = types::Host();
        return e;
    }
    if (auto it = globals_.find(l); it != globals_.end()) {
        auto* e = new HostCallExpr;
        e->def = &it->second;
        if (args) {
            e->args = *args;
            for (auto*& a : e->args) {
                // A bracketed list reaches a library function as an array: [1, 2] becomes an array
                // of 1 and 2, built anew at each call. The lambda holds plain pointers to the
                // element expressions, so they must live as long as it does. The host owns the
                // lambda itself.
                if (auto* s = dynamic_cast<SetLiteral*>(a)) {
                    auto* l2 = new LambdaExpr;  // an array of the listed values
                    std::vector<Expr*> items;
                    for (auto& [x, y] : s->items) items.push_back(x);
                    l2->ty = types::VarArray();
                    l2->fn = [items](Ctx& c) {
                        std::vector<Value> vs;
                        for (auto* x : items) vs.push_back(x->eval(c));
                        return MakeArray(std::move(vs));
                    };
                    ownedExprs_.emplace_back(l2);
                    a = l2;
                }
            }
        }
        switch (it->second.result) {
        case ResultKind::None: e->ty = types::Void(); break;
        case ResultKind::Integer: e->ty = types::Int64(); break;
        case ResultKind::Float: e->ty = types::Double(); break;
        case ResultKind::String: e->ty = types::String(); break;
        case ResultKind::Boolean: e->ty = types::Boolean(); break;
        case ResultKind::Object: e->ty = types::Host(); break;
        default: e->ty = types::Variant(); break;
        }
        return e;
    }
    if (hasArgs) return nullptr;
    if (auto it = consts_.find(l); it != consts_.end()) {
        // The static type follows from the converted value, so a constant registered as an integer
        // is an Int64 to the compiler.
        Value v = FromQVariant(it->second);
        TypeP t = v.t == VT::Int ? types::Int64() : v.t == VT::Float ? types::Double() : v.t == VT::Str ? types::String()
                : v.t == VT::Bool ? types::Boolean() : v.t == VT::Host ? types::Host() : types::Variant();
        return new ConstExpr(v, t);
    }
    const ::ClassInfo* cls = rtti::FindClass(qn);
    if (cls || classes_.count(l)) {
        // The class is carried by the type's name, in its registered spelling if there is a
        // ClassInfo; the value 0 has no meaning. The expression keeps a plain pointer to the type,
        // so classRefTypes_ must own it.
        auto t = std::make_unique<Type>();
        t->k = TK::ClassRef;
        t->name = cls ? cls->Name().toStdString() : name;
        auto* e = new ConstExpr(Value::Int(0), t.get());
        classRefTypes_.push_back(std::move(t));
        return e;
    }
    auto& idents = PropertyIdents();
    if (auto it = idents.find(l); it != idents.end()) return new ConstExpr(Value::Int(it->second), types::Integer());
    return nullptr;
}

// ----- events -----------------------------------------------------------------------

void ScriptHost::CallProc(const QString& procName, QVariantList& args)
{
    // Without an engine the event is silently ignored.
    if (!engine_) return;
    const Routine* r = engine_->FindRoutine(procName.toStdString());
    if (!r) throw ::Exception(QStringLiteral("Script procedure '%1' not found").arg(procName));
    std::vector<Value> vals;
    // The routine's parameter list decides the count: for an event with two arguments, a routine
    // with one parameter gets the first, and one with three gets an empty third value.
    for (size_t i = 0; i < r->params.size(); ++i) vals.push_back(i < size_t(args.size()) ? FromQVariant(args[int(i)]) : Value());
    try {
        engine_->Call(procName.toStdString(), vals);
    } catch (const ScriptFailure& f) {
        // The event is fired by platform code, so a script failure leaves here as the platform's
        // own exception type.
        throw ::Exception(FromAnsi(f.text));
    }
    // Only by-reference parameters are written back; the event's other arguments stay as they
    // were.
    for (size_t i = 0; i < r->params.size() && i < size_t(args.size()); ++i)
        if (r->params[i].byRef()) args[int(i)] = ToQVariant(vals[i]);
}

void ScriptHost::BindEvent(TObject* obj, const PropInfo* prop, const QString& procName)
{
    MethodRef previous = rtti::GetMethodProp(obj, prop);
    bool known = false;
    // The original handler is recorded only at the first binding of this property. Binding A and
    // then B still restores what was there before A.
    for (auto& b : bindings_) if (b.obj == obj && b.prop == prop) known = true;
    if (!known) {
        bindings_.push_back({obj, prop, previous});
        // Asks for notice when the component is freed, which leads to Forget through the
        // scripter's Notification.
        if (auto* comp = As<TComponent>(obj); comp && scripter_ && comp != scripter_) scripter_->FreeNotification(comp);
    }
    // An empty name clears the event but keeps the binding, so ReleaseEvents can still restore the
    // original.
    if (procName.isEmpty()) { rtti::SetMethodProp(obj, prop, MethodRef()); return; }
    if (engine_ && !engine_->HasRoutine(procName.toStdString()))
        Raise("Exception", "Script procedure '" + procName.toStdString() + "' not found");
    EventAdapterProc adapter;
    if (auto it = adapters_.find(ToLower(prop->type->name.toStdString())); it != adapters_.end()) adapter = it->second;
    // The property may hold this handler longer than the host lives, so it captures a weak
    // reference rather than this. The adapter is copied in and survives a Reset.
    std::weak_ptr<ScriptHost*> alive = alive_;
    EventHandler handler = [alive, procName, adapter](QVariantList& args) {
        auto p = alive.lock();
        if (!p) return;
        ScriptHost* host = *p;
        ScriptProcCaller call = [host, procName](QVariantList& a) { host->CallProc(procName, a); };
        if (adapter) adapter(call, args);
        else call(args);
    };
    MethodRef m;
    // With nothing to chain to, the add modes act as a replacement. Otherwise they build on the
    // current handler, which may itself come from an earlier binding.
    switch (previous.HasCode() ? eventSetMode : esReplaceEvent) {
    case esAddEventOnBottom:
        m = previous;
        m.Chain(handler);
        break;
    case esAddEventOnTop: {
        m.Assign(previous.Name(), handler);
        MethodRef old = previous;
        m.Chain([old](QVariantList& args) { old.Invoke(args); });
        break;
    }
    default: m.Assign(procName, handler); break;
    }
    rtti::SetMethodProp(obj, prop, m);
}

void ScriptHost::ReleaseEvents()
{
    // The list is moved out first, so a setter that calls back into the host finds no bindings.
    // The objects are plain pointers: one that has been freed must have gone through Forget before
    // this.
    auto list = std::move(bindings_);
    bindings_.clear();
    for (auto& b : list) rtti::SetMethodProp(b.obj, b.prop, b.previous);
}

// Only drops the entries; no handler is restored, as the object is going away.
void ScriptHost::Forget(TObject* obj)
{
    bindings_.erase(std::remove_if(bindings_.begin(), bindings_.end(), [&](const Binding& b) { return b.obj == obj; }), bindings_.end());
}

} // namespace script
