// Client datasets and their XML data packets. The reader takes both the
// spellings this program writes and those of packets written elsewhere
// (upper-case WIDTH/SUBTYPE, compact dates, unsigned type names).
#include "DBClient.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// One row pairs a packet spelling with a field type and serves both directions, each taking the
// first match, so row order matters. Types that share a spelling read back as the earlier row:
// ftFixedChar is written as "string" and returns as ftString.
struct TypeSpelling {
    const char* fieldType;
    const char* subType;
    TFieldType type;
};

// The spelling written for each type; the first row of a type is the one written.
constexpr TypeSpelling Spellings[] = {
    {"string", "", ftString},       {"string", "", ftFixedChar},    {"string", "Guid", ftGuid},
    {"string.uni", "", ftWideString}, {"i2", "", ftSmallint},       {"i4", "", ftInteger},
    {"ui2", "", ftWord},            {"i8", "", ftLargeint},         {"i4", "Autoinc", ftAutoInc},
    {"boolean", "", ftBoolean},     {"r8", "", ftFloat},            {"r8", "Money", ftCurrency},
    {"fixed", "", ftBCD},           {"fixedFMT", "", ftFMTBcd},     {"date", "", ftDate},
    {"time", "", ftTime},           {"datetime", "", ftDateTime},   {"bin.hex", "", ftBytes},
    {"bin.hex", "", ftVarBytes},    {"bin.hex", "Binary", ftBlob},  {"bin.hex", "Text", ftMemo},
    {"bin.hex", "Graphics", ftGraphic}, {"bin.hex", "Formatted", ftFmtMemo}, {"bin.hex", "WideText", ftMemo},
    {"bin.hex", "Binary", ftOraBlob}, {"bin.hex", "Text", ftOraClob}, {"datetime", "", ftTimeStamp},
    // Read only.
    {"i1", "", ftSmallint},         {"ui1", "", ftWord},            {"ui4", "", ftLargeint},
    {"ui8", "", ftLargeint},        {"r4", "", ftFloat},            {"bin.hex", "", ftBlob},
};

// Null means packets have no spelling for the type, as with ftTypedBinary; SaveToBytes turns that
// into an error.
const TypeSpelling* SpellingOf(TFieldType t)
{
    for (const TypeSpelling& s : Spellings)
        if (s.type == t) return &s;
    return nullptr;
}

// Looks for the exact pair first, ignoring case, then for the type alone. "I4" with "autoinc"
// gives ftAutoInc, "i4" with an unlisted subtype gives ftInteger, and an unlisted field type gives
// null, which ParsePacket reports.
const TypeSpelling* TypeOfSpelling(const QString& fieldType, const QString& subType)
{
    for (const TypeSpelling& s : Spellings)
        if (fieldType.compare(QLatin1String(s.fieldType), Qt::CaseInsensitive) == 0
            && subType.compare(QLatin1String(s.subType), Qt::CaseInsensitive) == 0)
            return &s;
    // An unknown subtype of a known type reads as the plain type.
    for (const TypeSpelling& s : Spellings)
        if (fieldType.compare(QLatin1String(s.fieldType), Qt::CaseInsensitive) == 0 && !*s.subType) return &s;
    return nullptr;
}

// Decides which values travel as Base64. ftMemo, ftFmtMemo and ftOraClob are spelled "bin.hex" too
// but are left out here, so their values are written and read as plain text. WriteValue and
// ReadValue must both use this test, or saved data would not read back.
bool IsBinary(TFieldType t)
{
    return t == ftBytes || t == ftVarBytes || t == ftBlob || t == ftGraphic || t == ftOraBlob || t == ftTypedBinary;
}

QString WriteValue(TFieldType t, const QVariant& v)
{
    switch (t) {
    case ftBoolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
        // The shortest digits that still read back to the same double, so 0.1 is written as 0.1
        // without a tail of rounding digits.
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case ftDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case ftTime: return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case ftDateTime: case ftTimeStamp: {
        QDateTime dt = v.toDateTime();
        // Midnight is dropped from the text; ReadValue starts from 00:00 when no time follows the
        // date, so the value survives the round trip.
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    }
    default:
        if (IsBinary(t)) return QString::fromLatin1(v.toByteArray().toBase64());
        return v.toString();
    }
}

