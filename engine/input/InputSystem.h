// InputSystem: the world system that turns the events of an input source into the state of
// one frame (touches with phases, pointer, buttons, keys, mouse axes). It runs first in the
// frame (order 100), before the UI and every component, so all readers see the same state.
//
// Pointer emulation bridges touch screens and desktops:
//   TouchToMouse (the default; phones, tests and replays): the pointer follows the primary
//     touch (the earliest still listed) and button 0 is down while it is.
//   MouseToTouch (desktop): the left button is a touch with finger id kMouseTouchId, and the
//     wheel plays a short two-finger pinch (ids kPinchTouchIds) around the pointer. Hosts
//     give real fingers other ids.
//   None: touches and pointer are independent.
//
// A finger that goes down and up within one frame is reported as Began in that frame and
// Ended in the next, so every reader sees both. A lifted finger stays listed for the one
// frame in which its phase is Ended or Canceled.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/World.h"
#include "engine/input/InputEvent.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

namespace engine {

enum class PointerEmulation { None, TouchToMouse, MouseToTouch };

// The look of the mouse pointer that the game asks for; a host with a mouse shows it.
enum class CursorShape { Arrow, Hand };

class InputSystem final : public WorldSystem {
public:
    static constexpr int kOrder = 100;
    static constexpr int kMouseButtons = 3;
    static constexpr int kMouseTouchId = 0;
    static constexpr std::array<int, 2> kPinchTouchIds = {100, 101};
    // Finger distance of an emulated pinch when it starts, and its spread per wheel notch.
    static constexpr float kPinchStartSpan = 200.0f;
    static constexpr float kPinchPixelsPerNotch = 20.0f;

    // The world's input system, added on first use.
    static InputSystem& Of(World& world);

    int Order() const override { return kOrder; }
    void BeforeFrame(World& world) override;

    // The source polled each frame (not owned; nullptr: nothing is pressed from the next frame on).
    void SetSource(IInputSource* source) { source_ = source; }
    IInputSource* Source() const { return source_; }
    void SetEmulation(PointerEmulation emulation) { emulation_ = emulation; }
    PointerEmulation Emulation() const { return emulation_; }

    // ---- this frame's state ----
    int TouchCount() const { return static_cast<int>(fingers_.size()); }
    // Touches in the order their fingers went down. Throws std::out_of_range past the count.
    const Touch& GetTouch(int index) const;
    // The touch of a finger id, or nullptr.
    const Touch* FindTouch(int fingerId) const;

    glm::vec2 MousePosition() const { return mousePosition_; }
    glm::vec2 MouseDelta() const { return mouseDelta_; }
    glm::vec2 ScrollDelta() const { return scroll_; }
    bool GetMouseButton(int button) const { return ButtonIndexOk(button) && buttonHeld_[button]; }
    bool GetMouseButtonDown(int button) const { return ButtonIndexOk(button) && buttonDown_[button]; }
    bool GetMouseButtonUp(int button) const { return ButtonIndexOk(button) && buttonUp_[button]; }

    bool GetKey(KeyCode key) const { return KeyIndexOk(key) && keyHeld_[Index(key)]; }
    bool GetKeyDown(KeyCode key) const { return KeyIndexOk(key) && keyDown_[Index(key)]; }
    bool GetKeyUp(KeyCode key) const { return KeyIndexOk(key) && keyUp_[Index(key)]; }
    bool AnyKey() const;

    // "Mouse X" and "Mouse Y": pointer movement this frame times the axis scale;
    // "Mouse ScrollWheel": wheel movement this frame. Throws std::invalid_argument for other names.
    float GetAxis(std::string_view name) const;
    // Axis units per pixel of pointer movement (0.1 by default).
    void SetMouseAxisScale(float scale) { axisScale_ = scale; }
    float MouseAxisScale() const { return axisScale_; }

    // The pointer's requested look; it stays until changed (Arrow at first).
    void SetCursor(CursorShape shape) { cursor_ = shape; }
    CursorShape Cursor() const { return cursor_; }

private:
    struct Finger {
        Touch touch;
        glm::vec2 lastPosition{0.0f};
        bool endPending = false; // went up in the frame it went down: ends next frame
        TouchPhase pendingPhase = TouchPhase::Ended;
        glm::vec2 pendingPosition{0.0f};
    };

    static bool ButtonIndexOk(int button) { return button >= 0 && button < kMouseButtons; }
    static std::size_t Index(KeyCode key) { return static_cast<std::size_t>(key); }
    static bool KeyIndexOk(KeyCode key) { return key > KeyCode::None && key < KeyCode::Count; }
    static bool IsOver(TouchPhase phase) { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }

    void BeginFrame();
    void Apply(const InputEvent& event);
    void FingerDown(int id, glm::vec2 position);
    void FingerMove(int id, glm::vec2 position);
    void FingerEnd(int id, const glm::vec2* position, TouchPhase phase);
    Finger* FindFinger(int id);
    void EmulatePinch();
    void EmulatePointerFromTouch();
    void FinishTouches(float dt);

    IInputSource* source_ = nullptr;
    PointerEmulation emulation_ = PointerEmulation::TouchToMouse;
    std::vector<InputEvent> events_;
    std::vector<Finger> fingers_;

    glm::vec2 mousePosition_{0.0f};
    glm::vec2 lastMousePosition_{0.0f};
    glm::vec2 mouseDelta_{0.0f};
    glm::vec2 scroll_{0.0f};
    std::array<bool, kMouseButtons> buttonHeld_{}, buttonDown_{}, buttonUp_{};
    static constexpr std::size_t kKeyCount = static_cast<std::size_t>(KeyCode::Count);
    std::array<bool, kKeyCount> keyHeld_{}, keyDown_{}, keyUp_{};
    float axisScale_ = 0.1f;
    CursorShape cursor_ = CursorShape::Arrow;

    bool pinchActive_ = false;
    float pendingSpread_ = 0.0f;
};

} // namespace engine
