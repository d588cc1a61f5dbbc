// Rotations: the small quaternion helpers the moving parts share (blends, angles, steps).
#pragma once

#include <glm/gtc/quaternion.hpp>

// Component-wise blend of two rotations, normalised (the shorter way round).
glm::quat Nlerp(const glm::quat& a, const glm::quat& b, float t);
// Angle in degrees (0..180) between two rotations.
float AngleBetween(const glm::quat& a, const glm::quat& b);
// A rotation turned from `from` towards `to` by at most `maxDegrees` (shortest arc, no overshoot).
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);
