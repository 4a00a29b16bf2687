/*
 * Declares a list that creates its items from run-time class information and reports changes
 * through one callback. An item joins through Add or Insert, or moves itself with SetCollection.
 * Both classes are friends because each must reach the other's private side of the link. Changes
 * made between BeginUpdate and EndUpdate are held back and announced once.
 */
#pragma once
// Collections: owned lists of items of one class (status bar panels, grid
// columns). Items are persistents whose published properties stream inside
// the collection's `item ... end` blocks.
#include "Object.h"

#include <functional>
#include <vector>

class TCollection;

class TCollectionItem : public TPersistent {
    VCL_DECLARE_CLASS(TCollectionItem)
public:
    TCollectionItem() = default;
    ~TCollectionItem() override;

    TCollection* Collection() const { return collection_; }
    void SetCollection(TCollection* c);
    int Index() const;
    void SetIndex(int index);
    int ID() const { return id_; }
    virtual QString DisplayName() const;
    TPersistent* GetOwner() const override;
    QString GetNamePath() const override;
    void Assign(TPersistent* source) override;  // copies the published properties

protected:
    void Changed(bool allItems = false);

private:
    friend class TCollection;
    TCollection* collection_ = nullptr;
    // Set by InsertItem from the collection's counter; leaving a collection does not reset it.
    int id_ = 0;
};

class TCollection : public TPersistent {
    VCL_DECLARE_CLASS(TCollection)
public:
    explicit TCollection(const ::ClassInfo* itemClass = TCollectionItem::StaticClass(), TPersistent* owner = nullptr);
    ~TCollection() override;

    const ::ClassInfo* ItemClass() const { return itemClass_; }
    int Count() const { return int(items_.size()); }
    TCollectionItem* Items(int index) const;
    // The index is checked by Items, but the cast is not, so T must match the real item class.
    template <class T> T* ItemAs(int index) const { return static_cast<T*>(Items(index)); }
    TCollectionItem* Add();
    TCollectionItem* Insert(int index);
    void Delete(int index);
    void Clear();
    TCollectionItem* FindItemID(int id) const;
    void BeginUpdate() { ++updateCount_; }
    // Updates nest: two begins and two ends count 1, 2, 1, 0, and only the last end notifies. A
    // surplus end does nothing.
    void EndUpdate() { if (updateCount_ > 0 && --updateCount_ == 0) Changed(); }

    TPersistent* GetOwner() const override { return owner_; }
    QString GetNamePath() const override;
    void SetPropName(const QString& name) { propName_ = name; }
    void Assign(TPersistent* source) override;

    // Told of any change; the owner repaints or relays it.
    std::function<void(TCollectionItem*)> OnUpdate;

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* item);
    void RemoveItem(TCollectionItem* item);
    void Changed(TCollectionItem* item = nullptr);
    const ::ClassInfo* itemClass_;
    // Used for name paths and GetOwner; the collection does not delete it.
    TPersistent* owner_;
    QString propName_;
    // Owned pointers: whatever is still listed is deleted by Clear.
    std::vector<TCollectionItem*> items_;
    int nextId_ = 0;
    int updateCount_ = 0;
};
