// Data sources and data links: how datasets tell controls about changes.
#include "DB.h"

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

// Each SetDataSource(nullptr) removes the link from links_ through RemoveLink, so the loop needs
// its own copy of the list.
TDataSource::~TDataSource()
{
    for (TDataLink* l : std::vector<TDataLink*>(links_)) l->SetDataSource(nullptr);
    if (dataSet_) dataSet_->DetachSource(this);
}

// Links are released before the dataset, so the events raised by SetDataSet(nullptr) no longer
// reach them.
void TDataSource::BeforeDestruction()
{
    for (TDataLink* l : std::vector<TDataLink*>(links_)) l->SetDataSource(nullptr);
    SetDataSet(nullptr);
    TComponent::BeforeDestruction();
}

void TDataSource::SetDataSet(TDataSet* ds)
{
    if (ds == dataSet_) return;
    if (dataSet_) dataSet_->DetachSource(this);
    SetReference(dataSet_, ds);
    if (dataSet_) dataSet_->AttachSource(this);
    // The state event comes first: it lets links refresh active_, and a link that is still
    // inactive would ignore the deDataSetChange that follows.
    DataEvent(deUpdateState, nullptr);
    DataEvent(deDataSetChange, nullptr);
}

void TDataSource::SetEnabled(bool e)
{
    if (e == enabled_) return;
    enabled_ = e;
    // When disabling, only this state event gets through; DataEvent drops the next one at its
    // enabled_ test.
    DataEvent(deUpdateState, nullptr);
    DataEvent(deDataSetChange, nullptr);
}

void TDataSource::Edit()
{
    // Starts an edit only from browse state and only with autoEdit_ on; otherwise the request is
    // silently ignored.
    if (autoEdit_ && dataSet_ && State() == dsBrowse) dataSet_->Edit();
}

void TDataSource::Notification(TComponent* c, TOperation op)
{
    // The pointer is cleared before deUpdateState goes out, so listeners no longer find the
    // dataset that is being removed.
    if (op == opRemove && c == dataSet_) {
        dataSet_->DetachSource(this);
        dataSet_ = nullptr;
        DataEvent(deUpdateState, nullptr);
        return;
    }
    TComponent::Notification(c, op);
}

void TDataSource::AddLink(TDataLink* l)
{
    if (std::find(links_.begin(), links_.end(), l) == links_.end()) links_.push_back(l);
}

void TDataSource::RemoveLink(TDataLink* l) { links_.erase(std::remove(links_.begin(), links_.end(), l), links_.end()); }

void TDataSource::DataEvent(TDataEvent event, TField* field)
{
    // State events are handled ahead of the enabled_ test, so a disabled source still reports
    // them. Repeats are filtered through lastState_: going from dsBrowse to dsEdit is passed on
    // once.
    if (event == deUpdateState) {
        TDataSetState s = State();
        if (s != lastState_) {
            // Stored before notifying, so a nested state event raised by a handler is compared
            // with the new state.
            lastState_ = s;
            for (TDataLink* l : std::vector<TDataLink*>(links_)) l->DataEvent(deUpdateState, nullptr);
            if (OnStateChange.HasCode()) {
                QVariantList args{QVariant::fromValue<TObject*>(this)};
                OnStateChange.Invoke(args);
            }
        }
        return;
    }
    if (!enabled_) return;
    // Links run before the source's own handlers, so on deUpdateRecord they have written their
    // data by the time OnUpdateData fires.
    for (TDataLink* l : std::vector<TDataLink*>(links_)) l->DataEvent(event, field);
    bool dataChange = event == deFieldChange || event == deRecordChange || event == deDataSetChange
        || event == deDataSetScroll || event == deLayoutChange;
    if (dataChange && OnDataChange.HasCode()) {
        QVariantList args{QVariant::fromValue<TObject*>(this), QVariant::fromValue<TObject*>(field)};
        OnDataChange.Invoke(args);
    }
    if (event == deUpdateRecord && OnUpdateData.HasCode()) {
        QVariantList args{QVariant::fromValue<TObject*>(this)};
        OnUpdateData.Invoke(args);
    }
}

