// Pointer input for the UI: what a host feeds in (PointerSample) and what handlers get
// (PointerEventData, one per pointer, kept from press to release).
//
// Pointer ids: touches use their finger id (0 and up); the mouse uses kMousePointerId.
// A mouse that moves with its button up sends Hover samples, which drive enter and exit;
// touches only exist while pressed.
#pragma once

#include "engine/core/Object.h"

#include <glm/vec2.hpp>

namespace engine {

class SceneObject;

inline constexpr int kMousePointerId = -1;

enum class PointerPhase { Began, Moved, Stationary, Ended, Cancelled, Hover };

struct PointerSample {
    int pointerId = kMousePointerId;
    glm::vec2 position{0.0f}; // screen pixels, origin bottom left
    PointerPhase phase = PointerPhase::Hover;
    glm::vec2 scrollDelta{0.0f}; // wheel movement this frame (y up: away from the user)
};

struct PointerEventData {
    int pointerId = kMousePointerId;
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f}; // since the last sample of this pointer
    glm::vec2 pressPosition{0.0f};
    glm::vec2 scrollDelta{0.0f};
    Handle<SceneObject> pointerCurrentRaycast; // the topmost element under the pointer now
    Handle<SceneObject> pointerPressRaycast;   // ... when it was pressed
    Handle<SceneObject> pointerEnter;          // the element the pointer is over (enter/exit)
    Handle<SceneObject> pointerPress;          // the object that took the press
    Handle<SceneObject> rawPointerPress;       // what was under the pointer at the press
    Handle<SceneObject> pointerDrag;           // the object that takes the drag
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    bool pressed = false;
    double clickTime = 0.0;
    int clickCount = 0;
    // A handler may mark the event used; it stays with this event only.
    bool used = false;
    void Use() { used = true; }
};

} // namespace engine
