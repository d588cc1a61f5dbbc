/*
 * Polls mouse button 0 every frame and pairs a press with its release, casting a ray from the main
 * camera at both moments. `pressed_` carries the result of the press until the release, so a drag
 * that began elsewhere does not click.
 */
#include "game/interaction/ColliderButton.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/UiPointerQuery.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"

void ColliderButton::DeclareFields(engine::FieldSet<ColliderButton>& f) {
    f.Add("onClick", &ColliderButton::onClick);
    f.AddProperty("Pressed", [](const ColliderButton& b) { return engine::Json(b.pressed_); });
}

void ColliderButton::OnCreated() {
    if (!Owner().GetComponent<engine::Collider>())
        engine::Log::Error(Path() + ": ColliderButton needs a collider on its object");
}

bool ColliderButton::PointerOnCollider() const {
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) return false;
    const glm::vec2 p = engine::InputSystem::Of(GetWorld()).MousePosition();
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(camera->ScreenPointToRay({p.x, p.y, 0.0f}), hit)) return false;
    // The hit collider must sit on this very object; one on a child object does not count.
    return hit.collider && &hit.collider->Owner() == &Owner();
}

void ColliderButton::OnFrame() {
    const auto& input = engine::InputSystem::Of(GetWorld());
    if (input.GetMouseButtonDown(0)) pressed_ = PointerOnCollider();
    if (input.GetMouseButtonUp(0)) {
        const bool click = pressed_ && PointerOnCollider() && !engine::IsPointerOverUi(0);
        // Cleared before the handlers run, so they read Pressed() as false.
        pressed_ = false;
        if (click) onClick.Invoke();
    }
}