// Dates and times as packets hold them, parsed by hand: Qt's format parser
// costs more than the rest of a row.
bool Digits(QStringView s, qsizetype at, int n, int& out)
{
    // The bounds check lets callers probe short strings: ParseDate asks for offset 6 without
    // checking the length first.
    if (at + n > s.size()) return false;
    out = 0;
    for (int i = 0; i < n; ++i) {
        QChar c = s[at + i];
        // Signs and spaces are refused as well, so every field must have its full count of digits.
        // On failure `out` may hold a partial number.
        if (c < u'0' || c > u'9') return false;
        out = out * 10 + (c.unicode() - '0');
    }
    return true;
}

// yyyy-mm-dd or yyyymmdd; `used` gets the characters read.
QDate ParseDate(QStringView s, qsizetype& used)
{
    int y, m, d;
    // The length test must come first, since it protects the direct reads of s[4] and s[7].
    if (s.size() >= 10 && s[4] == u'-' && s[7] == u'-' && Digits(s, 0, 4, y) && Digits(s, 5, 2, m) && Digits(s, 8, 2, d)) {
        used = 10;
        // An impossible date such as 2024-02-30 still sets `used` but gives an invalid QDate, so
        // callers must test the date before they rely on `used`.
        return QDate(y, m, d);
    }
    // The compact form, as in 20240131. A dashed date cannot slip through here, because its dash
    // fails the digit test for the month.
    if (Digits(s, 0, 4, y) && Digits(s, 4, 2, m) && Digits(s, 6, 2, d)) {
        used = 8;
        return QDate(y, m, d);
    }
    return {};
}

// hh:nn[:ss[.zzz | zzz]]
QTime ParseTime(QStringView s)
{
    int h, mi, sec = 0, ms = 0;
    // Hours and minutes need two digits each; "9:30" gives an invalid time.
    if (!(s.size() >= 5 && s[2] == u':' && Digits(s, 0, 2, h) && Digits(s, 3, 2, mi))) return {};
    qsizetype at = 5;
    if (at < s.size() && s[at] == u':') {
        if (!Digits(s, at + 1, 2, sec)) return {};
        at += 3;
        // The separator before the milliseconds is optional, so 10:15:30.250 and 10:15:30250 read
        // the same.
        if (at < s.size() && (s[at] == u'.' || s[at] == u',')) ++at;
        if (at < s.size()) {
            qsizetype n = std::min<qsizetype>(3, s.size() - at);
            if (!Digits(s, at, int(n), ms)) return {};
            // Scales a short fraction to milliseconds: ".5" reads 5 and becomes 500, ".25" becomes
            // 250, and three digits stay as they are.
            for (qsizetype k = n; k < 3; ++k) ms *= 10;
            at += n;
        }
    }
    // Leftover characters void the whole time, so a fourth fraction digit is an error and is not
    // rounded away.
    if (at != s.size()) return {};
    return QTime(h, mi, sec, ms);
}

// Turns attribute text into a value of the field's type. Callers must test `ok` before using the
// result, because a failed conversion still returns something, such as 0. Empty text fails for
// numbers, booleans, dates and times, but is a valid value for text types.
QVariant ReadValue(TFieldType t, const QString& s, bool* ok)
{
    *ok = true;
    switch (t) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: {
        int n = s.trimmed().toInt(ok);
        return n;
    }
    case ftLargeint: return s.trimmed().toLongLong(ok);
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: return s.trimmed().toDouble(ok);
    case ftBoolean: {
        QString u = s.trimmed().toUpper();
        // Any non-empty prefix counts, so "T", "tr" and "TRUE" are all true; "1" matches neither
        // word and fails.
        if (!u.isEmpty() && QStringLiteral("TRUE").startsWith(u)) return true;
        if (!u.isEmpty() && QStringLiteral("FALSE").startsWith(u)) return false;
        *ok = false;
        return {};
    }
    case ftDate: {
        qsizetype used = 0;
        QDate date = ParseDate(QStringView(s).trimmed(), used);
        *ok = date.isValid();
        return date;
    }
    case ftTime: {
        QTime time = ParseTime(QStringView(s).trimmed());
        *ok = time.isValid();
        return time;
    }
    case ftDateTime: case ftTimeStamp: {
        QStringView x = QStringView(s).trimmed();
        qsizetype used = 0;
        QDate date = ParseDate(x, used);
        QTime time(0, 0);
        if (date.isValid() && used < x.size()) {
            // A wrong separator is signalled by voiding the date, which makes the check below
            // report failure. After a good one, the rest of the text must be a complete time.
            if (x[used] != u' ' && x[used] != u'T') date = QDate();
            else time = ParseTime(x.mid(used + 1));
        }
        *ok = date.isValid() && time.isValid();
        return QDateTime(date, time);
    }
    default:
        if (IsBinary(t)) {
            // With this option a stray character makes the decoding fail; by default Qt would skip
            // it and return altered bytes.
            auto r = QByteArray::fromBase64Encoding(s.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            *ok = bool(r);
            return r ? *r : QByteArray();
        }
        return s;
    }
}

} // namespace

