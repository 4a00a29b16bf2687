// The dataset engine: row buffers fetched on demand, the visible-row view of
// filters and master-detail links, navigation, editing states and events.
#include "DB.h"
#include "FilterExpression.h"

#include "platform/rtti/PropAccess.h"

#include <QScopeGuard>

namespace data {
// Follows the master data source and re-links the detail when the master moves.
class MasterLink : public TDataLink {
public:
    // The detail owns this link through masterLink_, so the raw pointer back to it stays valid for
    // the link's lifetime.
    explicit MasterLink(TDataSet* detail) : detail_(detail) {}
    TDataSet* detail_;

protected:
    void ActiveChanged() override { detail_->MasterChanged(); }
    void RecordChanged(TField* f) override
    {
        // A null field stands for a change of the whole record. Changes to a single field, and
        // reports while the master is not browsing, are ignored, so the detail is not rebuilt for
        // a key that is still being edited.
        if (!f && DataSet() && DataSet()->State() == dsBrowse) detail_->MasterChanged();
    }
    void DataSetScrolled(int) override { detail_->MasterChanged(); }
};
} // namespace data

namespace {
QStringList SplitNames(const QString& s)
{
    // Blank names are dropped after trimming, so "ID; ;NAME" gives ID and NAME.
    QStringList out;
    for (const QString& n : s.split(u';', Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty()) out << n.trimmed();
    return out;
}
} // namespace

TDataSet::TDataSet(TComponent* owner) : TComponent(owner), fieldDefs_(std::make_unique<TFieldDefs>(this)) {}

TDataSet::~TDataSet()
{
    // Persistent fields belong to the form; they only lose their dataset.
    for (TField* f : std::vector<TField*>(fields_.list_)) f->dataSet_ = nullptr;
    // Walks a copy, because detaching a source may change sources_ during the loop.
    for (TDataSource* s : std::vector<TDataSource*>(sources_)) s->SetDataSet(nullptr);
}

// Closes here and not in the destructor, because virtual calls such as BeforeCloseData and
// CloseSource still reach the derived class at this point.
void TDataSet::BeforeDestruction()
{
    if (Active()) {
        try {
            // Setting the state directly drops a pending edit without Cancel and its events.
            // DoClose is also called directly, so no close events fire, and errors are swallowed
            // to let destruction finish.
            state_ = dsBrowse;
            DoClose();
        } catch (...) {
        }
    }
    masterLink_.reset();
    TComponent::BeforeDestruction();
}

QString TDataSet::DescribeSelf() const { return Name().isEmpty() ? ClassName() : Name(); }

// The handler receives the dataset as its only argument. Its exceptions pass through, so a Before
// handler can stop an operation by raising one.
void TDataSet::DoEvent(const MethodRef& m)
{
    if (!m.HasCode()) return;
    QVariantList args{QVariant::fromValue<TObject*>(this)};
    m.Invoke(args);
}

void TDataSet::CheckActive() const
{
    if (!Active()) throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(DescribeSelf()));
}
void TDataSet::CheckInactive() const
{
    if (Active()) throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on an open dataset").arg(DescribeSelf()));
}

// ----- opening and closing ------------------------------------------------------------------

void TDataSet::SetActive(bool value)
{
    // While the form is loading, fields and links may not be set yet, so the wish to open is only
    // remembered and Loaded carries it out.
    if (IsLoading()) { openAfterLoad_ = value; return; }
    if (value == Active()) return;
    if (value) {
        DoEvent(BeforeOpen);
        DoOpen();
        DoEvent(AfterOpen);
        // The AfterOpen handler may have closed the dataset again; then there is no record to
        // report a scroll for.
        if (!Active()) return;
        DoEvent(AfterScroll);
    } else {
        // Closing discards a pending edit, it does not post it. Code that wants the changes must
        // call Post first.
        if (state_ == dsEdit || state_ == dsInsert) Cancel();
        DoEvent(BeforeClose);
        DoClose();
        DoEvent(AfterClose);
    }
}

void TDataSet::Loaded()
{
    TComponent::Loaded();
    if (openAfterLoad_) {
        // Cleared before opening, so a failed open is not tried again by a later call.
        openAfterLoad_ = false;
        SetActive(true);
    }
}

