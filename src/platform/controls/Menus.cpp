/*
 * Keeps menus as a tree of items and builds Qt menus from it on demand. Each menu holds a hidden
 * root item whose sub-items are the top-level entries; BuildMenuBar and BuildQMenu walk down from
 * there, and BuildInto adds one item with everything below it. A triggered Qt action leads back to
 * Click on the item it was built from. The tree holds the state, so a change to an item shows in
 * Qt only after the next build.
 */
#include "Menus.h"
#include "ApplicationEvents.h"
#include "platform/rtti/PropAccess.h"

#include <QCursor>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

// The defaults given here match the member initialisers in the header; a property left out of a
// form file keeps the initialiser's value, so change both together.
VCL_DEFINE_CLASS(TMenuItem, TComponent, [](ClassBuilder<TMenuItem>& b) {
    b.Bool<&TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck>("AutoCheck", false);
    b.Str<&TMenuItem::Caption, &TMenuItem::SetCaption>("Caption");
    b.Bool<&TMenuItem::Checked, &TMenuItem::SetChecked>("Checked", false);
    b.Bool<&TMenuItem::Enabled, &TMenuItem::SetEnabled>("Enabled", true);
    b.Int<&TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex>("GroupIndex", 0);
    b.Str<&TMenuItem::hint, &TMenuItem::hint>("Hint");
    b.Int<&TMenuItem::imageIndex, &TMenuItem::imageIndex>("ImageIndex", -1);
    b.Bool<&TMenuItem::RadioItem, &TMenuItem::SetRadioItem>("RadioItem", false);
    b.Ord<&TMenuItem::ShortCut, &TMenuItem::SetShortCut>("ShortCut", rtti::TypeShortCut(), 0);
    b.Bool<&TMenuItem::Visible, &TMenuItem::SetVisible>("Visible", true);
    b.Event<&TMenuItem::OnClick>("OnClick");
})

VCL_DEFINE_ABSTRACT_CLASS(TMenu, TComponent, NoProperties<TMenu>)

VCL_DEFINE_CLASS(TMainMenu, TMenu, [](ClassBuilder<TMainMenu>& b) {
    b.Bool<&TMainMenu::autoMerge, &TMainMenu::autoMerge>("AutoMerge", false);
})

VCL_DEFINE_CLASS(TPopupMenu, TMenu, [](ClassBuilder<TPopupMenu>& b) {
    b.Enum<&TPopupMenu::alignment, &TPopupMenu::alignment>("Alignment", paLeft);
    b.Bool<&TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup>("AutoPopup", true);
    b.Event<&TPopupMenu::OnPopup>("OnPopup");
})

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

// Sub-items go first, while this item is still whole, and then it leaves its parent's list. Clear
// relies on that last step to make progress.
void TMenuItem::BeforeDestruction()
{
    Destroying();
    Clear();
    if (parent_) parent_->Remove(this);
    TComponent::BeforeDestruction();
}

TMenuItem* TMenuItem::Items(int index) const
{
    if (index < 0 || index >= Count()) throw EListError(QStringLiteral("Menu index out of range (%1)").arg(index));
    return items_[size_t(index)];
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

// A null item is ignored, and one that still has a parent must be removed from it first. The walk
// up from this item refuses the item itself and its ancestors, which would close a loop in the
// tree. The index is clamped: with three sub-items, 10 appends and -1 inserts at the front.
void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (!item) return;
    if (item->parent_) throw EInvalidOperation(QStringLiteral("Menu inserted twice"));
    for (TMenuItem* p = this; p; p = p->parent_)
        if (p == item) throw EInvalidOperation(QStringLiteral("A menu item cannot hold itself"));
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
}

void TMenuItem::Remove(TMenuItem* item)
{
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return;
    items_.erase(it);
    item->parent_ = nullptr;
}

// Only detaches the item, unlike Clear; the caller or its owner still has to free it. An index out
// of range throws from Items.
void TMenuItem::Delete(int index)
{
    TMenuItem* item = Items(index);
    Remove(item);
}

// Each freed item removes itself from items_ in BeforeDestruction, which is what ends the loop.
void TMenuItem::Clear()
{
    while (!items_.empty()) items_.back()->Free();
}

int TMenuItem::IndexOf(const TMenuItem* item) const
{
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : int(it - items_.begin());
}

// Looks at direct sub-items only and returns the first match, so "open" finds "&Open"; null if
// there is none.
TMenuItem* TMenuItem::Find(const QString& caption) const
{
    auto plain = [](QString s) { return s.remove(u'&'); };
    for (TMenuItem* i : items_)
        if (plain(i->caption_).compare(plain(caption), Qt::CaseInsensitive) == 0) return i;
    return nullptr;
}

