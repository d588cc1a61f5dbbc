// Touch: one finger on the screen as the input system reports it for the current frame.
#pragma once

#include <glm/vec2.hpp>

namespace engine {

enum class TouchPhase {
    Began,      // touched down this frame
    Moved,      // moved since the last frame
    Stationary, // down, not moved since the last frame
    Ended,      // lifted this frame (listed for this one frame)
    Canceled,   // taken away by the system this frame (listed for this one frame)
};

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    glm::vec2 position{0.0f};      // screen pixels, origin bottom-left, y up
    glm::vec2 deltaPosition{0.0f}; // movement since the last frame, pixels (zero when it began)
    float deltaTime = 0.0f;        // real seconds since the last frame
};

} // namespace engine
