// Editing in the dataset engine: edit/insert buffers, posting through the
// descendant's writer, field values, calculated and lookup fields, and the
// notifications that reach data sources and their controls.
#include "DB.h"
#include "FilterExpression.h"

#include "platform/rtti/PropAccess.h"

#include <unordered_map>

// ----- field definitions ---------------------------------------------------------------------

TFieldDefs::TFieldDefs(TDataSet* dataSet) : TCollection(TFieldDef::StaticClass(), dataSet), dataSet_(dataSet) {}

// Both checks run before AddFieldDef, so a refused name leaves no half-filled definition behind.
// Names are unique without regard to case: "ID" is refused once "Id" exists. Trimming serves only
// the emptiness test; the name is stored as passed.
void TFieldDefs::Add(const QString& name, TFieldType type, int size, bool required)
{
    if (name.trimmed().isEmpty()) throw EDatabaseError(QStringLiteral("Field definition needs a name"));
    if (IndexOf(name) >= 0) throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(name));
    TFieldDef* d = AddFieldDef();
    d->SetName(name);
    d->SetDataType(type);
    d->SetSize(size);
    d->SetRequired(required);
}

namespace {
// name.compare(other, Qt::CaseInsensitive) == 0, without the library call for
// the names that differ in length or in a plain ASCII character, as nearly all
// do. Case folding keeps a string's length, and an ASCII letter folds like
// its lower case; a pair where either side is not ASCII is left to Qt.
bool SameNameAnyCase(const QString& name, const QString& other)
{
    const qsizetype n = name.size();
    if (n != other.size()) return false;
    const QChar* a = name.constData();
    const QChar* b = other.constData();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y) continue;
        if (x >= 0x80 || y >= 0x80) return name.compare(other, Qt::CaseInsensitive) == 0;
        if (x >= u'A' && x <= u'Z') x = char16_t(x + (u'a' - u'A'));
        if (y >= u'A' && y <= u'Z') y = char16_t(y + (u'a' - u'A'));
        if (x != y) return false;
    }
    return true;
}
} // namespace

// Linear scan that ignores case and returns the first match, or -1. Add uses it to refuse
// duplicates, and Find turns the -1 into an exception.
int TFieldDefs::IndexOf(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameNameAnyCase(Items(i)->Name(), name)) return i;
    return -1;
}

TFieldDef* TFieldDefs::Find(const QString& name) const
{
    int i = IndexOf(name);
    if (i < 0) throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return Items(i);
}

void TFieldDefs::Update()
{
    if (dataSet_ && !dataSet_->Active()) dataSet_->InitFieldDefs();
}

// ----- field values ----------------------------------------------------------------------------

QVariant TDataSet::FieldValueSlow(const TField* f) const
{
    if (!Active()) return {};
    if (f->fieldNo_ >= 0) {
        // The order of sources matters: an override row wins over the edit buffer, which wins over
        // the stored row. With no current row the value is an invalid QVariant.
        if (rowOverride_) return rowOverride_[f->fieldNo_];
        if (state_ == dsEdit || state_ == dsInsert) return editBuf_[size_t(f->fieldNo_)];
        const data::Cell* row = CurrentRow();
        return row ? *CurrentValue(row, f->fieldNo_) : QVariant();
    }
    if (f->calcSlot_ >= 0) return calcValues_[size_t(f->calcSlot_)];
    // A lookup value is fetched on each read, not stored. The keys come from this dataset's own
    // fields through Value, in the order keyFields_ names them, so "A; B" yields the values of A
    // and B. A key name without a field gives an empty value.
    if (f->fieldKind_ == fkLookup && f->lookupDataSet_ && f->lookupDataSet_->Active()) {
        QVariantList keys;
        for (const QString& k : f->keyFields_.split(u';', Qt::SkipEmptyParts)) {
            TField* kf = FindField(k.trimmed());
            if (!kf) return {};
            keys << kf->Value();
        }
        try {
            return f->lookupDataSet_->Lookup(f->lookupKeyFields_, keys, f->lookupResultField_);
        } catch (const EDatabaseError&) {
            // A database error in the lookup shows as an empty value; other exceptions still reach
            // the caller.
            return {};
        }
    }
    return {};
}

