// IComponentBase: a component whose own initialisation (InitMe) runs across frames and is
// framed by other components' initialisation.
//
// Init() runs, as a routine hosted by this component:
//   1. each of `_earlierInitializables` in order, waiting until it reports Initialized();
//   2. InitMe() to its end (the sequence resumes in the frame InitMe finishes);
//   3. each of `_laterInitializables` in order, the same way;
//   4. Initialized() becomes true.
// Each instance is initialised once: Init() does nothing while the sequence runs or after it
// finished. Disabling or destroying the component stops the sequence; Initialized() stays false.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/data/FieldsFwd.h"
#include "game/foundation/IInitializable.h"

class IComponentBase : public engine::Component, public IInitializable<> {
public:
    static void DeclareFields(engine::FieldSet<IComponentBase>& f);

    bool Initialized() const override { return initialized_; }
    void Init() override;

    const std::vector<engine::Handle<IInitializable<>>>& earlierInitializables() const { return _earlierInitializables; }
    const std::vector<engine::Handle<IInitializable<>>>& laterInitializables() const { return _laterInitializables; }

protected:
    // The component's own initialisation, as a frame routine.
    virtual engine::Task InitMe() = 0;

    std::vector<engine::Handle<IInitializable<>>> _earlierInitializables;
    std::vector<engine::Handle<IInitializable<>>> _laterInitializables;

private:
    engine::Task Sequence();

    bool initialized_ = false;
    bool starting_ = false;
    engine::Routine routine_;
};
