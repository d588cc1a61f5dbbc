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
// The world calls OnFrame, OnLateFrame and OnPhysicsStep only on components whose type
// overrides them, so a component without them costs nothing per frame. That is decided once
// per type, from the type, when AddComponent or the component registry makes it (MakeComponent);
// a component made any other way gets all three calls. Calling a base hook is always safe.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class SceneObject;
class Transform;
class World;

namespace detail {
struct FrameHooks;
}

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
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnAppPause(bool /*paused*/) {}
    virtual void OnAppFocus(bool /*focused*/) {}
    virtual void OnDestroyed() {}

private:
    friend class World;
    friend class SceneObject;
    friend struct detail::FrameHooks;
    static constexpr std::uint8_t kFrameCall = 1, kLateCall = 2, kPhysicsCall = 4;

    SceneObject* owner_ = nullptr;
    bool enabled_ = true;        // own flag
    bool created_ = false;       // OnCreated has run
    bool activeEnabled_ = false; // between OnEnabled and OnDisabled
    bool started_ = false;       // OnFirstFrame has run
    bool destroying_ = false;
    std::uint8_t callMask_ = kFrameCall | kLateCall | kPhysicsCall; // the frame hooks its type overrides
    std::int32_t listIndex_[3] = {-1, -1, -1};                      // positions in the world's call lists
    std::uint32_t routineCount_ = 0;
};

namespace detail {
// The frame hooks a component type overrides. `&T::OnFrame` still names Component's own hook
// when neither T nor a base between redeclares it; a redeclared hook has another type, or is
// out of reach here when redeclared protected or private, and counts as overridden.
struct FrameHooks {
    template <typename T>
    static constexpr std::uint8_t Of() {
        using Hook = void (Component::*)();
        std::uint8_t mask = 0;
        if constexpr (!requires { { &T::OnFrame } -> std::same_as<Hook>; }) mask |= Component::kFrameCall;
        if constexpr (!requires { { &T::OnLateFrame } -> std::same_as<Hook>; }) mask |= Component::kLateCall;
        if constexpr (!requires { { &T::OnPhysicsStep } -> std::same_as<Hook>; }) mask |= Component::kPhysicsCall;
        return mask;
    }
    static constexpr std::uint8_t kFrame = Component::kFrameCall, kLate = Component::kLateCall,
                                  kPhysics = Component::kPhysicsCall;

    template <typename T>
    static void Mark(T& component) {
        static_cast<Component&>(component).callMask_ = Of<T>();
    }
};
} // namespace detail

// Makes a component of type T that the world calls only for the frame hooks T overrides.
template <typename T, typename... Args>
    requires std::derived_from<T, Component>
std::unique_ptr<T> MakeComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    detail::FrameHooks::Mark(*component);
    return component;
}

} // namespace engine
