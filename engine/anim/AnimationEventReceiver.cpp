/*
 * Keeps a table of named handlers per receiver and delivers a clip event to the receivers on an
 * object. DispatchAnimationEvent collects them and calls OnAnimationEvent on each one still alive,
 * which by default runs the matching handlers. The event is passed by reference, so the caller
 * must keep its clip alive until dispatch returns.
 */
#include "engine/anim/AnimationEventReceiver.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/core/internal/Guarded.h"

namespace engine {

bool AnimationEventReceiver::OnAnimationEvent(const AnimationEvent& event) {
    bool handled = false;
    // There is no early exit: a name registered twice runs both handlers, in order of
    // registration.
    for (const auto& [name, handler] : handlers_)
        if (name == event.function) {
            handler(event);
            handled = true;
        }
    return handled;
}

bool AnimationEventReceiver::HasAnimationEvent(std::string_view name) const {
    for (const auto& entry : handlers_)
        if (entry.first == name) return true;
    return false;
}

void AnimationEventReceiver::RegisterAnimationEvent(std::string name, std::function<void()> handler) {
    // The wrapper drops the event argument, so both forms of handler fit one table.
    handlers_.emplace_back(std::move(name), [handler = std::move(handler)](const AnimationEvent&) { handler(); });
}

void AnimationEventReceiver::RegisterAnimationEvent(std::string name,
                                                    std::function<void(const AnimationEvent&)> handler) {
    handlers_.emplace_back(std::move(name), std::move(handler));
}

int DispatchAnimationEvent(SceneObject& object, const AnimationEvent& event) {
    std::vector<AnimationEventReceiver*> found;
    object.GetComponents(found);
    // A handler may destroy other receivers on the object; go by handles.
    std::vector<Handle<AnimationEventReceiver>> receivers(found.begin(), found.end());
    int handled = 0;
    for (const auto& handle : receivers) {
        AnimationEventReceiver* receiver = handle.Get();
        if (!receiver) continue;
        // The receiver interface does not derive from Object, so a cross-cast finds the object to
        // report errors against.
        const Object* where = dynamic_cast<const Object*>(receiver);
        bool ran = false;
        detail::Guarded(where, event.function.c_str(), [&] {
            ran = true; // a handler that throws still counts as found
            ran = receiver->OnAnimationEvent(event);
        });
        if (ran) ++handled;
    }
    return handled;
}

} // namespace engine
