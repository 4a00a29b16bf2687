// Field classes: their values in the dataset's record buffer, conversions
// between the As... accessors, display formats and lookup resolution.
#include "DB.h"
#include "DataScripts.h"

#include "platform/rtti/PropAccess.h"

#include <QLocale>
#include <charconv>
#include <cmath>

namespace {

// Display formats as the platform writes them ("0.00", "#,##0.00", "dd/mm/yyyy").
QString FormatFloat(const QString& format, double v)
{
    if (format.isEmpty()) {
        // As QString::number(v, 'g', 15) writes it (printf's %.15g),
        // without its slow exact-precision path: exports format every number.
        if (v == 0) return QStringLiteral("0");  // Qt writes no sign on a negative zero
        char buf[40];
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
        if (r.ec == std::errc()) return QString::fromLatin1(buf, int(r.ptr - buf));
        return QString::number(v, 'g', 15);
    }
    // A second section after ';' is used for negative values and carries its own sign, so v is
    // made positive below. Example: -5 with "0.00;(0.00)" picks "(0.00)" and gives "(5.00)".
    // Without a ';' the first section serves both signs and a minus is added at the end.
    QString section = format.section(u';', v < 0 && format.contains(u';') ? 1 : 0, v < 0 && format.contains(u';') ? 1 : 0);
    if (v < 0 && format.contains(u';')) v = -v;
    int first = -1, last = -1;
    for (int i = 0; i < section.size(); ++i)
        if (QStringLiteral("0#.,").contains(section[i])) { if (first < 0) first = i; last = i; }
    if (first < 0) return section;
    QString pattern = section.mid(first, last - first + 1);
    int dot = int(pattern.indexOf(u'.'));
    // decimals is the number of places to round to, minDecimals the number that must stay. With
    // "0.0#" they are 2 and 1, so 1.5 gives "1.5" and 1.256 gives "1.26".
    int decimals = 0, minDecimals = 0;
    if (dot >= 0)
        for (QChar c : pattern.mid(dot + 1)) {
            if (c == u'0') { ++decimals; minDecimals = decimals; }
            else if (c == u'#') ++decimals;
        }
    QString intPart = dot >= 0 ? pattern.left(dot) : pattern;
    // Zeros before the point set the least number of integer digits: "0000" turns 7 into "0007".
    int minInt = int(intPart.count(u'0'));
    bool thousands = intPart.contains(u',');
    QString digits = QString::number(std::fabs(v), 'f', decimals);
    QString ip = digits.section(u'.', 0, 0), fp = digits.section(u'.', 1);
    while (fp.size() > minDecimals && fp.endsWith(u'0')) fp.chop(1);
    // Without a '0' before the point a lone zero is dropped: "#.##" writes 0.5 as ".5" and 0 as an
    // empty text.
    if (minInt == 0 && ip == u"0") ip.clear();
    while (ip.size() < minInt) ip.prepend(u'0');
    // Commas go in from the right, so the positions still to be visited do not move: 1234567
    // becomes 1234,567 and then 1,234,567.
    if (thousands)
        for (int i = int(ip.size()) - 3; i > 0; i -= 3) ip.insert(i, u',');
    QString out = (v < 0 ? QStringLiteral("-") : QString()) + ip + (fp.isEmpty() ? QString() : u'.' + fp);
    return section.left(first) + out + section.mid(last + 1);
}

// Pascal date/time format letters to Qt's (mm after h means minutes, nn minutes).
QString QtDateFormat(const QString& f)
{
    // Walks the format in runs of the same letter, ignoring case, and carries afterHour from run
    // to run to settle what an m means. "dd/mm/yyyy hh:mm" becomes "dd/MM/yyyy hh:mm".
    QString out;
    bool afterHour = false;
    for (int i = 0; i < f.size();) {
        QChar c = f[i].toLower();
        int n = 1;
        while (i + n < f.size() && f[i + n].toLower() == c) ++n;
        QString run(n, c);
        if (c == u'm') out += afterHour ? QString(n, u'm') : QString(n, u'M');
        else if (c == u'n') out += QString(n, u'm');
        else if (c == u'z') out += QString(n, u'z');
        else if (c == u'y' || c == u'd' || c == u'h' || c == u's') out += run;
        else if (c.isLetter()) out += u'\'' + f.mid(i, n) + u'\'';
        else out += f.mid(i, n);
        // A colon, a space, m or n leaves the flag as it is; another run clears it. In "hh:mm
        // dd/mm" the d clears it, so the second mm is read as months.
        if (c == u'h') afterHour = true;
        else if (c != u':' && c != u'm' && c != u'n') afterHour = c == u' ' ? afterHour : false;
        i += n;
    }
    return out;
}

// Common formatter behind AsString, DisplayText, Text and the two ...Of methods. The field's type,
// not the type held in the variant, picks the form, and an empty format selects a fixed default
// layout.
QString ValueText(const TField* f, const QVariant& v, const QString& format)
{
    if (!v.isValid() || v.isNull()) return {};
    switch (f->DataType()) {
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
        return FormatFloat(format, v.toDouble());
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
        return format.isEmpty() ? QString::number(v.toLongLong()) : FormatFloat(format, v.toDouble());
    case ftBoolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case ftDate:
        return v.toDate().toString(format.isEmpty() ? QStringLiteral("yyyy-MM-dd") : QtDateFormat(format));
    case ftTime:
        return v.toTime().toString(format.isEmpty() ? QStringLiteral("HH:mm:ss") : QtDateFormat(format));
    case ftDateTime: case ftTimeStamp: {
        QDateTime dt = v.toDateTime();
        if (!format.isEmpty()) return dt.toString(QtDateFormat(format));
        // A time of midnight is left out, so 2024-03-05 00:00:00 is written as "2024-03-05".
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftOraBlob: case ftTypedBinary:
        // Latin-1 maps each byte to one character, and Convert uses the same mapping the other
        // way, so bytes survive a trip through text.
        return QString::fromLatin1(v.toByteArray());
    default: return v.toString();
    }
}

} // namespace

// ----- TField ----------------------------------------------------------------------------

TField::TField(TComponent* owner) : TComponent(owner) {}
TField::TField(TComponent* owner, TFieldType type, int size) : TComponent(owner), dataType_(type), size_(size) {}

// Takes the field out of its dataset and withdraws the free notification, so that neither dataset
// is left with a pointer to a destroyed field.
TField::~TField()
{
    if (dataSet_) dataSet_->DetachField(this);
    if (lookupDataSet_) lookupDataSet_->RemoveFreeNotification(this);
}

// Moves the field between datasets, both of which must be closed. The two checks run before the
// detach, so a refused move leaves the field where it was.
void TField::SetDataSet(TDataSet* ds)
{
    if (ds == dataSet_) return;
    if (ds && ds->Active()) throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset (%1)").arg(rtti::Describe(ds)));
    if (dataSet_ && dataSet_->Active()) throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset (%1)").arg(rtti::Describe(dataSet_)));
    if (dataSet_) dataSet_->DetachField(this);
    dataSet_ = nullptr;
    if (ds) ds->AttachField(this);
}

void TField::SetFieldName(const QString& n)
{
    if (dataSet_ && dataSet_->Active()) throw EDatabaseError(QStringLiteral("Cannot change the field name of an open dataset's field"));
    fieldName_ = n;
}

void TField::SetFieldKind(TFieldKind k)
{
    if (dataSet_ && dataSet_->Active()) throw EDatabaseError(QStringLiteral("Cannot change the field kind of an open dataset's field"));
    fieldKind_ = k;
}

// True for types whose size is not adjustable, which SetSize uses to refuse anything but 0.
// ftUnknown counts as adjustable, so a size can be set before the type is known.
bool TField::IsFixedSize() const
{
    switch (dataType_) {
    case ftString: case ftWideString: case ftFixedChar: case ftBCD: case ftFMTBcd: case ftBytes: case ftVarBytes:
    case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftOraBlob: case ftOraClob: case ftTypedBinary:
    case ftArray: case ftGuid: case ftUnknown:
        return false;
    default: return true;
    }
}

// Setting the size it already has returns before the checks, so it passes even on an open dataset.
// Otherwise an integer field refuses 4, a string field refuses -1, and a valid new size is refused
// while the dataset is open.
void TField::SetSize(int s)
{
    if (s == size_) return;
    if (IsFixedSize() && s != 0) throw EDatabaseError(QStringLiteral("Invalid field size"));
    if (s < 0) throw EDatabaseError(QStringLiteral("Invalid field size"));
    if (dataSet_ && dataSet_->Active()) throw EDatabaseError(QStringLiteral("Cannot change the size of an open dataset's field"));
    size_ = s;
}

int TField::Index() const
{
    if (!dataSet_) return -1;
    const TFields& fs = dataSet_->Fields();
    for (int i = 0; i < fs.Count(); ++i)
        if (fs[i] == this) return i;
    return -1;
}

void TField::SetLookupDataSet(TDataSet* ds) { SetReference(lookupDataSet_, ds); }

// Several of these character widths are those of the longest default text: -32768 takes 6, 65535
// takes 5, -2147483648 takes 11, "False" takes 5, and yyyy-MM-dd HH:mm:ss takes 19. Strings use
// their size, or 20 when it is 0.
int TField::DefaultWidth() const
{
    switch (dataType_) {
    case ftString: case ftWideString: case ftFixedChar: return size_ > 0 ? size_ : 20;
    case ftSmallint: return 6;
    case ftWord: return 5;
    case ftInteger: case ftAutoInc: return 11;
    case ftLargeint: return 15;
    case ftBoolean: return 5;
    case ftDate: return 10;
    case ftTime: return 8;
    case ftDateTime: return 19;
    default: return 10;
    }
}

TComponent* TField::GetParentComponent() const { return dataSet_; }
void TField::SetParentComponent(TComponent* c)
{
    if (auto* ds = As<TDataSet>(c)) SetDataSet(ds);
}

void TField::Notification(TComponent* c, TOperation op)
{
    TComponent::Notification(c, op);
    if (op == opRemove && c == lookupDataSet_) lookupDataSet_ = nullptr;
}

// Converts before the dataset is called, so a value that cannot be converted throws and leaves the
// record unchanged.
void TField::SetValue(const QVariant& v)
{
    if (!dataSet_) throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(DisplayName()));
    dataSet_->SetFieldValue(this, Convert(v));
}

