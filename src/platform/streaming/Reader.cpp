/*
 * Builds a component tree from a binary stream and sets its properties through runtime type
 * information. ReadRootComponent and ReadComponents drive ReadComponent, which recurses into
 * children and passes each property to ReadProperty; from there the value goes to a published
 * property, a collection or a handler the class defines itself. Component references are queued
 * while reading and resolved in FinishLoading, so a caller that uses ReadComponent directly must
 * call that afterwards. The owner, parent, current component and path are shared state that each
 * nested level saves and restores.
 */
#include "Reader.h"
#include "platform/rtti/Collection.h"
#include "platform/rtti/Component.h"
#include "platform/rtti/PropAccess.h"

#include <QSet>
#include <algorithm>

using namespace streaming;

TReader::TReader(const QByteArray& data, qsizetype pos) : values_(data, pos) {}

TReader::~TReader() = default;

QString TReader::ReadString()
{
    StreamValue v = values_.ReadValue();
    if (!v.IsString()) values_.Error(QStringLiteral("Invalid property value: a string was expected"));
    return v.AsString();
}

int64_t TReader::ReadInteger()
{
    StreamValue v = values_.ReadValue();
    if (!v.IsInteger()) values_.Error(QStringLiteral("Invalid property value: an integer was expected"));
    return v.integer;
}

namespace {
// Names the stored type for error messages. All integer widths share one wording, and a type byte
// outside the enumeration falls out of the switch and is shown as its number.
QString TypeName(ValueType t)
{
    switch (t) {
    case ValueType::Null: return QStringLiteral("an end marker");
    case ValueType::List: return QStringLiteral("a list");
    case ValueType::Int8:
    case ValueType::Int16:
    case ValueType::Int32:
    case ValueType::Int64: return QStringLiteral("an integer");
    case ValueType::Extended:
    case ValueType::Single:
    case ValueType::Currency:
    case ValueType::Date:
    case ValueType::Double: return QStringLiteral("a float");
    case ValueType::String:
    case ValueType::LString:
    case ValueType::WString:
    case ValueType::UTF8String: return QStringLiteral("a string");
    case ValueType::Ident: return QStringLiteral("an identifier");
    case ValueType::False:
    case ValueType::True: return QStringLiteral("a boolean");
    case ValueType::Binary: return QStringLiteral("binary data");
    case ValueType::Set: return QStringLiteral("a set");
    case ValueType::Nil: return QStringLiteral("nil");
    case ValueType::Collection: return QStringLiteral("a collection");
    }
    return QStringLiteral("value type %1").arg(int(t));
}
} // namespace

QStringList TReader::UnresolvedReferences() const
{
    QStringList names;
    for (const Unresolved& u : unresolved_) names << u.name;
    return names;
}

// Gives for example Button1.Font.Size. The class name stands in while the component has no name,
// which is also the case before its name has been set.
QString TReader::Where() const
{
    QString who = !current_ ? QString() : current_->Name().isEmpty() ? current_->ClassName() : current_->Name();
    return path_.isEmpty() ? who : who + u'.' + path_;
}

// The offset is passed in because the reader has usually moved on by the time a value is refused;
// callers give the position where the property began.
void TReader::PropError(const QString& path, const QString& why, qsizetype at) const
{
    QString who = !current_ ? QString() : current_->Name().isEmpty() ? current_->ClassName() : current_->Name();
    throw EReadError(QStringLiteral("Error reading %1.%2: %3 (stream offset %4)").arg(who, path, why).arg(at));
}

TComponent* TReader::ReadRootComponent(TComponent* root)
{
    values_.ReadSignature();
    root_ = root;
    TComponent* result = nullptr;
    try {
        result = ReadComponent(root);
    } catch (...) {
        // ReadComponent may have pointed root_ at a component it then freed, so the caller's root,
        // or null, is put back before references are resolved.
        root_ = root;
        // Components that survive the failure still need their Loaded() call. A second exception
        // is swallowed here so that the original one reaches the caller.
        try { FinishLoading(); } catch (...) {}
        throw;
    }
    FinishLoading();
    return result;
}

