/*
 * Keeps a process-wide list of enabled event systems, newest last, so the current one of a world
 * is found by walking the list backwards. It also moves the selection from one object to another
 * and notifies the enabled components on both.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/core/internal/Guarded.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>

namespace engine {

EventSystem::~EventSystem() { std::erase(enabled_, this); }

void EventSystem::OnEnabled() {
    // Erasing first moves a re-enabled system to the end without a duplicate entry.
    std::erase(enabled_, this);
    enabled_.push_back(this);
}

void EventSystem::OnDisabled() {
    // Clearing the selection before leaving the list lets deselect handlers still find this system
    // through CurrentOf.
    SetSelected(nullptr);
    std::erase(enabled_, this);
}

EventSystem* EventSystem::CurrentOf(const World& world) {
    for (auto it = enabled_.rbegin(); it != enabled_.rend(); ++it)
        if (&(*it)->GetWorld() == &world) return *it;
    return nullptr;
}

EventSystem* EventSystem::Current() {
    World* world = World::Current();
    return world ? CurrentOf(*world) : nullptr;
}

void EventSystem::SetSelected(SceneObject* object) {
    // Handlers may call back in here, as InputField does; selecting_ makes such nested changes
    // return at once.
    if (selecting_ || object == selected_.Get()) return;
    selecting_ = true;
    SceneObject* old = selected_.Get();
    selected_ = object;
    const auto notify = [](SceneObject* target, bool select) {
        if (!target) return;
        // Iterates over a copy, so a handler that adds a component does not disturb the loop.
        std::vector<Component*> components;
        for (const auto& c : target->Components()) components.push_back(c.get());
        for (Component* c : components) {
            if (!c->IsActiveAndEnabled()) continue;
            detail::Guarded(c, select ? "OnSelect" : "OnDeselect", [&] {
                if (select) {
                    if (auto* h = dynamic_cast<ISelectHandler*>(c)) h->OnSelect();
                } else if (auto* h = dynamic_cast<IDeselectHandler*>(c)) {
                    h->OnDeselect();
                }
            });
        }
    };
    notify(old, false);
    notify(object, true);
    selecting_ = false;
}

bool EventSystem::IsPointerOverUi(int pointerId) const {
    const UiSystem* ui = GetWorld().GetSystem<UiSystem>();
    return ui && ui->IsPointerOverUi(pointerId);
}

} // namespace engine
