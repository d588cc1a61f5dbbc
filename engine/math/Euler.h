// Euler angles in the game's convention: degrees, applied about Z first, then X, then Y
// (rotation = Ry * Rx * Rz about fixed parent axes). Reading back gives each angle in
// [0, 360), with x from the range [-90, 90] (so 270..360 stands for -90..0).
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

glm::quat EulerToQuat(const glm::vec3& degrees);
glm::vec3 QuatToEuler(const glm::quat& rotation);
// Wraps an angle in degrees into [0, 360).
float WrapDegrees(float degrees);

} // namespace engine
