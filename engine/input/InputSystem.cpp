/*
 * Builds one frame's input state from the polled events. BeforeFrame first ages last frame's
 * state, then applies the events in order, lets the chosen emulation add touches or move the
 * pointer, and finally derives movement. Held flags, finger positions and the pointer carry over
 * between frames, while the down and up edges and the scroll start empty. Fingers live in one list
 * in the order they went down, and real, mouse and pinch touches all enter and leave it through
 * FingerDown, FingerMove and FingerEnd.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace engine {

InputSystem& InputSystem::Of(World& world) {
    if (InputSystem* existing = world.GetSystem<InputSystem>()) return *existing;
    return world.AddSystem<InputSystem>();
}

const Touch& InputSystem::GetTouch(int index) const {
    if (index < 0 || index >= TouchCount())
        throw std::out_of_range("touch index " + std::to_string(index) + " is out of range (" +
                                std::to_string(TouchCount()) + " touch(es) this frame)");
    // The reference points into fingers_, so it must not be kept past this frame.
    return fingers_[static_cast<std::size_t>(index)].touch;
}

const Touch* InputSystem::FindTouch(int fingerId) const {
    for (const Finger& f : fingers_)
        if (f.touch.fingerId == fingerId) return &f.touch;
    return nullptr;
}

bool InputSystem::AnyKey() const {
    // The down edges are checked too, because a key pressed and released within one frame is no
    // longer held.
    return std::any_of(keyHeld_.begin(), keyHeld_.end(), [](bool b) { return b; }) ||
           std::any_of(keyDown_.begin(), keyDown_.end(), [](bool b) { return b; });
}

float InputSystem::GetAxis(std::string_view name) const {
    // At the default scale of 0.1, a move of 30 pixels to the right reads as 3; the wheel below is
    // not scaled.
    if (name == "Mouse X") return mouseDelta_.x * axisScale_;
    if (name == "Mouse Y") return mouseDelta_.y * axisScale_;
    if (name == "Mouse ScrollWheel") return scroll_.y;
    throw std::invalid_argument("unknown input axis \"" + std::string(name) + "\"");
}

void InputSystem::BeforeFrame(World& world) {
    BeginFrame();
    events_.clear();
    if (source_) source_->Poll(events_);
    for (const InputEvent& e : events_) Apply(e);
    // The pinch needs this frame's scroll and pointer, so it follows the events, and it precedes
    // FinishTouches so that its finger moves count in this frame.
    if (emulation_ == PointerEmulation::MouseToTouch) EmulatePinch();
    FinishTouches(world.GetTime().unscaledDeltaTime);
    if (emulation_ == PointerEmulation::TouchToMouse) EmulatePointerFromTouch();
    // Taken last, because the touch emulation above may still have moved the pointer.
    mouseDelta_ = mousePosition_ - lastMousePosition_;
}

void InputSystem::BeginFrame() {
    // Fingers whose end was visible last frame leave now, before any event can look up their ids.
    std::erase_if(fingers_, [](const Finger& f) { return IsOver(f.touch.phase); });
    for (Finger& f : fingers_) {
        f.lastPosition = f.touch.position;
        f.touch.deltaPosition = glm::vec2(0.0f);
        // The postponed end of a quick tap: down at (10, 10) and up at (30, 10) in one frame reads
        // as Began at (10, 10), then as Ended with a delta of (20, 0).
        if (f.endPending) {
            f.endPending = false;
            f.touch.phase = f.pendingPhase;
            f.touch.position = f.pendingPosition;
        } else {
            f.touch.phase = TouchPhase::Stationary; // becomes Moved in FinishTouches if it moved
        }
    }
    lastMousePosition_ = mousePosition_;
    buttonDown_.fill(false);
    buttonUp_.fill(false);
    keyDown_.fill(false);
    keyUp_.fill(false);
    scroll_ = glm::vec2(0.0f);
}

void InputSystem::Apply(const InputEvent& e) {
    using Kind = InputEvent::Kind;
    const bool mouseTouch = emulation_ == PointerEmulation::MouseToTouch;
    switch (e.kind) {
    case Kind::FingerDown: FingerDown(e.id, e.position); break;
    case Kind::FingerMove: FingerMove(e.id, e.position); break;
    case Kind::FingerUp: FingerEnd(e.id, &e.position, TouchPhase::Ended); break;
    case Kind::FingerCancel: FingerEnd(e.id, nullptr, TouchPhase::Canceled); break;
    case Kind::MouseMove:
        mousePosition_ = e.position;
        if (mouseTouch && buttonHeld_[0]) FingerMove(kMouseTouchId, mousePosition_);
        break;
    case Kind::MouseDown:
        if (!ButtonIndexOk(e.id)) break;
        // Only a change from released to held makes an edge, so repeated downs give one. A press
        // and release in the same frame leaves both edges set and the button not held.
        if (!buttonHeld_[e.id]) buttonDown_[e.id] = true;
        buttonHeld_[e.id] = true;
        if (mouseTouch && e.id == 0) FingerDown(kMouseTouchId, mousePosition_);
        break;
    case Kind::MouseUp:
        if (!ButtonIndexOk(e.id)) break;
        if (buttonHeld_[e.id]) buttonUp_[e.id] = true;
        buttonHeld_[e.id] = false;
        if (mouseTouch && e.id == 0) FingerEnd(kMouseTouchId, &mousePosition_, TouchPhase::Ended);
        break;
    case Kind::Scroll: scroll_ += e.position; break;
    case Kind::KeyDown:
        // KeyCode::None is outside the accepted range, so an event for a key without an engine
        // code changes nothing.
        if (!KeyIndexOk(e.key)) break;
        if (!keyHeld_[Index(e.key)]) keyDown_[Index(e.key)] = true;
        keyHeld_[Index(e.key)] = true;
        break;
    case Kind::KeyUp:
        if (!KeyIndexOk(e.key)) break;
        if (keyHeld_[Index(e.key)]) keyUp_[Index(e.key)] = true;
        keyHeld_[Index(e.key)] = false;
        break;
    }
}

InputSystem::Finger* InputSystem::FindFinger(int id) {
    for (Finger& f : fingers_)
        if (f.touch.fingerId == id) return &f;
    return nullptr;
}

void InputSystem::FingerDown(int id, glm::vec2 position) {
    if (Finger* f = FindFinger(id)) {
        // A second down for a finger that is still listed carries no new touch: treat it as movement.
        if (!IsOver(f->touch.phase) && !f->endPending) f->touch.position = position;
        return;
    }
    Finger f;
    f.touch.fingerId = id;
    f.touch.phase = TouchPhase::Began;
    f.touch.position = position;
    f.lastPosition = position;
    fingers_.push_back(f);
}

void InputSystem::FingerMove(int id, glm::vec2 position) {
    Finger* f = FindFinger(id);
    if (!f || IsOver(f->touch.phase) || f->endPending) return;
    f->touch.position = position;
}

void InputSystem::FingerEnd(int id, const glm::vec2* position, TouchPhase phase) {
    Finger* f = FindFinger(id);
    if (!f || IsOver(f->touch.phase) || f->endPending) return;
    // Cancels and pinch ends carry no position, so the finger ends where it last was.
    const glm::vec2 where = position ? *position : f->touch.position;
    // Overwriting Began here would hide the touch's start from readers, so the end is stored and
    // BeginFrame applies it next frame.
    if (f->touch.phase == TouchPhase::Began) {
        f->endPending = true;
        f->pendingPhase = phase;
        f->pendingPosition = where;
    } else {
        f->touch.phase = phase;
        f->touch.position = where;
    }
}

void InputSystem::EmulatePinch() {
    const int left = kPinchTouchIds[0], right = kPinchTouchIds[1];
    if (pinchActive_) {
        Finger* a = FindFinger(left);
        Finger* b = FindFinger(right);
        if (!a || !b) {
            pinchActive_ = false;
            return;
        }
        // One notch up in frame 1 puts the fingers 200 pixels apart and stores 20. Frame 2 widens
        // them to 220 around the same centre, and frame 3, if the wheel rests, lifts them. Further
        // notches keep the pinch going.
        const float spread = pendingSpread_ + scroll_.y * kPinchPixelsPerNotch;
        pendingSpread_ = 0.0f;
        if (spread != 0.0f) {
            // Keep the fingers apart so the pinch never collapses to one point.
            const float half = std::max(5.0f, (b->touch.position.x - a->touch.position.x + spread) * 0.5f);
            const float centre = (a->touch.position.x + b->touch.position.x) * 0.5f;
            FingerMove(left, {centre - half, a->touch.position.y});
            FingerMove(right, {centre + half, b->touch.position.y});
        } else {
            FingerEnd(left, nullptr, TouchPhase::Ended);
            FingerEnd(right, nullptr, TouchPhase::Ended);
            pinchActive_ = false;
        }
        return;
    }
    // A pinch starts only when no finger is listed, so it never mixes with a real touch or a drag
    // of the left button.
    if (scroll_.y != 0.0f && fingers_.empty()) {
        const float half = kPinchStartSpan * 0.5f;
        FingerDown(left, mousePosition_ - glm::vec2(half, 0.0f));
        FingerDown(right, mousePosition_ + glm::vec2(half, 0.0f));
        // The spread waits a frame because FinishTouches reports no movement for a finger in its
        // Began frame.
        pendingSpread_ = scroll_.y * kPinchPixelsPerNotch;
        pinchActive_ = true;
    }
}

void InputSystem::FinishTouches(float dt) {
    for (Finger& f : fingers_) {
        f.touch.deltaTime = dt;
        // A new finger has no earlier position to measure from and must keep its Began phase.
        // Ending fingers do get a delta, so the last movement before the lift is not lost.
        if (f.touch.phase == TouchPhase::Began) continue;
        f.touch.deltaPosition = f.touch.position - f.lastPosition;
        if (f.touch.phase == TouchPhase::Stationary && f.touch.deltaPosition != glm::vec2(0.0f))
            f.touch.phase = TouchPhase::Moved;
    }
}

void InputSystem::EmulatePointerFromTouch() {
    if (fingers_.empty()) return;
    // The list keeps the order of the downs, so its front is the earliest finger still listed.
    const Touch& primary = fingers_.front().touch;
    mousePosition_ = primary.position;
    if (primary.phase == TouchPhase::Began) {
        if (!buttonHeld_[0]) buttonDown_[0] = true;
        buttonHeld_[0] = true;
    } else if (IsOver(primary.phase)) {
        if (buttonHeld_[0]) buttonUp_[0] = true;
        buttonHeld_[0] = false;
    } else {
        // When the first of two fingers lifts, the button goes up in that frame; in the next the
        // second finger is primary and the button is held again, without a down edge.
        buttonHeld_[0] = true;
    }
}

} // namespace engine
