// Small contracts shared by panels, builders, tiles and owners of subscriptions.
#pragma once

#include <functional>

namespace engine {
class SceneObject;
class Transform;
} // namespace engine

// Switched on and off as a whole (as a rule by showing or hiding its scene object).
class IActivable {
public:
    virtual ~IActivable() = default;
    virtual bool active() const = 0;
    virtual void SetActive(bool value) = 0;
};

// Panels shown and hidden with or without animation; onFinished (may be empty) runs once the
// panel has reached the new state.
class IShowHideable {
public:
    virtual ~IShowHideable() = default;
    virtual bool Showing() const = 0;
    virtual void Show(bool animate, std::function<void()> onFinished) = 0;
    virtual void Hide(bool animate, std::function<void()> onFinished) = 0;
};

// Re-reads the model and redraws.
class IRefreshable {
public:
    virtual ~IRefreshable() = default;
    virtual void Refresh() = 0;
};

// Lets code that holds an interface reach the scene object and transform behind it.
class ISceneObject {
public:
    virtual ~ISceneObject() = default;
    virtual engine::SceneObject& sceneObject() const = 0;
    virtual engine::Transform& transform() const = 0;
};

// Stepped by its owner once per physics step.
class IPhysicsStepped {
public:
    virtual ~IPhysicsStepped() = default;
    virtual void PhysicsStep() = 0;
};

// Objects that subscribe to longer-lived objects' events; disposing removes the subscriptions.
class IDisposable {
public:
    virtual ~IDisposable() = default;
    virtual void Dispose() = 0;
};
