/*
 * Gives the physics scene a box shape from the size and the object's scale.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/physics/internal/BulletScene.h"

namespace engine {

void BoxCollider::SetSize(const glm::vec3& size) {
    _size = size;
    ShapeChanged();
}

bool BoxCollider::BuildShape(physics::ShapeDesc& shape, const glm::vec3& lossyScale) const {
    shape.kind = physics::ShapeKind::Box;
    // abs keeps mirrored objects valid: size 2 at scale -3 gives half extent 3.
    shape.halfExtents = glm::abs(_size * lossyScale) * 0.5f;
    return true;
}

} // namespace engine