// Siblings are cleared through checked_ directly, so this does not recurse. Unchecking a radio
// item checks no other in its place.
void TMenuItem::SetChecked(bool v)
{
    if (v == checked_) return;
    checked_ = v;
    // Radio items of one group exclude each other.
    if (v && radioItem_ && parent_)
        for (TMenuItem* sib : parent_->items_)
            if (sib != this && sib->radioItem_ && sib->groupIndex_ == groupIndex_) sib->checked_ = false;
}

void TMenuItem::Click()
{
    if (!enabled_) return;
    // The check changes before the event, so a handler sees the new state.
    if (autoCheck_) SetChecked(!checked_);
    if (OnClick) OnClick.Call({QVariant::fromValue<TObject*>(this)});
}

// The root stays hidden: a top-level item names its menu as parent, a deeper one its parent item.
TComponent* TMenuItem::GetParentComponent() const
{
    if (menu_) return menu_;
    if (parent_ && parent_->menu_) return parent_->menu_;
    return parent_;
}

void TMenuItem::SetParentComponent(TComponent* c)
{
    if (auto* m = As<TMenu>(c)) m->Items()->Add(this);
    else if (auto* i = As<TMenuItem>(c)) i->Add(this);
}

void TMenuItem::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root)
{
    for (TMenuItem* i : items_)
        if (i->Owner() == root) proc(i);
}

// An invisible item adds nothing, nor do its sub-items. An item with sub-items becomes a submenu
// with no click connection; only leaves call Click.
void TMenuItem::BuildInto(QMenu* menu)
{
    if (!visible_) return;
    if (IsLine()) {
        menu->addSeparator();
        return;
    }
    if (!items_.empty()) {
        QMenu* sub = menu->addMenu(caption_);
        sub->setObjectName(Name());  // reachable by name, as language files name it
        sub->setEnabled(enabled_);
        for (TMenuItem* i : items_) i->BuildInto(sub);
        return;
    }
    QAction* a = menu->addAction(caption_);
    a->setObjectName(Name());
    a->setEnabled(enabled_);
    // Qt shows a check mark only on a checkable action, so a plain item that is checked now must
    // be made checkable too.
    a->setCheckable(checked_ || autoCheck_ || radioItem_);
    a->setChecked(checked_);
    if (shortCut_) a->setShortcut(QKeySequence(ShortCutToText(shortCut_)));
    a->setToolTip(hint);
    QPointer<QAction> guard(a);
    QObject::connect(a, &QAction::triggered, a, Guarded([this] { Click(); }));
}

// The root has no owner, so the destructor has to free it, and the items still in the tree go with
// it.
TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(nullptr))
{
    items_->menu_ = this;
}

TMenu::~TMenu() { items_->Free(); }

void TMenu::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root)
{
    items_->GetChildren(proc, root);
}

void TMainMenu::BuildMenuBar(QMenuBar* bar)
{
    // Emptied first, so that a rebuild does not add the entries a second time.
    bar->clear();
    for (int i = 0; i < Items()->Count(); ++i) {
        TMenuItem* top = Items()->Items(i);
        if (!top->Visible()) continue;
        if (top->Count() == 0) {
            QAction* a = bar->addAction(top->Caption());
            a->setObjectName(top->Name());
            a->setEnabled(top->Enabled());
            QObject::connect(a, &QAction::triggered, a, Guarded([top] { top->Click(); }));
        } else {
            QMenu* m = bar->addMenu(top->Caption());
            m->setObjectName(top->Name());
            m->setEnabled(top->Enabled());
            for (int j = 0; j < top->Count(); ++j) top->Items(j)->BuildInto(m);
        }
    }
}

QMenu* TPopupMenu::BuildQMenu(QWidget* parent)
{
    auto* m = new QMenu(parent);
    for (int i = 0; i < Items()->Count(); ++i) Items()->Items(i)->BuildInto(m);
    return m;
}

void TPopupMenu::Popup(int x, int y)
{
    // Runs before the build, so items the handler changes appear in this very menu.
    if (OnPopup) OnPopup.Call({QVariant::fromValue<TObject*>(this)});
    QMenu* m = BuildQMenu();
    // The menu is built without a parent and popup() returns at once, so closing is what frees it.
    m->setAttribute(Qt::WA_DeleteOnClose);
    m->popup(QPoint(x, y));
}
