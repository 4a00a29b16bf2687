/*
 * Membership is recorded on both sides: the list holds item pointers and each item points back at
 * its collection. InsertItem and RemoveItem change the two ends together, so adding, moving
 * between collections and destroying all pass through them. Deleting an item is what takes it off
 * the list, and Clear and Delete rely on that. Changes end in TCollection::Changed, which calls
 * OnUpdate unless an update is open.
 */
#include "Collection.h"
#include "PropAccess.h"

#include <algorithm>

VCL_DEFINE_CLASS(TCollectionItem, TPersistent, NoProperties<TCollectionItem>)
VCL_DEFINE_CLASS(TCollection, TPersistent, NoProperties<TCollection>)

TCollectionItem::~TCollectionItem()
{
    if (collection_) collection_->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* c)
{
    if (c == collection_) return;
    if (collection_) collection_->RemoveItem(this);
    if (c) c->InsertItem(this);
}

int TCollectionItem::Index() const
{
    if (!collection_) return -1;
    auto& v = collection_->items_;
    return int(std::find(v.begin(), v.end(), this) - v.begin());
}

void TCollectionItem::SetIndex(int index)
{
    int cur = Index();
    // An index out of range is ignored, not clamped, so the item stays where it is.
    if (cur < 0 || index == cur || index < 0 || index >= collection_->Count()) return;
    auto& v = collection_->items_;
    // The index is the final position. In A B C D, moving A to 2 first leaves B C D, then inserts
    // before D and gives B C A D.
    v.erase(v.begin() + cur);
    v.insert(v.begin() + index, this);
    Changed(true);
}

QString TCollectionItem::DisplayName() const { return ClassName(); }

TPersistent* TCollectionItem::GetOwner() const { return collection_; }

QString TCollectionItem::GetNamePath() const
{
    if (!collection_) return ClassName();
    // An owner path "Grid1" and property name "Columns" make the third item "Grid1.Columns[2]".
    return QStringLiteral("%1[%2]").arg(collection_->GetNamePath()).arg(Index());
}

void TCollectionItem::Assign(TPersistent* source)
{
    if (source && source->ClassType() == ClassType()) {
        rtti::CopyProperties(this, source);
        return;
    }
    TPersistent::Assign(source);
}

void TCollectionItem::Changed(bool allItems)
{
    if (collection_) collection_->Changed(allItems ? nullptr : this);
}

TCollection::TCollection(const ::ClassInfo* itemClass, TPersistent* owner) : itemClass_(itemClass), owner_(owner) {}

TCollection::~TCollection()
{
    updateCount_ = 1;  // no change notices while going
    Clear();
}

TCollectionItem* TCollection::Items(int index) const
{
    if (index < 0 || index >= Count()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return items_[size_t(index)];
}

TCollectionItem* TCollection::Add()
{
    auto* item = static_cast<TCollectionItem*>(itemClass_->Create(nullptr));
    InsertItem(item);
    return item;
}

TCollectionItem* TCollection::Insert(int index)
{
    // The item is appended first, so a bad index leaves it at the end.
    TCollectionItem* item = Add();
    item->SetIndex(index);
    return item;
}

void TCollection::Delete(int index) { delete Items(index); }

void TCollection::Clear()
{
    if (items_.empty()) return;
    // Each delete erases the item through its destructor, which ends the loop. The open update
    // folds the removals into one notice. From the destructor the count goes 1, 2, 1, so none is
    // sent.
    BeginUpdate();
    while (!items_.empty()) delete items_.back();
    EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int id) const
{
    for (TCollectionItem* i : items_)
        if (i->id_ == id) return i;
    return nullptr;
}

QString TCollection::GetNamePath() const
{
    if (!owner_ || propName_.isEmpty()) return ClassName();
    QString o = owner_->GetNamePath();
    return o.isEmpty() ? propName_ : o + u'.' + propName_;
}

void TCollection::Assign(TPersistent* source)
{
    if (auto* c = As<TCollection>(source)) {
        // Without this check Clear would delete the very items about to be copied.
        if (c == this) return;
        BeginUpdate();
        Clear();
        for (TCollectionItem* i : c->items_) Add()->Assign(i);
        EndUpdate();
        return;
    }
    TPersistent::Assign(source);
}

void TCollection::InsertItem(TCollectionItem* item)
{
    // Checked before anything is stored, so a refused item leaves the list unchanged.
    if (!item->InheritsFrom(itemClass_))
        throw EListError(QStringLiteral("%1 is not a %2").arg(item->ClassName(), itemClass_->Name()));
    items_.push_back(item);
    item->collection_ = this;
    // Ids only count up within a collection, so an id survives reordering while Index() does not.
    item->id_ = nextId_++;
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* item)
{
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it != items_.end()) items_.erase(it);
    item->collection_ = nullptr;
    Changed();
}

void TCollection::Changed(TCollectionItem* item)
{
    if (updateCount_ == 0 && OnUpdate) OnUpdate(item);
}