void TDataSet::SetFieldValue(TField* f, const QVariant& v)
{
    CheckActive();
    // Calculated slots may also be written in dsCalcFields, the state CalculateFields sets around
    // its handler. They do not set modified_, so such a write alone does not make CheckBrowseMode
    // post the record.
    if (f->calcSlot_ >= 0) {
        if (state_ != dsCalcFields && state_ != dsEdit && state_ != dsInsert)
            throw EDatabaseError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(DescribeSelf()));
        calcValues_[size_t(f->calcSlot_)] = v;
        return;
    }
    if (f->fieldNo_ < 0) throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(f->DisplayName()));
    if (state_ != dsEdit && state_ != dsInsert)
        throw EDatabaseError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(DescribeSelf()));
    if (f->readOnly_) throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(f->DisplayName()));
    editBuf_[size_t(f->fieldNo_)] = v;
    modified_ = true;
    // Calculated values are refreshed before the event goes out, so a control that reads them in
    // response sees results for the new value.
    CalculateFields();
    DataEvent(deFieldChange, f);
}

void TDataSet::CalculateFields()
{
    if (calcValues_.empty() || !Active()) return;
    // Cleared first, so a slot the handler leaves unset does not keep the previous record's value.
    std::fill(calcValues_.begin(), calcValues_.end(), QVariant());
    if (!OnCalcFields.HasCode() || (!CurrentRow() && state_ != dsInsert && state_ != dsEdit)) return;
    TDataSetState saved = state_;
    // Handlers read the record being edited, so the buffer stays in place.
    bool editing = saved == dsEdit || saved == dsInsert;
    // Assigned directly rather than through SetState, so that sources get no deUpdateState for
    // this passing state. While it lasts, SetFieldValue refuses data fields.
    if (!editing) state_ = dsCalcFields;
    try {
        DoEvent(OnCalcFields);
    } catch (...) {
        state_ = saved;
        throw;
    }
    state_ = saved;
}

// ----- editing ----------------------------------------------------------------------------------

bool TDataSet::UpdatesPending() const
{
    // An edit that was opened but not changed does not count. Nor does a log whose changes cancel
    // out, such as a row inserted and then deleted.
    if ((state_ == dsEdit || state_ == dsInsert) && modified_) return true;
    return !cache_.empty() && !NetChanges().empty();
}

// ----- cached updates ---------------------------------------------------------------------------

void TDataSet::LogChange(CachedChange::Kind kind, data::Cell* row, Row kept, size_t at)
{
    cache_.push_back(CachedChange{kind, row, std::move(kept), at});
}

void TDataSet::ForgetUpdates()
{
    // Only a Deleted entry owns its row, which has left rows_ by then. Rows of the other kinds are
    // still in rows_, or have a Deleted entry of their own that frees them once.
    for (const CachedChange& c : cache_)
        if (c.kind == CachedChange::Deleted) FreeRow(c.row);
    cache_.clear();
}

// Folds the log to one entry per row, in order of first change. For the log modify A, insert B,
// modify A, delete B, the result is A alone, with the values from before its first edit. Rows are
// told apart by address, which works because a deleted row stays allocated while it is logged. The
// kept pointers refer into cache_ and die with it.
std::vector<TDataSet::NetChange> TDataSet::NetChanges() const
{
    std::vector<NetChange> out;
    if (cache_.empty()) return out;
    std::unordered_map<const data::Cell*, size_t> index;
    for (const CachedChange& c : cache_) {
        auto [it, fresh] = index.try_emplace(c.row, out.size());
        if (fresh) {
            // The first change of a row tells what it was: read (its values before
            // the edit, or the deleted row untouched) or inserted.
            const QVariant* kept = c.kind == CachedChange::Modified ? c.kept.get() : nullptr;
            out.push_back(NetChange{c.row, kept, c.kind == CachedChange::Inserted, false});
        }
        if (c.kind == CachedChange::Deleted) out[it->second].deleted = true;
    }
    // A row inserted and deleted again never reaches the source.
    out.erase(std::remove_if(out.begin(), out.end(), [](const NetChange& n) { return n.inserted && n.deleted; }), out.end());
    return out;
}

