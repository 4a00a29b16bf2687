// Members reached by name at run time: published properties of host objects
// through the component model, fields and methods of script objects held in
// variants.
#include "ExprNodes.h"
#include "AnsiText.h"
#include "HostBridge.h"

#include "platform/rtti/Component.h"
#include "platform/rtti/PropAccess.h"

#include <QDateTime>

namespace script {

Value MemberExpr::eval(Ctx& c) { return GetMember(c, *this); }
void MemberExpr::assign(Ctx& c, Value v) { SetMember(c, *this, std::move(v)); }

Value FromQVariant(const QVariant& v)
{
    if (!v.isValid()) return Value();
    // A null QString is let through, so it arrives in the script as an empty string and not as
    // Null.
    if (v.isNull() && v.typeId() != QMetaType::QString) return Value::Null();
    switch (v.typeId()) {
    case QMetaType::Bool: return Value::Bool(v.toBool());
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
        return Value::Int(v.toLongLong());
    case QMetaType::Double: case QMetaType::Float: return Value::Float(v.toDouble());
    case QMetaType::QString: return Value::Str(ToAnsi(v.toString()));
    case QMetaType::QChar: return Value::Char((unsigned char)AnsiChar(v.toChar().unicode()));
    // Dates reach scripts as TDateTime: days since 1899-12-30, the time of day as the fraction.
    case QMetaType::QDateTime: case QMetaType::QDate: case QMetaType::QTime: {
        // Brings all three types to a full date and time: a date gets midnight, and a time gets
        // day zero, so 18:00 alone becomes 0.75.
        QDateTime dt = v.typeId() == QMetaType::QDateTime ? v.toDateTime()
            : v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0))
                                              : QDateTime(QDate(1899, 12, 30), v.toTime());
        if (!dt.isValid()) return Value::Null();
        double days = double(QDate(1899, 12, 30).daysTo(dt.date()));
        // Milliseconds since midnight over those of a day: 06:00 is 21600000 / 86400000 = 0.25.
        double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
        // Before day zero the time still counts away from zero: 1899-12-29 06:00 is day -1 and
        // becomes -1.25, not -0.75.
        return Value::Date(days < 0 ? days - frac : days + frac);
    }
    default: break;
    }
    // The exact type id is compared too, because canConvert alone would also accept other types
    // that can merely be converted.
    if (v.canConvert<TObject*>() && v.typeId() == qMetaTypeId<TObject*>()) return Value::Host(v.value<TObject*>());
    if (v.typeId() == qMetaTypeId<MethodRef>()) return Value::Str(ToAnsi(v.value<MethodRef>().Name()));
    if (v.canConvert<QVariantList>() && v.typeId() == QMetaType::QVariantList) {
        std::vector<Value> items;
        // Recursive, so a list within a list becomes an array within an array.
        for (auto& x : v.toList()) items.push_back(FromQVariant(x));
        return MakeArray(std::move(items));
    }
    return Value::Str(ToAnsi(v.toString()));
}

QVariant ToQVariant(const Value& v0)
{
    // Follows a reference without copying the value behind it.
    const Value& v = v0.t == VT::Ref ? *v0.ref : v0;
    switch (v.t) {
    case VT::Empty: return {};
    // A valid variant that is null, as opposed to the invalid one for Empty, so FromQVariant can
    // tell the two apart on the way back.
    case VT::Null: return QVariant::fromValue(nullptr);
    case VT::Int: return QVariant(qint64(v.i));
    case VT::Bool: return QVariant(v.i != 0);
    case VT::Float: case VT::Date: return QVariant(v.d);
    // Currency is an integer count of ten-thousandths: 12345 crosses as 1.2345.
    case VT::Cur: return QVariant(double(v.i) / 10000.0);
    case VT::Char: case VT::Str: return QVariant(FromAnsi(ToStr(v)));
    case VT::Host: return QVariant::fromValue(v.host);
    // Only the first word of the set crosses, as a bit mask; a set without a buffer gives 0.
    case VT::Set: return QVariant(qint64(v.h ? v.set()->bits[0] : 0));
    case VT::Arr: {
        QVariantList l;
        if (v.h) for (auto& x : v.arr()->v) l.push_back(ToQVariant(x));
        return l;
    }
    default: return {};
    }
}

