/*
 * Keeps a tree of owned, named components: who frees whom, how names stay unique and how others
 * learn that a component goes. InsertComponent and RemoveComponent do the checks and
 * announcements, while Insert and Remove keep the owner pointer, the ordered list and the name
 * index in step. Teardown runs through BeforeDestruction, which marks the subtree, tells the
 * notification partners, frees what is owned and leaves the owner last. BeginLoading and Loaded
 * bracket a stream read, during which insertions are not announced.
 */
#include "Component.h"
#include "PropAccess.h"

#include <algorithm>

VCL_DEFINE_CLASS(TComponent, TPersistent, [](ClassBuilder<TComponent>& b) {
    b.Str<&TComponent::Name, &TComponent::SetName>("Name").NoStore();
    b.Int<&TComponent::Tag, &TComponent::SetTag>("Tag", 0);
})

TComponent::TComponent(TComponent* owner)
{
    // The name is still empty, so there is none to check yet. The owner may receive opInsert while
    // only the base part of this object exists, so its Notification must not rely on the derived
    // class.
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // Objects deleted without Free() still go through the whole protocol,
    // only without their derived parts.
    if (!beforeDestructionDone_) TComponent::BeforeDestruction();
}

void TComponent::BeforeDestruction()
{
    if (beforeDestructionDone_) return;
    // Set before any callback, so that a nested call or the later destructor does not repeat the
    // work.
    beforeDestructionDone_ = true;
    Destroying();
    // Tell everyone who asked; each of them stops watching us.
    while (!freeNotifies_.empty()) {
        // A pair is listed on both sides, so both entries go before the call. Taking the back
        // afresh on each round lets the partner change these lists meanwhile.
        TComponent* c = freeNotifies_.back();
        freeNotifies_.pop_back();
        c->freeNotifies_.erase(std::remove(c->freeNotifies_.begin(), c->freeNotifies_.end(), this),
                               c->freeNotifies_.end());
        c->Notification(this, opRemove);
    }
    DestroyComponents();
    // Already null when the owner is freeing us, because DestroyComponents detaches before it
    // frees.
    if (owner_) owner_->RemoveComponent(this);
}

void TComponent::Destroying()
{
    // The whole subtree is marked before any of it is freed; Notification then leaves the
    // references of marked components alone.
    if (state_.Contains(csDestroying)) return;
    state_.Include(csDestroying);
    for (TComponent* c : components_) c->Destroying();
}

TComponent* TComponent::Components(int index) const
{
    if (index < 0 || index >= ComponentCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return components_[size_t(index)];
}

int TComponent::ComponentIndex() const
{
    // The search is linear, so asking this of every component in a list costs the square of the
    // count.
    if (!owner_) return -1;
    auto& list = owner_->components_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : int(it - list.begin());
}

void TComponent::SetComponentIndex(int index)
{
    if (!owner_) return;
    auto& list = owner_->components_;
    int cur = ComponentIndex();
    if (cur < 0) return;
    index = std::clamp(index, 0, int(list.size()) - 1);
    if (index == cur) return;
    // The index is the final position, counted after the erase: moving A to 2 in A B C D leaves B
    // C D, then gives B C A D.
    list.erase(list.begin() + cur);
    list.insert(list.begin() + index, this);
}

TComponent* TComponent::FindComponent(const QString& name) const
{
    // Unnamed components are not in the index, and only direct components are searched, not what
    // those own in turn.
    if (name.isEmpty()) return nullptr;
    return byName_.value(rtti::LowerCaseKey(name), nullptr);
}

bool TComponent::IsValidIdent(const QString& name)
{
    if (name.isEmpty()) return false;
    // ASCII only, and no digit in front: "Edit1" passes, "1Edit" and "Edit.1" do not.
    auto alpha = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; };
    if (!alpha(name[0])) return false;
    for (QChar c : name)
        if (!alpha(c) && !(c >= u'0' && c <= u'9')) return false;
    return true;
}

void TComponent::ValidateRename(TComponent* component, const QString& currentName, const QString& newName)
{
    // A change of case alone, "Edit1" to "EDIT1", needs no lookup. The check then climbs the owner
    // chain, so the name must also be free among the direct components of each owner above.
    if (component && currentName.compare(newName, Qt::CaseInsensitive) != 0 && !newName.isEmpty()) {
        TComponent* other = FindComponent(newName);
        if (other && other != component)
            throw EComponentError(QStringLiteral("A component named %1 already exists").arg(newName));
    }
    if (owner_) owner_->ValidateRename(component, currentName, newName);
}

void TComponent::SetName(const QString& newName)
{
    if (name_ == newName) return;
    if (!newName.isEmpty() && !IsValidIdent(newName))
        throw EComponentError(QStringLiteral("'%1' is not a valid component name").arg(newName));
    if (owner_)
        owner_->ValidateRename(this, name_, newName);
    else
        ValidateRename(nullptr, name_, newName);
    // The old key has to go while name_ still holds the old name. Validation came earlier, so a
    // throw leaves both name and index untouched.
    if (owner_ && !name_.isEmpty()) owner_->byName_.remove(rtti::LowerCaseKey(name_));
    name_ = newName;
    if (owner_ && !name_.isEmpty()) owner_->byName_.insert(rtti::LowerCaseKey(name_), this);
}