TClientDataSet::TClientDataSet(TComponent* owner) : TDataSet(owner) {}

// Opens an empty dataset. Field definitions come first; when there are none they are derived from
// the persistent data fields, and with neither it throws. The dataset must be closed when this is
// called.
void TClientDataSet::CreateDataSet()
{
    CheckInactive();
    if (FieldDefs()->Count() == 0) {
        for (TField* f : Fields())
            if (f->FieldKind() == fkData) FieldDefs()->Add(f->FieldName(), f->DataType(), f->IsFixedSize() ? 0 : f->Size(), f->Required());
    }
    if (FieldDefs()->Count() == 0) throw EDatabaseError(QStringLiteral("%1: No fields defined; cannot create the dataset").arg(DescribeSelf()));
    // Makes OpenSource ignore an existing file. It must be reset on failure too, or the next plain
    // Open would also come up empty.
    creating_ = true;
    try {
        Open();
    } catch (...) {
        creating_ = false;
        throw;
    }
    creating_ = false;
}

// Picks the source of the rows: bytes from LoadFromBytes first, then the path set by LoadFromFile,
// then FileName.
void TClientDataSet::OpenSource()
{
    if (fromBytes_) {
        ParsePacket(loadBytes_, loadPath_);
        return;
    }
    QString path = loadPath_.isEmpty() ? fileName_ : loadPath_;
    // A missing file counts as an empty dataset only when field definitions exist. Without them
    // the code goes on to the open below, whose error names the path.
    if (creating_ || path.isEmpty() || (!QFileInfo::exists(path) && FieldDefs()->Count() > 0)) {
        if (FieldDefs()->Count() == 0)
            throw EDatabaseError(QStringLiteral("%1: Missing data provider or data packet").arg(DescribeSelf()));
        return;  // an empty dataset of the defined fields
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("%1: Cannot open file \"%2\": %3").arg(DescribeSelf(), path, f.errorString()));
    ParsePacket(f.readAll(), path);
}

