/*
 * Builds the type descriptions that published properties point to and converts enumeration and set
 * values to and from text. The Make functions fill a local TypeInfo and pass it to Keep, which
 * moves it into one shared store under a mutex and returns its lasting address. The Type functions
 * cache that address in a function static, so repeated calls give the same pointer. Set conversion
 * goes through the element enumeration in compType, where a name's position is its ordinal and its
 * bit number.
 */
#include "TypeInfo.h"
#include "Exceptions.h"

#include <deque>
#include <mutex>

// Scans in entry order, so the first of several names for one value wins. On false, out is left as
// it was.
bool IdentMap::ToIdent(int64_t value, QString& out) const
{
    for (const Entry& e : entries)
        if (e.value == value) { out = QString::fromLatin1(e.name); return true; }
    return false;
}

bool IdentMap::ToInt(const QString& ident, int64_t& out) const
{
    for (const Entry& e : entries)
        if (ident.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0) { out = e.value; return true; }
    return false;
}

QString TypeInfo::EnumName(int64_t ordinal) const
{
    // The range test runs on the full 64-bit ordinal before the cast to int; 4294967296 gives an
    // empty string instead of wrapping to name 0.
    if (ordinal < 0 || ordinal >= enumNames.size()) return QString();
    return enumNames[int(ordinal)];
}