// Opens in a fixed order: the source supplies definitions, fields bind to them, the filter is
// parsed against the bound fields, then the first visible row is read. During this the state is
// dsOpening, which makes MasterChanged return at once. A failure undoes all of it and passes the
// error on.
void TDataSet::DoOpen()
{
    state_ = dsOpening;
    try {
        OpenSource();
        // Taken after OpenSource, which is what fills the definitions, and before any fetch, as it
        // sets the length of each row.
        width_ = fieldDefs_->Count();
        sourceDone_ = false;
        BindFields();
        if (filtered_ && !filterText_.trimmed().isEmpty()) filterExpr_ = ParseFilter(filterText_);
        else filterExpr_.reset();
        // A source may already have added rows through AppendLoadedRow, which does not update a
        // view, so the view is built over them here.
        RebuildView();
        // The first visible row: a filter that cannot be evaluated keeps the dataset closed.
        pos_ = 0;
        EnsureVisible(0);
    } catch (...) {
        state_ = dsInactive;
        ReleaseRows();
        rowBase_ = 0;
        view_.reset();
        filterExpr_.reset();
        sourceDone_ = true;
        // An error while closing is dropped so that the caller sees the one that made opening
        // fail.
        try { CloseSource(); } catch (...) {}
        FreeDefaultFields();
        throw;
    }
    state_ = dsBrowse;
    pos_ = 0;
    bof_ = true;
    // An empty dataset stands at both ends at once, so a loop that runs until eof does not start.
    eof_ = VisibleCount() == 0;
    CalculateFields();
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
}

void TDataSet::DoClose()
{
    // Must come first: derived classes can still read the rows here, for example to write them to
    // a file, and a few lines later they are gone.
    BeforeCloseData();
    state_ = dsInactive;
    modified_ = false;
    cache_.clear();
    ReleaseRows();
    rowBase_ = 0;
    view_.reset();
    editBuf_.clear();
    calcValues_.clear();
    sourceDone_ = true;
    bof_ = eof_ = true;
    FreeDefaultFields();
    DataEvent(deUpdateState);
    CloseSource();
}

// Closes and reopens through the inner methods, so the open and close events do not fire and the
// dataset lands on its first row. If reopening fails, it stays closed and AfterRefresh is not
// raised.
void TDataSet::Refresh()
{
    CheckBrowseMode();
    CheckActive();
    DoEvent(BeforeRefresh);
    DoClose();
    DoOpen();
    DoEvent(AfterRefresh);
}

// Opening the source is enough to fill the definitions, so it is closed again without fetching a
// row.
void TDataSet::InitFieldDefs()
{
    OpenSource();
    CloseSource();
}

void TDataSet::BindFields()
{
    // Persistent fields fix the columns; without them every definition gets a field.
    if (fields_.list_.empty()) {
        for (int i = 0; i < fieldDefs_->Count(); ++i) {
            TFieldDef* d = fieldDefs_->Items(i);
            TField* f = data::CreateField(d->DataType(), this);
            // A type without a field class of its own is shown as a string field, so the column is
            // not lost.
            if (!f) f = data::CreateField(ftString, this);
            f->defaultField_ = true;
            f->fieldName_ = d->Name();
            if (!f->IsFixedSize()) f->size_ = d->Size();
            f->required_ = d->Required();
            f->dataSet_ = this;
            fields_.list_.push_back(f);
        }
    }
    int calc = 0;
    // Gives each field a row column, a calculated slot or neither. With ID and NAME as data and
    // TOTAL and TAX as calculated fields, the columns are 0 and 1 and the slots are 0 and 1. Both
    // numbers start at -1, so values from an earlier open cannot linger.
    for (TField* f : fields_.list_) {
        f->fieldNo_ = -1;
        f->calcSlot_ = -1;
        if (f->fieldKind_ == fkData) {
            int i = fieldDefs_->IndexOf(f->fieldName_);
            if (i < 0)
                throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(DescribeSelf(), f->fieldName_));
            f->fieldNo_ = i;
        } else if (f->fieldKind_ == fkCalculated || f->fieldKind_ == fkInternalCalc) {
            f->calcSlot_ = calc++;
        } else if (f->fieldKind_ == fkLookup) {
            // A lookup field has no storage of its own; its value is found when read, so
            // incomplete settings are reported at opening.
            if (!f->lookupDataSet_ || f->keyFields_.isEmpty() || f->lookupKeyFields_.isEmpty() || f->lookupResultField_.isEmpty())
                throw EDatabaseError(QStringLiteral("%1: Lookup information for field '%2' is incomplete").arg(DescribeSelf(), f->fieldName_));
        }
    }
    calcValues_.assign(size_t(calc), QVariant());
}

