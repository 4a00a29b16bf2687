/*
 * Keeps the class descriptions, completes their property lists on demand and finds classes by
 * name. A description is created once in a store that lives as long as the program, and its
 * properties are merged with its parent's when first asked for. The registry is a separate map of
 * pointers into such descriptions: a class can be described without being registered, and only
 * registered ones can be created by name. That path runs from the name through the registry to the
 * description's factory.
 */
#include "ClassInfo.h"
#include "Component.h"
#include "Exceptions.h"

#include <deque>
#include <map>

ClassInfo::ClassInfo(QString name, const ClassInfo* parent, Factory factory, Describe describe)
    : name_(std::move(name)), parent_(parent), factory_(factory), describe_(describe)
{
}

void ClassInfo::BuildProperties() const
{
    // The describe function fills `own_` through AddProperty(). It must not ask this same class
    // for its properties, as that would enter the once flag again from inside. Asking the parent
    // is fine: each class has its own flag.
    std::call_once(propertiesOnce_, [this] {
        // The descriptions live in the registry's store, never in read-only
        // memory: completing one is not a change anyone else could have seen.
        if (describe_) describe_(const_cast<ClassInfo&>(*this));
        if (parent_) {
            parent_->EnsureProperties();
            all_ = parent_->all_;
            byLowerName_ = parent_->byLowerName_;
        }
        for (const std::unique_ptr<PropInfo>& own : own_) {
            PropInfo& p = *own;
            const QString key = rtti::LowerCaseKey(p.name);
            // A redeclared property (a default or stored-ness changed in a
            // descendant) keeps its place in the inherited order.
            if (const PropInfo* existing = byLowerName_.value(key, nullptr)) {
                // If the parent lists Left and Top, a child that redeclares Top and adds Width
                // gets Left 0, Top 1, Width 2, with its own Top in place 1. The parent's list is
                // unaffected, as the child works on a copy.
                p.index = existing->index;
                all_[size_t(p.index)] = &p;
            } else {
                p.index = int(all_.size());
                all_.push_back(&p);
            }
            byLowerName_[key] = &p;
        }
        // Set last, with release order: a thread that reads true in EnsureProperties() also sees
        // the finished lists and skips the once flag.
        propertiesReady_.store(true, std::memory_order_release);
    });
}

bool ClassInfo::InheritsFrom(const ClassInfo* other) const
{
    // Starts at the class itself, so a class inherits from itself; a null `other` gives false.
    for (const ClassInfo* c = this; c; c = c->parent_)
        if (c == other) return true;
    return false;
}