void TComponent::InsertComponent(TComponent* component)
{
    if (!component || component->owner_ == this) return;
    // Checked before the old owner lets go, so a name clash leaves the component where it was. The
    // empty current name forces the lookup.
    if (!component->name_.isEmpty()) ValidateRename(component, QString(), component->name_);
    if (component->owner_) component->owner_->RemoveComponent(component);
    Insert(component);
    if (state_.Contains(csDesigning)) component->SetDesigning(true);
    // While a stream fills this owner nobody needs each insertion announced to
    // everything already owned; that would cost the square of the count.
    if (!IsLoading()) Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
    if (!component || component->owner_ != this) return;
    // Notification on the owner walks everything it owns. Batch members skip that walk, as do
    // components of a dying owner unless FreeNotification was called on them.
    if (!component->freedInBatch_ &&
        (!state_.Contains(csDestroying) || component->state_.Contains(csFreeNotification)))
        Notification(component, opRemove);
    Remove(component);
}

void TComponent::Insert(TComponent* c)
{
    components_.push_back(c);
    c->owner_ = this;
    if (!c->name_.isEmpty()) byName_.insert(rtti::LowerCaseKey(c->name_), c);
}

void TComponent::Remove(TComponent* c)
{
    // Usually the last one goes (freeing runs backwards): search from the end.
    auto it = std::find(components_.rbegin(), components_.rend(), c);
    // Converts the reverse iterator to a forward one for the same element: with c last of three,
    // this erases begin() + 2.
    if (it != components_.rend()) components_.erase(std::next(it).base());
    if (!c->name_.isEmpty()) {
        auto h = byName_.find(rtti::LowerCaseKey(c->name_));
        if (h != byName_.end() && h.value() == c) byName_.erase(h);
    }
    c->owner_ = nullptr;
}


void TComponent::DestroyComponents()
{
    while (!components_.empty()) {
        TComponent* c = components_.back();
        // Detaching first shortens the list, so the loop ends, and keeps c from calling back into
        // this owner as it dies.
        RemoveComponent(c);
        c->Free();
    }
}

void TComponent::FreeAll(const std::vector<TComponent*>& list)
{
    // Every one of them is marked as going first, so a parent in the batch
    // does not detach each child's widget one at a time on the way.
    for (TComponent* c : list) {
        // The list must not be the owner's own ComponentList(), which shrinks as members go. An
        // owner must stand before anything it owns, so that the backward pass frees the owned one
        // first.
        c->freedInBatch_ = true;
        c->Destroying();
    }
    for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)->Free();
}

void TComponent::FreeNotification(TComponent* component)
{
    if (!component || component == this) return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end()) {
        freeNotifies_.push_back(component);
        component->freeNotifies_.push_back(this);
    }
    // Set only on the component being watched, and not cleared by RemoveFreeNotification.
    state_.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* component)
{
    if (!component) return;
    freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), component), freeNotifies_.end());
    component->freeNotifies_.erase(std::remove(component->freeNotifies_.begin(), component->freeNotifies_.end(), this),
                                   component->freeNotifies_.end());
}

void TComponent::Notification(TComponent* component, TOperation operation)
{
    if (operation == opRemove && component) {
        RemoveFreeNotification(component);
        if (!IsDestroying()) ClearReferencesTo(component);
    }
    // Removals go on to what we own (they may hold references to the one that
    // goes), tolerating changes to the list on the way. Nothing here listens to
    // insertions, and passing each one to every owned component costs the square
    // of the count on a large form.
    if (operation != opRemove) return;
    // The second bounds check covers a list that shrinks during a call: if five entries drop to
    // two while 4 is handled, 3 and 2 are skipped and 1 comes next.
    for (size_t i = components_.size(); i-- > 0;)
        if (i < components_.size()) components_[i]->Notification(component, operation);
}

void TComponent::ClearReferencesTo(TComponent* c)
{
    for (const PropInfo* p : ClassType()->ComponentReferences())
        if (p->getObj(this) == c) p->setObj(this, nullptr);
}

void TComponent::SetDesigning(bool designing, bool setChildren)
{
    if (designing) state_.Include(csDesigning); else state_.Exclude(csDesigning);
    // With setChildren false only this component changes; otherwise the default argument carries
    // the change through all levels.
    if (setChildren)
        for (TComponent* c : components_) c->SetDesigning(designing);
}

void TComponent::SetInline(bool value)
{
    if (value) state_.Include(csInline); else state_.Exclude(csInline);
}

void TComponent::SetDesignInstance(bool value)
{
    if (value) state_.Include(csDesignInstance); else state_.Exclude(csDesignInstance);
}

void TComponent::BeginLoading()
{
    state_.Include(csLoading);
    state_.Include(csReading);
}

void TComponent::Loaded()
{
    // An override must call this one, or IsLoading stays true and later insertions stay
    // unannounced.
    state_.Exclude(csLoading);
    state_.Exclude(csReading);
}

void TComponent::GetChildren(const std::function<void(TComponent*)>&, TComponent*) {}
