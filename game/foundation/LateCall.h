// LateCall: waits, a frame at a time, for a condition and then calls back.
//
//   LateCall::Create(nullptr)->Call([self] { return self && self->ready; }, [self] { ... });
//
// The condition is first checked inside Call. Once it holds, onFinished runs and the
// component (or the "LateCall" object Create made for it) is removed at the end of the frame.
// A missing condition ends the wait at once, with no callback; the component stays.
//
// A kept late call (CreateKept) stays after calling back, for its owner to arm again with
// Call and to remove when it goes: a wait armed over and over (one per shot) then costs no
// component, routine or heap memory once it has run once.
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {
class SceneObject;
}

class LateCall : public engine::Component {
public:
    using Condition = std::function<bool()>;
    using Action = std::function<void()>;

    // Adds a LateCall to `go`, or (when `go` is null) to a new root object named "LateCall".
    static LateCall* Create(engine::SceneObject* go);
    // Adds a kept LateCall to `go`.
    static LateCall* CreateKept(engine::SceneObject& go);

    // On a kept call, replaces a wait still pending (without calling it back).
    void Call(Condition condition, Action onFinished);
    // A kept call waits for its condition.
    bool pending() const { return static_cast<bool>(condition_); }
    bool ownsObject() const { return ownObject_; }

protected:
    // Its routine stops: a pending wait is dropped without a callback.
    void OnDisabled() override;

private:
    engine::Task Wait(Condition condition, Action onFinished);
    engine::Task Serve();

    bool ownObject_ = false;
    bool kept_ = false;
    Condition condition_; // kept: the pending wait
    Action onFinished_;
    engine::Routine serving_;
};