static Value GetMemberUnchecked(Ctx& c, MemberExpr& m);
static void SetMemberUnchecked(Ctx& c, MemberExpr& m, Value v);

static Value ObjectOf(Ctx& c, MemberExpr& m)
{
    Value o = m.a->eval(c);
    // The explicit copy is complete before o is overwritten, so the link is not lost while it is
    // being read.
    if (o.t == VT::Ref) o = Value(*o.ref);
    return o;
}

// Maps a host exception to the script class of the same name, looked up in lower case. An unknown
// class becomes the general exception class, so the script can still catch it and read the
// message.
static ScriptError FromHostError(const ::Exception& e)
{
    const ClassDef* k = BuiltinClass(ToLower(e.ClassName()));
    ScriptError se;
    se.exc = MakeException(k ? k : ExceptionClass(), ToAnsi(e.Message()));
    return se;
}

Value GetMember(Ctx& c, MemberExpr& m)
{
    try {
        return GetMemberUnchecked(c, m);
    } catch (const ::Exception& e) {
        throw FromHostError(e);
    }
}

void SetMember(Ctx& c, MemberExpr& m, Value v)
{
    try {
        SetMemberUnchecked(c, m, std::move(v));
    } catch (const ::Exception& e) {
        throw FromHostError(e);
    }
}

static Value GetMemberUnchecked(Ctx& c, MemberExpr& m)
{
    // Must come first: for a class reference there is no object to evaluate.
    if (!m.classRef.empty()) return HostConstruct(c, m);
    Value o = ObjectOf(c, m);
    // Script names ignore case and fieldIndex is searched in lower case; m.name keeps the spelling
    // of the script for messages.
    std::string l = ToLower(m.name);
    if (o.t == VT::Obj && o.h) {
        ObjBuf* ob = o.obj();
        // These names are answered before the fields are searched, so a field called the same
        // cannot be read this way.
        if (l == "classname") return Value::Str(ob->cls->name);
        // Only marks the object. Its buffer stays, since other values may still hold it.
        if (l == "free" || l == "destroy") { ob->freed = true; return Value(); }
        auto it = ob->cls->fieldIndex.find(l);
        if (it != ob->cls->fieldIndex.end()) return ob->fields[size_t(it->second)];
        Raise("Exception", "Unknown member '" + m.name + "' of " + ob->cls->name);
    }
    if (o.t == VT::Host) {
        if (!o.host) Raise("EAccessViolation", "Access violation: '" + m.name + "' of nil");
        return HostGet(c, o.host, m);
    }
    Raise("EInvalidOp", "Member '" + m.name + "' of a value that is not an object");
}

static void SetMemberUnchecked(Ctx& c, MemberExpr& m, Value v)
{
    Value o = ObjectOf(c, m);
    std::string l = ToLower(m.name);
    if (o.t == VT::Obj && o.h) {
        ObjBuf* ob = o.obj();
        auto it = ob->cls->fieldIndex.find(l);
        if (it == ob->cls->fieldIndex.end()) Raise("Exception", "Unknown member '" + m.name + "' of " + ob->cls->name);
        // The incoming value can have any type, so it is converted to the declared type of the
        // field; storing it raw would break the typed access of compiled code. One index serves
        // both the class's field list and the object's values.
        ob->fields[size_t(it->second)] = CoerceTo(ob->cls->fields[size_t(it->second)].type, std::move(v));
        return;
    }
    if (o.t == VT::Host) {
        if (!o.host) Raise("EAccessViolation", "Access violation: '" + m.name + "' of nil");
        HostSet(c, o.host, m, std::move(v));
        return;
    }
    Raise("EInvalidOp", "Member '" + m.name + "' of a value that is not an object");
}

} // namespace script