int TypeInfo::EnumValue(const QString& name) const
{
    for (int i = 0; i < enumNames.size(); ++i)
        if (enumNames[i].compare(name.trimmed(), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

namespace rtti {

namespace {
// Type descriptions live as long as the program; a deque keeps their addresses.
std::deque<TypeInfo>& Store()
{
    // Being local to the function, the store is built on first use, even when that comes from
    // another file's static initialiser.
    static std::deque<TypeInfo> store;
    return store;
}
std::mutex& StoreMutex()
{
    static std::mutex m;
    return m;
}
const TypeInfo* Keep(TypeInfo t)
{
    // The lock covers both push_back and back(), so the address returned belongs to this entry and
    // not to one another thread has just added.
    std::lock_guard lock(StoreMutex());
    Store().push_back(std::move(t));
    return &Store().back();
}
const TypeInfo* Simple(TypeKind kind, const char* name, FloatType ft = FloatType::Double, bool dt = false)
{
    TypeInfo t;
    t.kind = kind;
    t.name = QString::fromLatin1(name);
    t.floatType = ft;
    t.isDateTime = dt;
    // Kinds not listed here keep the 32-bit signed range from TypeInfo's member defaults.
    if (kind == TypeKind::Int64) { t.minValue = INT64_MIN; t.maxValue = INT64_MAX; }
    if (kind == TypeKind::Char) { t.minValue = 0; t.maxValue = 255; }
    if (kind == TypeKind::WChar) { t.minValue = 0; t.maxValue = 65535; }
    return Keep(std::move(t));
}
} // namespace

#define SIMPLE_TYPE(Fn, ...) \
    const TypeInfo* Fn() { static const TypeInfo* t = Simple(__VA_ARGS__); return t; }
SIMPLE_TYPE(TypeInteger, TypeKind::Integer, "Integer")
SIMPLE_TYPE(TypeInt64, TypeKind::Int64, "Int64")
SIMPLE_TYPE(TypeChar, TypeKind::Char, "Char")
SIMPLE_TYPE(TypeWideChar, TypeKind::WChar, "WideChar")
SIMPLE_TYPE(TypeString, TypeKind::LString, "String")
SIMPLE_TYPE(TypeWideString, TypeKind::WString, "WideString")
SIMPLE_TYPE(TypeDouble, TypeKind::Float, "Double", FloatType::Double)
SIMPLE_TYPE(TypeSingle, TypeKind::Float, "Single", FloatType::Single)
SIMPLE_TYPE(TypeExtended, TypeKind::Float, "Extended", FloatType::Extended)
SIMPLE_TYPE(TypeCurrency, TypeKind::Float, "Currency", FloatType::Currency)
SIMPLE_TYPE(TypeDateTime, TypeKind::Float, "TDateTime", FloatType::Double, true)
SIMPLE_TYPE(TypeVariant, TypeKind::Variant, "Variant")
#undef SIMPLE_TYPE

const TypeInfo* TypeCardinal()
{
    static const TypeInfo* t = MakeIntRange("Cardinal", 0, UINT32_MAX);
    return t;
}

const TypeInfo* TypeBoolean()
{
    static const TypeInfo* t = MakeEnum("Boolean", "False, True");
    return t;
}

const TypeInfo* TypeNotifyEvent()
{
    static const TypeInfo* t = MakeEvent("TNotifyEvent", {{"Sender", "TObject"}});
    return t;
}

// Each call stores a new description, even for a name already used, so callers that compare
// pointers must cache the result. A name's place in the list becomes its ordinal: "False, True"
// gives False 0 and True 1.
const TypeInfo* MakeEnum(const char* name, const char* commaNames)
{
    TypeInfo t;
    t.kind = TypeKind::Enumeration;
    t.name = QString::fromLatin1(name);
    for (const QString& part : QString::fromLatin1(commaNames).split(u',', Qt::SkipEmptyParts))
        t.enumNames << part.trimmed();
    return Keep(std::move(t));
}

const TypeInfo* MakeSet(const char* name, const TypeInfo* element)
{
    TypeInfo t;
    t.kind = TypeKind::Set;
    t.name = QString::fromLatin1(name);
    t.compType = element;
    return Keep(std::move(t));
}

const TypeInfo* MakeIntType(const char* name, const IdentMap* idents)
{
    TypeInfo t;
    t.kind = TypeKind::Integer;
    t.name = QString::fromLatin1(name);
    // Only the pointer is kept, so the map must live as long as the description.
    t.idents = idents;
    return Keep(std::move(t));
}

const TypeInfo* MakeIntRange(const char* name, int64_t min, int64_t max, const IdentMap* idents)
{
    TypeInfo t;
    // A range that fits either signed or unsigned 32 bits stays Integer: 0 to 4294967295 is
    // Integer, 0 to 4294967296 is Int64.
    t.kind = min < INT32_MIN || max > UINT32_MAX ? TypeKind::Int64 : TypeKind::Integer;
    t.name = QString::fromLatin1(name);
    t.minValue = min;
    t.maxValue = max;
    t.idents = idents;
    return Keep(std::move(t));
}

const TypeInfo* MakeStringType(const char* name)
{
    TypeInfo t;
    t.kind = TypeKind::LString;
    t.name = QString::fromLatin1(name);
    return Keep(std::move(t));
}

const TypeInfo* MakeClassType(const char* name, const ClassInfo* (*cls)())
{
    TypeInfo t;
    t.kind = TypeKind::Class;
    t.name = QString::fromLatin1(name);
    // The function is stored and not called here; ClassType() calls it on each request.
    t.classType = cls;
    return Keep(std::move(t));
}

const TypeInfo* MakeEvent(const char* name, std::initializer_list<EventParam> params)
{
    TypeInfo t;
    t.kind = TypeKind::Method;
    t.name = QString::fromLatin1(name);
    t.params.assign(params.begin(), params.end());
    return Keep(std::move(t));
}

// Lists names in ordinal order and drops bits that have no element name. For a set of Boolean, 2
// gives "[True]", 3 gives "[False,True]" and 0 gives "[]".
QString SetToString(const TypeInfo* setType, uint64_t value, bool brackets)
{
    QStringList names;
    const TypeInfo* e = setType->compType;
    for (int i = 0; i < 64 && i < e->EnumCount(); ++i)
        if (value & (uint64_t(1) << i)) names << e->enumNames[i];
    QString s = names.join(u',');
    return brackets ? u'[' + s + u']' : s;
}

// Brackets are optional, but an opening one must be closed. Order and repeats don't matter because
// each name just sets its bit: "[True, False]" gives 2 | 1 = 3, and blank text gives 0.
uint64_t StringToSet(const TypeInfo* setType, const QString& text)
{
    QString s = text.trimmed();
    if (s.startsWith(u'[')) {
        if (!s.endsWith(u']'))
            throw EPropertyError(QStringLiteral("Invalid property value: '%1' is not a %2").arg(text, setType->name));
        s = s.mid(1, s.size() - 2);
    }
    uint64_t bits = 0;
    for (const QString& part : s.split(u',', Qt::SkipEmptyParts)) {
        int v = setType->compType->EnumValue(part);
        // An unknown name must stop here, as -1 is no valid shift count.
        if (v < 0)
            throw EPropertyError(QStringLiteral("Invalid property value: '%1' is not an element of %2")
                                     .arg(part.trimmed(), setType->name));
        bits |= uint64_t(1) << v;
    }
    return bits;
}

} // namespace rtti
