// AutoInteractionProvider: the base of the scripted fingers behind the simulation buttons. For
// one operation the gun gives a part one of these instead of the touch controller; it plays a
// drag start on the part's touchable object, drag movements and a drag end into the part's
// detector, so the part moves, clicks and reports exactly as under a finger. The concrete
// providers (one per kind of part) are in AutoInteractionProviders.h.
//
// A provider is a component on a new root object of its own; its frame routines run on
// tweening runners there, each removing itself when done. The gun drops the provider (the
// object goes at the end of the frame, and its routines with it) when it hands the part back to
// the touch controller, and drops every provider it still has when it goes itself.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "game/gun/LentProvider.h"
#include "game/interaction/IInteractable.h"
#include "game/interaction/IInteractionProvider.h"

class TransformCoroutine;

class AutoInteractionProvider : public engine::Component, public IInteractionProvider {
public:
    // A provider of type T on a new root object named "AutoInteractionProvider".
    template <typename T, typename... Args>
    static T* Create(engine::World& world, Args&&... args) {
        engine::SceneObject& object = world.CreateObject("AutoInteractionProvider");
        return object.AddComponent<T>(std::forward<Args>(args)...);
    }

    // Makes `provider` the part's interaction provider. A part still held refuses it (its
    // detector's error is raised) and the provider goes.
    static void InstallOn(IInteractable& part, AutoInteractionProvider& provider);

    // Removes the provider's object at the end of the frame; nothing is raised after this.
    void Drop();
    // The routine of its current step is running.
    bool Running() const;

protected:
    void OnDestroyed() override;

    // A step of the drag on a new runner (the one before is stopped): every frame, the first
    // inside this call, until `done` holds, one drag movement of `movement()` pixels; then `then`
    // (may be empty). Nothing runs once the provider is gone.
    void DragEveryFrameUntil(std::function<bool()> done, std::function<glm::vec2()> movement,
                             std::function<void()> then);
    // The same, letting go (a drag end) once `done` holds, then OnFinished (may be empty).
    void DragEveryFrameUntilLetGo(std::function<bool()> done, std::function<glm::vec2()> movement,
                                  std::function<void()> OnFinished);
    // A pause of `seconds` of game time on a new runner, then `then`.
    void PauseThen(float seconds, std::function<void()> then);
    void StopRunner();
    float FrameTime() const;

private:
    TransformCoroutine* NextRunner();

    engine::Handle<TransformCoroutine> runner_;
    bool dropped_ = false;
};
