// Utils: class-wide helpers shared across the game — local directions in the world, part
// object ids, pitch and yaw of a direction, angle wrapping, NaN repair and the segment clamp.
#pragma once

#include <optional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "game/foundation/TransformDirection.h"

namespace engine {
class SceneObject;
class Transform;
} // namespace engine

class Utils {
public:
    // The world-space unit vector of a local direction of `targetTransform`. Throws
    // std::invalid_argument("Direction Provided is doesn't  exist") for a value outside the six.
    static glm::vec3 GetWorldDirection(TransformDirection moveDirection, const engine::Transform& targetTransform);

    // The part object id: the names from the root down to the object joined with "/", less
    // everything up to and including the first "/" (a root keeps its whole name).
    static std::string GetUniqueID(const engine::SceneObject& sceneObject);
    // Anything else with a name (materials) is known by that name.
    template <typename Named>
        requires requires(const Named& n) { std::string(n.Name()); }
    static std::string GetUniqueID(const Named& named) {
        return std::string(named.Name());
    }

    // (pitch, yaw) in degrees of a direction; world up is +Y, forward +Z. Yaw is in 0..360
    // (world right gives 90); a direction tilted upwards has a negative pitch.
    static glm::vec2 DirectionToPitchAndYaw(const glm::vec3& direction);
    // s = sign(angle) * (|angle| mod 360) with sign(0) = +1; s + 360 when s is negative.
    static float ConvertToZeroToThreeSixty(float angle);
    // `vector` with each NaN component replaced by the same component of `prevVector`.
    static glm::vec2 NaNSafeVector2(const glm::vec2& vector, const glm::vec2& prevVector);

    // Clamps point c to the segment p1..p2: c itself when it coincides with an end or lies
    // between them, the nearer end when it lies on the line beyond one, and nothing when the
    // angle at c between the directions to the ends shows it off the line by more than
    // `toleranceDegrees`.
    static std::optional<glm::vec3> VecClamp(const glm::vec3& c, const glm::vec3& p1, const glm::vec3& p2,
                                             float toleranceDegrees);

    // Angle in degrees (0..180) between two vectors; 0 when either is (almost) zero.
    static float Angle(const glm::vec3& a, const glm::vec3& b);
    // The unit vector along v, or the zero vector when v is (almost) zero.
    static glm::vec3 SafeNormalize(const glm::vec3& v);
};
