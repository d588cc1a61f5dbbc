#include "game/foundation/InilizeHandler.h"

#include "engine/data/Fields.h"

void InilizeHandler::DeclareFields(engine::FieldSet<InilizeHandler>& f) {
    f.Add("initializables", &InilizeHandler::initializables);
    f.Add("initTime", &InilizeHandler::initTime);
}

engine::Task InilizeHandler::WaitFor(engine::Handle<IInitializable<>> entry) {
    if (!entry) co_return;
    entry->Init();
    while (entry && !entry->Initialized()) co_await engine::NextFrame();
}

void InilizeHandler::Init() {
    if (initialized_ || starting_ || routine_.IsRunning()) return;
    // The first steps run inside StartRoutine, before routine_ holds the new routine.
    starting_ = true;
    routine_ = StartRoutine(Run());
    starting_ = false;
}

engine::Task InilizeHandler::Run() {
    // A copy: the designer list is not expected to change, but an entry's Init() must not
    // be able to invalidate the walk.
    const auto entries = initializables;
    for (const auto& entry : entries) co_await WaitFor(entry);
    initialized_ = true;
}

void InilizeHandler::OnCreated() {
    // Routines run on enabled components only, and the enabled call follows the created call
    // within the same activation: AWAKE starts there.
    startWhenEnabled_ = initTime == InitMethod::AWAKE;
}

void InilizeHandler::OnEnabled() {
    if (!startWhenEnabled_) return;
    startWhenEnabled_ = false;
    Init();
}

void InilizeHandler::OnFirstFrame() {
    if (initTime == InitMethod::START) Init();
}