// ----- data links ------------------------------------------------------------------------------

TDataLink::~TDataLink()
{
    if (dataSource_) dataSource_->RemoveLink(this);
}

// Registers with the new source before raising deUpdateState, which makes the link compare its
// cached active_ and editing_ flags with that source.
void TDataLink::SetDataSource(TDataSource* s)
{
    if (s == dataSource_) return;
    if (dataSource_) dataSource_->RemoveLink(this);
    dataSource_ = s;
    if (s) s->AddLink(this);
    DataEvent(deUpdateState, nullptr);
}

bool TDataLink::Active() const { return dataSource_ && dataSource_->State() != dsInactive; }

bool TDataLink::Editing() const
{
    TDataSetState s = dataSource_ ? dataSource_->State() : dsInactive;
    return s == dsEdit || s == dsInsert;
}

// The result is the state after the request, not proof that this call started the edit, so callers
// should test it before changing data.
bool TDataLink::Edit()
{
    if (!readOnly_ && dataSource_) dataSource_->Edit();
    return Editing();
}

void TDataLink::UpdateRecord()
{
    // While the link writes its own data, updating_ keeps DataEvent from echoing the resulting
    // field change back through RecordChanged. It must be reset on an exception too, or the link
    // would stay deaf to later changes.
    updating_ = true;
    try {
        UpdateData();
    } catch (...) {
        updating_ = false;
        throw;
    }
    updating_ = false;
}

void TDataLink::DataEvent(TDataEvent event, TField* field)
{
    if (event == deUpdateState) {
        bool a = Active();
        // Callbacks fire only when a cached flag really changes. Activity is settled before
        // editing, so EditingChanged runs with active_ already current.
        if (a != active_) {
            active_ = a;
            ActiveChanged();
        }
        // A read-only link never counts as editing here, even while its dataset is being edited.
        bool e = Editing() && !readOnly_;
        if (e != editing_) {
            editing_ = e;
            EditingChanged();
        }
        return;
    }
    if (!active_) return;
    switch (event) {
    case deFieldChange: case deRecordChange:
        if (!updating_) RecordChanged(field);
        break;
    case deDataSetChange: DataSetChanged(); break;
    case deDataSetScroll: DataSetScrolled(0); break;
    case deLayoutChange: case deFieldListChange: LayoutChanged(); break;
    case deUpdateRecord: UpdateRecord(); break;
    case deCheckBrowseMode: CheckBrowseMode(); break;
    default: break;
    }
}

void TFieldDataLink::SetFieldName(const QString& n)
{
    fieldName_ = n;
    UpdateField();
}

// Looks the field up again by name; an inactive link or empty name gives null. OnActiveChange
// fires only when the field pointer differs, but OnDataChange fires each time so the shown value
// is refreshed.
void TFieldDataLink::UpdateField()
{
    TField* f = Active() && !fieldName_.isEmpty() ? DataSet()->FindField(fieldName_) : nullptr;
    if (f != field_) {
        field_ = f;
        if (OnActiveChange) OnActiveChange();
    }
    if (OnDataChange) OnDataChange();
}

void TFieldDataLink::ActiveChanged() { UpdateField(); }
// A layout change may affect which field the name finds, so the cached pointer is looked up again.
void TFieldDataLink::LayoutChanged() { UpdateField(); }
void TFieldDataLink::EditingChanged()
{
    if (OnEditingChange) OnEditingChange();
}
void TFieldDataLink::RecordChanged(TField* f)
{
    // A null field means the whole record changed, so it concerns this link as much as a change to
    // its own field.
    if ((!f || f == field_) && OnDataChange) OnDataChange();
}
void TFieldDataLink::UpdateData()
{
    if (OnUpdateData) OnUpdateData();
}
