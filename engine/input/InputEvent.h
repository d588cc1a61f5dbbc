// InputEvent and IInputSource: what a device, a script or a replay feeds into the input system.
//
// A source reports raw happenings (a finger went down, the mouse moved, a key came up) in
// the order they occurred. The input system polls its source once at the start of each
// frame and turns the events into that frame's state: touch phases and movement, button
// and key edges, pointer movement. The desktop host implements IInputSource over its
// window events; tests and replays use ScriptedInputSource.
#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/KeyCode.h"

namespace engine {

struct InputEvent {
    enum class Kind {
        FingerDown,   // id, position
        FingerMove,   // id, position
        FingerUp,     // id, position
        FingerCancel, // id
        MouseMove,    // position
        MouseDown,    // id = button (0 left, 1 right, 2 middle)
        MouseUp,      // id = button
        Scroll,       // position = wheel movement (y > 0: away from the user)
        KeyDown,      // key
        KeyUp,        // key
    };
    Kind kind = Kind::MouseMove;
    int id = 0;
    glm::vec2 position{0.0f}; // screen pixels, origin bottom-left, y up
    KeyCode key = KeyCode::None;
};

class IInputSource {
public:
    virtual ~IInputSource() = default;
    // Appends every event since the last poll, oldest first. Called once per frame.
    virtual void Poll(std::vector<InputEvent>& events) = 0;
};

} // namespace engine
