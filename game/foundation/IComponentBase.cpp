/*
 * Runs a component's initialisation as one routine: Init guards and starts it, and Sequence waits
 * through the earlier list, InitMe and the later list.
 */
#include "game/foundation/IComponentBase.h"

#include "engine/data/Fields.h"
#include "game/foundation/InilizeHandler.h"

void IComponentBase::DeclareFields(engine::FieldSet<IComponentBase>& f) {
    f.Add("_earlierInitializables", &IComponentBase::_earlierInitializables);
    f.Add("_laterInitializables", &IComponentBase::_laterInitializables);
}

void IComponentBase::Init() {
    if (initialized_ || starting_ || routine_.IsRunning()) return;
    // The first steps run inside StartRoutine, before routine_ holds the new routine.
    starting_ = true;
    routine_ = StartRoutine(Sequence());
    starting_ = false;
}

engine::Task IComponentBase::Sequence() {
    // Copied so that an entry's Init() changing the list cannot invalidate the loop.
    const auto earlier = _earlierInitializables;
    for (const auto& entry : earlier) co_await InilizeHandler::WaitFor(entry);
    co_await InitMe();
    const auto later = _laterInitializables;
    for (const auto& entry : later) co_await InilizeHandler::WaitFor(entry);
    // Set last, so a later entry that itself waits for this component would hold the sequence for
    // good.
    initialized_ = true;
}
