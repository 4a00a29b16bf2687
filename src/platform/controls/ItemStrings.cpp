/*
 * Holds the items and reports each change of text, order or count to the host, after the list has
 * been altered. While an update is open the single reports are held back, and closing it sends one
 * ItemsReset. Sorting compares text without regard to case, in Put, Add and SetSorted alike.
 */
#include "ItemStrings.h"

#include <algorithm>

VCL_DEFINE_CLASS_IMPL(TItemStrings, TStrings::StaticClass(), nullptr, NoProperties<TItemStrings>)

TItemStrings::Item& TItemStrings::item(int index)
{
    // The next line indexes without a test of its own, so Error has to leave by exception.
    if (index < 0 || index >= Count()) Error(QStringLiteral("List index out of bounds (%1)"), index);
    return items_[size_t(index)];
}

const TItemStrings::Item& TItemStrings::item(int index) const
{
    if (index < 0 || index >= Count()) Error(QStringLiteral("List index out of bounds (%1)"), index);
    return items_[size_t(index)];
}

void TItemStrings::notify(void (Host::*fn)(int), int index)
{
    if (host_ && !Updating()) (host_->*fn)(index);
}

QString TItemStrings::Get(int index) const { return item(index).s; }
TObject* TItemStrings::GetObject(int index) const { return item(index).obj; }
void TItemStrings::PutObject(int index, TObject* obj) { item(index).obj = obj; }

void TItemStrings::Put(int index, const QString& s)
{
    item(index).s = s;
    // The item is taken out first because the search needs the rest in order. With a, c, e,
    // putting d at 0 leaves c, e and inserts at 1; the host hears deleted 0, then inserted 1.
    if (sorted_) {
        // The changed item moves to its place in the order.
        Item moved = items_[size_t(index)];
        items_.erase(items_.begin() + index);
        notify(&Host::ItemDeleted, index);
        auto at = std::upper_bound(items_.begin(), items_.end(), moved.s, [](const QString& a, const Item& b) {
            return a.compare(b.s, Qt::CaseInsensitive) < 0;
        });
        // Worked out before the insert, which makes the iterator invalid.
        int i = int(at - items_.begin());
        items_.insert(at, moved);
        notify(&Host::ItemInserted, i);
        return;
    }
    notify(&Host::ItemChanged, index);
}

void TItemStrings::Insert(int index, const QString& s)
{
    // An index equal to Count appends. Insert does not look for the sorted place; Add does that
    // and passes it in.
    if (index < 0 || index > Count()) Error(QStringLiteral("List index out of bounds (%1)"), index);
    items_.insert(items_.begin() + index, Item{s});
    notify(&Host::ItemInserted, index);
}

int TItemStrings::Add(const QString& s)
{
    int i = Count();
    if (sorted_) {
        // The upper bound puts a new item behind those that compare equal.
        auto at = std::upper_bound(items_.begin(), items_.end(), s, [](const QString& a, const Item& b) {
            return a.compare(b.s, Qt::CaseInsensitive) < 0;
        });
        i = int(at - items_.begin());
    }
    Insert(i, s);
    return i;
}

void TItemStrings::Delete(int index)
{
    // Called for its range check only.
    item(index);
    items_.erase(items_.begin() + index);
    notify(&Host::ItemDeleted, index);
}

void TItemStrings::Clear()
{
    if (items_.empty()) return;
    items_.clear();
    if (host_ && !Updating()) host_->ItemsReset();
}

void TItemStrings::Exchange(int a, int b)
{
    // Whole items change places, with object, state and enabled flag.
    std::swap(item(a), item(b));
    notify(&Host::ItemChanged, a);
    notify(&Host::ItemChanged, b);
}

void TItemStrings::SetSorted(bool v)
{
    if (v == sorted_) return;
    sorted_ = v;
    // Switching sorting off leaves the items in their present order.
    if (!v) return;
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Item& a, const Item& b) { return a.s.compare(b.s, Qt::CaseInsensitive) < 0; });
    if (host_ && !Updating()) host_->ItemsReset();
}

void TItemStrings::SetUpdateState(bool updating)
{
    if (!updating && host_) host_->ItemsReset();
}
