/*
 * Forwards static queries to the input system of the current world, looked up anew on each call,
 * so no system pointer is kept across a change of world. Without a world or system, state queries
 * answer with a neutral value, but GetTouch throws, as no index can be valid then, and GetAxis
 * still checks the name.
 */
#include "engine/input/Input.h"

#include <stdexcept>
#include <string>

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"

namespace engine {

const InputSystem* Input::Current() {
    const World* world = World::Current();
    return world ? world->GetSystem<InputSystem>() : nullptr;
}

int Input::TouchCount() {
    const InputSystem* s = Current();
    return s ? s->TouchCount() : 0;
}

Touch Input::GetTouch(int index) {
    const InputSystem* s = Current();
    if (!s) throw std::out_of_range("touch index " + std::to_string(index) + " is out of range (no input system)");
    // Returned by value, so the caller's copy stays as it is when the finger list changes in the
    // next frame.
    return s->GetTouch(index);
}

glm::vec2 Input::MousePosition() {
    const InputSystem* s = Current();
    return s ? s->MousePosition() : glm::vec2(0.0f);
}

bool Input::GetMouseButton(int button) {
    const InputSystem* s = Current();
    return s && s->GetMouseButton(button);
}

bool Input::GetMouseButtonDown(int button) {
    const InputSystem* s = Current();
    return s && s->GetMouseButtonDown(button);
}

bool Input::GetMouseButtonUp(int button) {
    const InputSystem* s = Current();
    return s && s->GetMouseButtonUp(button);
}

glm::vec2 Input::MouseScrollDelta() {
    const InputSystem* s = Current();
    return s ? s->ScrollDelta() : glm::vec2(0.0f);
}

bool Input::GetKey(KeyCode key) {
    const InputSystem* s = Current();
    return s && s->GetKey(key);
}

bool Input::GetKeyDown(KeyCode key) {
    const InputSystem* s = Current();
    return s && s->GetKeyDown(key);
}

bool Input::GetKeyUp(KeyCode key) {
    const InputSystem* s = Current();
    return s && s->GetKeyUp(key);
}

bool Input::AnyKey() {
    const InputSystem* s = Current();
    return s && s->AnyKey();
}

float Input::GetAxis(std::string_view name) {
    if (const InputSystem* s = Current()) return s->GetAxis(name);
    // These names must match the ones InputSystem::GetAxis accepts, so that a misspelt axis throws
    // with or without a system.
    if (name == "Mouse X" || name == "Mouse Y" || name == "Mouse ScrollWheel") return 0.0f;
    throw std::invalid_argument("unknown input axis \"" + std::string(name) + "\"");
}

} // namespace engine
