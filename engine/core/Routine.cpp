/*
 * Passes control between nested tasks and records what a suspended routine waits for. Awaiting a
 * child makes it the record's leaf and transfers into it; its final suspend makes the parent the
 * leaf and transfers back.
 */
#include "engine/core/Routine.h"

#include "engine/core/RoutineRecord.h"
#include "engine/core/World.h"

namespace engine {

std::coroutine_handle<> Task::FinalAwaiter::await_suspend(HandleType h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation) {
        if (p.record) p.record->leaf = p.continuation;
        return p.continuation;
    }
    // A root task has no parent, so the no-op handle returns control to whoever resumed the chain.
    return std::noop_coroutine();
}

std::coroutine_handle<> Task::await_suspend(HandleType parent) noexcept {
    promise_type& child = handle_.promise();
    child.record = parent.promise().record;
    child.continuation = parent;
    if (child.record) child.record->leaf = handle_;
    return handle_;
}

void detail::SetWait(Task::HandleType h, RoutineWait kind, double seconds, std::function<bool()>* condition) {
    RoutineRecord* record = h.promise().record;
    if (!record) return;
    World& world = *record->world;
    const Time& time = world.GetTime();
    record->leaf = h;
    record->wait = kind;
    record->waitFrame = time.frameCount;
    record->waitSerial = world.phaseSerial_;
    // The wake time is absolute: at time 10.0, a wait of 0.5 gives 10.5.
    if (kind == RoutineWait::ScaledSeconds) record->wakeTime = time.time + seconds;
    if (kind == RoutineWait::RealSeconds) record->wakeTime = time.unscaledTime + seconds;
    if (condition) record->condition = std::move(*condition);
}

bool Routine::IsRunning() const { return world_ && world_->IsRoutineRunning(index_, generation_); }

void Routine::Stop() {
    if (world_) world_->StopRoutine(index_, generation_);
}

} // namespace engine