// Reads the whole packet into local lists and touches the field definitions only after every check
// has passed, so a bad packet throws with the old definitions still in place. `source` serves only
// the error messages.
void TClientDataSet::ParsePacket(const QByteArray& bytes, const QString& source)
{
    QXmlStreamReader xml(bytes);
    struct Def { QString name; TFieldType type; int size; bool required; };
    std::vector<Def> defs;
    std::vector<std::unique_ptr<QVariant[]>> rows;
    auto fail = [&](const QString& why) {
        throw EDatabaseError(QStringLiteral("%1: \"%2\" is not a valid data packet: %3").arg(DescribeSelf(), source, why));
    };
    bool sawPacket = false, sawFields = false;
    QHash<QString, int> columnByName;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        QStringView tag = xml.name();
        QXmlStreamAttributes attrs = xml.attributes();
        // Tries the lower-case spelling first and the upper-case one only when that is missing or
        // empty.
        auto attr = [&](const char* lower, const char* upper) {
            QString v = attrs.value(QLatin1String(lower)).toString();
            return v.isEmpty() && upper ? attrs.value(QLatin1String(upper)).toString() : v;
        };
        if (tag == u"DATAPACKET") sawPacket = true;
        else if (tag == u"FIELDS") sawFields = true;
        else if (tag == u"FIELD") {
            if (!sawPacket) fail(QStringLiteral("FIELD outside DATAPACKET"));
            QString name = attr("attrname", "ATTRNAME");
            if (name.isEmpty()) name = attr("fieldname", "FIELDNAME");
            QString ft = attr("fieldtype", "FIELDTYPE");
            QString st = attr("subtype", "SUBTYPE");
            const TypeSpelling* sp = TypeOfSpelling(ft, st);
            if (name.isEmpty()) fail(QStringLiteral("a field without a name at line %1").arg(xml.lineNumber()));
            if (!sp) fail(QStringLiteral("field \"%1\" has the unknown type \"%2\"").arg(name, ft));
            // Names are compared in lower case, so "Id" and "ID" in one packet count as the same
            // field.
            if (columnByName.contains(name.toLower())) fail(QStringLiteral("field \"%1\" appears twice").arg(name));
            int size = attr("width", "WIDTH").toInt();
            bool required = attr("required", "REQUIRED").compare(u"true", Qt::CaseInsensitive) == 0;
            columnByName.insert(name.toLower(), int(defs.size()));
            // The name as spelled is stored beside its lower-case form, so the usual row attribute
            // is found at once and only a differently cased one needs the second lookup.
            columnByName.insert(name, int(defs.size()));
            defs.push_back({name, sp->type, size, required});
        } else if (tag == u"ROW") {
            if (!sawFields) fail(QStringLiteral("ROW before the field descriptions"));
            int state = attrs.value(QStringLiteral("RowState")).toInt();
            if (state & 2) continue;  // a deleted row still in the change log
            // One slot per field, in packet order. A field without an attribute in the row keeps
            // an invalid QVariant, which SaveToBytes in turn leaves out.
            std::unique_ptr<QVariant[]> row(new QVariant[std::max<size_t>(defs.size(), 1)]);
            for (const QXmlStreamAttribute& a : attrs) {
                if (a.name() == u"RowState") continue;
                QString attrName = a.name().toString();
                auto it = columnByName.constFind(attrName);
                if (it == columnByName.constEnd()) it = columnByName.constFind(attrName.toLower());
                // rows.size() counts the rows kept so far, so the row number in these messages
                // passes over skipped deleted rows.
                if (it == columnByName.constEnd()) fail(QStringLiteral("row %1 has a value for the unknown field \"%2\"").arg(rows.size() + 1).arg(a.name()));
                const Def& d = defs[size_t(*it)];
                bool ok;
                QVariant v = ReadValue(d.type, a.value().toString(), &ok);
                if (!ok) fail(QStringLiteral("row %1: \"%2\" is not a valid value of field \"%3\"").arg(rows.size() + 1).arg(a.value(), d.name));
                row[*it] = v;
            }
            rows.push_back(std::move(row));
        }
    }
    // The loop also ends on malformed XML, so this must be checked before anything read is used.
    if (xml.hasError()) fail(QStringLiteral("%1 at line %2").arg(xml.errorString()).arg(xml.lineNumber()));
    if (!sawPacket || !sawFields) fail(QStringLiteral("no DATAPACKET with field descriptions"));
    // Persistent fields must find their columns with matching types.
    for (TField* f : Fields()) {
        if (f->FieldKind() != fkData) continue;
        auto it = columnByName.constFind(f->FieldName().toLower());
        if (it == columnByName.constEnd()) fail(QStringLiteral("it has no field \"%1\"").arg(f->FieldName()));
    }
    TFieldDefs* fd = FieldDefs();
    fd->BeginUpdate();
    fd->Clear();
    for (const Def& d : defs) {
        TFieldDef* x = fd->AddFieldDef();
        x->SetName(d.name);
        x->SetDataType(d.type);
        x->SetSize(d.size);
        x->SetRequired(d.required);
    }
    fd->EndUpdate();
    // The definitions are in place by now, in the same order as the slots of each row; ownership
    // of the rows moves on here.
    for (auto& r : rows) AppendLoadedRow(std::move(r));
}

// Builds the packet in memory and returns it only when complete; an unsupported field type or a
// writer error throws instead.
QByteArray TClientDataSet::SaveToBytes()
{
    CheckActive();
    CheckBrowseMode();
    FetchAll();
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("DATAPACKET"));
    xml.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    xml.writeStartElement(QStringLiteral("METADATA"));
    xml.writeStartElement(QStringLiteral("FIELDS"));
    const int n = FieldDefs()->Count();
    std::vector<TFieldType> types;
    QStringList names;
    for (int i = 0; i < n; ++i) {
        TFieldDef* d = FieldDefs()->Items(i);
        const TypeSpelling* sp = SpellingOf(d->DataType());
        // Stops at the first field without a spelling, before any row is written.
        if (!sp) throw EDatabaseError(QStringLiteral("%1: Field \"%2\" has a type that data packets cannot hold").arg(DescribeSelf(), d->Name()));
        xml.writeEmptyElement(QStringLiteral("FIELD"));
        xml.writeAttribute(QStringLiteral("attrname"), d->Name());
        xml.writeAttribute(QStringLiteral("fieldtype"), QLatin1String(sp->fieldType));
        if (*sp->subType) xml.writeAttribute(QStringLiteral("subtype"), QLatin1String(sp->subType));
        // A size of 0 is left out, and ParsePacket reads a missing width as 0 again.
        if (d->Size() > 0) xml.writeAttribute(QStringLiteral("width"), QString::number(d->Size()));
        if (d->Required()) xml.writeAttribute(QStringLiteral("required"), QStringLiteral("true"));
        types.push_back(d->DataType());
        names << d->Name();
    }
    xml.writeEndElement();
    xml.writeEmptyElement(QStringLiteral("PARAMS"));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("ROWDATA"));
    for (size_t r = 0; r < LoadedRowCount(); ++r) {
        xml.writeEmptyElement(QStringLiteral("ROW"));
        for (int i = 0; i < n; ++i) {
            const QVariant v = LoadedValue(r, i);
            // A null value is written as no attribute at all, which is how ParsePacket recognises
            // it.
            if (v.isValid() && !v.isNull()) xml.writeAttribute(names[i], WriteValue(types[size_t(i)], v));
        }
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    if (xml.hasError()) throw EDatabaseError(QStringLiteral("%1: The data could not be written as a data packet").arg(DescribeSelf()));
    return out;
}