void TDataSet::SetCachedUpdates(bool c)
{
    if (c == cachedUpdates_) return;
    // Switching the mode off undoes the logged changes rather than writing them. A caller that
    // wants them stored has to call ApplyUpdates first.
    if (!c) CancelUpdates();
    cachedUpdates_ = c;
}

void TDataSet::ApplyUpdates()
{
    if (!Active()) return;
    // Posts an open, modified record first, so that its change is in the log before the net
    // changes are taken.
    CheckBrowseMode();
    const std::vector<NetChange> changes = NetChanges();
    if (changes.empty()) {
        // The log may still hold rows inserted and deleted again; they are released here although
        // there is nothing to write.
        ForgetUpdates();
        return;
    }
    // An insert takes the keys the source generates; a failed apply takes them back.
    std::vector<std::pair<data::Cell*, std::vector<QVariant>>> inserted;
    for (const NetChange& c : changes)
        if (c.inserted) inserted.emplace_back(c.row, store_.Values(c.row));
    StartApplyUpdates();
    try {
        for (const NetChange& c : changes) {
            // A deleted row that was not edited before keeps its cells as read.
            if (c.deleted) {
                // The source still holds the values from before any cached edit, so those identify
                // the row to remove. The temporary vector lives until the call returns, which
                // keeps its data pointer valid.
                RemoveRow(c.kept ? c.kept : store_.Values(c.row).data());
                continue;
            }
            // The writer may fill in what the source generated (keys, defaults).
            std::vector<QVariant> values = store_.Values(c.row);
            // A null first argument means insert; otherwise it carries the values the source knows
            // the row by. The second is a scratch copy, stored back only once the write has
            // succeeded.
            WriteRow(c.inserted ? nullptr : c.kept, values.data());
            StoreRow(c.row, values.data());
        }
        EndApplyUpdates(true);
    } catch (...) {
        for (auto& [row, values] : inserted) StoreRow(row, values.data());
        try {
            // A second failure while closing the batch is swallowed, so the caller gets the error
            // that caused it. The log is left as it was, so the updates can be applied again or
            // cancelled.
            EndApplyUpdates(false);
        } catch (...) {
        }
        throw;
    }
    ForgetUpdates();
    CalculateFields();
    DataEvent(deDataSetChange);
}

// Only drops the log: the rows keep their present values and can no longer be undone by
// CancelUpdates. ApplyUpdates already empties the log when it succeeds.
void TDataSet::CommitUpdates() { ForgetUpdates(); }

void TDataSet::CancelUpdates()
{
    if (cache_.empty()) return;
    if (!Active()) {
        cache_.clear();
        return;
    }
    if (state_ == dsEdit || state_ == dsInsert) Cancel();
    // Used below only for comparing addresses, since undoing an insert may free this very row.
    const data::Cell* current = CurrentRow();
    // Undone last first, each step finds the rows as it left them.
    for (auto it = cache_.rbegin(); it != cache_.rend(); ++it) {
        switch (it->kind) {
        case CachedChange::Modified:
            StoreRow(it->row, it->kept.get());
            break;
        case CachedChange::Inserted: {
            size_t at = it->at;
            // The logged index is tried first and the whole list searched only when the row is no
            // longer there.
            if (at >= rows_.size() || rows_[at] != it->row) {
                at = 0;
                while (at < rows_.size() && rows_[at] != it->row) ++at;
            }
            if (at < rows_.size()) {
                rows_.erase(rows_.begin() + std::ptrdiff_t(at));
                FreeRow(it->row);
            }
            break;
        }
        case CachedChange::Deleted:
            // Reverse order makes the logged indexes fit. From A B C, deleting B and then C logs
            // index 1 twice; undoing puts C back at 1, then B at 1, which gives A B C again.
            rows_.insert(rows_.begin() + std::ptrdiff_t(std::min(it->at, rows_.size())), it->row);
            break;
        }
    }
    cache_.clear();
    // The view holds indexes into rows_, and the steps above shifted them, so it is rebuilt from
    // scratch.
    if (view_) {
        auto view = std::make_unique<std::vector<uint32_t>>();
        for (size_t i = 0; i < rows_.size(); ++i)
            if (MatchesPosted(rows_[i])) view->push_back(uint32_t(i));
        view_ = std::move(view);
    }
    // The record stays on its row; an inserted row that went takes it to its neighbour.
    const size_t n = VisibleCount();
    size_t target = std::min(pos_, n ? n - 1 : 0);
    for (size_t i = FirstKept(); i < n; ++i)
        if (rows_[RowIndex(i)] == current) {
            target = i;
            break;
        }
    pos_ = std::max(target, FirstKept());
    bof_ = n == 0;
    eof_ = n == 0;
    CalculateFields();
    DataEvent(deDataSetChange);
}