// Brings a value to the form stored for this field's type, such as QString, int, double, bool,
// QDate or QByteArray. Null input becomes an invalid QVariant, which stands for NULL whatever the
// type. Unreadable input throws EConvertError.
QVariant TField::Convert(const QVariant& v) const
{
    if (!v.isValid() || v.isNull()) return QVariant();
    auto fail = [&](const char* what) -> QVariant {
        throw EConvertError(QStringLiteral("'%1' is not a valid %2 value for field '%3'").arg(v.toString(), QLatin1String(what), DisplayName()));
    };
    bool isText = v.typeId() == QMetaType::QString;
    // Trimmed text is used for numbers, booleans and dates. Strings, memos and bytes go back to v,
    // where outer spaces are part of the value.
    QString text = isText ? v.toString().trimmed() : QString();
    switch (dataType_) {
    case ftString: case ftFixedChar: case ftWideString: case ftGuid: {
        QString s;
        // Spelled out to match ValueText: 15 digits for a double, and "True" or "False" where
        // QVariant's own text would be in lower case.
        switch (v.typeId()) {
        case QMetaType::QByteArray: s = QString::fromUtf8(v.toByteArray()); break;
        case QMetaType::QDate: s = v.toDate().toString(Qt::ISODate); break;
        case QMetaType::Double: s = QString::number(v.toDouble(), 'g', 15); break;
        case QMetaType::Bool: s = v.toBool() ? QStringLiteral("True") : QStringLiteral("False"); break;
        default: s = v.toString();
        }
        // A size of 0 means no limit; with size 3, "abcdef" is stored as "abc".
        if (size_ > 0 && s.size() > size_) s.truncate(size_);  // the platform cuts to the width
        return s;
    }
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: {
        bool ok = true;
        qint64 n;
        if (isText) n = text.toLongLong(&ok);
        else if (v.typeId() == QMetaType::Double) {
            // A double is taken only when it is a whole number: 12.0 passes, 12.5 fails instead of
            // being rounded. The limit 9.2e18 lies just below 2^63, about 9.223e18, so a value
            // that passes fits qint64.
            double d = v.toDouble();
            ok = std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18;
            n = qint64(d);
        } else n = v.toLongLong(&ok);
        if (!ok) return fail("integer");
        // The range depends on the type: 40000 is refused for ftSmallint and accepted for ftWord.
        // A value outside it throws EDatabaseError, not the EConvertError used for unreadable
        // input.
        qint64 lo = INT64_MIN, hi = INT64_MAX;
        if (dataType_ == ftSmallint) { lo = -32768; hi = 32767; }
        else if (dataType_ == ftWord) { lo = 0; hi = 65535; }
        else if (dataType_ == ftInteger || dataType_ == ftAutoInc) { lo = INT32_MIN; hi = INT32_MAX; }
        if (n < lo || n > hi)
            throw EDatabaseError(QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                                     .arg(n).arg(DisplayName()).arg(lo).arg(hi));
        if (dataType_ == ftLargeint) return QVariant(n);
        return QVariant(int(n));
    }
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: {
        bool ok = true;
        // A point as decimal separator is tried first and the Brazilian form only if that fails.
        // "1.234,56" is therefore read as 1234.56, but "1.234" succeeds at the first attempt and
        // stays 1.234.
        double d = isText ? text.toDouble(&ok) : v.toDouble(&ok);
        if (isText && !ok) d = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(text, &ok);
        if (!ok) return fail("floating point");
        return d;
    }
    case ftBoolean: {
        if (isText) {
            // Leading parts of the words count, so "t" and "fal" are accepted. The empty test is
            // needed because every string starts with the empty one, which would make empty text
            // true.
            QString u = text.toUpper();
            if (!u.isEmpty() && QStringLiteral("TRUE").startsWith(u)) return true;
            if (!u.isEmpty() && QStringLiteral("FALSE").startsWith(u)) return false;
            if (u == u"1" || u == u"Y" || u == u"YES") return true;
            if (u == u"0" || u == u"N" || u == u"NO") return false;
            return fail("boolean");
        }
        return v.toBool();
    }
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: {
        // A bare time is placed on 1899-12-30, day zero of TDateTime, the same base AsDateTime
        // uses.
        QDateTime dt;
        if (v.typeId() == QMetaType::QDateTime) dt = v.toDateTime();
        else if (v.typeId() == QMetaType::QDate) dt = QDateTime(v.toDate(), QTime(0, 0));
        else if (v.typeId() == QMetaType::QTime) dt = QDateTime(QDate(1899, 12, 30), v.toTime());
        else if (v.typeId() == QMetaType::Double) dt = data::DaysToDateTime(v.toDouble());  // a TDateTime
        else if (isText) {
            // Text must match one of these forms in full. Slashed dates are day first:
            // "05/03/2024" is 5 March. Time-only forms are tried when no date form matches.
            for (const char* f : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss.zzz",
                                  "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd", "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy"}) {
                dt = QDateTime::fromString(text, QLatin1String(f));
                if (dt.isValid()) break;
            }
            if (!dt.isValid()) {
                for (const char* f : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm"}) {
                    QTime t = QTime::fromString(text, QLatin1String(f));
                    if (t.isValid()) { dt = QDateTime(QDate(1899, 12, 30), t); break; }
                }
            }
        }
        if (!dt.isValid()) return fail("date and time");
        if (dataType_ == ftDate) return dt.date();
        if (dataType_ == ftTime) return dt.time();
        return dt;
    }
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftOraBlob: case ftTypedBinary:
        return isText ? v.toString().toLatin1() : v.toByteArray();
    case ftMemo: case ftFmtMemo: case ftOraClob:
        return v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
    default: return v;
    }
}

