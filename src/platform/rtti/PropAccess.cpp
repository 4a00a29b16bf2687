/*
 * Reads and writes properties of live objects through the accessor functions stored in each
 * PropInfo. The typed getters and setters work on one kind of accessor and turn a wrong kind, a
 * missing setter or an unsuitable value into an EPropertyError. GetPropValue and SetPropValue sit
 * above them: they choose the typed function by property kind and convert to and from QVariant, so
 * writes of ordinals, floats and objects still pass the typed checks. Path access walks object
 * properties to the last part and then uses that same variant layer. The functions keep no state
 * of their own.
 */
#include "PropAccess.h"
#include "Component.h"

#include <cmath>

namespace rtti {

// Tries the most specific text first: a named component, then a name path, then the bare class
// name. TPersistent::GetNamePath returns the class name unless overridden, so a path equal to it
// is skipped; otherwise a message would read like "TFont: TFont". Nil is accepted, which lets
// error messages describe an absent object.
QString Describe(const TObject* obj)
{
    if (!obj) return QStringLiteral("nil");
    if (auto* c = As<TComponent>(obj); c && !c->Name().isEmpty()) return c->Name() + QStringLiteral(": ") + c->ClassName();
    if (auto* p = As<TPersistent>(obj)) {
        QString path = p->GetNamePath();
        if (!path.isEmpty() && path != obj->ClassName()) return path + QStringLiteral(": ") + obj->ClassName();
    }
    return obj->ClassName();
}

void ThrowInvalidValue(const TObject* obj, const PropInfo* p, const QString& value, const QString& why)
{
    QString msg = QStringLiteral("Invalid value '%1' for property %2 of %3").arg(value, p->name, Describe(obj));
    if (!why.isEmpty()) msg += QStringLiteral(": ") + why;
    throw EPropertyError(msg);
}

static void ThrowKind(const TObject* obj, const PropInfo* p, const char* wanted)
{
    throw EPropertyError(QStringLiteral("Property %1 of %2 is not of %3 kind").arg(p->name, Describe(obj), QLatin1String(wanted)));
}

static void ThrowReadOnly(const TObject* obj, const PropInfo* p)
{
    throw EPropertyError(QStringLiteral("Property %1 of %2 is read-only").arg(p->name, Describe(obj)));
}

const std::vector<const PropInfo*>& GetPropList(const TObject* obj) { return obj->ClassType()->Properties(); }

const PropInfo* GetPropInfo(const TObject* obj, const QString& name) { return obj->ClassType()->FindProperty(name); }

const PropInfo* GetPropInfoOrThrow(const TObject* obj, const QString& name)
{
    const PropInfo* p = GetPropInfo(obj, name);
    if (!p) throw EPropertyError(QStringLiteral("Property %1 does not exist in %2").arg(name, Describe(obj)));
    return p;
}

// The kind test looks at which accessor is present, not at p->Kind(), so enumerations, sets,
// characters and integers that carry getOrd can all be read here as plain numbers.
int64_t GetOrdProp(const TObject* obj, const PropInfo* p)
{
    if (!p->getOrd) ThrowKind(obj, p, "ordinal");
    return p->getOrd(obj);
}

// Checks the raw number against the property's type before the setter sees it. Kinds without a
// case here pass unchecked.
static void CheckOrd(const TObject* obj, const PropInfo* p, int64_t v)
{
    const TypeInfo* t = p->type;
    switch (t->kind) {
    case TypeKind::Enumeration:
        if (v < 0 || v >= t->EnumCount())
            ThrowInvalidValue(obj, p, QString::number(v), QStringLiteral("out of range for %1").arg(t->name));
        break;
    case TypeKind::Set: {
        int n = t->compType->EnumCount();
        // Any bit at or above the element count is refused. With 3 elements, 7 gives 7 >> 3 = 0
        // and passes, while 8 gives 1 and throws. The n < 64 test comes first because shifting a
        // 64-bit value by 64 or more is undefined in C++.
        if (n < 64 && (uint64_t(v) >> n) != 0)
            ThrowInvalidValue(obj, p, QString::number(v), QStringLiteral("not a set of %1").arg(t->compType->name));
        break;
    }
    case TypeKind::Integer:
    case TypeKind::Char:
    case TypeKind::WChar:
    case TypeKind::Int64:
        if (v < t->minValue || v > t->maxValue)
            ThrowInvalidValue(obj, p, QString::number(v), QStringLiteral("out of range for %1").arg(t->name));
        break;
    default: break;
    }
}

void SetOrdProp(TObject* obj, const PropInfo* p, int64_t value)
{
    // The getter is tested before the setter so that the two failures stay distinct: no getter
    // means the wrong kind, a getter without a setter means read-only. The other typed setters
    // follow the same order.
    if (!p->getOrd) ThrowKind(obj, p, "ordinal");
    if (!p->setOrd) ThrowReadOnly(obj, p);
    CheckOrd(obj, p, value);
    p->setOrd(obj, value);
}

double GetFloatProp(const TObject* obj, const PropInfo* p)
{
    if (!p->getFloat) ThrowKind(obj, p, "float");
    return p->getFloat(obj);
}

void SetFloatProp(TObject* obj, const PropInfo* p, double value)
{
    if (!p->getFloat) ThrowKind(obj, p, "float");
    if (!p->setFloat) ThrowReadOnly(obj, p);
    // NaN and both infinities stop here, so setFloat receives only finite numbers.
    if (!std::isfinite(value)) ThrowInvalidValue(obj, p, QString::number(value), QStringLiteral("not a finite number"));
    p->setFloat(obj, value);
}

QString GetStrProp(const TObject* obj, const PropInfo* p)
{
    if (!p->getStr) ThrowKind(obj, p, "string");
    return p->getStr(obj);
}

void SetStrProp(TObject* obj, const PropInfo* p, const QString& value)
{
    if (!p->getStr) ThrowKind(obj, p, "string");
    if (!p->setStr) ThrowReadOnly(obj, p);
    p->setStr(obj, value);
}

TObject* GetObjectProp(const TObject* obj, const PropInfo* p)
{
    if (!p->getObj) ThrowKind(obj, p, "class");
    return p->getObj(obj);
}

void SetObjectProp(TObject* obj, const PropInfo* p, TObject* value)
{
    if (!p->getObj) ThrowKind(obj, p, "class");
    if (!p->setObj) ThrowReadOnly(obj, p);
    const ClassInfo* declared = p->type->ClassType();
    // Nil passes without a class check, which is how a reference is cleared. A type that declares
    // no class accepts any object.
    if (value && declared && !value->InheritsFrom(declared))
        ThrowInvalidValue(obj, p, Describe(value), QStringLiteral("not a %1").arg(declared->Name()));
    p->setObj(obj, value);
}

MethodRef GetMethodProp(const TObject* obj, const PropInfo* p)
{
    if (!p->getMethod) ThrowKind(obj, p, "method");
    return p->getMethod(obj);
}

void SetMethodProp(TObject* obj, const PropInfo* p, const MethodRef& value)
{
    if (!p->getMethod) ThrowKind(obj, p, "method");
    if (!p->setMethod) ThrowReadOnly(obj, p);
    p->setMethod(obj, value);
}

QString GetEnumProp(const TObject* obj, const PropInfo* p)
{
    if (p->Kind() != TypeKind::Enumeration) ThrowKind(obj, p, "enumeration");
    return p->type->EnumName(GetOrdProp(obj, p));
}

void SetEnumProp(TObject* obj, const PropInfo* p, const QString& name)
{
    if (p->Kind() != TypeKind::Enumeration) ThrowKind(obj, p, "enumeration");
    // A negative result is taken as an unknown name. A found value still goes through SetOrdProp,
    // which adds the read-only and range checks.
    int v = p->type->EnumValue(name);
    if (v < 0) ThrowInvalidValue(obj, p, name, QStringLiteral("not a value of %1").arg(p->type->name));
    SetOrdProp(obj, p, v);
}

QString GetSetProp(const TObject* obj, const PropInfo* p, bool brackets)
{
    if (p->Kind() != TypeKind::Set) ThrowKind(obj, p, "set");
    return SetToString(p->type, uint64_t(GetOrdProp(obj, p)), brackets);
}

void SetSetProp(TObject* obj, const PropInfo* p, const QString& text)
{
    if (p->Kind() != TypeKind::Set) ThrowKind(obj, p, "set");
    uint64_t bits;
    try {
        bits = StringToSet(p->type, text);
    } catch (const EPropertyError& e) {
        // The parser's message knows only the text, so it is rethrown with the property and object
        // named and the original message as the reason. ThrowInvalidValue does not return, so bits
        // is set whenever the code below the handler runs.
        ThrowInvalidValue(obj, p, text, e.Message());
    }
    SetOrdProp(obj, p, int64_t(bits));
}

QVariant GetPropValue(const TObject* obj, const PropInfo* p)
{
    switch (p->Kind()) {
    case TypeKind::Integer:
    case TypeKind::Int64:
    case TypeKind::Char:
    case TypeKind::WChar:
    case TypeKind::Set: return QVariant::fromValue<qint64>(GetOrdProp(obj, p));
    case TypeKind::Enumeration:
        // Boolean is an enumeration by kind, so it has to be picked out by its type before the
        // general enumeration case returns a number.
        if (p->type == TypeBoolean()) return QVariant(GetOrdProp(obj, p) != 0);
        return QVariant::fromValue<qint64>(GetOrdProp(obj, p));
    case TypeKind::Float: return QVariant(GetFloatProp(obj, p));
    case TypeKind::String:
    case TypeKind::LString:
    case TypeKind::WString: return QVariant(GetStrProp(obj, p));
    case TypeKind::Class: return QVariant::fromValue<TObject*>(GetObjectProp(obj, p));
    case TypeKind::Method: return QVariant::fromValue(GetMethodProp(obj, p));
    // A variant property without a getter yields an empty QVariant, unlike the typed getters,
    // which throw when their accessor is missing.
    case TypeKind::Variant: return p->getVariant ? p->getVariant(obj) : QVariant();
    default: return QVariant();
    }
}

// Text for error messages: a value that cannot become a string is shown by its type name instead.
static QString VariantText(const QVariant& v)
{
    return v.canConvert<QString>() ? v.toString() : QString::fromLatin1(v.typeName());
}

// Turns a variant into the number SetOrdProp expects, without checking the range; the caller
// passes the result on to SetOrdProp for that. Text is tried as a name of the property's type
// first and as a number second, so an enumeration accepts both a value's name and its ordinal.
static int64_t ToOrdinal(TObject* obj, const PropInfo* p, const QVariant& value)
{
    const TypeInfo* t = p->type;
    const int id = value.metaType().id();
    if (id == QMetaType::Bool) return value.toBool() ? 1 : 0;
    if (id == QMetaType::QString || id == QMetaType::QByteArray) {
        const QString s = value.toString().trimmed();
        switch (t->kind) {
        case TypeKind::Enumeration: {
            int v = t->EnumValue(s);
            if (v >= 0) return v;
            break;
        }
        case TypeKind::Set:
            try {
                return int64_t(StringToSet(t, s));
            } catch (const EPropertyError& e) {
                ThrowInvalidValue(obj, p, s, e.Message());
            }
        case TypeKind::Char:
        case TypeKind::WChar:
            // A single character stands for itself, even when it is a digit: "7" gives 55, its
            // character code. Longer text falls through to the number parser, so "65" gives 65.
            if (s.size() == 1) return s[0].unicode();
            break;
        default: {
            int64_t v;
            // Types with an identifier table accept their symbolic names here; text the table does
            // not know is then parsed as a number.
            if (t->idents && t->idents->ToInt(s, v)) return v;
            break;
        }
        }
        bool ok = false;
        // A leading dollar sign marks hexadecimal, as in Pascal: "$1F" gives 31, while "31" is
        // read as decimal.
        qint64 n = s.startsWith(u'$') ? s.mid(1).toLongLong(&ok, 16) : s.toLongLong(&ok, 10);
        if (!ok) ThrowInvalidValue(obj, p, s, QStringLiteral("not a valid %1").arg(t->name));
        return n;
    }
    if (id == QMetaType::Double || id == QMetaType::Float) {
        double d = value.toDouble();
        // A fraction is refused, not rounded: 3.0 becomes 3 and 2.5 throws. Infinity equals its
        // own floor, so it needs the separate isfinite test.
        if (d != std::floor(d) || !std::isfinite(d))
            ThrowInvalidValue(obj, p, VariantText(value), QStringLiteral("not an integer"));
        return int64_t(d);
    }
    bool ok = false;
    qint64 n = value.toLongLong(&ok);
    if (!ok) ThrowInvalidValue(obj, p, VariantText(value), QStringLiteral("not a valid %1").arg(t->name));
    return n;
}

// Converts the variant to the form the property kind needs and hands it to the typed setter. A
// conversion that fails throws before any setter is called, so the property keeps its value.
void SetPropValue(TObject* obj, const PropInfo* p, const QVariant& value)
{
    switch (p->Kind()) {
    case TypeKind::Integer:
    case TypeKind::Int64:
    case TypeKind::Char:
    case TypeKind::WChar:
    case TypeKind::Set:
    case TypeKind::Enumeration: SetOrdProp(obj, p, ToOrdinal(obj, p, value)); return;
    case TypeKind::Float: {
        bool ok = false;
        // Text is trimmed before parsing, so " 1.5 " is accepted. Other variant types use Qt's own
        // conversion.
        double d = value.metaType().id() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok)
                                                               : value.toDouble(&ok);
        if (!ok) ThrowInvalidValue(obj, p, VariantText(value), QStringLiteral("not a valid number"));
        SetFloatProp(obj, p, d);
        return;
    }
    case TypeKind::String:
    case TypeKind::LString:
    case TypeKind::WString:
        if (!value.canConvert<QString>()) ThrowInvalidValue(obj, p, VariantText(value), QStringLiteral("not text"));
        SetStrProp(obj, p, value.toString());
        return;
    case TypeKind::Class:
        // An empty or null variant clears the reference and must be handled before the conversion
        // to TObject*.
        if (!value.isValid() || value.isNull()) { SetObjectProp(obj, p, nullptr); return; }
        if (value.canConvert<TObject*>()) { SetObjectProp(obj, p, value.value<TObject*>()); return; }
        ThrowInvalidValue(obj, p, VariantText(value), QStringLiteral("not an object"));
    case TypeKind::Method:
        // canConvert also holds for types that merely have a conversion, so the exact type is
        // compared too. Anything else is taken as text and wrapped in a MethodRef.
        if (value.canConvert<MethodRef>() && value.metaType() == QMetaType::fromType<MethodRef>()) {
            SetMethodProp(obj, p, value.value<MethodRef>());
            return;
        }
        SetMethodProp(obj, p, MethodRef(value.toString()));
        return;
    case TypeKind::Variant:
        if (!p->setVariant) ThrowReadOnly(obj, p);
        p->setVariant(obj, value);
        return;
    default: ThrowKind(obj, p, "a supported");
    }
}