void TDataSet::FreeDefaultFields()
{
    std::vector<TField*> keep;
    for (TField* f : fields_.list_) {
        if (f->defaultField_) {
            // Cleared before the delete, so the dying field no longer points to this dataset while
            // its list is being walked.
            f->dataSet_ = nullptr;
            delete f;
        } else keep.push_back(f);
    }
    fields_.list_ = std::move(keep);
}

void TDataSet::AttachField(TField* f)
{
    // Columns and slots are assigned only while opening, so a field cannot join an open dataset.
    CheckInactive();
    if (FindField(f->FieldName()) && !f->FieldName().isEmpty())
        throw EDatabaseError(QStringLiteral("%1: Duplicate field name '%2'").arg(DescribeSelf(), f->FieldName()));
    // The first persistent field replaces the defaults of a closed dataset.
    fields_.list_.push_back(f);
    f->dataSet_ = this;
}

void TDataSet::DetachField(TField* f)
{
    auto& l = fields_.list_;
    l.erase(std::remove(l.begin(), l.end(), f), l.end());
    f->dataSet_ = nullptr;
    if (Active() && !IsDestroying()) {
        // A field freed while open: its column stays in the rows, the dataset moves on.
        DataEvent(deFieldListChange);
    }
}

void TDataSet::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root)
{
    for (TField* f : fields_.list_)
        if (!f->defaultField_ && f->Owner() == root) proc(f);
}

void TDataSet::SetChildOrder(TComponent* child, int order)
{
    auto& l = fields_.list_;
    auto it = std::find(l.begin(), l.end(), child);
    if (it == l.end()) return;
    TField* f = *it;
    l.erase(it);
    // The position is limited after the removal, when the list is one shorter: moving A in A, B, C
    // to 5 inserts it at 2 and gives B, C, A.
    l.insert(l.begin() + std::clamp<int>(order, 0, int(l.size())), f);
}

void TDataSet::Notification(TComponent* c, TOperation op)
{
    TComponent::Notification(c, op);
    // The master source is being destroyed, so the link lets go of it before its pointer dangles.
    // SetMasterSource asks for this notice.
    if (op == opRemove && masterLink_ && c == masterLink_->DataSource()) masterLink_->SetDataSource(nullptr);
}

TField* TDataSet::FindField(const QString& name) const { return fields_.FindField(name); }

TField* TDataSet::FieldByName(const QString& name) const
{
    TField* f = FindField(name);
    if (!f) throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(DescribeSelf(), name));
    return f;
}

void TDataSet::GetFieldNames(TStrings* list)
{
    list->BeginUpdate();
    list->Clear();
    if (!fields_.list_.empty()) {
        for (TField* f : fields_.list_) list->Add(f->FieldName());
    } else {
        // A closed dataset without fields of its own has to read its definitions first, which may
        // open the source for a moment.
        if (!Active() && fieldDefs_->Count() == 0) fieldDefs_->Update();
        for (int i = 0; i < fieldDefs_->Count(); ++i) list->Add(fieldDefs_->Items(i)->Name());
    }
    list->EndUpdate();
}

// ----- rows and the visible view ------------------------------------------------------------

data::Cell* TDataSet::NewRow()
{
    // Rows in the store share one width, so it changes only when neither the row list nor the
    // update cache still holds a row.
    if (store_.Width() != width_ && rows_.empty() && cache_.empty()) {
        store_.Clear();
        store_.SetWidth(width_);
    }
    return store_.NewRow();
}

void TDataSet::FreeRow(data::Cell* row)
{
    // Announced while the row still has its old content, before the store takes it back.
    RowChanging(row);
    store_.FreeRow(row);
}

void TDataSet::StoreRow(data::Cell* row, const QVariant* values)
{
    RowChanging(row);
    store_.StoreRow(row, values);
}

void TDataSet::ReleaseRows()
{
    // These pointers refer to rows in the store, so they are reset before the store is cleared.
    decodedRow_ = nullptr;
    filterCells_ = nullptr;
    rowCalcFor_ = nullptr;
    rows_.clear();
    rows_.shrink_to_fit();
    store_.Clear();
    decoded_.clear();
    decodedAt_.clear();
    fetchBuf_.clear();
    filterRow_.clear();
}

void TDataSet::DecodeCurrent(const data::Cell* row, int col) const
{
    const size_t w = size_t(std::max(width_, 0));
    if (decodedAt_.size() < w) {
        decoded_.resize(w);
        decodedAt_.resize(w, 0);
    }
    decoded_[size_t(col)] = data::RowStore::Value(row[col]);
    // The stamp ties the decoded value to the current generation; a column whose stamp differs
    // counts as not decoded.
    decodedAt_[size_t(col)] = decodedGen_;
}

