/*
 * Drives animations as coroutines: each operation starts a loop that reads the current state,
 * tests for the end, applies a step, reports it and yields a frame. The transform itself holds the
 * progress of a move or turn, so a change made elsewhere is picked up at the next step; Lerp keeps
 * its value in a local. Normal endings go through FinishAndDestroy, which may destroy the
 * component, so the routines return right after it. TransformCoroutineSet holds handles to its
 * runners and can stop them as a group.
 */
#include "game/foundation/TransformCoroutine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <glm/geometric.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/math/Euler.h"
#include "game/foundation/Rotations.h"

TransformCoroutine* TransformCoroutine::Create(engine::SceneObject* go, bool autoDestruct) {
    bool own = false;
    if (!go) {
        engine::World* world = engine::World::Current();
        if (!world) throw std::logic_error("TransformCoroutine::Create: no running world");
        go = &world->CreateObject("LateCall");
        own = true;
    }
    auto* runner = go->AddComponent<TransformCoroutine>();
    runner->ownObject_ = own;
    runner->_autoDestruct = autoDestruct;
    return runner;
}

// From (0,0,0) to (3,4,0) the distance is 5, so a speed of 2 gives (1.2, 1.6, 0), while a speed of
// 8 is cut to 5 and lands on the target. Here speed is a length for this one step; callers
// multiply by the frame time first.
glm::vec3 TransformCoroutine::MoveTowards(const glm::vec3& from, const glm::vec3& to, float speed) {
    const glm::vec3 delta = to - from;
    const float distance = glm::length(delta);
    // Equal points have no direction, and dividing by a zero distance would produce NaN.
    if (distance == 0.0f) return from;
    return from + delta / distance * std::min(distance, speed);
}

float TransformCoroutine::FrameTime() const { return GetWorld().GetTime().deltaTime; }

// The callback runs while the runner still exists, and the flags are read only afterwards, so a
// callback that changes autoDestruct or starts tearing the object down is respected.
void TransformCoroutine::FinishAndDestroy(const Action& onFinished) {
    if (onFinished) onFinished();
    // An object being torn down takes its runners with it; removing one now would change its
    // component list while the world walks it.
    if (!_autoDestruct || IsBeingDestroyed() || Owner().IsBeingDestroyed()) return;
    // Only an object made by Create(nullptr, ...) is destroyed whole; on a caller's object just
    // this component goes and the rest stays.
    if (ownObject_)
        GetWorld().DestroyNow(Owner());
    else
        GetWorld().DestroyNow(*this);
}

// With autoDestruct off, the runner stays behind idle and can be given another operation.
void TransformCoroutine::StopCoroutineManually() {
    StopAllRoutines();
    FinishAndDestroy(nullptr);
}

void TransformCoroutine::MoveTransform(engine::Transform& transform, const glm::vec3& target, Action OnFinished,
                                       Action OnTick, float speed, float tolerance) {
    // The routine receives a handle made from this pointer, together with its own copy of the
    // target, so neither argument has to outlive the call.
    StartRoutine(Move(&transform, target, std::move(OnFinished), std::move(OnTick), speed, tolerance, false));
}

void TransformCoroutine::MoveTransformLocal(engine::Transform& transform, const glm::vec3& target, Action OnFinished,
                                            Action OnTick, float speed, float tolerance) {
    StartRoutine(Move(&transform, target, std::move(OnFinished), std::move(OnTick), speed, tolerance, true));
}

void TransformCoroutine::RotateTransform(engine::Transform& transform, const glm::vec3& targetEuler,
                                         Action OnFinished, Action OnTick, float speed, engine::Space space) {
    StartRoutine(RotateEuler(&transform, targetEuler, std::move(OnFinished), std::move(OnTick), speed,
                             space == engine::Space::Self));
}

void TransformCoroutine::RotateTransform(engine::Transform& transform, const glm::quat& target, Action OnFinished,
                                         Action OnTick, float speed, engine::Space space) {
    StartRoutine(RotateQuat(&transform, target, std::move(OnFinished), std::move(OnTick), speed,
                            space == engine::Space::Self));
}

void TransformCoroutine::LerpNormalized(std::function<void(float)> OnCallOnFrame, Action OnFinished, float lerpSpeed,
                                        float startNormalized, float targetNormalized) {
    StartRoutine(Lerp(std::move(OnCallOnFrame), std::move(OnFinished), lerpSpeed, startNormalized, targetNormalized));
}

void TransformCoroutine::CallCoroutineForEveryFrame(std::function<bool()> TerminateFunc, Action FrameFunction,
                                                    Action OnFinished) {
    StartRoutine(EveryFrame(std::move(TerminateFunc), std::move(FrameFunction), std::move(OnFinished)));
}

void TransformCoroutine::Delay(float delay, Action OnFinished) { StartRoutine(Wait(delay, std::move(OnFinished))); }