QVariant GetPropValue(const TObject* obj, const QString& name) { return GetPropValue(obj, GetPropInfoOrThrow(obj, name)); }
void SetPropValue(TObject* obj, const QString& name, const QVariant& value)
{
    SetPropValue(obj, GetPropInfoOrThrow(obj, name), value);
}

// Walks the path from the root, reading one object property per part. For "Font.Name" the first
// pass replaces obj with the font object, and the second returns that object with its Name
// property. The last property is not read, so it may be of any kind and may hold nil; a nil object
// earlier in the path throws.
PropPath ResolvePath(TObject* root, const QString& path)
{
    const QStringList parts = path.split(u'.');
    TObject* obj = root;
    for (int i = 0; i < parts.size(); ++i) {
        const PropInfo* p = GetPropInfoOrThrow(obj, parts[i]);
        if (i == parts.size() - 1) return {obj, p};
        if (p->Kind() != TypeKind::Class)
            throw EPropertyError(QStringLiteral("Property %1 of %2 has no parts").arg(p->name, Describe(obj)));
        TObject* next = p->getObj(obj);
        if (!next) throw EPropertyError(QStringLiteral("Property %1 of %2 is nil").arg(p->name, Describe(obj)));
        obj = next;
    }
    throw EPropertyError(QStringLiteral("Empty property path"));
}