QString TField::AsString() const { return ValueText(this, Value(), {}); }
void TField::SetAsString(const QString& s)
{
    // An empty text clears a field that is not a string.
    bool text = dataType_ == ftString || dataType_ == ftWideString || dataType_ == ftFixedChar || dataType_ == ftMemo
        || dataType_ == ftFmtMemo;
    SetValue(s.isEmpty() && !text ? QVariant() : QVariant(s));
}
int TField::AsInteger() const
{
    const QVariant& v = Value();
    if (v.typeId() == QMetaType::QString) return Convert(v).toInt();
    // Floats round half to even, as Pascal's Round does.
    if (v.typeId() == QMetaType::Double) return int(std::nearbyint(v.toDouble()));
    return int(v.toLongLong());
}
qint64 TField::AsLargeInt() const { return Value().toLongLong(); }
double TField::AsFloat() const
{
    const QVariant& v = Value();
    return v.typeId() == QMetaType::QString && !v.toString().isEmpty() ? v.toString().toDouble() : v.toDouble();
}
bool TField::AsBoolean() const
{
    const QVariant& v = Value();
    if (v.typeId() == QMetaType::QString) {
        QString u = v.toString().trimmed().toUpper();
        return !u.isEmpty() && QStringLiteral("TRUE").startsWith(u);
    }
    return v.toBool();
}
QDateTime TField::AsDateTime() const
{
    const QVariant& v = Value();
    // Dates become midnight and times fall on 1899-12-30, the base Convert writes with, so values
    // keep their meaning both ways. Null gives an invalid QDateTime.
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QTime) return QDateTime(QDate(1899, 12, 30), v.toTime());
    return v.toDateTime();
}
QString TField::DisplayText() const { return ValueText(this, Value(), displayFormat_); }
QString TField::Text() const { return ValueText(this, Value(), editFormat_.isEmpty() ? QString() : editFormat_); }
QString TField::DisplayTextOf(const QVariant& v) const { return ValueText(this, v, displayFormat_); }
QString TField::TextOf(const QVariant& v) const { return ValueText(this, v, editFormat_); }

