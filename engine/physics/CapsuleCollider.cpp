/*
 * Describes a capsule to the physics scene; each setter marks the shape for rebuilding, and
 * BuildShape applies the object's scale.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/internal/BulletScene.h"

namespace engine {

void CapsuleCollider::SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    _height = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(CapsuleDirection direction) {
    _direction = direction;
    ShapeChanged();
}

bool CapsuleCollider::BuildShape(physics::ShapeDesc& shape, const glm::vec3& lossyScale) const {
    const glm::vec3 s = glm::abs(lossyScale);
    const int axis = static_cast<int>(_direction);
    // The two axes other than the capsule's own: for Y (1) these are 2 and 0.
    const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    shape.kind = physics::ShapeKind::Capsule;
    shape.axis = axis;
    shape.radius = std::abs(_radius) * across;
    // Radius 0.5, height 2 and scale (3, 1, 1) along Y give radius 1.5 and a height raised from 2
    // to 3.
    shape.height = std::max(std::abs(_height) * s[axis], 2.0f * shape.radius);
    return true;
}

} // namespace engine