void TDataSet::CheckCanModify() const
{
    if (!CanModify()) throw EDatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(DescribeSelf()));
}

void TDataSet::SetState(TDataSetState s)
{
    if (state_ == s) return;
    // The state changes before the event, so sources that ask for it while handling the event see
    // the new one.
    state_ = s;
    DataEvent(deUpdateState);
}

// Fills the buffer before switching state, because FieldValueSlow reads editBuf_ as soon as the
// state is dsEdit or dsInsert, and SetState notifies sources at once. An edit needs a current row,
// which Edit checks beforehand; insertAt matters only for inserts.
void TDataSet::BeginChange(TDataSetState target, size_t insertAt)
{
    if (target == dsInsert) {
        editBuf_.assign(size_t(width_), QVariant());
        insertAt_ = insertAt;
    } else {
        editBuf_ = store_.Values(CurrentRow());
    }
    modified_ = false;
    SetState(target);
}

void TDataSet::Edit()
{
    if (state_ == dsEdit || state_ == dsInsert) return;
    CheckActive();
    CheckCanModify();
    if (!CurrentRow()) { Insert(); return; }
    // Nothing has changed yet at this point, so a handler that throws stops the edit and leaves
    // the dataset in its former state.
    DoEvent(BeforeEdit);
    BeginChange(dsEdit, 0);
    CalculateFields();
    DataEvent(deRecordChange);
    DoEvent(AfterEdit);
}

void TDataSet::Insert()
{
    CheckBrowseMode();
    CheckActive();
    CheckCanModify();
    DoEvent(BeforeInsert);
    DoEvent(BeforeScroll);
    // The new row will go in front of the current one; RowIndex turns the visible position into an
    // index into rows_. Without a current row the rest is fetched first, so that the index is the
    // real end.
    size_t at = CurrentRow() ? RowIndex(pos_) : rows_.size();
    if (!CurrentRow()) FetchAll(), at = rows_.size();
    BeginChange(dsInsert, at);
    try {
        // The handler runs in dsInsert and can fill in defaults. Setting a data field there sets
        // modified_, so CheckBrowseMode would then post the record instead of dropping it.
        DoEvent(OnNewRecord);
    } catch (...) {
        Cancel();
        throw;
    }
    CalculateFields();
    DataEvent(deDataSetChange);
    DoEvent(AfterInsert);
    DoEvent(AfterScroll);
}

void TDataSet::Append()
{
    CheckBrowseMode();
    CheckActive();
    CheckCanModify();
    DoEvent(BeforeInsert);
    DoEvent(BeforeScroll);
    if (uniDirectional_ && !view_) {
        // One way: the rows not read yet are skipped, and of those held only
        // the current one stays, for a cancel to come back to.
        if (!sourceDone_) {
            sourceDone_ = true;
            CloseSource();
        }
        // With cached updates the rows stay, since the log refers to them by address.
        if (rows_.size() > 1 && !cachedUpdates_) DropFront(rows_.size() - 1);
    } else {
        FetchAll();
    }
    BeginChange(dsInsert, rows_.size());
    // One past the last visible row. Cancel recognises this position and steps back to the last
    // row.
    pos_ = VisibleCount();
    try {
        DoEvent(OnNewRecord);
    } catch (...) {
        Cancel();
        throw;
    }
    CalculateFields();
    DataEvent(deDataSetChange);
    DoEvent(AfterInsert);
    DoEvent(AfterScroll);
}