// Shared by the constructors and by the stored test for Alignment; both need the same answer, or a
// default would be saved as a change.
TFieldAlignment DefaultAlignment(TFieldType t)
{
    switch (t) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
        return faRightJustify;
    default: return faLeftJustify;
    }
}

// Calls the base's three-argument constructor, not its one-argument one, so the type and size that
// a base class sets for itself do not get in the way; alignment is then set from the final type.
#define FIELD_CTOR(Cls, Base, Type, Size) \
    Cls::Cls(TComponent* owner) : Base(owner, Type, Size) { SetAlignment(DefaultAlignment(Type)); }

// The sizes here equal the defaults given to SizeProp below. A mismatch would make a field load
// with a size other than the one its omitted property implies.
FIELD_CTOR(TStringField, TField, ftString, 20)
FIELD_CTOR(TWideStringField, TStringField, ftWideString, 20)
FIELD_CTOR(TIntegerField, TField, ftInteger, 0)
FIELD_CTOR(TSmallintField, TIntegerField, ftSmallint, 0)
FIELD_CTOR(TWordField, TIntegerField, ftWord, 0)
FIELD_CTOR(TAutoIncField, TIntegerField, ftAutoInc, 0)
FIELD_CTOR(TLargeintField, TField, ftLargeint, 0)
FIELD_CTOR(TFloatField, TField, ftFloat, 0)
FIELD_CTOR(TCurrencyField, TFloatField, ftCurrency, 0)
FIELD_CTOR(TBCDField, TField, ftBCD, 4)
FIELD_CTOR(TBooleanField, TField, ftBoolean, 0)
FIELD_CTOR(TDateTimeField, TField, ftDateTime, 0)
FIELD_CTOR(TDateField, TDateTimeField, ftDate, 0)
FIELD_CTOR(TTimeField, TDateTimeField, ftTime, 0)
FIELD_CTOR(TBytesField, TField, ftBytes, 16)
FIELD_CTOR(TVarBytesField, TBytesField, ftVarBytes, 16)
FIELD_CTOR(TBlobField, TField, ftBlob, 0)
FIELD_CTOR(TMemoField, TBlobField, ftMemo, 0)
FIELD_CTOR(TGraphicField, TBlobField, ftGraphic, 0)
FIELD_CTOR(TArrayField, TField, ftArray, 0)