void TReader::ReadComponents(TComponent* owner, TComponent* parent, const ComponentProc& proc)
{
    owner_ = owner;
    parent_ = parent;
    // A root set beforehand with SetRoot is kept; otherwise the owner serves as the starting point
    // for name lookups.
    if (!root_) root_ = owner;
    try {
        while (!values_.EndOfList()) {
            values_.ReadSignature();
            TComponent* c = ReadComponent(nullptr);
            // At this point references are still unresolved and Loaded() has not been called; both
            // happen after the last component.
            if (proc) proc(c);
        }
        values_.ReadListEnd();
    } catch (...) {
        try { FinishLoading(); } catch (...) {}
        throw;
    }
    FinishLoading();
}

// Reads one object in stream order: prefix, class name, component name, properties up to an end
// marker, then children up to another. The component comes from one of three places: the caller,
// the owner's existing children when the inherited flag is set, or the class registry.
TComponent* TReader::ReadComponent(TComponent* existing)
{
    qsizetype at = values_.Position();
    if (objDepth_ >= MaxNesting) values_.Error(QStringLiteral("Components nested too deeply"), at);
    uint8_t flags;
    int64_t childPos;
    values_.ReadPrefix(flags, childPos);
    QString className = QString::fromLatin1(values_.ReadShortStr());
    QString name = QString::fromLatin1(values_.ReadShortStr());

    // The index a component created by this call will get. Its descendants are appended behind it,
    // so everything from mark on belongs to this subtree, and created_[mark] == c tells a new
    // component from an existing one.
    const size_t mark = created_.size();
    TComponent* c = existing;
    if (!c && (flags & ffInherited)) {
        TComponent* o = owner_ ? owner_ : root_;
        c = o ? o->FindComponent(name) : nullptr;
        if (!c) values_.Error(QStringLiteral("Ancestor for '%1' not found").arg(name), at);
    }
    if (!c) {
        const ClassInfo* cls = rtti::FindClass(className);
        // Checking for a component class here is what makes the static_cast below valid.
        if (!cls || !cls->IsComponentClass() || !cls->CanCreate())
            throw EClassNotFound(QStringLiteral("Class %1 not found (stream offset %2)").arg(className).arg(at));
        c = static_cast<TComponent*>(cls->Create(owner_));
        created_.push_back(c);
    }

    // The destructor runs on return and on a throw alike, so a sibling read next starts with the
    // same owner, parent and depth as this one did.
    struct Restore {
        TReader* r;
        TComponent *owner, *parent, *current, *root;
        ~Restore() { r->owner_ = owner; r->parent_ = parent; r->current_ = current; --r->objDepth_; }
    } restore{this, owner_, parent_, current_, root_};
    ++objDepth_;
    try {
        // A component made here is new to the list; only an existing one (the
        // root, an inherited child) needs looking for, and there are few.
        if ((mark < created_.size() && created_[mark] == c) || std::find(loaded_.begin(), loaded_.end(), c) == loaded_.end()) {
            c->BeginLoading();
            loaded_.push_back(c);
        }
        if (flags & ffInline) c->SetInline(true);
        current_ = c;
        try {
            // The handler may choose another name, but streamNames_ below records the one in the
            // stream. If a pasted Edit1 becomes Edit2, a reference to Edit1 in the same stream
            // still finds the pasted copy.
            c->SetName(OnSetName ? OnSetName(c, name) : name);
        } catch (const EReadError&) {
            throw;
        } catch (const Exception& e) {
            // Errors from the name setter or handler carry no position, so they are raised again
            // with the offset of this component.
            values_.Error(e.Message(), at);
        }
        // The first component with a given name keeps the entry; later duplicates do not replace
        // it.
        if (!name.isEmpty() && !streamNames_.contains(name.toLower())) streamNames_.insert(name.toLower(), c);
        if (!root_) root_ = c;
        // The component may itself be the current parent, when the caller set it so, and must not
        // become its own parent.
        if (parent_ && parent_ != c) {
            c->SetParentComponent(parent_);
            // The stored position is 64 bits wide and the setter takes an int, so it is clamped
            // before the cast: -5 becomes 0.
            if (flags & ffChildPos) parent_->SetChildOrder(c, int(std::clamp<int64_t>(childPos, 0, INT32_MAX)));
        }
        while (!values_.EndOfList()) ReadProperty(c, 0);
        values_.ReadListEnd();

        // Set only after the properties are read, since from here on owner_ and parent_ describe
        // the children. A component that names no child owner leaves its children to the root.
        owner_ = c->GetChildOwner();
        if (!owner_) owner_ = root_;
        parent_ = c->GetChildParent();
        while (!values_.EndOfList()) ReadComponent(nullptr);
        values_.ReadListEnd();
    } catch (...) {
        // A component created here goes with everything read into it; an existing
        // one keeps the components completed before the failure.
        if (mark < created_.size() && created_[mark] == c) {
            // Cleared before the free so that root_ never points at a destroyed component.
            if (root_ == c) root_ = nullptr;
            FreeCreatedFrom(mark);
        }
        throw;
    }
    return c;
}