engine::Task TransformCoroutine::Move(engine::Handle<engine::Transform> transform, glm::vec3 target,
                                      Action onFinished, Action onTick, float speed, float tolerance, bool local) {
    for (;;) {
        // The handle is resolved again on every pass because the transform may have been destroyed
        // while the routine was suspended.
        engine::Transform* t = transform.Get();
        if (!t) co_return;
        const glm::vec3 current = local ? t->LocalPosition() : t->Position();
        const glm::vec3 d = current - target;
        // The tolerance is compared with a squared length: 0.0001 means arriving within 0.01
        // units.
        if (glm::dot(d, d) <= tolerance) {
            local ? t->SetLocalPosition(target) : t->SetPosition(target);
            FinishAndDestroy(onFinished);
            co_return;
        }
        const glm::vec3 next = MoveTowards(current, target, speed * FrameTime());
        local ? t->SetLocalPosition(next) : t->SetPosition(next);
        // Runs after the position is written, so the callback sees the new place. Even if this
        // step lands on the target, arrival is noticed by the next frame's test, so onFinished
        // follows the last onTick by a frame.
        if (onTick) onTick();
        co_await engine::NextFrame();
    }
}

engine::Task TransformCoroutine::RotateEuler(engine::Handle<engine::Transform> transform, glm::vec3 target,
                                             Action onFinished, Action onTick, float speed, bool local) {
    for (;;) {
        engine::Transform* t = transform.Get();
        if (!t) co_return;
        const glm::vec3 current = local ? t->LocalEulerAngles() : t->EulerAngles();
        // The three axes count together: being 2 degrees off on each gives about 3.46, which is
        // still too far. Angles are plain numbers here, so going from 350 to 10 is a distance of
        // 340 and steps downwards.
        if (glm::length(current - target) <= 3.0f) {
            local ? t->SetLocalEulerAngles(target) : t->SetEulerAngles(target);
            FinishAndDestroy(onFinished);
            co_return;
        }
        const glm::vec3 next = MoveTowards(current, target, speed * FrameTime());
        local ? t->SetLocalEulerAngles(next) : t->SetEulerAngles(next);
        if (onTick) onTick();
        co_await engine::NextFrame();
    }
}

engine::Task TransformCoroutine::RotateQuat(engine::Handle<engine::Transform> transform, glm::quat target,
                                            Action onFinished, Action onTick, float speed, bool local) {
    for (;;) {
        engine::Transform* t = transform.Get();
        if (!t) co_return;
        const glm::quat current = local ? t->LocalRotation() : t->Rotation();
        // AngleBetween ignores the quaternion's sign, so a current rotation equal to -target also
        // counts as arrived.
        if (AngleBetween(current, target) <= 0.1f) {
            local ? t->SetLocalRotation(target) : t->SetRotation(target);
            FinishAndDestroy(onFinished);
            co_return;
        }
        // At 90 degrees per second, a frame of 0.02 seconds turns at most 1.8 degrees.
        const glm::quat next = RotateTowards(current, target, speed * FrameTime());
        local ? t->SetLocalRotation(next) : t->SetRotation(next);
        if (onTick) onTick();
        co_await engine::NextFrame();
    }
}

// Each step covers a fraction of the remaining gap, so the value slows as it nears the target.
// From 0 towards 1.1 with a fraction of 0.5 it goes 0.55, 0.825, 0.9625, then 1.03, which is
// reported as 1. If start and target are both below 1, the loop runs until the routine is stopped.
engine::Task TransformCoroutine::Lerp(std::function<void(float)> onFrame, Action onFinished, float lerpSpeed,
                                      float start, float target) {
    float v = start;
    for (;;) {
        // Without the upper limit, a long frame could carry the value past the target.
        const float t = std::clamp(lerpSpeed * FrameTime(), 0.0f, 1.0f);
        v += (target - v) * t;
        if (v >= 1.0f) {
            v = 1.0f;
            if (onFrame) onFrame(v);
            FinishAndDestroy(onFinished);
            co_return;
        }
        if (onFrame) onFrame(v);
        co_await engine::NextFrame();
    }
}

engine::Task TransformCoroutine::EveryFrame(std::function<bool()> terminate, Action frame, Action onFinished) {
    if (!terminate) throw std::invalid_argument("Terminate Action important to Call this Coroutine");
    for (;;) {
        // Tested before the frame function, so a condition that already holds finishes without
        // calling it at all.
        if (terminate()) {
            FinishAndDestroy(onFinished);
            co_return;
        }
        if (frame) frame();
        co_await engine::NextFrame();
    }
}

engine::Task TransformCoroutine::Wait(float delay, Action onFinished) {
    co_await engine::WaitSeconds(delay);
    FinishAndDestroy(onFinished);
}

TransformCoroutine* TransformCoroutineSet::Create(engine::SceneObject& go) {
    // Finished runners remove themselves and leave empty handles behind; dropping those here keeps
    // the list from growing with every animation.
    std::erase_if(runners_, [](const engine::Handle<TransformCoroutine>& r) { return !r; });
    TransformCoroutine* runner = TransformCoroutine::Create(&go, true);
    runners_.emplace_back(runner);
    return runner;
}

void TransformCoroutineSet::StopAll() {
    std::vector<engine::Handle<TransformCoroutine>> runners;
    // Stopping destroys runners at once, so the loop walks a detached list that a Create call made
    // meanwhile cannot disturb. The set is also left empty, and forgets even a runner whose
    // autoDestruct was switched off.
    runners.swap(runners_);
    for (const auto& r : runners)
        if (TransformCoroutine* runner = r.Get()) runner->StopCoroutineManually();
}