void TBlobField::SetBlobType(TFieldType t)
{
    // Keeps the type of a blob field within the blob family. ftParadoxOle and ftDBaseOle are
    // accepted here, though FieldClassFor has no class for them.
    switch (t) {
    case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftOraBlob: case ftOraClob:
    case ftParadoxOle: case ftDBaseOle: case ftTypedBinary:
        SetDataTypeInternal(t);
        return;
    default: throw EDatabaseError(QStringLiteral("Invalid blob type for field '%1'").arg(DisplayName()));
    }
}

// ----- class descriptions ----------------------------------------------------------------

VCL_DEFINE_ABSTRACT_CLASS(TField, TComponent, [](ClassBuilder<TField>& b) {
    // The fixed default would be wrong for numbers, which start right-justified: a left-justified
    // integer field would be skipped on saving and come back right-justified. The test therefore
    // compares with the type's own default.
    b.Enum<&TField::Alignment, &TField::SetAlignment>("Alignment", faLeftJustify).StoredIf(+[](const TObject* o) {
        auto* f = static_cast<const TField*>(o);
        return f->Alignment() != DefaultAlignment(f->DataType());
    });
    b.Str<&TField::StoredDisplayLabel, &TField::SetDisplayLabel>("DisplayLabel");
    b.Int<&TField::DisplayWidth, &TField::SetDisplayWidth>("DisplayWidth").StoredIf(+[](const TObject* o) {
        return static_cast<const TField*>(o)->DisplayWidthSet();
    });
    b.Enum<&TField::FieldKind, &TField::SetFieldKind>("FieldKind", fkData);
    b.Str<&TField::FieldName, &TField::SetFieldName>("FieldName");
    b.Obj<&TField::LookupDataSet, &TField::SetLookupDataSet>("LookupDataSet", VCL_CLASS_TYPE(TDataSet));
    b.Str<&TField::LookupKeyFields, &TField::SetLookupKeyFields>("LookupKeyFields");
    b.Str<&TField::LookupResultField, &TField::SetLookupResultField>("LookupResultField");
    b.Str<&TField::KeyFields, &TField::SetKeyFields>("KeyFields");
    b.Bool<&TField::ReadOnly, &TField::SetReadOnly>("ReadOnly", false);
    b.Bool<&TField::Required, &TField::SetRequired>("Required", false);
    b.Bool<&TField::Visible, &TField::SetVisible>("Visible", true);
})