void TDataSet::ResetDecoded() const
{
    // With the stamps at 0 and the generation at 1, no column matches, so old values cannot pass
    // as current.
    std::fill(decodedAt_.begin(), decodedAt_.end(), 0u);
    decodedGen_ = 1;
}

void TDataSet::AppendLoadedRow(std::unique_ptr<QVariant[]> values)
{
    width_ = fieldDefs_->Count();  // the definitions are read before the rows
    data::Cell* row = NewRow();
    store_.StoreRow(row, values.get());
    rows_.push_back(row);
}

bool TDataSet::FetchCells(data::Cell* row)
{
    // The buffer is reused from row to row, so a FetchRow that skips a column would leave the
    // previous row's value in it.
    if (fetchBuf_.size() != size_t(width_)) fetchBuf_.assign(size_t(width_), QVariant());
    if (!FetchRow(fetchBuf_.data())) return false;
    store_.StoreRow(row, fetchBuf_.data());
    return true;
}

bool TDataSet::FetchOne()
{
    if (sourceDone_) return false;
    data::Cell* row = NewRow();
    bool got;
    try {
        got = FetchCells(row);
    } catch (...) {
        FreeRow(row);
        // After a failed read the source counts as finished, so later calls return false instead
        // of running into the same error.
        sourceDone_ = true;
        throw;
    }
    if (!got) {
        FreeRow(row);
        sourceDone_ = true;
        // The source is released as soon as its end is reached, while the dataset stays open on
        // the rows in memory.
        CloseSource();
        return false;
    }
    rows_.push_back(row);
    // A row whose filter value cannot be computed stays hidden; the error goes on.
    if (view_ && Matches(row)) view_->push_back(uint32_t(rows_.size() - 1));
    return true;
}

void TDataSet::FetchAll()
{
    while (FetchOne()) {}
}

// Reads only as far as needed to show position pos. Under a filter that can mean many source rows:
// if the first match is row 100, EnsureVisible(0) reads 100 rows.
bool TDataSet::EnsureVisible(size_t pos)
{
    while (VisibleCount() <= pos)
        if (!FetchOne()) return false;
    return true;
}

bool TDataSet::Matches(const data::Cell* row)
{
    if (filterExpr_) {
        rowCalcFor_ = nullptr;  // calculated values are computed once per row and filter pass
        // Only the columns the filter reads are built for it.
        if (filterRow_.size() != size_t(width_)) filterRow_.assign(size_t(width_), QVariant());
        for (int c : filterExpr_->Columns())
            if (c < width_) filterRow_[size_t(c)] = data::RowStore::Value(row[c]);
        // Lets the filter's calculated and lookup fields find the row being tested, since they
        // need more than the columns copied above.
        filterCells_ = row;
        if (!filterExpr_->Matches(filterRow_.data())) return false;
    }
    if (masterLink_ && masterLink_->Active() && !masterFields_.isEmpty()) {
        TDataSet* master = masterLink_->DataSet();
        QStringList mf = SplitNames(masterFields_);
        // Without linked fields the same names are used on both sides. Names pair up by position:
        // master ID with linked ORDER_ID shows the rows whose ORDER_ID equals the master's current
        // ID.
        QStringList lf = linkedFields_.isEmpty() ? mf : SplitNames(linkedFields_);
        for (int i = 0; i < mf.size() && i < lf.size(); ++i) {
            TField* m = master->FindField(mf[i]);
            int col = fieldDefs_->IndexOf(lf[i]);
            // A name that cannot be resolved hides the row, so a wrong link shows an empty detail
            // and not all its rows.
            if (!m || col < 0) return false;
            const QVariant& a = m->Value();
            const QVariant b = data::RowStore::Value(row[col]);
            bool ok;
            // A null on either side does not match, not even another null, so a master without a
            // key shows no details. The comparison sets ok, which is why ok is tested after it.
            if (!a.isValid() || a.isNull() || !b.isValid() || b.isNull() || data::CompareValues(a, b, false, &ok) != 0 || !ok)
                return false;
        }
    }
    return true;
}

void TDataSet::SetUniDirectional(bool u)
{
    if (u == uniDirectional_) return;
    CheckInactive();
    uniDirectional_ = u;
}

void TDataSet::SetRowsKeptBehind(size_t n)
{
    if (n == keptBehind_) return;
    CheckInactive();
    keptBehind_ = n;
}

void TDataSet::CheckCanGoTo(size_t pos) const
{
    if (pos < FirstKept())
        throw EDatabaseError(QStringLiteral("%1: Operation not allowed on a unidirectional dataset").arg(DescribeSelf()));
}