bool TDataSet::MatchesPosted(const data::Cell* row)
{
    // The row is written already: when the filter cannot be computed for it, it stays in sight.
    try {
        return Matches(row);
    } catch (...) {
        return true;
    }
}

void TDataSet::Post()
{
    CheckActive();
    if (state_ != dsEdit && state_ != dsInsert) return;
    // Sent while the buffer is still open, so whatever sources or the BeforePost handler write
    // into fields is covered by the required check below. It goes out even while controls are
    // disabled.
    DataEvent(deUpdateRecord);
    DoEvent(BeforePost);
    for (TField* f : fields_.list_)
        if (f->required_ && f->fieldNo_ >= 0 && f->fieldKind_ == fkData && !f->readOnly_) {
            const QVariant& v = editBuf_[size_t(f->fieldNo_)];
            // An auto-increment field may be empty here, as its value can come from the source
            // during the write.
            if ((!v.isValid() || v.isNull()) && f->DataType() != ftAutoInc)
                throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->DisplayName()));
        }
    if (state_ == dsEdit) {
        data::Cell* row = CurrentRow();
        if (modified_ && cachedUpdates_) {
            Row before(new QVariant[size_t(std::max(width_, 1))]);
            // The old values are copied before StoreRow overwrites them; CancelUpdates restores
            // the row from this copy.
            store_.ValuesInto(row, before.get());
            LogChange(CachedChange::Modified, row, std::move(before), 0);
        } else if (modified_) {
            const std::vector<QVariant> old = store_.Values(row);
            WriteRow(old.data(), editBuf_.data());  // throws: the edit stays open
        }
        StoreRow(row, editBuf_.data());
        // The edited row may no longer pass the filter. It then leaves the view but stays in
        // rows_, and pos_ falls on the next visible row, or on the one before if it was last.
        if (view_ && !MatchesPosted(row)) {
            view_->erase(view_->begin() + std::ptrdiff_t(pos_));
            if (pos_ >= view_->size() && pos_ > 0) --pos_;
        }
    } else {
        // Written before a row is allocated, so a failed write leaves rows_ untouched and the
        // insert open.
        if (!cachedUpdates_) WriteRow(nullptr, editBuf_.data());
        data::Cell* row = NewRow();
        StoreRow(row, editBuf_.data());
        size_t at = std::min(insertAt_, rows_.size());
        bool visible = !view_ || MatchesPosted(row);
        if (cachedUpdates_) LogChange(CachedChange::Inserted, row, nullptr, at);
        rows_.insert(rows_.begin() + std::ptrdiff_t(at), row);
        if (view_) {
            size_t vpos = view_->size();
            // Indexes at or after the insertion point move up by one, and the first of them marks
            // the new row's place in the view. With view 0, 2, 5 and at = 2, vpos is 1 and the
            // view becomes 0, 3, 6, then 0, 2, 3, 6 if the row is visible.
            for (size_t i = 0; i < view_->size(); ++i) {
                if ((*view_)[i] >= at) {
                    if (vpos == view_->size()) vpos = i;
                    ++(*view_)[i];
                }
            }
            if (visible) view_->insert(view_->begin() + std::ptrdiff_t(vpos), uint32_t(at));
            pos_ = visible ? vpos : std::min(pos_, view_->empty() ? 0 : view_->size() - 1);
        } else pos_ = rowBase_ + at;
    }
    editBuf_.clear();
    modified_ = false;
    bof_ = false;
    eof_ = VisibleCount() == 0;
    SetState(dsBrowse);
    DropPassedRows();
    CalculateFields();
    DataEvent(deDataSetChange);
    DoEvent(AfterPost);
}

