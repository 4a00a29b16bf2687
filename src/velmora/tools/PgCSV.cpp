#include "PgCSV.h"
#include "CsvText.h"

#include "platform/data/DB.h"
#include "platform/data/DBClient.h"
#include "platform/data/ZDataset.h"

#include <QFile>
#include <QScopeGuard>

namespace {

QVariant Sender(TObject* o) { return QVariant::fromValue<TObject*>(o); }

// Re-enables the dataset's controls however the operation ends.
struct ControlsOff {
    explicit ControlsOff(TDataSet* d) : ds(d) { ds->DisableControls(); }
    ~ControlsOff() { ds->EnableControls(); }
    ControlsOff(const ControlsOff&) = delete;
    ControlsOff& operator=(const ControlsOff&) = delete;
    TDataSet* ds;
};

// A record error carrying the file line, of the class it was raised with.
[[noreturn]] void Rethrow(const std::exception& e, const QString& message)
{
    if (dynamic_cast<const EDatabaseError*>(&e)) throw EDatabaseError(message);
    if (dynamic_cast<const EConvertError*>(&e)) throw EConvertError(message);
    // Any other class of exception becomes a plain Exception, so a caller catching a more specific
    // type will not see it.
    throw Exception(message);
}

QString MessageOf(const std::exception& e)
{
    if (auto* x = dynamic_cast<const Exception*>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

} // namespace

TPgCSV::TPgCSV(TComponent* owner) : TComponent(owner) {}
TPgCSV::~TPgCSV() = default;

void TPgCSV::SetDataset(TDataSet* d) { SetReference(dataset_, d); }

void TPgCSV::Notification(TComponent* c, TOperation op)
{
    TComponent::Notification(c, op);
    // Forgets a dataset that is being removed, so that dataset_ does not point to a destroyed
    // object.
    if (op == opRemove && c == dataset_) dataset_ = nullptr;
}

void TPgCSV::Notify(const MethodRef& m)
{
    if (m) m.Call({Sender(this)});
}

// Passes the record's index, counted from zero, and the current stop flag; the flag as the handler
// leaves it is the result. Without a handler the flag stays as it is.
bool TPgCSV::Progress(const MethodRef& m, int n)
{
    if (!m) return stopped_;
    QVariantList args = m.Call({Sender(this), n, stopped_});
    return args.value(2).toBool();
}

void TPgCSV::LoadMap()
{
    map_.clear();
    if (csvMap_.isEmpty()) return;
    // The map is split by the same separator as the data, so an entry cannot contain that
    // character.
    map_ = csvMap_.split(QChar(seprator_));
    for (QString& e : map_)
        if (e.size() > 255) e.truncate(255);
}

void TPgCSV::OpenTable()
{
    if (!autoOpen_) return;
    Notify(BeforeOpenTable);
    // A dataset opened here only for the copy goes one way: it holds a row at
    // a time however long the file (a client dataset keeps all its rows).
    if (!dataset_->Active() && dynamic_cast<TClientDataSet*>(dataset_) == nullptr) {
        dataset_->SetUniDirectional(true);
        umaVia_ = true;
    }
    dataset_->Open();
    Notify(AfterOpenTable);
}

void TPgCSV::CloseTable()
{
    if (!autoOpen_) return;
    Notify(BeforeCloseTable);
    dataset_->Close();
    DesfazUmaVia();
    Notify(AfterCloseTable);
}

// A copy that stopped half-way closes the dataset it opened one way, which
// would refuse the user's next step back; the dataset walks both ways again.
void TPgCSV::DesfazUmaVia()
{
    if (!umaVia_) return;
    umaVia_ = false;
    if (!dataset_) return;
    try {
        if (dataset_->Active()) dataset_->Close();
        dataset_->SetUniDirectional(false);
    } catch (const std::exception&) {
        // a close refused by the dataset's own handler leaves it as it is
    }
}


// The value a field is given for its text, as FillRecord hands it to the field.
QVariant TPgCSV::TextValue(const TField* f, const QString& value) const
{
    // An empty text clears a field that is not a string, as SetAsString does.
    auto asText = [&](const QString& s) -> QVariant {
        const TFieldType t = f->DataType();
        const bool text = t == ftString || t == ftWideString || t == ftFixedChar || t == ftMemo || t == ftFmtMemo;
        return s.isEmpty() && !text ? QVariant() : QVariant(s);
    };
    switch (f->DataType()) {
    case ftInteger: {
        bool ok = false;
        const int n = value.trimmed().toInt(&ok);
        return ok ? n : defaultInt_;
    }
    case ftFloat: {
        double d = 0;
        return csv::ParseNumber(value, d) ? d : double(defaultInt_);
    }
    case ftCurrency: case ftBCD: case ftFMTBcd: {
        // The decimal comma of spreadsheets is understood here too.
        double d = 0;
        if (csv::ParseNumber(value, d)) return d;
        return asText(trimData_ ? value.trimmed() : value);
    }
    case ftDate: case ftDateTime: case ftTimeStamp: {
        // Dates are read by the short date format, a time of day may follow.
        const QString t = value.trimmed();
        const qsizetype blank = t.indexOf(u' ');
        QDate d = csv::ParseDate(blank < 0 ? t : t.left(blank), dateFormat_);
        QTime time(0, 0);
        if (d.isValid() && blank >= 0) {
            const QString rest = t.mid(blank + 1).trimmed();
            time = QTime::fromString(rest, QStringLiteral("H:mm:ss"));
            if (!time.isValid()) time = QTime::fromString(rest, QStringLiteral("H:mm"));
        }
        if (d.isValid() && time.isValid()) return QDateTime(d, time);
        return asText(t);
    }
    default: return asText(trimData_ ? value.trimmed() : value);
    }
}

void TPgCSV::FillRecord(const QStringList& values)
{
    for (int k = 0; k < map_.size(); ++k) {
        // Each field is looked up once per operation; an unknown name fails each record.
        TField*& f = fields_[size_t(k)];
        if (!f) {
            const QString& entry = map_[k];
            const QString name = entry.startsWith(QChar(fieldIndicator_)) ? entry.mid(1) : entry;
            if (name.compare(ignoreString_, Qt::CaseInsensitive) == 0) continue;
            f = dataset_->FieldByName(name);
        }
        f->SetValue(TextValue(f, k < values.size() ? values[k] : QString()));
    }
}

// A table opened for the copy and closed after it, with nothing that watches
// its records as they are added, takes the rows straight into its INSERT: no
// record is built, posted and dropped for each line. Anything else (an event
// of the dataset or OnAddRecord, a field the map cannot fill) goes record by
// record. ExportProgress and ExportError still come for each line, the values
// converted and checked as the fields would; only the dataset does not move
// to each line's record.
std::unique_ptr<TZDirectInsert> TPgCSV::OpenDirect()
{
    auto* z = dynamic_cast<TZAbstractDataset*>(dataset_);
    if (!autoOpen_ || !z || OnAddRecord || !z->Active() || z->State() != dsBrowse || !z->CanModify() || z->MasterSource())
        return nullptr;
    for (const MethodRef* m : {&z->BeforeInsert, &z->AfterInsert, &z->BeforeScroll, &z->AfterScroll, &z->BeforePost,
                               &z->AfterPost, &z->BeforeCancel, &z->AfterCancel, &z->OnNewRecord, &z->OnCalcFields})
        if (*m) return nullptr;
    directFields_.assign(size_t(map_.size()), nullptr);
    for (int k = 0; k < map_.size(); ++k) {
        const QString& entry = map_[k];
        const QString name = entry.startsWith(QChar(fieldIndicator_)) ? entry.mid(1) : entry;
        if (name.compare(ignoreString_, Qt::CaseInsensitive) == 0) continue;
        TField* f = z->FindField(name);
        if (!f || f->FieldKind() != fkData || f->FieldNo() <= 0 || f->ReadOnly()) return nullptr;
        directFields_[size_t(k)] = f;
    }
    required_.clear();
    for (TField* f : z->Fields())
        if (f->Required() && f->FieldKind() == fkData && f->FieldNo() > 0 && !f->ReadOnly() && f->DataType() != ftAutoInc)
            required_.push_back(f);
    // The first append of a copy posts an edit left open and ends the reading
    // of the table; the direct rows start from there.
    z->Append();
    z->Cancel();
    std::unique_ptr<TZDirectInsert> direct = z->DirectInsert();
    if (direct) row_.assign(size_t(z->FieldDefs()->Count()), QVariant());
    return direct;
}

void TPgCSV::FillDirect(const QStringList& values)
{
    for (int k = 0; k < map_.size(); ++k) {
        const TField* f = directFields_[size_t(k)];
        if (!f) continue;
        QVariant v = TextValue(f, k < values.size() ? values[k] : QString());
        // What the field would keep of the value (TField::Convert), the usual cases without a detour.
        switch (f->DataType()) {
        case ftInteger: case ftFloat: break;
        case ftString: case ftFixedChar: case ftWideString: case ftGuid:
            if (v.typeId() == QMetaType::QString) {
                if (f->Size() > 0 && static_cast<const QString*>(v.constData())->size() > f->Size())
                    static_cast<QString*>(v.data())->truncate(f->Size());
                break;
            }
            [[fallthrough]];
        default: v = f->Convert(v); break;
        }
        row_[size_t(f->FieldNo() - 1)] = std::move(v);
    }
    for (const TField* f : required_) {
        const QVariant& v = row_[size_t(f->FieldNo() - 1)];
        if (!v.isValid() || v.isNull()) throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->DisplayName()));
    }
}

