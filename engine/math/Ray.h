// Ray: a half-line from an origin along a unit direction, as used by raycasts and camera picking.
#pragma once

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

namespace engine {

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f}; // unit length

    Ray() = default;
    // The direction is normalised; a zero direction is kept as zero (such a ray hits nothing).
    Ray(const glm::vec3& rayOrigin, const glm::vec3& rayDirection) : origin(rayOrigin) {
        const float length = glm::length(rayDirection);
        direction = length > 0.0f ? rayDirection / length : glm::vec3(0.0f);
    }

    // The point `distance` units along the ray.
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

} // namespace engine