// A view keeps indexes into rows_, which removing rows would shift, so nothing is dropped while
// there is one.
void TDataSet::DropPassedRows()
{
    // Rows with cached changes stay until they are applied or cancelled.
    if (!uniDirectional_ || view_ || cachedUpdates_ || state_ != dsBrowse || pos_ <= rowBase_ + keptBehind_) return;
    // With position 10, base 4 and 2 rows kept behind, 4 rows go and the base becomes 8, leaving
    // rows 8 and 9 behind the current one.
    DropFront(std::min(pos_ - rowBase_ - keptBehind_, rows_.size()));
}

void TDataSet::DropFront(size_t n)
{
    for (size_t i = 0; i < n; ++i) FreeRow(rows_[i]);
    rows_.erase(rows_.begin(), rows_.begin() + std::ptrdiff_t(n));
    // Positions go on counting from the first row read, so pos_ needs no change when rows
    // disappear in front of it.
    rowBase_ += n;
}

void TDataSet::RebuildView()
{
    // The rows a one-way walk dropped cannot be looked at again.
    if (rowBase_ > 0)
        throw EDatabaseError(QStringLiteral("%1: Operation not allowed on a unidirectional dataset").arg(DescribeSelf()));
    bool linked = masterLink_ && masterLink_->Active() && !masterFields_.isEmpty();
    // No view means that all rows are visible, which spares an index list for the common case.
    if (!filterExpr_ && !linked) { view_.reset(); return; }
    auto view = std::make_unique<std::vector<uint32_t>>();
    for (size_t i = 0; i < rows_.size(); ++i)
        if (Matches(rows_[i])) view->push_back(uint32_t(i));
    view_ = std::move(view);  // only a complete view replaces the old one
}

std::unique_ptr<data::FilterExpression> TDataSet::ParseFilter(const QString& text)
{
    auto columnOf = [this](const QString& name) -> int {
        // Gives the column number of a data field. On an open dataset a calculated or lookup field
        // gives -1 here and is left to computedOf.
        if (TField* f = FindField(name)) return f->fieldNo_ >= 0 ? f->fieldNo_ : (Active() ? -1 : fieldDefs_->IndexOf(name));
        return fieldDefs_->IndexOf(name);
    };
    // Calculated and lookup fields are computed for each row the filter looks at.
    auto computed = std::make_shared<std::vector<const TField*>>();
    auto computedOf = [this, computed](const QString& name) -> int {
        const TField* f = FindField(name);
        if (!f || f->fieldNo_ >= 0 || (f->calcSlot_ < 0 && f->fieldKind_ != fkLookup)) return -1;
        computed->push_back(f);
        // The id is the field's place in the shared list, and valueOf uses it to find the field
        // again. Both lambdas hold the list, so it lives as long as the expression.
        return int(computed->size()) - 1;
    };
    auto valueOf = [this, computed, text](const QVariant*, int id) -> QVariant {
        const data::Cell* row = filterCells_;
        const TField* f = (*computed)[size_t(id)];
        if (std::find(fields_.list_.begin(), fields_.list_.end(), f) == fields_.list_.end()) return {};  // freed since
        auto fail = [&](const QString& why) {
            return EDatabaseError(QStringLiteral("%1: Filter expression \"%2\": field '%3' could not be computed: %4")
                                      .arg(DescribeSelf(), text, f->FieldName(), why));
        };
        try {
            return ValueOnRow(f, row);
        } catch (const Exception& e) {
            throw fail(e.Message());
        } catch (const std::exception& e) {
            throw fail(QString::fromUtf8(e.what()));
        }
    };
    return std::make_unique<data::FilterExpression>(text, columnOf, filterOptions_.Contains(foCaseInsensitive),
                                                    computedOf, valueOf);
}

// Works as a transaction: after the swaps the parameters hold the old filter, and a second round
// of swaps brings it back if building the view or reading the first match fails.
void TDataSet::ApplyFilter(QString text, bool filtered)
{
    CheckBrowseMode();
    std::unique_ptr<data::FilterExpression> expr;
    if (filtered && !text.trimmed().isEmpty()) expr = ParseFilter(text);  // throws before anything changes
    std::swap(filterText_, text);
    std::swap(filtered_, filtered);
    std::swap(filterExpr_, expr);
    try {
        RebuildView();
        EnsureVisible(0);
    } catch (...) {
        // Back to the previous filter, over every row read so far.
        std::swap(filterText_, text);
        std::swap(filtered_, filtered);
        std::swap(filterExpr_, expr);
        try {
            RebuildView();
        } catch (...) {
        }
        throw;
    }
    First();
}