void TPgCSV::CSVToDataset()
{
    map_.clear();
    stopped_ = false;
    if (!dataset_) throw EComponentError(QStringLiteral("%1: a propriedade Dataset não foi definida").arg(Name()));
    QFile file(csvFile_);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(csvFile_, file.errorString()));
    LoadMap();
    fields_.assign(size_t(map_.size()), nullptr);
    const auto guarda = qScopeGuard([this] { DesfazUmaVia(); });
    OpenTable();
    Notify(BeforeExport);
    {
        ControlsOff off(dataset_);
        csv::Reader reader(file, QChar(seprator_), QChar(delimiter_), bufferSize_);
        std::unique_ptr<TZDirectInsert> direct = OpenDirect();
        const auto solta = qScopeGuard([this] { row_.clear(); directFields_.clear(); required_.clear(); });
        QStringList values;
        TPgCSVErrorResponse response = pgcsvAbort;
        int n = 0;
        while (!stopped_ && reader.Next(values)) {
            // A handler closed the table: the records that follow go as they would have.
            if (direct && (direct->Ended() || !dataset_->Active())) direct.reset();
            try {
                if (direct) {
                    if (!reader.Problem().isEmpty()) throw EConvertError(reader.Problem());
                    FillDirect(values);
                    direct->Write(row_.data());
                } else {
                    dataset_->Append();
                    if (!reader.Problem().isEmpty()) throw EConvertError(reader.Problem());
                    FillRecord(values);
                    dataset_->Post();
                }
            } catch (const std::exception& e) {
                if (dataset_->State() == dsInsert || dataset_->State() == dsEdit) dataset_->Cancel();
                const QString message = QStringLiteral("Linha %1 de \"%2\": %3").arg(reader.Line()).arg(csvFile_, MessageOf(e));
                if (!silentExport_) Rethrow(e, message);
                if (ExportError) {
                    QVariantList args = ExportError.Call({Sender(this), message, n, int(response)});
                    response = args.value(3).toInt() == pgcsvIgnore ? pgcsvIgnore : pgcsvAbort;
                    if (response == pgcsvAbort) break;
                }
            }
            Notify(OnAddRecord);
            stopped_ = Progress(ExportProgress, n);
            ++n;
        }
        if (direct) direct->Finish();
    }
    Notify(AfterExport);
    CloseTable();
    map_.clear();
    fields_.clear();
}

