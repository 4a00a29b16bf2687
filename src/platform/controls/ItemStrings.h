#pragma once
// The item lists of list and combo boxes: a string list whose items live here
// (with the per-item data a check list needs) and whose every change is passed
// to the control so its widget follows item by item.
#include "platform/rtti/Strings.h"

#include <vector>

class TItemStrings : public TStrings {
    VCL_DECLARE_CLASS(TItemStrings)
public:
    // What the owning control hears; nothing while an update is open, then one reset.
    struct Host {
        virtual ~Host() = default;
        virtual void ItemInserted(int index) = 0;
        virtual void ItemDeleted(int index) = 0;
        virtual void ItemChanged(int index) = 0;
        virtual void ItemsReset() = 0;
    };
    explicit TItemStrings(Host* host) : host_(host) {}

    int Count() const override { return int(items_.size()); }
    QString Get(int index) const override;
    void Put(int index, const QString& s) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* obj) override;
    void Insert(int index, const QString& s) override;
    void Delete(int index) override;
    void Clear() override;
    int Add(const QString& s) override;
    void Exchange(int a, int b) override;

    // Sorted lists keep their items in case-insensitive order; Add places a new one.
    bool Sorted() const { return sorted_; }
    void SetSorted(bool v);

    // Per-item values a check list box keeps (check state, enabled).
    int State(int index) const { return item(index).state; }
    void SetState(int index, int state) { item(index).state = state; }
    bool ItemEnabled(int index) const { return item(index).enabled; }
    void SetItemEnabled(int index, bool v) { item(index).enabled = v; }

protected:
    void SetUpdateState(bool updating) override;

private:
    struct Item {
        QString s;
        TObject* obj = nullptr;
        int state = 0;
        bool enabled = true;
    };
    Item& item(int index);
    const Item& item(int index) const;
    void notify(void (Host::*fn)(int), int index);
    Host* host_;
    std::vector<Item> items_;
    bool sorted_ = false;
};
