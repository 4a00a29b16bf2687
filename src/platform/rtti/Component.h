#pragma once
// TComponent: a named object with an owner. The owner frees what it owns
// (last created first) and keeps names unique among its components; free
// notification clears references held by other components.
#include "Object.h"

#include <QHash>
#include <vector>

VCL_ENUM(TOperation, opInsert, opRemove)
VCL_ENUM(TComponentStateItem, csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor,
         csUpdating, csFixups, csFreeNotification, csInline, csDesignInstance)
VCL_SET(TComponentState, TComponentStateItem)

class TComponent : public TPersistent {
    VCL_DECLARE_CLASS(TComponent)
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    void BeforeDestruction() override;

    const QString& Name() const { return name_; }
    virtual void SetName(const QString& newName);  // throws EComponentError
    TComponent* Owner() const { return owner_; }
    int64_t Tag() const { return tag_; }
    void SetTag(int64_t tag) { tag_ = tag; }

    int ComponentCount() const { return int(components_.size()); }
    TComponent* Components(int index) const;
    const std::vector<TComponent*>& ComponentList() const { return components_; }
    int ComponentIndex() const;
    void SetComponentIndex(int index);
    TComponent* FindComponent(const QString& name) const;  // case-insensitive

    void InsertComponent(TComponent* component);  // takes ownership; checks the name
    void RemoveComponent(TComponent* component);  // gives it up, notifying the others
    void DestroyComponents();                     // frees every owned component, last first
    // Frees `list` (given in creation order), last first, as one batch: like
    // the components of an owner being destroyed, each tells only the
    // components that asked for its free notification, not every component
    // its owner holds, so freeing n of them costs n and not n squared.
    static void FreeAll(const std::vector<TComponent*>& list);

    // Ask to be told (Notification opRemove) when `component` is freed.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);
    // By default clears every published reference to a removed component.
    virtual void Notification(TComponent* component, TOperation operation);

    TComponentState ComponentState() const { return state_; }
    bool IsLoading() const { return state_.Contains(csLoading); }
    bool IsDestroying() const { return state_.Contains(csDestroying); }
    bool IsDesigning() const { return state_.Contains(csDesigning); }
    void SetDesigning(bool designing, bool setChildren = true);
    void SetInline(bool value);
    void SetDesignInstance(bool value);

    // Stream hooks.
    void BeginLoading();
    virtual void Loaded();  // after the whole tree has been read; ends loading
    void BeginWriting() { state_.Include(csWriting); }
    void EndWriting() { state_.Exclude(csWriting); }
    virtual void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root);
    virtual bool HasParent() const { return false; }
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual void SetParentComponent(TComponent*) {}
    virtual void SetChildOrder(TComponent*, int) {}
    // Where components nested inside this one in a stream go: their owner (nullptr: the
    // stream's root) and the component that becomes their parent.
    virtual TComponent* GetChildOwner() const { return nullptr; }
    virtual TComponent* GetChildParent() { return this; }

    TPersistent* GetOwner() const override { return owner_; }
    QString GetNamePath() const override { return name_; }

    // Keeps `field` pointing at `value` and registers for its free notification.
    template <class T>
    void SetReference(T*& field, T* value)
    {
        if (field == value) return;
        if (field) field->RemoveFreeNotification(this);
        field = value;
        if (value) value->FreeNotification(this);
    }

    static bool IsValidIdent(const QString& name);

protected:
    virtual void ValidateRename(TComponent* component, const QString& currentName, const QString& newName);
    virtual void Destroying();  // sets csDestroying on this and everything it owns

private:
    void Insert(TComponent* c);
    void Remove(TComponent* c);
    void ClearReferencesTo(TComponent* c);

    QString name_;
    TComponent* owner_ = nullptr;
    int64_t tag_ = 0;
    TComponentState state_;
    std::vector<TComponent*> components_;
    // Owned components by lower-case name: names are checked on every insert
    // and rename, and forms hold thousands of components.
    QHash<QString, TComponent*> byName_;
    std::vector<TComponent*> freeNotifies_;
    bool beforeDestructionDone_ = false;
    bool freedInBatch_ = false;
};

template <class T> T* FindComponentAs(const TComponent* owner, const QString& name)
{
    return As<T>(owner->FindComponent(name));
}