template <class C> void SizeProp(ClassBuilder<C>& b, int def) { b.template Int<&TField::Size, &TField::SetSize>("Size", def); }
template <class C> void FormatProps(ClassBuilder<C>& b)
{
    b.template Str<&TField::DisplayFormat, &TField::SetDisplayFormat>("DisplayFormat");
    b.template Str<&TField::EditFormat, &TField::SetEditFormat>("EditFormat");
}

VCL_DEFINE_CLASS(TStringField, TField, [](ClassBuilder<TStringField>& b) { SizeProp(b, 20); })
VCL_DEFINE_CLASS(TWideStringField, TStringField, NoProperties<TWideStringField>)
VCL_DEFINE_CLASS(TIntegerField, TField, [](ClassBuilder<TIntegerField>& b) { FormatProps(b); })
VCL_DEFINE_CLASS(TSmallintField, TIntegerField, NoProperties<TSmallintField>)
VCL_DEFINE_CLASS(TWordField, TIntegerField, NoProperties<TWordField>)
VCL_DEFINE_CLASS(TAutoIncField, TIntegerField, NoProperties<TAutoIncField>)
VCL_DEFINE_CLASS(TLargeintField, TField, [](ClassBuilder<TLargeintField>& b) { FormatProps(b); })
VCL_DEFINE_CLASS(TFloatField, TField, [](ClassBuilder<TFloatField>& b) { FormatProps(b); })
VCL_DEFINE_CLASS(TCurrencyField, TFloatField, NoProperties<TCurrencyField>)
VCL_DEFINE_CLASS(TBCDField, TField, [](ClassBuilder<TBCDField>& b) { FormatProps(b); SizeProp(b, 4); })
VCL_DEFINE_CLASS(TBooleanField, TField, NoProperties<TBooleanField>)
VCL_DEFINE_CLASS(TDateTimeField, TField, [](ClassBuilder<TDateTimeField>& b) {
    b.Str<&TField::DisplayFormat, &TField::SetDisplayFormat>("DisplayFormat");
})
VCL_DEFINE_CLASS(TDateField, TDateTimeField, NoProperties<TDateField>)
VCL_DEFINE_CLASS(TTimeField, TDateTimeField, NoProperties<TTimeField>)
VCL_DEFINE_CLASS(TBytesField, TField, [](ClassBuilder<TBytesField>& b) { SizeProp(b, 16); })
VCL_DEFINE_CLASS(TVarBytesField, TBytesField, NoProperties<TVarBytesField>)
VCL_DEFINE_CLASS(TBlobField, TField, [](ClassBuilder<TBlobField>& b) {
    // ftMemo on a memo field and ftGraphic on a graphic field already follow from the constructor
    // and are not saved. A plain TBlobField holding ftFmtMemo is saved, since its class does not
    // imply that type.
    b.Enum<&TBlobField::BlobType, &TBlobField::SetBlobType>("BlobType", ftBlob).StoredIf(+[](const TObject* o) {
        auto* f = static_cast<const TBlobField*>(o);
        return !(f->Is<TMemoField>() && f->BlobType() == ftMemo) && !(f->Is<TGraphicField>() && f->BlobType() == ftGraphic)
            && f->BlobType() != ftBlob;
    });
    SizeProp(b, 0);
})
VCL_DEFINE_CLASS(TMemoField, TBlobField, NoProperties<TMemoField>)
VCL_DEFINE_CLASS(TGraphicField, TBlobField, NoProperties<TGraphicField>)
VCL_DEFINE_CLASS(TArrayField, TField, NoProperties<TArrayField>)

