// LateCall: waits, a frame at a time, for a condition and then calls back.
//
//   LateCall::Create(nullptr)->Call([this] { return ready; }, [this] { Go(); });
//
// The condition is first checked inside Call. Once it holds, onFinished runs and the
// component (or the "LateCall" object Create made for it) is removed at the end of the frame.
// A missing condition ends the wait at once, with no callback; the component stays.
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

    void Call(Condition condition, Action onFinished);
    bool ownsObject() const { return ownObject_; }

private:
    engine::Task Wait(Condition condition, Action onFinished);

    bool ownObject_ = false;
};