void TDataSet::Cancel()
{
    if (state_ != dsEdit && state_ != dsInsert) return;
    DoEvent(BeforeCancel);
    bool wasInsert = state_ == dsInsert;
    editBuf_.clear();
    modified_ = false;
    SetState(dsBrowse);
    // Only an insert can leave pos_ past the end. After an Append to five rows pos_ is 5, and
    // cancelling brings it to 4.
    if (wasInsert && pos_ >= VisibleCount()) {
        size_t n = VisibleCount();
        pos_ = n ? n - 1 : 0;
        eof_ = n == 0;
    }
    CalculateFields();
    DataEvent(deDataSetChange);
    DoEvent(AfterCancel);
}

void TDataSet::Delete()
{
    CheckActive();
    // A record being inserted is not in rows_ yet, so deleting it just means discarding the
    // buffer.
    if (state_ == dsInsert) { Cancel(); return; }
    CheckCanModify();
    if (state_ == dsEdit) Cancel();
    data::Cell* row = CurrentRow();
    if (!row) throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(DescribeSelf()));
    DoEvent(BeforeDelete);
    DoEvent(BeforeScroll);
    size_t at = RowIndex(pos_);
    if (cachedUpdates_) LogChange(CachedChange::Deleted, row, nullptr, at);  // kept for a cancel
    else RemoveRow(store_.Values(row).data());  // throws: nothing changes
    rows_.erase(rows_.begin() + std::ptrdiff_t(at));
    // With cached updates the log now owns the row, and ForgetUpdates frees it or CancelUpdates
    // puts it back.
    if (!cachedUpdates_) FreeRow(row);
    if (view_) {
        // The view loses its entry, and later rows move down by one. With view 1, 3, 6 and row 3
        // deleted, it becomes 1, 6 and then 1, 5.
        view_->erase(view_->begin() + std::ptrdiff_t(pos_));
        for (uint32_t& i : *view_)
            if (i > at) --i;
    }
    EnsureVisible(pos_);
    size_t n = VisibleCount();
    if (pos_ >= n) pos_ = n ? n - 1 : 0;
    eof_ = n == 0 || (sourceDone_ && pos_ + 1 >= n && false);
    bof_ = n == 0;
    CalculateFields();
    DataEvent(deDataSetChange);
    DoEvent(AfterDelete);
    DoEvent(AfterScroll);
}

// Settles an open record before another operation: a changed one is posted, an untouched one
// cancelled. Post may throw, which also stops the operation that called this.
void TDataSet::CheckBrowseMode()
{
    if (!Active()) return;
    DataEvent(deCheckBrowseMode);
    if (state_ == dsEdit || state_ == dsInsert) {
        if (modified_) Post();
        else Cancel();
    }
}

// ----- notifications ------------------------------------------------------------------------

void TDataSet::EnableControls()
{
    // Disabling nests, and a surplus enable is ignored. Only the call that brings the count to
    // zero sends an event, a single deDataSetChange standing for all those held back.
    if (disableCount_ == 0) return;
    if (--disableCount_ == 0 && changedWhileDisabled_) {
        changedWhileDisabled_ = false;
        DataEvent(deDataSetChange);
    }
}

void TDataSet::DataEvent(TDataEvent event, TField* field)
{
    // These three pass even while controls are disabled, because they keep the state in step and
    // let sources hand over pending input before a post; the others are merely remembered.
    if (disableCount_ > 0 && event != deUpdateState && event != deCheckBrowseMode && event != deUpdateRecord) {
        changedWhileDisabled_ = true;
        return;
    }
    if (sources_.empty()) return;
    // Iterates over a copy, since a source may attach or detach itself while handling the event,
    // which would invalidate iterators into sources_.
    for (TDataSource* s : std::vector<TDataSource*>(sources_)) s->DataEvent(event, field);
}

void TDataSet::AttachSource(TDataSource* s)
{
    // A source listed twice would get each event twice.
    if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}

void TDataSet::DetachSource(TDataSource* s) { sources_.erase(std::remove(sources_.begin(), sources_.end(), s), sources_.end()); }