const ::ClassInfo* data::FieldClassFor(TFieldType type)
{
    // Related types share a class, for instance ftGuid and ftFixedChar use TStringField;
    // CreateField then corrects the type on the instance. Callers must expect nullptr for types
    // without a class.
    switch (type) {
    case ftString: case ftFixedChar: case ftGuid: return TStringField::StaticClass();
    case ftWideString: return TWideStringField::StaticClass();
    case ftSmallint: return TSmallintField::StaticClass();
    case ftInteger: return TIntegerField::StaticClass();
    case ftWord: return TWordField::StaticClass();
    case ftAutoInc: return TAutoIncField::StaticClass();
    case ftLargeint: return TLargeintField::StaticClass();
    case ftBoolean: return TBooleanField::StaticClass();
    case ftFloat: return TFloatField::StaticClass();
    case ftCurrency: return TCurrencyField::StaticClass();
    case ftBCD: case ftFMTBcd: return TBCDField::StaticClass();
    case ftDate: return TDateField::StaticClass();
    case ftTime: return TTimeField::StaticClass();
    case ftDateTime: case ftTimeStamp: return TDateTimeField::StaticClass();
    case ftBytes: return TBytesField::StaticClass();
    case ftVarBytes: return TVarBytesField::StaticClass();
    case ftBlob: case ftFmtMemo: case ftOraBlob: case ftOraClob: case ftTypedBinary: return TBlobField::StaticClass();
    case ftMemo: return TMemoField::StaticClass();
    case ftGraphic: return TGraphicField::StaticClass();
    case ftArray: return TArrayField::StaticClass();
    default: return nullptr;
    }
}

// Creates the field through its class description and returns it without attaching it to a
// dataset. Returns nullptr for a type FieldClassFor does not know.
TField* data::CreateField(TFieldType type, TComponent* owner)
{
    const ::ClassInfo* cls = FieldClassFor(type);
    if (!cls) return nullptr;
    auto* f = static_cast<TField*>(cls->Create(owner));
    // The constructor sets the class's own type, so ftTimeStamp arrives as ftDateTime and is
    // corrected here. Blob types go through SetBlobType, which checks them.
    if (f->DataType() != type) {
        if (auto* blob = As<TBlobField>(f); blob && type != ftMemo && type != ftGraphic) blob->SetBlobType(type);
        else f->SetDataTypeInternal(type);
    }
    return f;
}

// Linear search, ignoring case; the first match wins and nullptr means not found.
TField* TFields::FindField(const QString& name) const
{
    for (TField* f : list_)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0) return f;
    return nullptr;
}
