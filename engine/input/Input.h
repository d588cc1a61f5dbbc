// Input: what components read — the running world's input state for this frame.
//
//   if (engine::Input::TouchCount() == 1 && engine::Input::GetTouch(0).phase == engine::TouchPhase::Began) ...
//   glm::vec2 p = engine::Input::MousePosition();
//
// Every call reads World::Current()'s InputSystem; a world without one reports no touches,
// no buttons, no keys and the pointer at (0, 0).
#pragma once

#include <string_view>

#include <glm/vec2.hpp>

#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

namespace engine {

class InputSystem;

class Input {
public:
    static int TouchCount();
    // Throws std::out_of_range past the count.
    static Touch GetTouch(int index);

    // The pointer: the mouse on a desktop, the primary touch on a phone (see InputSystem).
    static glm::vec2 MousePosition();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static glm::vec2 MouseScrollDelta();

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool AnyKey();

    // "Mouse X", "Mouse Y", "Mouse ScrollWheel"; throws std::invalid_argument for other names.
    static float GetAxis(std::string_view name);

    // The running world's input system, or nullptr.
    static const InputSystem* Current();
};

} // namespace engine
