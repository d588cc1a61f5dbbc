/*
 * Reports drag motion along a direction fetched from a callable on each drag step that passes the
 * size threshold, so the axis can change during one drag. Without a callable, drags are ignored.
 */
#include "game/interaction/MultiLinerInteractionDetector.h"

#include <glm/geometric.hpp>

#include "engine/input/Input.h"

MultiLinerInteractionDetector::MultiLinerInteractionDetector(engine::SceneObject* touchableGO,
                                                             IInteractionProvider* provider,
                                                             DirectionProviderDelegate directionProvider)
    : InteractionDetector(touchableGO, provider), directionProvider_(std::move(directionProvider)) {}

void MultiLinerInteractionDetector::OnDrag(glm::vec2 delta) {
    if (glm::dot(delta, delta) < kMinDragSqr || !directionProvider_) return;
    const glm::vec3 d = directionProvider_();
    glm::vec3 previous, current;
    if (!WorldPointsAtTarget(engine::Input::MousePosition(), delta, previous, current)) return;
    // `d` enters twice, so its sign cancels out but its length counts squared: a vector of length
    // 2 would report four times the projection.
    OnDetectMove.Raise(glm::dot(d, current - previous) * d);
}