void TDataSet::SetFilter(const QString& text)
{
    if (text == filterText_) return;
    // When the dataset is closed or the filter is off, the text is only stored, and an error in it
    // shows up once the filter is put to use.
    if (Active() && filtered_) {
        ApplyFilter(text, true);
        return;
    }
    filterText_ = text;
}

void TDataSet::SetFiltered(bool f)
{
    if (f == filtered_) return;
    if (Active()) {
        ApplyFilter(filterText_, f);
        return;
    }
    filtered_ = f;
}

void TDataSet::SetFilterOptions(TFilterOptions o)
{
    const TFilterOptions old = filterOptions_;
    // Set before ApplyFilter because ParseFilter reads the options from this member; a failure
    // puts the old ones back.
    filterOptions_ = o;
    if (Active() && filtered_ && !filterText_.trimmed().isEmpty()) {
        try {
            ApplyFilter(filterText_, true);
        } catch (...) {
            filterOptions_ = old;
            throw;
        }
    }
}

TDataSource* TDataSet::MasterSource() const { return masterLink_ ? masterLink_->DataSource() : nullptr; }

void TDataSet::SetMasterSource(TDataSource* ds)
{
    if (ds && ds->DataSet() == this) throw EDatabaseError(QStringLiteral("%1: Circular datalinks are not allowed").arg(DescribeSelf()));
    if (!masterLink_) masterLink_ = std::make_unique<data::MasterLink>(this);
    // The old source's notice is withdrawn before the link moves on, so its later destruction no
    // longer concerns this dataset.
    if (TDataSource* old = masterLink_->DataSource()) old->RemoveFreeNotification(this);
    masterLink_->SetDataSource(ds);
    if (ds) ds->FreeNotification(this);
    MasterChanged();
}

void TDataSet::SetMasterFields(const QString& s)
{
    masterFields_ = s;
    MasterChanged();
}

void TDataSet::SetLinkedFields(const QString& s)
{
    linkedFields_ = s;
    MasterChanged();
}

void TDataSet::MasterChanged()
{
    if (!Active() || state_ == dsOpening || IsDestroying()) return;
    // The edited row may not belong to the new master record, so a pending edit in the detail is
    // discarded, not posted.
    if (state_ == dsEdit || state_ == dsInsert) Cancel();
    // Tests the rows already read against the new master values; nothing is queried again, and
    // further rows are fetched only until one matches.
    RebuildView();
    pos_ = 0;
    bool any = EnsureVisible(0);
    bof_ = true;
    eof_ = !any;
    CalculateFields();
    DataEvent(deDataSetChange);
}

// ----- navigation -----------------------------------------------------------------------------

void TDataSet::Scrolled(size_t newPos, bool bof, bool eof)
{
    pos_ = newPos;
    bof_ = bof;
    eof_ = eof;
    // Needs the new position, which decides how many rows lie far enough behind.
    DropPassedRows();
    CalculateFields();
    DataEvent(deDataSetScroll);
    // Comes last, so the handler finds the new record with its calculated fields ready.
    DoEvent(AfterScroll);
}

void TDataSet::First()
{
    CheckBrowseMode();
    CheckActive();
    // After a one-way walk has dropped the first row this raises an error, before the scroll event
    // fires or anything moves.
    CheckCanGoTo(0);
    DoEvent(BeforeScroll);
    bool any = EnsureVisible(0);
    Scrolled(0, true, !any);
}

void TDataSet::Last()
{
    CheckBrowseMode();
    CheckActive();
    DoEvent(BeforeScroll);
    FetchAll();
    size_t n = VisibleCount();
    Scrolled(n ? n - 1 : 0, n == 0, true);
}

// Moves as far as it can and returns the distance covered. From position 2 of 5 rows, MoveBy(10)
// stops at 4 with eof set and returns 2; reaching the last row exactly leaves eof false.
int TDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    CheckActive();
    if (distance == 0) return 0;
    DoEvent(BeforeScroll);
    size_t start = pos_;
    bool bof = false, eof = false;
    size_t target;
    if (distance > 0) {
        if (EnsureVisible(pos_ + size_t(distance))) target = pos_ + size_t(distance);
        else {
            size_t n = VisibleCount();
            target = n ? n - 1 : 0;
            eof = true;
        }
    } else {
        // Widened before the sign changes, since the smallest int has no positive counterpart.
        size_t back = size_t(-int64_t(distance));
        // From position 2, a step of -3 stops at 0 with bof set, while -2 reaches 0 without it.
        if (back > pos_) { target = 0; bof = true; }
        else target = pos_ - back;
        CheckCanGoTo(target);
        if (VisibleCount() == 0) eof = true;
    }
    Scrolled(target, bof, eof);
    return int(int64_t(target) - int64_t(start));
}