void TClientDataSet::SaveToFile(const QString& path)
{
    // Done before the file is opened, so an error while building the packet never reaches the
    // disk.
    QByteArray bytes = SaveToBytes();
    // The old file stays whole until the new one is complete.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EDatabaseError(QStringLiteral("%1: Cannot write file \"%2\": %3").arg(DescribeSelf(), path, f.errorString()));
}

// Writes the rows back to FileName as the dataset closes. It has to run while the dataset is still
// active, because SaveToBytes checks for that. A failed save throws from here.
void TClientDataSet::BeforeCloseData()
{
    if (skipWrite_ || fileName_.isEmpty() || State() == dsInactive) return;
    SaveToFile(fileName_);
}

void TClientDataSet::LoadFromFile(const QString& path)
{
    if (Active()) {
        // Closing would otherwise save the old rows to FileName, which may be the very file about
        // to be loaded. Changes not yet saved are dropped. The flag is cleared on both ways out so
        // that later closes save again.
        skipWrite_ = true;
        try { Close(); } catch (...) { skipWrite_ = false; throw; }
        skipWrite_ = false;
    }
    // Without this check OpenSource would take a missing file for an empty dataset whenever field
    // definitions exist.
    if (!QFileInfo::exists(path)) throw EDatabaseError(QStringLiteral("%1: File \"%2\" does not exist").arg(DescribeSelf(), path));
    loadPath_ = path;
    try {
        Open();
    } catch (...) {
        // The path holds for this one load; if it stayed set, later opens would prefer it to
        // FileName.
        loadPath_.clear();
        throw;
    }
    loadPath_.clear();
}

void TClientDataSet::LoadFromBytes(const QByteArray& packet, const QString& source)
{
    if (Active()) {
        skipWrite_ = true;
        try { Close(); } catch (...) { skipWrite_ = false; throw; }
        skipWrite_ = false;
    }
    fromBytes_ = true;
    loadBytes_ = packet;
    loadPath_ = source;
    // Resets the load state on every way out, including a throw from Open, so the next Open does
    // not read these bytes again.
    struct Reset {
        TClientDataSet* d;
        ~Reset() { d->fromBytes_ = false; d->loadBytes_.clear(); d->loadPath_.clear(); }
    } reset{this};
    Open();
}

void TClientDataSet::EmptyDataSet()
{
    CheckActive();
    CheckBrowseMode();
    // Rows go one by one through Delete, always from the front; if one deletion throws, the
    // remaining rows stay.
    while (!IsEmpty()) {
        First();
        Delete();
    }
}

VCL_DEFINE_CLASS(TClientDataSet, TDataSet, [](ClassBuilder<TClientDataSet>& b) {
    b.Obj<&TClientDataSet::FieldDefs, &TClientDataSet::SetFieldDefs>("FieldDefs", VCL_CLASS_TYPE(TFieldDefs));
    b.Str<&TClientDataSet::FileName, &TClientDataSet::SetFileName>("FileName");
})

void TClientDataSet::SetUniDirectional(bool u)
{
    // Only true is refused; false still goes on to the base class.
    if (u) throw EDatabaseError(QStringLiteral("%1: a client dataset keeps every row; it cannot be unidirectional").arg(Name()));
    TDataSet::SetUniDirectional(u);
}
