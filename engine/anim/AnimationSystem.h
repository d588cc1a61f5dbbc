// AnimationSystem: steps every enabled clip player and animator once per frame, after the
// components' late-frame calls and before UI layout and rendering (world system order 150).
//
// Players register themselves while enabled; the system is added to the world by the
// first one when the host has not added it.
#pragma once

#include <vector>

#include "engine/core/World.h"

namespace engine {

// What the system steps: Animation and Animator implement it.
class AnimationDriver {
public:
    virtual ~AnimationDriver() = default;
    // Advances by this frame's time (scaled or not, as the driver chooses), applies the
    // pose and fires the crossed events.
    virtual void AdvanceFrame(const Time& time) = 0;
};

class AnimationSystem : public WorldSystem {
public:
    static AnimationSystem& Of(World& world);

    // Before the UI system (200), so the layout sees this frame's animated rectangles and alphas.
    int Order() const override { return 150; }
    void AfterFrame(World& world) override;

    void Register(Component& driver);
    void Unregister(Component& driver);
    std::size_t DriverCount() const { return drivers_.size(); }

private:
    std::vector<Handle<Component>> drivers_;
    std::vector<Handle<Component>> snapshot_;
};

} // namespace engine
