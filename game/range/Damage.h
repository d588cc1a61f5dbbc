// Damage: what a bullet hands to what it hits. IDamagable sits on an object the range's ray
// can hit; DamageData carries the hit point and surface normal when the ray knows them.
// Layers the range's bullet ray sees: Default (walls, floor, berm) and Target (target parts).
#pragma once

#include <cstdint>
#include <optional>

#include <glm/vec3.hpp>

namespace engine {
class Transform;
}

struct DamageData {
    std::optional<glm::vec3> DamagePoint; // where the ray hit
    std::optional<glm::vec3> Normal;      // the hit surface's normal
};

class IDamagable {
public:
    virtual ~IDamagable() = default;
    // `parent`: the transform of the object the ray hit.
    virtual void Damage(engine::Transform& parent, const DamageData& damage) = 0;
};

enum class Layer { Default = 0, Target = 9 };

namespace Constants {
inline constexpr std::uint32_t BULLET_BLOCKER_MASK = 513; // layers Default and Target
}
