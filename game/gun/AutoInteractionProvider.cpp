/*
 * Plays scripted drags into an interactable part in place of a player's finger. The protected step
 * methods each put their work on a new runner, whose callbacks raise the drag events and then
 * start whatever follows. At most one runner is tracked at a time, through runner_, and starting a
 * step, dropping the provider or destroying it stops that runner.
 */
#include "game/gun/AutoInteractionProvider.h"

#include "game/foundation/TransformCoroutine.h"

void AutoInteractionProvider::InstallOn(IInteractable& part, AutoInteractionProvider& provider) {
    try {
        part.SetInteractionProvider(&provider);
    } catch (...) {
        // The failed install is rethrown, so the caller still learns of it, but the provider's
        // object is already on its way out and must not be used again.
        provider.Drop();
        throw;
    }
}

void AutoInteractionProvider::Drop() {
    // Stopping comes before the dropped_ test, so a repeated call still ends a runner but asks for
    // destruction only once.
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

void AutoInteractionProvider::DragEveryFrameUntil(std::function<bool()> done, std::function<glm::vec2()> movement,
                                                  std::function<void()> then) {
    const engine::Handle<AutoInteractionProvider> self(this);
    // The movement lambda uses self without a test of its own; it relies on the end test, which
    // answers true once the provider is gone.
    NextRunner()->CallCoroutineForEveryFrame([self, done = std::move(done)] { return !self || done(); },
                                             [self, movement = std::move(movement)] { self->OnDrag.Raise(movement()); },
                                             [self, then = std::move(then)] {
                                                 if (self && then) then();
                                             });
}

void AutoInteractionProvider::DragEveryFrameUntilLetGo(std::function<bool()> done, std::function<glm::vec2()> movement,
                                                       std::function<void()> OnFinished) {
    const engine::Handle<AutoInteractionProvider> self(this);
    DragEveryFrameUntil(std::move(done), std::move(movement), [self, OnFinished = std::move(OnFinished)] {
        // The drag end goes out before OnFinished, so a callback that hands the part back finds
        // the drag already over.
        self->OnDragEnd.Raise(glm::vec2(0.0f));
        if (OnFinished) OnFinished();
    });
}

void AutoInteractionProvider::PauseThen(float seconds, std::function<void()> then) {
    const engine::Handle<AutoInteractionProvider> self(this);
    NextRunner()->Delay(seconds, [self, then = std::move(then)] {
        if (self && then) then();
    });
}

void AutoInteractionProvider::StopRunner() {
    if (TransformCoroutine* runner = runner_.Get()) runner->StopCoroutineManually();
    // Emptying the handle makes Running() false at once.
    runner_.Reset();
}

float AutoInteractionProvider::FrameTime() const { return GetWorld().GetTime().deltaTime; }
