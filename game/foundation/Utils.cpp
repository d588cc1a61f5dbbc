/*
 * Small stateless helpers for directions, angles and ids. Angle and SafeNormalize carry the
 * others: pitch and yaw are unsigned angles given their sign by a cross product, and the segment
 * clamp judges a point by the angle it sees between the two ends. Almost zero vectors get a fixed
 * answer in both instead of a division by zero.
 */
#include "game/foundation/Utils.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace {

// Vectors closer than this coincide (squared distance below 1e-10).
constexpr float kCoincideSq = 1e-10f;

} // namespace

glm::vec3 Utils::GetWorldDirection(TransformDirection moveDirection, const engine::Transform& targetTransform) {
    switch (moveDirection) {
    case TransformDirection::UP: return targetTransform.Up();
    case TransformDirection::DOWN: return -targetTransform.Up();
    case TransformDirection::RIGHT: return targetTransform.Right();
    case TransformDirection::LEFT: return -targetTransform.Right();
    case TransformDirection::FORWARD: return targetTransform.Forward();
    case TransformDirection::BACKWARD: return -targetTransform.Forward();
    }
    throw std::invalid_argument("Direction Provided is doesn't  exist");
}

std::string Utils::GetUniqueID(const engine::SceneObject& sceneObject) {
    const std::string path = sceneObject.Path();
    // Only the first name is cut: "Gun/Body/Bolt" gives "Body/Bolt", so renaming the root leaves
    // the ids of its parts unchanged.
    const auto slash = path.find('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

float Utils::Angle(const glm::vec3& a, const glm::vec3& b) {
    const float denominator = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denominator < 1e-15f) return 0.0f;
    // Rounding can push the quotient just past 1 for parallel vectors, and acos would then return
    // NaN.
    const float cosine = std::clamp(glm::dot(a, b) / denominator, -1.0f, 1.0f);
    return glm::degrees(std::acos(cosine));
}

glm::vec3 Utils::SafeNormalize(const glm::vec3& v) {
    const float length = glm::length(v);
    return length > 1e-5f ? v / length : glm::vec3(0.0f);
}

float Utils::ConvertToZeroToThreeSixty(float angle) {
    const float sign = angle < 0.0f ? -1.0f : 1.0f;
    // The remainder is taken on the magnitude and the sign put back: -450 gives -90, which the
    // next line lifts to 270.
    const float s = sign * std::fmod(std::fabs(angle), 360.0f);
    return s < 0.0f ? s + 360.0f : s + 0.0f; // + 0 turns -0 into 0
}

glm::vec2 Utils::DirectionToPitchAndYaw(const glm::vec3& d) {
    const glm::vec3 forward(0.0f, 0.0f, 1.0f);
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    const glm::vec3 f(d.x, 0.0f, d.z);

    float yaw = Angle(f, forward);
    // Angle has no sign, so the cross product picks the side: its y is -d.x here, so a direction
    // to the left, (-1, 0, 0), turns 90 into -90 and then 270.
    if (glm::cross(f, forward).y > 0.0f) yaw = -yaw;
    yaw = ConvertToZeroToThreeSixty(yaw);

    // R looks along f with world up; in its frame f is straight ahead and d only tilts up or down.
    const glm::vec3 fUnit = SafeNormalize(f);
    // A vertical d leaves f at zero, with no heading to look along. The identity is used then,
    // Angle returns 0 for the zero vector, and the result is pitch 0, yaw 0.
    const glm::quat r = fUnit == glm::vec3(0.0f) ? glm::quat(1.0f, 0.0f, 0.0f, 0.0f) : glm::quatLookAtLH(fUnit, up);
    const glm::quat inverse = glm::inverse(r);
    const glm::vec3 localF = inverse * f;
    const glm::vec3 localD = inverse * d;
    float pitch = Angle(localF, localD);
    // In this frame the cross product's x has the opposite sign to the upward tilt: (0, 1, 1)
    // makes 45 degrees with a negative x, so its pitch is -45. A level direction lands here too
    // and becomes -0, which the + 0 at the return clears.
    if (!(glm::cross(localF, localD).x > 0.0f)) pitch = -pitch;
    const float pitchSign = pitch < 0.0f ? -1.0f : 1.0f;
    pitch = pitchSign * std::fmod(std::fabs(pitch), 360.0f);
    return {pitch + 0.0f, yaw};
}

glm::vec2 Utils::NaNSafeVector2(const glm::vec2& vector, const glm::vec2& prevVector) {
    return {std::isnan(vector.x) ? prevVector.x : vector.x, std::isnan(vector.y) ? prevVector.y : vector.y};
}

std::optional<glm::vec3> Utils::VecClamp(const glm::vec3& c, const glm::vec3& p1, const glm::vec3& p2,
                                         float toleranceDegrees) {
    const glm::vec3 a = c - p1;
    const glm::vec3 b = c - p2;
    // At an end one of the two directions has no length and so no usable angle, which is why this
    // test comes first.
    if (glm::dot(a, a) < kCoincideSq || glm::dot(b, b) < kCoincideSq) return c;
    const float theta = Angle(a, b);
    if (theta > toleranceDegrees && theta < 180.0f - toleranceDegrees) return std::nullopt;
    const float ab = glm::dot(a, b);
    // Seen from between the ends, they lie in opposite directions. With ends at x = 0 and x = 10,
    // c = 4 gives 4 * -6 < 0 and is returned as it stands, not projected; c = 12 gives 12 * 2 > 0
    // and becomes p2.
    if (ab < 0.0f) return c;
    if (ab > 0.0f) return glm::dot(SafeNormalize(p2 - p1), SafeNormalize(a)) > 0.0f ? p2 : p1;
    return std::nullopt;
}
