/*
 * Steps the registered players once per frame, in order of registration. The list holds handles,
 * so a destroyed player is skipped, and its entry goes away at the next Unregister. A player
 * registered during the walk is first stepped in the next frame.
 */
#include "engine/anim/AnimationSystem.h"

#include "engine/core/internal/Guarded.h"

#include <algorithm>

namespace engine {

AnimationSystem& AnimationSystem::Of(World& world) {
    if (AnimationSystem* existing = world.GetSystem<AnimationSystem>()) return *existing;
    return world.AddSystem<AnimationSystem>();
}

void AnimationSystem::Register(Component& driver) {
    for (const auto& d : drivers_)
        if (d.Get() == &driver) return;
    drivers_.emplace_back(&driver);
}

void AnimationSystem::Unregister(Component& driver) {
    drivers_.erase(std::remove_if(drivers_.begin(), drivers_.end(),
                                  [&](const Handle<Component>& d) { return d.Get() == &driver || !d; }),
                   drivers_.end());
}

void AnimationSystem::AfterFrame(World& world) {
    // Event handlers may enable, disable or destroy players: walk a snapshot.
    snapshot_ = drivers_;
    const Time& time = world.GetTime();
    for (const auto& handle : snapshot_) {
        Component* c = handle.Get();
        // Tested at each turn, since events fired by an earlier player may have disabled this one.
        if (!c || !c->IsActiveAndEnabled()) continue;
        auto* driver = dynamic_cast<AnimationDriver*>(c);
        if (!driver) continue;
        detail::Guarded(c, "animation", [&] { driver->AdvanceFrame(time); });
    }
    snapshot_.clear();
}

} // namespace engine
