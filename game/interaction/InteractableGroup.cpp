/*
 * Subscribes two relay methods to each member's events, so a listener of the group hears them all
 * through one subscription. Add joins subscribing and listing, Remove and Clear undo both, and the
 * destructor clears so that living members do not call into a dead group. A destroyed member keeps
 * its place as an empty entry until Clear, so a null from Get() is normal here.
 */
#include "game/interaction/InteractableGroup.h"

#include <algorithm>

InteractableGroup::InteractableGroup(const std::vector<IInteractable*>& interactables) {
    for (IInteractable* i : interactables) Add(i);
}

InteractableGroup::~InteractableGroup() { Clear(); }

void InteractableGroup::Add(IInteractable* interactable) {
    if (!interactable) return;
    interactable->OnInteractionStart.Add(this, &InteractableGroup::RelayStart);
    interactable->OnInteractionEnd.Add(this, &InteractableGroup::RelayEnd);
    _interactableList.emplace_back(interactable);
}

void InteractableGroup::Unsubscribe(IInteractable& interactable) {
    interactable.OnInteractionStart.Remove(this, &InteractableGroup::RelayStart);
    interactable.OnInteractionEnd.Remove(this, &InteractableGroup::RelayEnd);
}

bool InteractableGroup::Remove(IInteractable* interactable) {
    // Without this check, null would match the empty entry of a destroyed member; Contains guards
    // against the same.
    if (!interactable) return false;
    for (auto it = _interactableList.begin(); it != _interactableList.end(); ++it) {
        if (it->Get() != interactable) continue;
        Unsubscribe(*interactable);
        _interactableList.erase(it);
        return true;
    }
    return false;
}

void InteractableGroup::Clear() {
    for (const auto& member : _interactableList)
        if (IInteractable* i = member.Get()) Unsubscribe(*i);
    _interactableList.clear();
}

bool InteractableGroup::Contains(const IInteractable* interactable) const {
    return interactable && std::any_of(_interactableList.begin(), _interactableList.end(),
                                       [&](const auto& m) { return m.Get() == interactable; });
}

void InteractableGroup::CopyTo(IInteractable** array, std::size_t arrayIndex) const {
    // The caller's array needs room for arrayIndex + Count() entries, as destroyed members take a
    // slot too: three members from index 2 fill 2, 3 and 4.
    for (const auto& member : _interactableList) array[arrayIndex++] = member.Get();
}

std::vector<IInteractable*> InteractableGroup::Members() const {
    std::vector<IInteractable*> members;
    for (const auto& member : _interactableList) members.push_back(member.Get());
    return members;
}

void InteractableGroup::SetInteractable(bool enableInteraction, const std::vector<IInteractable*>& exceptInteractables) {
    // Remembers who was handled, so a member listed twice is set once: for A, B, A with B
    // excepted, A is set once and B not at all.
    std::vector<IInteractable*> done;
    for (const auto& member : _interactableList) {
        IInteractable* i = member.Get();
        if (!i || std::find(done.begin(), done.end(), i) != done.end()) continue;
        done.push_back(i);
        if (std::find(exceptInteractables.begin(), exceptInteractables.end(), i) != exceptInteractables.end()) continue;
        i->SetEnableInteraction(enableInteraction);
    }
}