bool TDataSet::IsEmpty()
{
    CheckActive();
    if (state_ == dsInsert) return false;
    return !EnsureVisible(0);
}

int TDataSet::RecNo() const
{
    // Record numbers start at 1, and 0 means there is no current record. A record being inserted
    // has a number although no stored row stands behind it yet.
    if (!Active() || state_ == dsInsert || pos_ >= VisibleCount()) return state_ == dsInsert ? int(pos_) + 1 : 0;
    return int(pos_) + 1;
}

void TDataSet::SetRecNo(int n)
{
    CheckBrowseMode();
    CheckActive();
    if (n < 1) n = 1;
    DoEvent(BeforeScroll);
    size_t target = size_t(n - 1);
    CheckCanGoTo(target);
    // A number past the end lands on the last row: 99 with five visible rows selects record 5.
    if (!EnsureVisible(target)) {
        size_t c = VisibleCount();
        target = c ? c - 1 : 0;
    }
    Scrolled(target, false, false);
}

int TDataSet::RecordCount()
{
    if (!Active()) return 0;
    FetchAll();
    return int(VisibleCount());
}

TBookmark TDataSet::GetBookmark() const { return CurrentRow(); }

bool TDataSet::BookmarkValid(TBookmark b) const
{
    if (!b || !Active()) return false;
    // Compares addresses without reading through the bookmark, so one whose row is gone can still
    // be tested. Rows hidden by the filter do not count.
    for (size_t i = FirstKept(); i < VisibleCount(); ++i)
        if (rows_[RowIndex(i)] == b) return true;
    return false;
}

void TDataSet::GotoBookmark(TBookmark b)
{
    CheckBrowseMode();
    CheckActive();
    for (size_t i = FirstKept(); i < VisibleCount(); ++i)
        if (rows_[RowIndex(i)] == b) {
            DoEvent(BeforeScroll);
            Scrolled(i, false, false);
            return;
        }
    throw EDatabaseError(QStringLiteral("%1: Record not found").arg(DescribeSelf()));
}

std::vector<int> TDataSet::FieldPositions(const QString& names, TDataSet* ds) const
{
    std::vector<int> cols;
    for (const QString& n : SplitNames(names)) {
        int c = ds->fieldDefs_->IndexOf(n);
        // The name needs both a column and a field: with persistent fields, a column that has no
        // field cannot be used as a key.
        if (c < 0 || !ds->FindField(n)) throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(ds->DescribeSelf(), n));
        cols.push_back(c);
    }
    return cols;
}

bool TDataSet::SameValue(const QVariant& a, const QVariant& b, bool ci, bool partial)
{
    bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    // Unlike the master link, a search treats two nulls as equal, so looking for null finds rows
    // without a value.
    if (an || bn) return an && bn;
    // One text side is enough to compare both as text: the key Sm finds Smith, and the key 12 as
    // text finds the number 123.
    if (partial && (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString))
        return a.toString().startsWith(b.toString(), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
    bool ok;
    return data::CompareValues(a, b, ci, &ok) == 0 && ok;
}

bool TDataSet::Locate(const QString& keyFields, const QVariantList& values, TLocateOptions options)
{
    CheckBrowseMode();
    CheckActive();
    std::vector<int> cols = FieldPositions(keyFields, this);
    if (size_t(values.size()) != cols.size()) throw EDatabaseError(QStringLiteral("%1: Locate needs one value per key field").arg(DescribeSelf()));
    CheckCanGoTo(0);
    for (size_t i = 0;; ++i) {
        // Rows are read while searching, so an early match leaves the rest of the source unread.
        // Without a match the position stays and no scroll event fires.
        if (!EnsureVisible(i)) return false;
        const data::Cell* row = rows_[RowIndex(i)];
        bool all = true;
        for (size_t k = 0; k < cols.size() && all; ++k)
            all = SameValue(data::RowStore::Value(row[cols[k]]), values[int(k)], options.Contains(loCaseInsensitive),
                            options.Contains(loPartialKey));
        if (all) {
            DoEvent(BeforeScroll);
            Scrolled(i, false, false);
            return true;
        }
    }
}

// Returns a value from the first matching row without moving or raising events. It does not
// require browse mode, and a wrong number of key values gives an empty result where Locate raises
// an error.
QVariant TDataSet::Lookup(const QString& keyFields, const QVariantList& values, const QString& resultField)
{
    CheckActive();
    std::vector<int> cols = FieldPositions(keyFields, this);
    int result = fieldDefs_->IndexOf(resultField);
    if (result < 0) throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(DescribeSelf(), resultField));
    if (size_t(values.size()) != cols.size()) return {};
    CheckCanGoTo(0);
    for (size_t i = 0;; ++i) {
        if (!EnsureVisible(i)) return {};
        const data::Cell* row = rows_[RowIndex(i)];
        bool all = true;
        for (size_t k = 0; k < cols.size() && all; ++k)
            all = SameValue(data::RowStore::Value(row[cols[k]]), values[int(k)], false, false);
        if (all) return data::RowStore::Value(row[result]);
    }
}

