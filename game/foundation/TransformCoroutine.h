// TransformCoroutine: the tweening runner. A component that hosts one frame routine which
// moves or turns a transform at a constant speed, runs a value towards 1, calls a function
// every frame until a condition holds, or waits; then it calls back and removes itself.
//
//   auto* runner = TransformCoroutine::Create(&Owner(), true);
//   runner->MoveTransform(handle, target, [this] { OnArrived(); }, nullptr, 0.5f, 0.0001f);
//
// Every operation's first step runs inside the call that starts it, so one whose goal
// already holds calls back and (with autoDestruct) removes the runner before returning.
// Later steps run once per frame with the scaled frame time. The completion callback runs
// before the runner removes itself; a follow-up animation goes on a new runner. Stopping
// (StopCoroutineManually), destroying the runner's object or destroying the moved transform
// ends the routine without a callback.
#pragma once

#include <functional>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"

namespace engine {
class SceneObject;
}

class TransformCoroutine : public engine::Component {
public:
    using Action = std::function<void()>;

    // Adds a runner to `go`, or (when `go` is null) to a new root object named "LateCall" that
    // the runner removes with itself.
    static TransformCoroutine* Create(engine::SceneObject* go, bool autoDestruct);

    // One step of at most `speed` from `from` towards `to`, never overshooting.
    static glm::vec3 MoveTowards(const glm::vec3& from, const glm::vec3& to, float speed);

    bool autoDestruct() const { return _autoDestruct; }
    void SetAutoDestruct(bool value) { _autoDestruct = value; }
    bool ownsObject() const { return ownObject_; }

    // Moves the world position towards `target` at `speed` units per second; arrives (snaps)
    // once the squared distance is at most `tolerance`.
    void MoveTransform(engine::Transform& transform, const glm::vec3& target, Action OnFinished, Action OnTick,
                       float speed, float tolerance);
    // As MoveTransform, on the local position.
    void MoveTransformLocal(engine::Transform& transform, const glm::vec3& target, Action OnFinished, Action OnTick,
                            float speed, float tolerance);
    // Moves the Euler angles (degrees) in a straight line in angle space, without wrapping at
    // 360; snaps once within 3 degrees.
    void RotateTransform(engine::Transform& transform, const glm::vec3& targetEuler, Action OnFinished, Action OnTick,
                         float speed, engine::Space space);
    // Turns by the shortest arc at `speed` degrees per second; snaps once within 0.1 degrees.
    void RotateTransform(engine::Transform& transform, const glm::quat& target, Action OnFinished, Action OnTick,
                         float speed, engine::Space space);
    // v ← v + (target − v)·clamp01(lerpSpeed·dt) each frame, reported through OnCallOnFrame;
    // ends by reporting exactly 1 once v reaches 1 (so callers aim slightly above 1).
    void LerpNormalized(std::function<void(float)> OnCallOnFrame, Action OnFinished, float lerpSpeed,
                        float startNormalized, float targetNormalized);
    // Calls FrameFunction every frame until TerminateFunc returns true. A missing TerminateFunc
    // is an error: "Terminate Action important to Call this Coroutine".
    void CallCoroutineForEveryFrame(std::function<bool()> TerminateFunc, Action FrameFunction, Action OnFinished);
    // Calls back after `delay` seconds of scaled time (at least one frame).
    void Delay(float delay, Action OnFinished);

    // Stops every routine of this runner without any callback, then removes it (autoDestruct).
    void StopCoroutineManually();
    // Invokes onFinished, then with autoDestruct removes the runner (or its own object) at once.
    void FinishAndDestroy(const Action& onFinished);

private:
    engine::Task Move(engine::Handle<engine::Transform> transform, glm::vec3 target, Action onFinished, Action onTick,
                      float speed, float tolerance, bool local);
    engine::Task RotateEuler(engine::Handle<engine::Transform> transform, glm::vec3 target, Action onFinished,
                             Action onTick, float speed, bool local);
    engine::Task RotateQuat(engine::Handle<engine::Transform> transform, glm::quat target, Action onFinished,
                            Action onTick, float speed, bool local);
    engine::Task Lerp(std::function<void(float)> onFrame, Action onFinished, float lerpSpeed, float start,
                      float target);
    engine::Task EveryFrame(std::function<bool()> terminate, Action frame, Action onFinished);
    engine::Task Wait(float delay, Action onFinished);
    float FrameTime() const;

    bool _autoDestruct = true;
    bool ownObject_ = false;
};

// The runners one component started, so that it can stop them all when it goes: a runner
// outliving its owner would go on moving things on the owner's behalf.
class TransformCoroutineSet {
public:
    // A new self-removing runner on `go`, remembered.
    TransformCoroutine* Create(engine::SceneObject& go);
    // Stops every remembered runner that still exists, without callbacks.
    void StopAll();

private:
    std::vector<engine::Handle<TransformCoroutine>> runners_;
};
