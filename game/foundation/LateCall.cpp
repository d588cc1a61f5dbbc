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

void LateCall::Call(Condition condition, Action onFinished) {
    StartRoutine(Wait(std::move(condition), std::move(onFinished)));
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
