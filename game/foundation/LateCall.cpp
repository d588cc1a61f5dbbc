/*
 * Polls a condition once per frame and fires a callback when it holds, in one of two ways. An
 * ordinary component starts a separate Wait routine for each Call, while a kept one stores the
 * pair in condition_ and onFinished_ for a single endless Serve routine to read.
 */
#include "game/foundation/LateCall.h"

#include <stdexcept>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

LateCall* LateCall::Create(engine::SceneObject* go) {
    bool own = false;
    if (!go) {
        engine::World* world = engine::World::Current();
        if (!world) throw std::logic_error("LateCall::Create: no running world");
        go = &world->CreateObject("LateCall");
        own = true;
    }
    auto* call = go->AddComponent<LateCall>();
    call->ownObject_ = own;
    return call;
}

LateCall* LateCall::CreateKept(engine::SceneObject& go) {
    auto* call = go.AddComponent<LateCall>();
    call->kept_ = true;
    return call;
}

void LateCall::Call(Condition condition, Action onFinished) {
    if (!kept_) {
        StartRoutine(Wait(std::move(condition), std::move(onFinished)));
        return;
    }
    condition_ = nullptr;
    onFinished_ = nullptr;
    if (!condition) return;
    if (condition()) {
        if (onFinished) onFinished();
        return;
    }
    condition_ = std::move(condition);
    onFinished_ = std::move(onFinished);
    // Serve outlives each wait, so a new routine is started only for the first pending wait or
    // after the earlier routine has stopped.
    if (!serving_.IsRunning()) serving_ = StartRoutine(Serve());
}

engine::Task LateCall::Wait(Condition condition, Action onFinished) {
    if (!condition) co_return;
    while (!condition()) co_await engine::NextFrame();
    if (onFinished) onFinished();
    if (ownObject_)
        GetWorld().Destroy(Owner());
    else
        GetWorld().Destroy(*this);
}

void LateCall::OnDisabled() {
    condition_ = nullptr;
    onFinished_ = nullptr;
}

// A kept call's one routine, for all the waits it is armed with.
engine::Task LateCall::Serve() {
    for (;;) {
        co_await engine::NextFrame();
        if (!condition_ || !condition_()) continue;
        condition_ = nullptr;
        // Both fields are emptied before the callback runs, because it may use Call to store a new
        // pair; clearing them afterwards would erase that wait.
        Action done = std::move(onFinished_);
        onFinished_ = nullptr;
        if (done) done(); // may arm the next wait
    }
}
