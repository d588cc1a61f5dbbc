/*
 * Turns a target part between two local rotations when the player clicks it. OnFrame casts a ray
 * from the pointer, flips _rotated and starts Turn, which blends the rotation over several frames.
 * _isRotating blocks further clicks until the turn is over.
 */
#include "game/workshop/RotateController.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Fields.h"
#include "engine/input/InputSystem.h"
#include "engine/math/Euler.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/workshop/WorkshopMode.h"

void RotateController::DeclareFields(engine::FieldSet<RotateController>& f) {
    f.Add("targetTransform", &RotateController::targetTransform);
    f.Add("startRot", &RotateController::startRot);
    f.Add("endRot", &RotateController::endRot);
    f.Add("clickSound", &RotateController::clickSound);
    f.AddProperty("rotated", [](const RotateController& r) { return engine::Json(r._rotated); });
    f.AddProperty("isRotating", [](const RotateController& r) { return engine::Json(r._isRotating); });
}

void RotateController::OnFirstFrame() {
    // The angles are converted once here; later changes to startRot or endRot have no effect on
    // the turns.
    startRotation_ = engine::EulerToQuat(startRot);
    endRotation_ = engine::EulerToQuat(endRot);
}

void RotateController::OnFrame() {
    const IWorkshopController* workshop = IWorkshopController::Current();
    if (!workshop) return;
    const Mode mode = workshop->CurrentWorkshopMode();
    if (mode == Mode::INSPECT_MODE || mode == Mode::BUILD_MODE) return;
    const auto& input = engine::InputSystem::Of(GetWorld());
    if (!input.GetMouseButtonDown(0)) return;
    engine::Camera* camera = engine::Camera::Main();
    engine::Transform* target = targetTransform.Get();
    if (!camera || !target || _isRotating) return;
    const glm::vec2 p = input.MousePosition();
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(camera->ScreenPointToRay({p.x, p.y, 0.0f}), hit, 100.0f)) return;
    // The collider must sit on the target itself; a hit on a child's collider does not count.
    if (!hit.collider || &hit.collider->GetTransform() != target) return;
    // _rotated starts true, so the first click turns from start to end. It flips before the turn
    // begins and so tells where the part is heading.
    if (_rotated) {
        _rotated = false;
        StartRoutine(Turn(startRotation_, endRotation_));
    } else {
        _rotated = true;
        StartRoutine(Turn(endRotation_, startRotation_));
    }
}

engine::Task RotateController::Turn(glm::quat from, glm::quat to) {
    if (engine::Camera* camera = engine::Camera::Main())
        engine::AudioSource::PlayClipAtPoint(clickSound, camera->GetTransform().Position());
    _isRotating = true;
    float i = 0.0f;
    const float rate = 1.0f / 0.4f;
    while (true) {
        // Progress grows by 2.5 per second: a 0.1 s frame adds about 0.25, so four such frames
        // finish the turn.
        i += GetWorld().GetTime().deltaTime * rate;
        engine::Transform* target = targetTransform.Get();
        if (!target) break;
        // A long frame can push i past 1; the cap makes the part land exactly on its end rotation.
        const float t = std::min(i, 1.0f);
        // Normalised linear blend along the shorter way round.
        const glm::quat end = glm::dot(from, to) < 0.0f ? -to : to;
        // A linear blend shortens the quaternion (to about 0.92 halfway through a 90 degree turn),
        // so it is brought back to unit length.
        target->SetLocalRotation(glm::normalize(from * (1.0f - t) + end * t));
        if (i >= 1.0f) break;
        co_await engine::NextFrame();
    }
    // Clicks stay blocked for one more frame after the last step.
    co_await engine::NextFrame();
    _isRotating = false;
}
