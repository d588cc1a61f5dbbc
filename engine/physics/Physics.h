// Physics: raycasts against the colliders of the running world (World::Current()).
//
// Rays hit the enabled colliders of active objects whose layer is in the mask, triggers
// included, and never a collider the ray starts inside. A hit names the collider, the rigid
// body it moves with (if any) and the object the hit counts for: the body's object when
// there is a body, else the collider's own object.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/math/Ray.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;

struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    SceneObject* object = nullptr; // the rigid body's object, or the collider's
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f}; // unit surface normal, facing the ray's origin
    float distance = 0.0f;

    Transform* GetTransform() const;
};

class Physics {
public:
    static constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    static constexpr std::uint32_t LayerMask(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }

    // The nearest hit within maxDistance; false (hit untouched) when there is none.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        std::uint32_t layerMask = kAllLayers);
    // Every collider along the ray, one hit each, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                              std::uint32_t layerMask = kAllLayers);
};

} // namespace engine
