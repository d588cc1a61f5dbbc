// Component: behaviour attached to a scene object.
//
// Lifecycle calls (all no-ops unless overridden; the order is in docs/architecture.md):
//   OnCreated     once, when the object is first active in the hierarchy
//   OnEnabled     each time the component becomes enabled and active
//   OnFirstFrame  once, before its first OnFrame (deferred to the next frame's update)
//   OnFrame       every frame while enabled and active
//   OnLateFrame   every frame, after all OnFrame calls and routine resumptions
//   OnPhysicsStep every fixed physics step while enabled and active
//   OnDisabled    each time it stops being enabled and active (also before destruction)
//   OnAppPause / OnAppFocus  application goes to the background / gains or loses focus
//   OnDestroyed   once, when the component or its object is destroyed
// A component that does not override OnFrame, OnLateFrame or OnPhysicsStep costs nothing
// per frame: the world drops it from those lists after the first call.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class SceneObject;
class Transform;
class World;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    SceneObject& Owner() const { return *owner_; }
    Transform& GetTransform() const;
    World& GetWorld() const;
    // The owner's path, for messages.
    std::string Path() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const { return activeEnabled_; }
    bool IsBeingDestroyed() const { return destroying_; }

    // Runs the routine's first step now; returns an empty handle if this component is not active and enabled.
    Routine StartRoutine(Task task);
    void StopAllRoutines();

protected:
    virtual void OnCreated() {}
    virtual void OnEnabled() {}
    virtual void OnDisabled() {}
    virtual void OnFirstFrame() {}
    virtual void OnFrame() { callMask_ &= ~kFrameCall; }
    virtual void OnLateFrame() { callMask_ &= ~kLateCall; }
    virtual void OnPhysicsStep() { callMask_ &= ~kPhysicsCall; }
    virtual void OnAppPause(bool /*paused*/) {}
    virtual void OnAppFocus(bool /*focused*/) {}
    virtual void OnDestroyed() {}

private:
    friend class World;
    friend class SceneObject;
    static constexpr std::uint8_t kFrameCall = 1, kLateCall = 2, kPhysicsCall = 4;

    SceneObject* owner_ = nullptr;
    bool enabled_ = true;        // own flag
    bool created_ = false;       // OnCreated has run
    bool activeEnabled_ = false; // between OnEnabled and OnDisabled
    bool started_ = false;       // OnFirstFrame has run
    bool destroying_ = false;
    std::uint8_t callMask_ = kFrameCall | kLateCall | kPhysicsCall; // overridden hooks, as far as known
    std::int32_t listIndex_[3] = {-1, -1, -1};                      // positions in the world's call lists
    std::uint32_t routineCount_ = 0;
};

} // namespace engine