QVariant GetPathValue(TObject* root, const QString& path)
{
    PropPath pp = ResolvePath(root, path);
    return GetPropValue(pp.object, pp.prop);
}

void SetPathValue(TObject* root, const QString& path, const QVariant& value)
{
    PropPath pp = ResolvePath(root, path);
    SetPropValue(pp.object, pp.prop, value);
}

// Only ordinals look at a declared default. An ordinal without one is never reported as default,
// even when it is 0. Floats compare with 0.0, strings with empty, and objects and methods with
// unassigned, so any non-nil object counts as a changed value.
bool IsDefaultValue(const TObject* obj, const PropInfo* p)
{
    switch (p->Kind()) {
    case TypeKind::Integer:
    case TypeKind::Int64:
    case TypeKind::Char:
    case TypeKind::WChar:
    case TypeKind::Set:
    case TypeKind::Enumeration: return p->HasDefault() && p->getOrd(obj) == p->defaultValue;
    case TypeKind::Float: return p->getFloat(obj) == 0.0;
    case TypeKind::String:
    case TypeKind::LString:
    case TypeKind::WString: return p->getStr(obj).isEmpty();
    case TypeKind::Class: return p->getObj(obj) == nullptr;
    case TypeKind::Method: return !p->getMethod(obj).IsAssigned();
    case TypeKind::Variant: return !p->getVariant || p->getVariant(obj).isNull();
    default: return true;
    }
}