void TReader::FreeCreatedFrom(size_t mark)
{
    if (created_.size() <= mark) return;
    // One pass over each list for the whole batch: a failure late in a large
    // stream must not cost the square of what was read before it.
    const std::vector<TComponent*> going(created_.begin() + qsizetype(mark), created_.end());
    // Shrunk before anything is freed. When the exception reaches the enclosing component, its own
    // call covers only what is left, so nothing is freed twice.
    created_.resize(mark);
    QSet<const TObject*> set;
    set.reserve(qsizetype(going.size()));
    for (TComponent* c : going) set.insert(c);
    loaded_.erase(std::remove_if(loaded_.begin(), loaded_.end(), [&](TComponent* c) { return set.contains(c); }),
                  loaded_.end());
    // The instance can be a sub-object such as a collection item, which is not in the set; the
    // holder test catches those through the component that was being read.
    fixups_.erase(std::remove_if(fixups_.begin(), fixups_.end(),
                                 [&](const Fixup& f) { return set.contains(f.holder) || set.contains(f.instance); }),
                  fixups_.end());
    for (auto it = streamNames_.begin(); it != streamNames_.end();)
        it = set.contains(it.value()) ? streamNames_.erase(it) : std::next(it);
    // Freed last, once none of the reader's lists refers to these components any more.
    TComponent::FreeAll(going);
}

// Reads one name and value pair. A dotted name such as Font.Size is walked through its leading
// parts to the object that has the last part. That part is looked up among the published
// properties first and then offered to DefineProperties.
void TReader::ReadProperty(TObject* obj, int depth)
{
    qsizetype at = values_.Position();
    if (depth > MaxNesting) values_.Error(QStringLiteral("Properties nested too deeply"), at);
    const QString path = QString::fromLatin1(values_.ReadShortStr());
    const QStringList parts = path.split(u'.');
    TObject* target = obj;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const PropInfo* p = target->ClassType()->FindProperty(parts[i]);
        // Each step must yield a persistent object that is not a component, so a dotted path
        // cannot reach through a reference and change another component.
        TObject* sub = p && p->Kind() == TypeKind::Class && p->getObj ? p->getObj(target) : nullptr;
        if (!sub || As<TComponent>(sub) || !As<TPersistent>(sub))
            PropError(path, QStringLiteral("Property %1 does not exist").arg(parts[i]), at);
        target = sub;
    }
    const QString& last = parts.back();
    const QString outerPath = path_;
    // Reading a collection value calls ReadProperty again for the items, which overwrites path_;
    // the guard puts the outer path back afterwards.
    struct PathGuard {
        QString& path;
        QString old;
        ~PathGuard() { path = old; }
    } pathGuard{path_, outerPath};
    path_ = path;
    try {
        if (const PropInfo* p = target->ClassType()->FindProperty(last)) {
            try {
                ReadPropValue(target, p, depth);
            } catch (const BadValue& bad) {
                // BadValue carries only the reason. Path and offset are known here, so this is
                // where it becomes a full EReadError.
                PropError(path, bad.why, at);
            }
            return;
        }
        auto* persistent = As<TPersistent>(target);
        handled_ = false;
        // DefineProperties calls back into DefineProperty or DefineBinaryProperty for the names
        // the class knows; the one equal to pendingName_ consumes the value and sets handled_.
        pendingName_ = last;
        if (persistent && !last.isEmpty()) persistent->DefineProperties(*this);
        pendingName_.clear();
        if (!handled_) PropError(path, QStringLiteral("Property %1 does not exist").arg(last), at);
    } catch (const EReadError&) {
        // Must be empty again on every way out, because an empty name is what makes the Define
        // methods ignore calls outside a lookup.
        pendingName_.clear();
        throw;
    } catch (const Exception& e) {
        pendingName_.clear();
        PropError(path, e.Message(), at);
    }
}

