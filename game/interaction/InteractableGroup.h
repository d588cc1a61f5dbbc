// InteractableGroup: an ordered collection of grabbable parts that relays their grab and
// release as its own events and can enable or disable all of them but some. The gun keeps
// every grabbable part in one group, so the player handles one part at a time.
//
// Members that are scene components read as gone once destroyed; plain objects (detectors)
// must be removed before they die or outlive the group.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Event.h"
#include "game/foundation/InterfaceRef.h"
#include "game/interaction/IInteractable.h"

class InteractableGroup {
public:
    InteractableGroup() = default;
    // Adds each of `interactables` in order.
    explicit InteractableGroup(const std::vector<IInteractable*>& interactables);
    ~InteractableGroup();
    InteractableGroup(const InteractableGroup&) = delete;
    InteractableGroup& operator=(const InteractableGroup&) = delete;

    // Ignores none; otherwise relays its events and appends it.
    void Add(IInteractable* interactable);
    // Stops relaying and removes its first occurrence; false when it was not there.
    bool Remove(IInteractable* interactable);
    void Clear();
    bool Contains(const IInteractable* interactable) const;
    // Writes the members (none for a destroyed one) into array[arrayIndex...].
    void CopyTo(IInteractable** array, std::size_t arrayIndex) const;
    int Count() const { return static_cast<int>(_interactableList.size()); }
    IInteractable* operator[](std::size_t index) const { return _interactableList.at(index).Get(); }
    // The members in order (none for a destroyed one).
    std::vector<IInteractable*> Members() const;
    // Enumeration: each element's Get() is the member, or none once it is destroyed.
    auto begin() const { return _interactableList.begin(); }
    auto end() const { return _interactableList.end(); }

    bool IsReadOnly() const { return isReadOnly_; }
    void SetIsReadOnly(bool value) { isReadOnly_ = value; }

    // Sets enableInteraction of every distinct member not in `exceptInteractables`, in order.
    void SetInteractable(bool enableInteraction, const std::vector<IInteractable*>& exceptInteractables = {});

    engine::Event<IInteractable*> OnInteractionStart;
    engine::Event<IInteractable*> OnInteractionEnd;

private:
    void RelayStart(IInteractable* interactable) { OnInteractionStart.Raise(interactable); }
    void RelayEnd(IInteractable* interactable) { OnInteractionEnd.Raise(interactable); }
    void Unsubscribe(IInteractable& interactable);

    std::vector<InterfaceRef<IInteractable>> _interactableList;
    bool isReadOnly_ = false;
};
