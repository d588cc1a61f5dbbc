#include "game/gun/AutoInteractionProvider.h"

#include "game/foundation/TransformCoroutine.h"

void AutoInteractionProvider::InstallOn(IInteractable& part, AutoInteractionProvider& provider) {
    try {
        part.SetInteractionProvider(&provider);
    } catch (...) {
        provider.Drop();
        throw;
    }
}

void AutoInteractionProvider::Drop() {
    StopRunner();
    if (dropped_) return;
    dropped_ = true;
    if (!Owner().IsBeingDestroyed()) GetWorld().Destroy(Owner());
}

bool AutoInteractionProvider::Running() const { return static_cast<bool>(runner_); }

void AutoInteractionProvider::OnDestroyed() { StopRunner(); }

TransformCoroutine* AutoInteractionProvider::NextRunner() {
    StopRunner();
    TransformCoroutine* runner = TransformCoroutine::Create(&Owner(), true);
    runner_ = runner;
    return runner;
}

void AutoInteractionProvider::StopRunner() {
    if (TransformCoroutine* runner = runner_.Get()) runner->StopCoroutineManually();
    runner_.Reset();
}

float AutoInteractionProvider::FrameTime() const { return GetWorld().GetTime().deltaTime; }