// ----- rows for grids ---------------------------------------------------------------------------

int TDataSet::FetchMoreRecords(int count)
{
    if (!Active() || count <= 0) return 0;
    const size_t before = VisibleCount(), want = before + size_t(count);
    // A filter may pass over rows: read until enough visible ones arrive or the source ends.
    while (VisibleCount() < want && FetchOne()) {}
    // May be less than asked for, down to 0 when the source has ended.
    return int(VisibleCount() - before);
}

QVariant TDataSet::FieldValueAt(int recNo, TField* f)
{
    if (!Active() || !f || f->DataSet() != this || recNo < 1 || size_t(recNo) > VisibleCount()) return {};
    const size_t p = size_t(recNo - 1);
    // The current record is read through the field, so an edit in progress shows.
    if (p == pos_ && state_ != dsInsert) return f->Value();
    if (p < FirstKept()) return {};
    const data::Cell* row = rows_[RowIndex(p)];
    if (f->fieldNo_ >= 0) return data::RowStore::Value(row[f->fieldNo_]);
    // Forgets earlier results, because the row may have changed since they were calculated.
    rowCalcFor_ = nullptr;
    try {
        return ValueOnRow(f, row);
    } catch (...) {
        return {};
    }
}

QVariant TDataSet::ValueOnRow(const TField* f, const data::Cell* row)
{
    if (f->fieldNo_ >= 0) return data::RowStore::Value(row[f->fieldNo_]);
    // A calculated field needs the row's own results, and so does a lookup field that has a
    // calculated key.
    bool needCalc = f->calcSlot_ >= 0;
    if (f->fieldKind_ == fkLookup)
        for (const QString& k : SplitNames(f->keyFields_))
            if (const TField* kf = FindField(k); kf && kf->calcSlot_ >= 0) needCalc = true;
    if (needCalc && rowCalcFor_ != row) CalculateRow(row);
    // The row is the record the fields read, with its own calculated values.
    const std::vector<QVariant> values = store_.Values(row);
    // Points the fields at this row for the duration of one read. The values vector must outlive
    // GetFieldValue, and the guard puts the current record back even if that call throws.
    const QVariant* savedOverride = rowOverride_;
    rowOverride_ = values.data();
    // The swap places this row's results where fields read them and parks the current record's in
    // rowCalc_.
    if (needCalc) calcValues_.swap(rowCalc_);
    auto restore = qScopeGuard([&] {
        if (needCalc) calcValues_.swap(rowCalc_);
        rowOverride_ = savedOverride;
    });
    return GetFieldValue(f);
}

void TDataSet::CalculateRow(const data::Cell* row)
{
    // Stays empty until the calculation succeeds, so a handler that throws does not leave
    // half-filled values marked as done.
    rowCalcFor_ = nullptr;
    rowCalc_.assign(calcValues_.size(), QVariant());
    if (OnCalcFields.HasCode() && !rowCalc_.empty()) {
        // The handler fills the row's values as it fills the current record's, in calc state.
        const TDataSetState savedState = state_;
        const QVariant* savedOverride = rowOverride_;
        calcValues_.swap(rowCalc_);
        // Restores the values, state and row on each way out; the swap also moves what the handler
        // wrote into rowCalc_.
        auto restore = qScopeGuard([&] {
            calcValues_.swap(rowCalc_);
            state_ = savedState;
            rowOverride_ = savedOverride;
        });
        const std::vector<QVariant> values = store_.Values(row);
        state_ = dsCalcFields;
        rowOverride_ = values.data();
        DoEvent(OnCalcFields);
    }
    rowCalcFor_ = row;
}