void CopyProperties(TObject* dest, const TObject* source)
{
    for (const PropInfo* p : source->ClassType()->Properties()) {
        // Properties are matched by exact name and kind, so objects of different classes copy just
        // what they share; the rest is skipped silently.
        const PropInfo* d = dest->ClassType()->FindPropertyExact(p->name);
        if (!d || d->Kind() != p->Kind()) continue;
        switch (p->Kind()) {
        case TypeKind::Class: {
            TObject* v = p->getObj(source);
            const ClassInfo* declared = p->type->ClassType();
            // A component property is a reference, so the pointer itself is copied and both
            // objects then refer to the same component. Other objects are treated as parts: the
            // destination keeps its own object and takes over the contents through Assign. If
            // either side is nil, or not a TPersistent, the destination's part stays as it is.
            if (declared && declared->IsComponentClass()) {
                if (d->setObj) d->setObj(dest, v);
            } else if (auto* target = As<TPersistent>(d->getObj(dest))) {
                if (auto* src = As<TPersistent>(v)) target->Assign(src);
            }
            break;
        }
        case TypeKind::Float: if (d->setFloat) d->setFloat(dest, p->getFloat(source)); break;
        case TypeKind::String:
        case TypeKind::LString:
        case TypeKind::WString: if (d->setStr) d->setStr(dest, p->getStr(source)); break;
        case TypeKind::Method: if (d->setMethod) d->setMethod(dest, p->getMethod(source)); break;
        case TypeKind::Variant: if (d->setVariant) d->setVariant(dest, p->getVariant(source)); break;
        // The ordinal kinds end up here. Both accessors are tested because this branch also
        // receives any kind not listed above.
        default: if (d->setOrd && p->getOrd) d->setOrd(dest, p->getOrd(source)); break;
        }
    }
}

} // namespace rtti
