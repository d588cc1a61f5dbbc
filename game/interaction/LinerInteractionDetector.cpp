/*
 * Converts a screen drag into world motion along one direction of the target transform. Each drag
 * step is turned into two world points, and their difference is projected on that direction before
 * listeners are told.
 */
#include "game/interaction/LinerInteractionDetector.h"

#include <glm/geometric.hpp>

#include "engine/input/Input.h"
#include "game/foundation/Utils.h"

LinerInteractionDetector::LinerInteractionDetector(TransformDirection direction, engine::SceneObject* touchableGO,
                                                   IInteractionProvider* provider)
    : InteractionDetector(touchableGO, provider), direction_(direction) {}

glm::vec3 LinerInteractionDetector::detectDirection() const {
    const engine::Transform* target = targetTransform();
    return target ? Utils::GetWorldDirection(direction_, *target) : glm::vec3(0.0f);
}

void LinerInteractionDetector::OnDrag(glm::vec2 delta) {
    // Compares squared lengths, so no square root is needed; tiny drags raise no event.
    if (glm::dot(delta, delta) < kMinDragSqr) return;
    const engine::Transform* target = targetTransform();
    if (!target) return;
    const glm::vec3 d = Utils::GetWorldDirection(direction_, *target);
    glm::vec3 previous, current;
    if (!WorldPointsAtTarget(engine::Input::MousePosition(), delta, previous, current)) return;
    // With a unit `d` this is the projection: d = (0, 0, 1) and a motion of (0.2, 0, 0.5) report
    // (0, 0, 0.5).
    OnDetectLinearMove.Raise(glm::dot(d, current - previous) * d);
}
