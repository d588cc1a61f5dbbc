// AnimationEventReceiver: the interface through which clip events reach components.
//
// A component that handles animation events derives from it as well as from Component
// and registers its handlers by name, once (in its constructor or OnCreated):
//
//   class Gun : public engine::Component, public engine::AnimationEventReceiver {
//       Gun() { RegisterAnimationEvent("ReadyToReload", [this] { ReadyToReload(); }); }
//   };
//
// When a clip played on an object crosses an event, every receiver on that object whose
// table has the event's name runs its handler (components in their order on the object).
// A type may instead override OnAnimationEvent to dispatch by itself.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine {

class SceneObject;

class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    // Runs the handler registered under the event's function name; false when there is none.
    virtual bool OnAnimationEvent(const AnimationEvent& event);
    bool HasAnimationEvent(std::string_view name) const;

protected:
    void RegisterAnimationEvent(std::string name, std::function<void()> handler);
    void RegisterAnimationEvent(std::string name, std::function<void(const AnimationEvent&)> handler);

private:
    std::vector<std::pair<std::string, std::function<void(const AnimationEvent&)>>> handlers_;
};

// Delivers one event to the receivers on `object`; an exception from a handler is caught
// and logged with the object's path. Returns how many receivers handled it.
int DispatchAnimationEvent(SceneObject& object, const AnimationEvent& event);

} // namespace engine