void TReader::ReadPropValue(TObject* obj, const PropInfo* p, int depth)
{
    if (p->Kind() != TypeKind::Class) {
        ApplyValue(obj, p, values_.ReadValue());
        return;
    }
    // Only peeks, so the value is still unread when a branch takes it, and the error at the end
    // can name the type it found.
    switch (values_.PeekValueType()) {
    case ValueType::Collection:
        if (auto* coll = As<TCollection>(p->getObj ? p->getObj(obj) : nullptr)) {
            ReadCollection(coll, depth);
            return;
        }
        break;
    case ValueType::Ident: {
        QString name = QString::fromLatin1(values_.ReadValue().bytes);
        // The named component may come later in the stream, so only the name is kept. The holder
        // and path are stored for the report if it is never found.
        fixups_.push_back({obj, p, name, current_, path_});
        return;
    }
    case ValueType::Nil:
        values_.ReadValue();
        if (p->setObj) rtti::SetObjectProp(obj, p, nullptr);
        return;
    default: break;
    }
    throw BadValue{QStringLiteral("Invalid property value: a component name or a collection was expected, found %1")
                       .arg(TypeName(values_.PeekValueType()))};
}

// Replaces the collection's contents. Each item is an optional integer followed by a list tag, its
// properties and an end marker; the whole is closed by one more end marker.
void TReader::ReadCollection(TCollection* c, int depth)
{
    values_.ReadValueType();
    // Ends the update even when an item fails, so the collection is not left in its updating
    // state.
    struct Update {
        TCollection* c;
        ~Update() { c->EndUpdate(); }
    } update{c};
    c->BeginUpdate();
    c->Clear();
    while (!values_.EndOfList()) {
        ValueType tag = values_.ReadValueType();
        if (tag == ValueType::Int8 || tag == ValueType::Int16 || tag == ValueType::Int32) {
            // The integer before an item is read and dropped; items are added in stream order
            // whatever it says.
            values_.ReadValueOf(tag);
            tag = values_.ReadValueType();
        }
        if (tag != ValueType::List) values_.Error(QStringLiteral("Invalid stream format: collection item expected"));
        TCollectionItem* item = c->Add();
        while (!values_.EndOfList()) ReadProperty(item, depth + 1);
        values_.ReadListEnd();
    }
    values_.ReadListEnd();
}

static QVariant ToVariant(const StreamValue& v)
{
    if (v.IsInteger()) return QVariant(qlonglong(v.integer));
    if (v.IsFloat()) return QVariant(double(v.AsFloat()));
    if (v.IsString()) return v.AsString();
    if (v.type == ValueType::True || v.type == ValueType::False) return v.type == ValueType::True;
    if (v.type == ValueType::Nil || v.type == ValueType::Null) return {};
    throw EReadError(QStringLiteral("Invalid property value"));
}

