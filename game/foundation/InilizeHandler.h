// InilizeHandler: a scene driver that initialises a list of components one after another.
//
// Each entry's Init() is called and the handler waits, frame by frame, until the entry
// reports Initialized(); an entry that finishes inside Init() costs no frame, one that never
// finishes holds the handler for good. Entries whose component no longer exists are skipped.
// `initTime` says when the handler starts by itself: AWAKE as it comes to life, START before
// its first frame, CUSTOM only when another component calls Init().
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/data/FieldsFwd.h"
#include "game/foundation/IInitializable.h"

class InilizeHandler : public engine::Component, public IInitializable<> {
public:
    enum class InitMethod { AWAKE = 0, START = 1, CUSTOM = 2 };

    static void DeclareFields(engine::FieldSet<InilizeHandler>& f);

    bool Initialized() const override { return initialized_; }
    // Does nothing once initialised or while the list is being worked through.
    void Init() override;

    std::vector<engine::Handle<IInitializable<>>> initializables;
    InitMethod initTime = InitMethod::AWAKE;

    // Waits for one initialisable: calls Init(), then waits a frame at a time until it reports
    // Initialized() (or no longer exists). Shared with IComponentBase.
    static engine::Task WaitFor(engine::Handle<IInitializable<>> entry);

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnFirstFrame() override;

private:
    engine::Task Run();

    bool initialized_ = false;
    bool starting_ = false;
    bool startWhenEnabled_ = false;
    engine::Routine routine_;
};

BW_ENUM_NAMES(InilizeHandler::InitMethod, {"AWAKE", InilizeHandler::InitMethod::AWAKE},
              {"START", InilizeHandler::InitMethod::START}, {"CUSTOM", InilizeHandler::InitMethod::CUSTOM});