void TPgCSV::DatasetToCSV()
{
    map_.clear();
    stopped_ = false;
    if (!dataset_) throw EComponentError(QStringLiteral("%1: a propriedade Dataset não foi definida").arg(Name()));
    QFile file(csvFile_);
    if (emptyTable_) {
        Notify(BeforeEmptyTable);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EInOutError(QStringLiteral("Não foi possível criar o arquivo \"%1\": %2").arg(csvFile_, file.errorString()));
        Notify(AfterEmptyTable);
    } else {
        if (!file.exists())
            throw EInOutError(QStringLiteral("O arquivo \"%1\" não existe").arg(csvFile_));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            throw EInOutError(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(csvFile_, file.errorString()));
    }
    const auto guarda = qScopeGuard([this] { DesfazUmaVia(); });
    OpenTable();
    Notify(BeforeImport);
    dataset_->First();
    if (csvMap_.trimmed().isEmpty()) {
        QStringList entries;
        for (int i = 0; i < dataset_->FieldCount(); ++i)
            entries << QChar(fieldIndicator_) + dataset_->Fields()[i]->FieldName();
        csvMap_ = entries.join(QChar(seprator_));
    }
    LoadMap();
    std::vector<TField*> fields(size_t(map_.size()), nullptr);
    for (int k = 0; k < map_.size(); ++k)
        if (map_[k].startsWith(QChar(fieldIndicator_))) fields[size_t(k)] = dataset_->FieldByName(map_[k].mid(1));
    const qsizetype limit = qMax(bufferSize_, 1);
    QByteArray out;
    out.reserve(qMin<qsizetype>(limit, 1 << 22) + 4096);
    auto flush = [&] {
        if (!out.isEmpty() && file.write(out) != out.size())
            throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(csvFile_, file.errorString()));
        out.clear();
    };
    {
        ControlsOff off(dataset_);
        // Each value goes into the output bytes as it is made.
        const QChar sep(seprator_);
        const QByteArray sepBytes = QString(sep).toUtf8();
        int i = 0;
        while (!dataset_->Eof() && !stopped_) {
            for (int k = 0; k < map_.size(); ++k) {
                if (k > 0) out += sepBytes;
                if (TField* f = fields[size_t(k)]) {
                    const QString value = f->AsString();
                    csv::AppendValueUtf8(out, trimData_ ? QStringView(value).trimmed() : QStringView(value), sep, QChar(delimiter_), useDelimiter_);
                } else {
                    csv::AppendValueUtf8(out, map_[k], sep, QChar(delimiter_), useDelimiter_);
                }
            }
            out += "\r\n";
            if (out.size() >= limit) flush();
            dataset_->Next();
            stopped_ = Progress(ImportProgress, i);
            ++i;
        }
        flush();
    }
    Notify(AfterImport);
    CloseTable();
    file.close();
    map_.clear();
}