void TReader::ApplyValue(TObject* obj, const PropInfo* p, const StreamValue& v)
{
    const TypeInfo* t = p->type;
    // Always throws, so the code after a call to it can rely on the condition that was tested.
    const auto invalid = [&] {
        QString expected;
        switch (p->Kind()) {
        case TypeKind::Integer:
        case TypeKind::Int64: expected = QStringLiteral("an integer"); break;
        case TypeKind::Char:
        case TypeKind::WChar: expected = QStringLiteral("a character"); break;
        case TypeKind::Enumeration: expected = QStringLiteral("one of the names of %1").arg(t ? t->name : QString()); break;
        case TypeKind::Set: expected = QStringLiteral("a set of known elements"); break;
        case TypeKind::Float: expected = QStringLiteral("a number"); break;
        case TypeKind::String:
        case TypeKind::LString:
        case TypeKind::WString: expected = QStringLiteral("a string"); break;
        case TypeKind::Method: expected = QStringLiteral("a method name"); break;
        default: expected = QStringLiteral("another kind of value"); break;
        }
        QString found = TypeName(v.type);
        // Cut to 60 bytes so that an overlong identifier cannot swamp the message.
        if (v.type == ValueType::Ident) found += QStringLiteral(" '%1'").arg(QString::fromLatin1(v.bytes.left(60)));
        throw BadValue{QStringLiteral("Invalid property value: %1 was expected, found %2").arg(expected, found)};
    };
    switch (p->Kind()) {
    case TypeKind::Integer:
    case TypeKind::Int64: {
        int64_t value = 0;
        // An identifier is accepted too if the type has a table of named values that knows it.
        if (v.IsInteger()) value = v.integer;
        else if (!(v.type == ValueType::Ident && t->idents && t->idents->ToInt(QString::fromLatin1(v.bytes), value))) invalid();
        rtti::SetOrdProp(obj, p, value);
        return;
    }
    case TypeKind::Char:
    case TypeKind::WChar: {
        if (v.IsInteger()) { rtti::SetOrdProp(obj, p, v.integer); return; }
        if (!v.IsString()) invalid();
        QString s = v.AsString();
        // Exactly one UTF-16 unit is accepted; an empty string or a character stored as a
        // surrogate pair is refused.
        if (s.size() != 1) invalid();
        rtti::SetOrdProp(obj, p, s[0].unicode());
        return;
    }
    case TypeKind::Enumeration: {
        // A value of any other kind leaves -1, which the range test below refuses. With three
        // names, 0 to 2 pass.
        int64_t value = -1;
        if (v.type == ValueType::True || v.type == ValueType::False) value = v.type == ValueType::True;
        else if (v.type == ValueType::Ident) value = t->EnumValue(QString::fromLatin1(v.bytes));
        else if (v.IsInteger()) value = v.integer;
        if (value < 0 || value >= t->EnumCount()) invalid();
        rtti::SetOrdProp(obj, p, value);
        return;
    }
    case TypeKind::Set: {
        if (v.type != ValueType::Set) invalid();
        // One bit per element, at its ordinal: elements 0 and 2 give 1 + 4 = 5, and an empty set
        // gives 0. The 64 bits here limit the ordinals to 0 to 63.
        uint64_t bits = 0;
        for (const QByteArray& n : v.setNames) {
            int e = t->compType->EnumValue(QString::fromLatin1(n));
            if (e < 0 || e >= 64) invalid();
            bits |= uint64_t(1) << e;
        }
        rtti::SetOrdProp(obj, p, int64_t(bits));
        return;
    }
    case TypeKind::Float:
        if (!v.IsInteger() && !v.IsFloat()) invalid();
        rtti::SetFloatProp(obj, p, double(v.AsFloat()));
        return;
    case TypeKind::String:
    case TypeKind::LString:
    case TypeKind::WString:
        if (!v.IsString()) invalid();
        rtti::SetStrProp(obj, p, v.AsString());
        return;
    case TypeKind::Method: {
        // Stays empty for nil, which clears the event.
        MethodRef m;
        if (v.type == ValueType::Ident) {
            QString name = QString::fromLatin1(v.bytes);
            m = OnFindMethod ? OnFindMethod(root_, name) : MethodRef(name);
        } else if (v.type != ValueType::Nil) {
            invalid();
        }
        rtti::SetMethodProp(obj, p, m);
        return;
    }
    case TypeKind::Variant:
        if (!p->setVariant) invalid();
        rtti::SetPropValue(obj, p, ToVariant(v));
        return;
    default: invalid();
    }
}

namespace {
// A local static is built on first use, so components may register during static initialisation.
// The list holds plain pointers that FindByName dereferences, so a component must be out of it
// before it is destroyed.
std::vector<TComponent*>& GlobalComponents()
{
    static std::vector<TComponent*> globals;
    return globals;
}
} // namespace

void TReader::AddGlobalComponent(TComponent* c)
{
    if (c && std::find(GlobalComponents().begin(), GlobalComponents().end(), c) == GlobalComponents().end())
        GlobalComponents().push_back(c);
}

