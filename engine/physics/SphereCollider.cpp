/*
 * Describes a scaled sphere to the physics scene and reports radius changes through ShapeChanged.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/internal/BulletScene.h"

namespace engine {

void SphereCollider::SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
}

bool SphereCollider::BuildShape(physics::ShapeDesc& shape, const glm::vec3& lossyScale) const {
    const glm::vec3 s = glm::abs(lossyScale);
    shape.kind = physics::ShapeKind::Sphere;
    // A sphere cannot stretch unevenly: radius 0.5 at scale (1, -3, 2) gives 1.5.
    shape.radius = std::abs(_radius) * std::max({s.x, s.y, s.z});
    return true;
}

} // namespace engine
