// What scripts call on datasets beyond their published properties: moving,
// editing, fields by name and their typed values, query parameters, running
// action statements and client-dataset files.
#include "DataScripts.h"
#include "DB.h"
#include "DBClient.h"
#include "ZDataset.h"

#include "platform/script/Library.h"

#include <cmath>

namespace data {

// Converts between QDateTime and day counts, and builds the script libraries that expose fields,
// datasets, parameters, data sources and client datasets. A script call arrives as a MethodCall:
// the registered lambda takes the target object from it, converts the arguments, calls the native
// method and hands back the result. Dates leave as day counts and come back through DateArg or a
// check of the field's type. Objects travel as TObject pointers and enumerations as integers.
// Nothing here catches exceptions, so errors raised by the data classes pass on to the caller.
// RegisterDataScriptLibraries has to run before scripts can use these classes.
double DateTimeToDays(const QDateTime& dt)
{
    // An invalid date gives 0, the same number as midnight of 1899-12-30, so callers that must
    // tell the two apart have to test for null first.
    if (!dt.isValid()) return 0;
    static const qint64 base = QDate(1899, 12, 30).toJulianDay();
    // Whole days and time of day are kept apart because the sign belongs to the day alone:
    // 1900-01-01 06:00 gives 2.25, and 1899-12-29 06:00 gives -1.25, not -0.75.
    double days = double(dt.date().toJulianDay() - base);
    double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the base date the time still counts forward from midnight.
    return days < 0 ? days - frac : days + frac;
}

// Reverses DateTimeToDays by reading the whole part as a signed day and the size of the fraction
// as time after midnight: -1.25 becomes day -1 and 0.25, which is 1899-12-29 06:00.
QDateTime DaysToDateTime(double days)
{
    // NaN and infinity have no integer value to convert to, so they yield an invalid QDateTime.
    if (!std::isfinite(days)) return {};
    double whole = std::trunc(days);
    // Most times have no exact binary fraction, so the milliseconds are rounded; cutting them off
    // could lose one on the way back.
    qint64 ms = qint64(std::llround(std::fabs(days - whole) * 86400000.0));
    // Rounding can reach a full day, which QTime cannot hold. For 1.9999999999 the fraction rounds
    // to 86400000 ms, so the time becomes 0 and the day becomes 2.
    if (ms >= 86400000) { ms -= 86400000; whole += days < 0 ? -1 : 1; }
    QDate d = QDate(1899, 12, 30).addDays(qint64(whole));
    return QDateTime(d, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

namespace {

using script::ClassDefiner;
using script::MethodCall;
using script::ResultKind;

// The cast is not checked at run time, so T must be the class the entry is registered under or one
// of its bases.
template <class T> T* Self(MethodCall& m) { return static_cast<T*>(m.Self()); }
// Wraps the pointer as exactly TObject*, because a QVariant is read back by its stored type, as
// GetFieldNames does with value<TObject*>(). A null pointer stays a null object.
QVariant Obj(TObject* o) { return QVariant::fromValue<TObject*>(o); }

// A date from a script arrives as days (a float) or as text.
QDateTime DateArg(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    // Text has to be in ISO form, such as 2024-03-01T12:30:00; other text gives an invalid
    // QDateTime.
    if (v.typeId() == QMetaType::QString) return QDateTime::fromString(v.toString(), Qt::ISODate);
    // Integers come this way too, so 2 means 1900-01-01. A value with no numeric form converts to
    // 0 and therefore to 1899-12-30.
    return DaysToDateTime(v.toDouble());
}

// Values going out: dates become days so that date arithmetic works in scripts.
QVariant Out(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime: return DateTimeToDays(v.toDateTime());
    case QMetaType::QDate: return DateTimeToDays(QDateTime(v.toDate(), QTime(0, 0)));
    // A time has no day part, so only the fraction leaves: 18:00 becomes 0.75.
    case QMetaType::QTime: return v.toTime().msecsSinceStartOfDay() / 86400000.0;
    // Latin-1 maps each byte to one character, so binary content keeps its length and no bytes are
    // rejected as they could be with UTF-8.
    case QMetaType::QByteArray: return QString::fromLatin1(v.toByteArray());
    default: return v;
    }
}

// Tells the value setters when a floating-point number has to be read as a day count instead of a
// plain number.
bool IsDateField(const TField* f)
{
    switch (f->DataType()) {
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: return true;
    default: return false;
    }
}

// A set from a script arrives as its bits or, written as a literal, as the
// list of its members.
uint64_t SetBits(const QVariant& v)
{
    // Anything but a list is taken as a finished mask.
    if (v.typeId() != QMetaType::QVariantList) return uint64_t(v.toLongLong());
    uint64_t bits = 0;
    // Each member is a bit number, so [0, 1] gives 3. The mask with 63 keeps the shift below the
    // width of the type, beyond which C++ leaves the result undefined.
    for (const QVariant& x : v.toList()) bits |= uint64_t(1) << (x.toInt() & 63);
    return bits;
}

// Locate and Lookup take one value or an array of values (VarArrayOf).
QVariantList KeyValues(const QVariant& v)
{
    if (v.typeId() == QMetaType::QVariantList) return v.toList();
    // A single value becomes a list of one, so a search on one key field and a search on several
    // share the same path.
    return {v};
}

// Each property gets a getter and a setter; nullptr in place of the setter makes it read-only. The
// number after the name counts index arguments, which come before the assigned value in the
// argument list.
void DefineField(ClassDefiner& f)
{
    f.DefineProp("Value", 0, [](MethodCall& m) { m.SetResult(Out(Self<TField>(m)->Value())); },
                 [](MethodCall& m) {
                     auto* fld = Self<TField>(m);
                     QVariant v = m.Arg(0);
                     // Only a double is converted, since that is the form Out gives a date:
                     // reading a date, adding 1 and writing it back moves it by one day. Text and
                     // integers reach SetValue as they are.
                     if (IsDateField(fld) && v.typeId() == QMetaType::Double) v = DaysToDateTime(v.toDouble());
                     fld->SetValue(v);
                 });
    f.DefineProp("AsString", 0, [](MethodCall& m) { m.SetResult(Self<TField>(m)->AsString()); },
                 [](MethodCall& m) { Self<TField>(m)->SetAsString(m.Arg(0).toString()); });
    // The setter passes a 64-bit integer to SetValue, so a large number is not narrowed on its way
    // in.
    f.DefineProp("AsInteger", 0, [](MethodCall& m) { m.SetResult(Self<TField>(m)->AsInteger()); },
                 [](MethodCall& m) { Self<TField>(m)->SetValue(m.Arg(0).toLongLong()); });
    f.DefineProp("AsLargeInt", 0, [](MethodCall& m) { m.SetResult(Self<TField>(m)->AsLargeInt()); },
                 [](MethodCall& m) { Self<TField>(m)->SetAsLargeInt(m.Arg(0).toLongLong()); });
    f.DefineProp("AsFloat", 0, [](MethodCall& m) { m.SetResult(Self<TField>(m)->AsFloat()); },
                 [](MethodCall& m) { Self<TField>(m)->SetAsFloat(m.Arg(0).toDouble()); });
    f.DefineProp("AsCurrency", 0, [](MethodCall& m) { m.SetResult(Self<TField>(m)->AsCurrency()); },
                 [](MethodCall& m) { Self<TField>(m)->SetAsCurrency(m.Arg(0).toDouble()); });
    f.DefineProp("AsBoolean", 0, [](MethodCall& m) { m.SetResult(Self<TField>(m)->AsBoolean()); },
                 [](MethodCall& m) { Self<TField>(m)->SetAsBoolean(m.Arg(0).toBool()); });
    f.DefineProp("AsDateTime", 0,
                 [](MethodCall& m) {
                     auto* fld = Self<TField>(m);
                     // A null field is answered with 0.0 here, without asking it for a date it
                     // does not have.
                     m.SetResult(fld->IsNull() ? 0.0 : DateTimeToDays(fld->AsDateTime()));
                 },
                 [](MethodCall& m) { Self<TField>(m)->SetAsDateTime(DateArg(m.Arg(0))); });
    f.DefineProp("AsVariant", 0, [](MethodCall& m) { m.SetResult(Out(Self<TField>(m)->Value())); },
                 [](MethodCall& m) { Self<TField>(m)->SetValue(m.Arg(0)); });
    f.DefineProp("Text", 0, [](MethodCall& m) { m.SetResult(Self<TField>(m)->Text()); },
                 [](MethodCall& m) { Self<TField>(m)->SetAsString(m.Arg(0).toString()); });
    f.DefineProp("DisplayText", 0, [](MethodCall& m) { m.SetResult(Self<TField>(m)->DisplayText()); }, nullptr);
    f.DefineProp("IsNull", 0, [](MethodCall& m) { m.SetResult(Self<TField>(m)->IsNull()); }, nullptr);
    f.DefineProp("DataSet", 0, [](MethodCall& m) { m.SetResult(Obj(Self<TField>(m)->DataSet())); }, nullptr);
    f.DefineProp("DataType", 0, [](MethodCall& m) { m.SetResult(int(Self<TField>(m)->DataType())); }, nullptr);
    f.DefineProp("Size", 0, [](MethodCall& m) { m.SetResult(Self<TField>(m)->Size()); }, nullptr);
    f.DefineProp("Index", 0, [](MethodCall& m) { m.SetResult(Self<TField>(m)->Index()); }, nullptr);
    f.DefineProp("FieldNo", 0, [](MethodCall& m) { m.SetResult(Self<TField>(m)->FieldNo()); }, nullptr);
    f.DefineMethod("Clear", 0, ResultKind::None, [](MethodCall& m) { Self<TField>(m)->Clear(); });
}

void DefineDataSet(ClassDefiner& d)
{
    // The inner lambda copies the member pointer because it is called long after this function has
    // returned; d is captured by reference only for use during registration.
    auto simple = [&d](const char* name, void (TDataSet::*fn)()) {
        d.DefineMethod(name, 0, ResultKind::None, [fn](MethodCall& m) { (Self<TDataSet>(m)->*fn)(); });
    };
    simple("Open", &TDataSet::Open);
    simple("Close", &TDataSet::Close);
    simple("First", &TDataSet::First);
    simple("Last", &TDataSet::Last);
    simple("Next", &TDataSet::Next);
    simple("Prior", &TDataSet::Prior);
    simple("Edit", &TDataSet::Edit);
    simple("Insert", &TDataSet::Insert);
    simple("Append", &TDataSet::Append);
    simple("Post", &TDataSet::Post);
    simple("Cancel", &TDataSet::Cancel);
    simple("Delete", &TDataSet::Delete);
    simple("Refresh", &TDataSet::Refresh);
    simple("CheckBrowseMode", &TDataSet::CheckBrowseMode);
    simple("DisableControls", &TDataSet::DisableControls);
    simple("EnableControls", &TDataSet::EnableControls);
    simple("ApplyUpdates", &TDataSet::ApplyUpdates);
    simple("CommitUpdates", &TDataSet::CommitUpdates);
    simple("CancelUpdates", &TDataSet::CancelUpdates);
    d.DefineProp("UpdatesPending", 0, [](MethodCall& m) { m.SetResult(Self<TDataSet>(m)->UpdatesPending()); }, nullptr);
    d.DefineMethod("MoveBy", 1, ResultKind::Integer, [](MethodCall& m) { m.SetResult(Self<TDataSet>(m)->MoveBy(m.Arg(0).toInt())); });
    d.DefineMethod("IsEmpty", 0, ResultKind::Boolean, [](MethodCall& m) { m.SetResult(Self<TDataSet>(m)->IsEmpty()); });
    d.DefineMethod("FieldByName", 1, ResultKind::Object,
                   [](MethodCall& m) { m.SetResult(Obj(Self<TDataSet>(m)->FieldByName(m.Arg(0).toString()))); });
    // Returns a null object for an unknown name, where FieldByName raises EDatabaseError, so
    // scripts can test whether a field exists.
    d.DefineMethod("FindField", 1, ResultKind::Object,
                   [](MethodCall& m) { m.SetResult(Obj(Self<TDataSet>(m)->FindField(m.Arg(0).toString()))); });
    d.DefineMethod("GetFieldNames", 1, ResultKind::None,
                   [](MethodCall& m) { Self<TDataSet>(m)->GetFieldNames(dynamic_cast<TStrings*>(m.Arg(0).value<TObject*>())); });
    d.DefineMethod("Locate", 3, ResultKind::Boolean, [](MethodCall& m) {
        // The options may be a literal or a mask: [loPartialKey] holds constant 1, which SetBits
        // turns into bit value 2.
        auto options = TLocateOptions::FromBits(SetBits(m.Arg(2)));
        m.SetResult(Self<TDataSet>(m)->Locate(m.Arg(0).toString(), KeyValues(m.Arg(1)), options));
    });
    d.DefineMethod("Lookup", 3, ResultKind::Variant, [](MethodCall& m) {
        // The result passes through Out, so a date found by Lookup is a day count and a search
        // without a match gives an empty variant. The current record does not move.
        m.SetResult(Out(Self<TDataSet>(m)->Lookup(m.Arg(0).toString(), KeyValues(m.Arg(1)), m.Arg(2).toString())));
    });
    // A bookmark is the row's address carried as an integer. It is meaningful only while that row
    // is in memory, so closing or refreshing the dataset ends it.
    d.DefineMethod("GetBookmark", 0, ResultKind::Integer, [](MethodCall& m) { m.SetResult(qint64(reinterpret_cast<quintptr>(Self<TDataSet>(m)->GetBookmark()))); });
    d.DefineMethod("GotoBookmark", 1, ResultKind::None,
                   [](MethodCall& m) { Self<TDataSet>(m)->GotoBookmark(reinterpret_cast<TBookmark>(quintptr(m.Arg(0).toLongLong()))); });
    // A bookmark owns nothing, as the row belongs to the dataset. The method exists so that
    // scripts pairing it with GetBookmark run.
    d.DefineMethod("FreeBookmark", 1, ResultKind::None, [](MethodCall&) {});
    d.DefineMethod("BookmarkValid", 1, ResultKind::Boolean,
                   [](MethodCall& m) { m.SetResult(Self<TDataSet>(m)->BookmarkValid(reinterpret_cast<TBookmark>(quintptr(m.Arg(0).toLongLong())))); });
    d.DefineProp("Eof", 0, [](MethodCall& m) { m.SetResult(Self<TDataSet>(m)->Eof()); }, nullptr);
    d.DefineProp("Bof", 0, [](MethodCall& m) { m.SetResult(Self<TDataSet>(m)->Bof()); }, nullptr);
    d.DefineProp("RecNo", 0, [](MethodCall& m) { m.SetResult(Self<TDataSet>(m)->RecNo()); },
                 [](MethodCall& m) { Self<TDataSet>(m)->SetRecNo(m.Arg(0).toInt()); });
    // Counting reads all remaining rows from the source first, which can be slow on a large
    // result.
    d.DefineProp("RecordCount", 0, [](MethodCall& m) { m.SetResult(Self<TDataSet>(m)->RecordCount()); }, nullptr);
    d.DefineProp("State", 0, [](MethodCall& m) { m.SetResult(int(Self<TDataSet>(m)->State())); }, nullptr);
    d.DefineProp("Modified", 0, [](MethodCall& m) { m.SetResult(Self<TDataSet>(m)->Modified()); }, nullptr);
    d.DefineProp("FieldCount", 0, [](MethodCall& m) { m.SetResult(Self<TDataSet>(m)->FieldCount()); }, nullptr);
    d.DefineProp("Fields", 1, [](MethodCall& m) {
        auto* ds = Self<TDataSet>(m);
        int i = m.Arg(0).toInt();
        // The index is checked before the list is touched; with three fields, 0 to 2 are accepted
        // and 3 raises the error.
        if (i < 0 || i >= ds->FieldCount())
            throw EDatabaseError(QStringLiteral("List index (%1) out of bounds").arg(i));
        m.SetResult(Obj(ds->Fields()[i]));
    }, nullptr);
    // ds['NAME'] reads and writes a field's value.
    d.DefineProp("FieldValues", 1, [](MethodCall& m) { m.SetResult(Out(Self<TDataSet>(m)->FieldByName(m.Arg(0).toString())->Value())); },
                 [](MethodCall& m) {
                     // For an indexed property Arg(0) is the index, here the field name, and the
                     // new value follows as Arg(1).
                     TField* f = Self<TDataSet>(m)->FieldByName(m.Arg(0).toString());
                     QVariant v = m.Arg(1);
                     if (IsDateField(f) && v.typeId() == QMetaType::Double) v = DaysToDateTime(v.toDouble());
                     f->SetValue(v);
                 }, true);
}

void DefineParam(ClassDefiner& p)
{
    p.DefineProp("Value", 0, [](MethodCall& m) { m.SetResult(Out(Self<TParam>(m)->Value())); },
                 [](MethodCall& m) { Self<TParam>(m)->SetValue(m.Arg(0)); });
    p.DefineProp("AsString", 0, [](MethodCall& m) { m.SetResult(Self<TParam>(m)->AsString()); },
                 [](MethodCall& m) { Self<TParam>(m)->SetAsString(m.Arg(0).toString()); });
    p.DefineProp("AsInteger", 0, [](MethodCall& m) { m.SetResult(Self<TParam>(m)->Value().toInt()); },
                 [](MethodCall& m) { Self<TParam>(m)->SetAsInteger(m.Arg(0).toInt()); });
    p.DefineProp("AsFloat", 0, [](MethodCall& m) { m.SetResult(Self<TParam>(m)->Value().toDouble()); },
                 [](MethodCall& m) { Self<TParam>(m)->SetAsFloat(m.Arg(0).toDouble()); });
    p.DefineProp("AsCurrency", 0, [](MethodCall& m) { m.SetResult(Self<TParam>(m)->Value().toDouble()); },
                 [](MethodCall& m) { Self<TParam>(m)->SetAsFloat(m.Arg(0).toDouble()); });
    p.DefineProp("AsBoolean", 0, [](MethodCall& m) { m.SetResult(Self<TParam>(m)->Value().toBool()); },
                 [](MethodCall& m) { Self<TParam>(m)->SetAsBoolean(m.Arg(0).toBool()); });
    // An empty parameter reads as an empty variant, unlike AsDateTime of a field, which gives 0.0
    // for null.
    p.DefineProp("AsDateTime", 0, [](MethodCall& m) { m.SetResult(Out(Self<TParam>(m)->Value())); },
                 [](MethodCall& m) { Self<TParam>(m)->SetAsDateTime(DateArg(m.Arg(0))); });
    // Writing keeps only the date part: 2.75 stores 1900-01-01 without its 18:00.
    p.DefineProp("AsDate", 0, [](MethodCall& m) { m.SetResult(Out(Self<TParam>(m)->Value())); },
                 [](MethodCall& m) { Self<TParam>(m)->SetAsDate(DateArg(m.Arg(0)).date()); });
    p.DefineProp("IsNull", 0, [](MethodCall& m) { m.SetResult(Self<TParam>(m)->IsNull()); }, nullptr);
    p.DefineProp("Name", 0, [](MethodCall& m) { m.SetResult(Self<TParam>(m)->Name()); }, nullptr);
    p.DefineMethod("Clear", 0, ResultKind::None, [](MethodCall& m) { Self<TParam>(m)->Clear(); });
}

class DBLibrary final : public script::TatScripterLibrary {
public:
    QString LibraryName() const override { return QStringLiteral("DB"); }
    void Init(script::LibraryDefiner& d) override
    {
        DefineField(d.DefineClass(QStringLiteral("TField")));
        DefineDataSet(d.DefineClass(QStringLiteral("TDataSet")));
        DefineParam(d.DefineClass(QStringLiteral("TParam")));
        ClassDefiner& ps = d.DefineClass(QStringLiteral("TParams"));
        ps.DefineMethod("ParamByName", 1, ResultKind::Object,
                        [](MethodCall& m) { m.SetResult(Obj(Self<TParams>(m)->ParamByName(m.Arg(0).toString()))); });
        ps.DefineMethod("FindParam", 1, ResultKind::Object,
                        [](MethodCall& m) { m.SetResult(Obj(Self<TParams>(m)->FindParam(m.Arg(0).toString()))); });
        ps.DefineProp("Count", 0, [](MethodCall& m) { m.SetResult(Self<TParams>(m)->Count()); }, nullptr);
        ps.DefineProp("Items", 1, [](MethodCall& m) {
            auto* p = Self<TParams>(m);
            int i = m.Arg(0).toInt();
            if (i < 0 || i >= p->Count()) throw EDatabaseError(QStringLiteral("List index (%1) out of bounds").arg(i));
            m.SetResult(Obj(p->Items(i)));
        }, nullptr, true);
        ClassDefiner& src = d.DefineClass(QStringLiteral("TDataSource"));
        src.DefineMethod("Edit", 0, ResultKind::None, [](MethodCall& m) { Self<TDataSource>(m)->Edit(); });
        src.DefineProp("State", 0, [](MethodCall& m) { m.SetResult(int(Self<TDataSource>(m)->State())); }, nullptr);
        // A constant's value is its place in the list. State is handed out as the integer of the
        // native enumeration, so these names must stay in that enumeration's order for comparisons
        // such as State = dsEdit to work.
        auto en = [&d](const QStringList& names) { for (int i = 0; i < names.size(); ++i) d.AddConstant(names[i], i); };
        en({"dsInactive", "dsBrowse", "dsEdit", "dsInsert", "dsSetKey", "dsCalcFields", "dsFilter", "dsNewValue",
            "dsOldValue", "dsCurValue", "dsBlockRead", "dsInternalCalc", "dsOpening"});
        // Locate options are a set: each name is its bit.
        d.AddConstant(QStringLiteral("loCaseInsensitive"), 0);
        d.AddConstant(QStringLiteral("loPartialKey"), 1);
    }
};

// One implementation serves two unit names, so a script finds the same query methods under either;
// the name given at construction is the only difference.
class ZDatasetLibrary final : public script::TatScripterLibrary {
public:
    explicit ZDatasetLibrary(QString name) : name_(std::move(name)) {}
    QString LibraryName() const override { return name_; }
    void Init(script::LibraryDefiner& d) override
    {
        ClassDefiner& q = d.DefineClass(QStringLiteral("TZAbstractRODataset"));
        q.DefineMethod("ExecSQL", 0, ResultKind::None, [](MethodCall& m) { Self<TZAbstractRODataset>(m)->ExecSQL(); });
        q.DefineMethod("ParamByName", 1, ResultKind::Object,
                       [](MethodCall& m) { m.SetResult(Obj(Self<TZAbstractRODataset>(m)->ParamByName(m.Arg(0).toString()))); });
        q.DefineProp("RowsAffected", 0, [](MethodCall& m) { m.SetResult(Self<TZAbstractRODataset>(m)->RowsAffected()); }, nullptr);
    }

private:
    QString name_;
};

class DBClientLibrary final : public script::TatScripterLibrary {
public:
    QString LibraryName() const override { return QStringLiteral("DBClient"); }
    void Init(script::LibraryDefiner& d) override
    {
        ClassDefiner& c = d.DefineClass(QStringLiteral("TClientDataSet"));
        c.DefineMethod("CreateDataSet", 0, ResultKind::None, [](MethodCall& m) { Self<TClientDataSet>(m)->CreateDataSet(); });
        c.DefineMethod("EmptyDataSet", 0, ResultKind::None, [](MethodCall& m) { Self<TClientDataSet>(m)->EmptyDataSet(); });
        c.DefineMethod("LoadFromFile", 1, ResultKind::None,
                       [](MethodCall& m) { Self<TClientDataSet>(m)->LoadFromFile(m.Arg(0).toString()); });
        c.DefineMethod("SaveToFile", 1, ResultKind::None,
                       [](MethodCall& m) { Self<TClientDataSet>(m)->SaveToFile(m.Arg(0).toString()); });
    }
};

} // namespace

// The query library is registered through factories because its constructor needs a name; the
// other two are registered by type alone.
void RegisterDataScriptLibraries(bool loadOnUses)
{
    script::RegisterScripterLibrary<DBLibrary>(loadOnUses);
    script::RegisterScripterLibrary([] { return std::make_unique<ZDatasetLibrary>(QStringLiteral("ZAbstractRODataset")); },
                                    loadOnUses);
    script::RegisterScripterLibrary([] { return std::make_unique<ZDatasetLibrary>(QStringLiteral("ZDataset")); }, loadOnUses);
    script::RegisterScripterLibrary<DBClientLibrary>(loadOnUses);
}

} // namespace data
