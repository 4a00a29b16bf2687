#pragma once
// Type descriptions of published properties: the kinds Pascal's run-time type
// information knows, enumeration names by ordinal, set element types, the
// declared class of object properties and the parameter lists of events.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <vector>

class ClassInfo;

enum class TypeKind : uint8_t {
    Unknown, Integer, Char, Enumeration, Float, String, Set, Class, Method,
    WChar, LString, WString, Variant, Array, Record, Interface, Int64
};

enum class FloatType : uint8_t { Single, Double, Extended, Comp, Currency };

// Integer types that stream some values as identifiers (clBtnFace, crHandPoint, DEFAULT_CHARSET).
struct IdentMap {
    struct Entry { int64_t value; const char* name; };
    std::vector<Entry> entries;
    bool ToIdent(int64_t value, QString& out) const;
    bool ToInt(const QString& ident, int64_t& out) const;
};

struct EventParam {
    QString name;
    QString typeName;
    bool isVar = false;
};

struct TypeInfo {
    TypeKind kind = TypeKind::Unknown;
    QString name;
    QStringList enumNames;                 // Enumeration: names by ordinal
    const TypeInfo* compType = nullptr;    // Set: its element enumeration
    const ClassInfo* (*classType)() = nullptr;  // Class: the declared class (lazy, classes register late)
    const IdentMap* idents = nullptr;      // Integer: names of special values
    int64_t minValue = INT32_MIN;          // Integer, Char, WChar: the range a write may take
    int64_t maxValue = INT32_MAX;
    FloatType floatType = FloatType::Double;
    bool isDateTime = false;               // Float: a TDateTime
    std::vector<EventParam> params;        // Method: the event's parameters

    const ClassInfo* ClassType() const { return classType ? classType() : nullptr; }
    int EnumCount() const { return int(enumNames.size()); }
    QString EnumName(int64_t ordinal) const;
    int EnumValue(const QString& name) const;  // -1 when unknown; case-insensitive
};

namespace rtti {

// The basic types.
const TypeInfo* TypeInteger();
const TypeInfo* TypeInt64();
const TypeInfo* TypeCardinal();
const TypeInfo* TypeChar();
const TypeInfo* TypeWideChar();
const TypeInfo* TypeString();
const TypeInfo* TypeWideString();
const TypeInfo* TypeDouble();
const TypeInfo* TypeSingle();
const TypeInfo* TypeExtended();
const TypeInfo* TypeCurrency();
const TypeInfo* TypeDateTime();
const TypeInfo* TypeBoolean();
const TypeInfo* TypeVariant();
const TypeInfo* TypeNotifyEvent();

// Builds and keeps a type description for the life of the program.
const TypeInfo* MakeEnum(const char* name, const char* commaNames);
const TypeInfo* MakeSet(const char* name, const TypeInfo* element);
const TypeInfo* MakeIntType(const char* name, const IdentMap* idents);
const TypeInfo* MakeIntRange(const char* name, int64_t min, int64_t max, const IdentMap* idents = nullptr);
const TypeInfo* MakeStringType(const char* name);
const TypeInfo* MakeClassType(const char* name, const ClassInfo* (*cls)());
const TypeInfo* MakeEvent(const char* name, std::initializer_list<EventParam> params);

// Enumeration and set values as text, the way forms and the inspector show them.
QString SetToString(const TypeInfo* setType, uint64_t value, bool brackets = true);
uint64_t StringToSet(const TypeInfo* setType, const QString& text);  // throws EPropertyError

template <class E> const TypeInfo* TypeOf();

} // namespace rtti

// Declares an enumeration with its Pascal value names and its type description.
// The names stay at global scope as Pascal code sees them (alNone, alTop, ...).
#define VCL_ENUM(Name, ...)                                                         \
    enum Name : int { __VA_ARGS__ };                                                \
    template <> inline const TypeInfo* rtti::TypeOf<Name>()                         \
    {                                                                               \
        static const TypeInfo* t = rtti::MakeEnum(#Name, #__VA_ARGS__);             \
        return t;                                                                   \
    }

// A set over an enumeration: a bit per element ordinal, as Pascal stores it.
template <class E>
class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> items) { for (E e : items) bits_ |= bit(e); }
    static constexpr TSet FromBits(uint64_t b) { TSet s; s.bits_ = b; return s; }
    constexpr uint64_t Bits() const { return bits_; }
    constexpr bool Contains(E e) const { return bits_ & bit(e); }
    constexpr TSet& Include(E e) { bits_ |= bit(e); return *this; }
    constexpr TSet& Exclude(E e) { bits_ &= ~bit(e); return *this; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr bool operator==(const TSet&) const = default;
    constexpr TSet operator+(TSet o) const { return FromBits(bits_ | o.bits_); }
    constexpr TSet operator-(TSet o) const { return FromBits(bits_ & ~o.bits_); }
    constexpr TSet operator*(TSet o) const { return FromBits(bits_ & o.bits_); }

private:
    static constexpr uint64_t bit(E e) { return uint64_t(1) << int(e); }
    uint64_t bits_ = 0;
};

#define VCL_SET(Name, Element)                                                      \
    using Name = TSet<Element>;                                                     \
    template <> inline const TypeInfo* rtti::TypeOf<Name>()                         \
    {                                                                               \
        static const TypeInfo* t = rtti::MakeSet(#Name, rtti::TypeOf<Element>());  \
        return t;                                                                   \
    }

// As VCL_ENUM, for enumerations whose Pascal names clash with another
// enumeration's in C++ (TFormBorderStyle's bsNone): the stored names are given
// as a string and the C++ identifiers may differ.
#define VCL_ENUM_NAMED(Name, PascalNames, ...)                                      \
    enum Name : int { __VA_ARGS__ };                                                \
    template <> inline const TypeInfo* rtti::TypeOf<Name>()                         \
    {                                                                               \
        static const TypeInfo* t = rtti::MakeEnum(#Name, PascalNames);              \
        return t;                                                                   \
    }
