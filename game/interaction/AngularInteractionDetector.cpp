/*
 * Converts pointer drags into signed angles about a pivot. Each accepted drag gives a previous and
 * a current world point; their offsets from the pivot are flattened along the axis and compared.
 * Listeners of OnDetectRotate receive the change of that one step, not a running total, so they
 * keep the angle themselves.
 */
#include "game/interaction/AngularInteractionDetector.h"

#include <glm/geometric.hpp>

#include "game/foundation/Utils.h"

AngularInteractionDetector::AngularInteractionDetector(engine::Transform* pivotTrans, TransformDirection direction,
                                                       engine::SceneObject* touchableGO,
                                                       IInteractionProvider* provider,
                                                       IMousePointerProvider* mousePointerProvider)
    : InteractionDetector(touchableGO, provider), pivotTrans_(pivotTrans), direction_(direction),
      mousePointerProvider_(mousePointerProvider) {
    SetTargetTransform(pivotTrans);
}

glm::vec3 AngularInteractionDetector::detectDirection() const {
    const engine::Transform* target = targetTransform();
    return target ? Utils::GetWorldDirection(direction_, *target) : glm::vec3(0.0f);
}

void AngularInteractionDetector::OnDrag(glm::vec2 delta) {
    if (glm::dot(delta, delta) < kMinDragSqr) return;
    const IMousePointerProvider* pointer = mousePointerProvider_.Get();
    const engine::Transform* pivot = pivotTrans_.Get();
    const engine::Transform* target = targetTransform();
    if (!pointer || !pivot || !target) return;
    glm::vec3 previous, current;
    if (!WorldPointsAtTarget(pointer->mousePosition(), delta, previous, current)) return;
    const glm::vec3 a = previous - pivot->Position();
    const glm::vec3 b = current - pivot->Position();
    const glm::vec3 axis = Utils::GetWorldDirection(direction_, *target);
    // Unsigned angle between the offsets seen along the axis; the sign says which way round.
    const glm::vec3 aFlat = a - axis * glm::dot(a, axis);
    // With a unit axis this leaves the part of the offset square to it, so movement along the axis
    // adds no turn.
    const glm::vec3 bFlat = b - axis * glm::dot(b, axis);
    const float angle = Utils::Angle(aFlat, bFlat);
    // About +z, going from (1,0,0) to (0,1,0) gives s = 1 and reports +90; the reverse gives s =
    // -1 and -90.
    const float s = glm::dot(glm::cross(a, b), axis);
    OnDetectRotate.Raise(s > 0.0f ? angle : -angle);
}