bool ClassInfo::InheritsFrom(const QString& className) const
{
    for (const ClassInfo* c = this; c; c = c->parent_)
        if (c->name_.compare(className, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool ClassInfo::IsComponentClass() const { return InheritsFrom(TComponent::StaticClass()); }

TObject* ClassInfo::Create(TComponent* owner) const
{
    if (!factory_) throw EClassNotFound(QStringLiteral("Cannot create an instance of the abstract class %1").arg(name_));
    return factory_(owner);
}

const PropInfo* ClassInfo::FindProperty(const QString& name) const
{
    EnsureProperties();
    return byLowerName_.value(rtti::LowerCaseKey(name), nullptr);
}

const PropInfo* ClassInfo::FindPropertyExact(const QString& name) const
{
    // The lookup ignores case and yields at most one property, so comparing its spelling is
    // enough.
    const PropInfo* p = FindProperty(name);
    return p && p->name == name ? p : nullptr;
}

// A property counts only if it can be both read and written and its declared class is a component
// class. The flag is needed because an empty list is a valid answer too.
const std::vector<const PropInfo*>& ClassInfo::ComponentReferences() const
{
    if (!componentRefsKnown_) {
        for (const PropInfo* p : Properties()) {
            if (p->Kind() != TypeKind::Class || !p->getObj || !p->setObj) continue;
            const ClassInfo* declared = p->type->ClassType();
            if (declared && declared->IsComponentClass()) componentRefs_.push_back(p);
        }
        componentRefsKnown_ = true;
    }
    return componentRefs_;
}

PropInfo& ClassInfo::AddProperty(PropInfo p)
{
    // Its place in the full list is found when the list is built.
    p.declaredIn = this;
    // Each property has its own allocation, so the returned reference stays good while `own_`
    // grows and the builder can go on refining it.
    own_.push_back(std::make_unique<PropInfo>(std::move(p)));
    return *own_.back();
}

namespace rtti {

namespace {
struct Registry {
    std::map<QString, const ClassInfo*> byLowerName;
};
// Made on first use, so classes can register from static initialisers in any order.
Registry& TheRegistry()
{
    static Registry r;
    return r;
}
// A deque does not move its elements when it grows at the end, so the pointers handed out stay
// valid.
std::deque<ClassInfo>& InfoStore()
{
    static std::deque<ClassInfo> store;
    return store;
}
} // namespace

void RegisterClass(const ClassInfo* cls)
{
    // A later class with the same name, in any case, replaces the earlier one.
    if (cls) TheRegistry().byLowerName[rtti::LowerCaseKey(cls->Name())] = cls;
}

void RegisterClasses(std::initializer_list<const ClassInfo*> classes)
{
    for (const ClassInfo* c : classes) RegisterClass(c);
}

void UnregisterClass(const ClassInfo* cls)
{
    if (!cls) return;
    auto& m = TheRegistry().byLowerName;
    auto it = m.find(rtti::LowerCaseKey(cls->Name()));
    // Removes the entry only if it still points to this class, so a class that took over the name
    // stays registered.
    if (it != m.end() && it->second == cls) m.erase(it);
}

// Copies only when needed: "fontSize" stops the first loop at index 4, and the second goes on from
// there. The first non-ASCII character in either loop hands the whole name to toLower().
QString LowerCaseKey(const QString& name)
{
    const QChar* c = name.constData();
    const qsizetype n = name.size();
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char16_t u = c[i].unicode();
        if (u >= 0x80) return name.toLower();
        if (u >= u'A' && u <= u'Z') break;
    }
    if (i == n) return name;  // already lower case: the same data, shared
    QString r(c, n);
    QChar* d = r.data();
    for (; i < n; ++i) {
        const char16_t u = d[i].unicode();
        if (u >= 0x80) return name.toLower();
        if (u >= u'A' && u <= u'Z') d[i] = QChar(char16_t(u + (u'a' - u'A')));
    }
    return r;
}

const ClassInfo* FindClass(const QString& name)
{
    auto& m = TheRegistry().byLowerName;
    auto it = m.find(rtti::LowerCaseKey(name));
    return it == m.end() ? nullptr : it->second;
}

const ClassInfo* GetClass(const QString& name)
{
    const ClassInfo* c = FindClass(name);
    if (!c) throw EClassNotFound(QStringLiteral("Class %1 not found").arg(name));
    return c;
}

std::vector<const ClassInfo*> RegisteredClasses()
{
    std::vector<const ClassInfo*> out;
    // The map is sorted by key, so the classes come out in order of their lower-case names.
    for (auto& [k, v] : TheRegistry().byLowerName) out.push_back(v);
    return out;
}

TComponent* CreateComponent(const QString& className, TComponent* owner)
{
    const ClassInfo* c = GetClass(className);
    // Checked before creating, because the cast below is valid only for component classes.
    if (!c->IsComponentClass()) throw EClassNotFound(QStringLiteral("%1 is not a component class").arg(className));
    return static_cast<TComponent*>(c->Create(owner));
}

namespace detail {
const ClassInfo* MakeClassInfo(const char* name, const ClassInfo* parent, ClassInfo::Factory factory,
                               ClassInfo::Describe describe)
{
    return &InfoStore().emplace_back(QString::fromLatin1(name), parent, factory, describe);
}
} // namespace detail

} // namespace rtti