void TReader::RemoveGlobalComponent(TComponent* c)
{
    std::erase(GlobalComponents(), c);
}

// Resolves the first part of the name, then descends through FindComponent for the rest. The order
// decides between equal names: Owner as a word for the root, names in this stream, the root and
// its components, the current owner, the enclosing owners, the caller's finder, and last the
// global components.
TComponent* TReader::FindByName(const QString& name) const
{
    const QStringList parts = name.split(u'.');
    const QString& first = parts.front();
    TComponent* c = nullptr;
    if (root_ && first.compare(QLatin1String("Owner"), Qt::CaseInsensitive) == 0) c = root_;
    if (!c) c = streamNames_.value(first.toLower());
    if (!c && root_ && root_->Name().compare(first, Qt::CaseInsensitive) == 0) c = root_;
    if (!c && root_) c = root_->FindComponent(first);
    if (!c && owner_) c = owner_->FindComponent(first);
    // Other roots: the owner and the root's owners ("Form1.Table1" read inside a control).
    for (TComponent* o = owner_; !c && o; o = o->Owner())
        if (o->Name().compare(first, Qt::CaseInsensitive) == 0) c = o;
    for (TComponent* o = root_ ? root_->Owner() : nullptr; !c && o; o = o->Owner())
        if (o->Name().compare(first, Qt::CaseInsensitive) == 0) c = o;
    if (!c && OnFindComponent) c = OnFindComponent(first);
    for (TComponent* g : GlobalComponents())
        if (!c && g->Name().compare(first, Qt::CaseInsensitive) == 0) c = g;
    // A part that is not found makes the whole result null rather than stopping at the component
    // before it.
    for (qsizetype i = 1; c && i < parts.size(); ++i) c = c->FindComponent(parts[i]);
    return c;
}

// References are resolved first, while streamNames_ is still filled, and only then is Loaded()
// called, so components see their references in place.
void TReader::FinishLoading()
{
    std::vector<Fixup> fixups = std::move(fixups_);
    fixups_.clear();
    for (const Fixup& f : fixups) {
        TComponent* target = FindByName(f.name);
        try {
            // Thrown only to reach the handler below, which records a missing target and a refused
            // one in the same way.
            if (!target) throw EReadError(f.name);
            rtti::SetObjectProp(f.instance, f.prop, target);
        } catch (const Exception&) {
            const QString holder = !f.holder ? QString() : f.holder->Name().isEmpty() ? f.holder->ClassName() : f.holder->Name();
            unresolved_.push_back({holder, f.path, f.name});
        }
    }
    // The lists are emptied before the first Loaded() call, so a repeated FinishLoading does not
    // notify a component twice. Clearing created_ also ends the reader's claim: a later failure no
    // longer frees these components.
    std::vector<TComponent*> loaded = std::move(loaded_);
    loaded_.clear();
    created_.clear();
    streamNames_.clear();
    std::exception_ptr first;
    for (TComponent* c : loaded) {
        try {
            c->Loaded();
        } catch (...) {
            // One failing Loaded() does not keep the others from being called; the first exception
            // is rethrown after the loop.
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

void TReader::DefineProperty(const QString& name, ReadProc read, WriteProc, bool)
{
    if (handled_ || pendingName_.isEmpty() || name.compare(pendingName_, Qt::CaseInsensitive) != 0) return;
    handled_ = true;
    // The value is consumed even without a read callback, which keeps the stream positioned at the
    // next property.
    StreamValue v = values_.ReadValue();
    if (read) read(v);
}

void TReader::DefineBinaryProperty(const QString& name, ReadBinary read, WriteBinary, bool)
{
    // Property names are matched without regard to case, and once one call has taken the value,
    // later calls for the same name do nothing.
    if (handled_ || pendingName_.isEmpty() || name.compare(pendingName_, Qt::CaseInsensitive) != 0) return;
    handled_ = true;
    StreamValue v = values_.ReadValue();
    if (v.type != ValueType::Binary) throw EReadError(QStringLiteral("Invalid property value: binary data expected"));
    if (read) read(v.bytes);
}
