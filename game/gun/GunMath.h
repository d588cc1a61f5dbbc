// Small helpers of the gun parts: rotation blends and angles, and designer-value readers
// that reject numbers outside their range with a message naming the rule.
#pragma once

#include <glm/gtc/quaternion.hpp>

#include "engine/data/FieldsFwd.h"

// Component-wise blend of two rotations, normalised (the shorter way round).
glm::quat Nlerp(const glm::quat& a, const glm::quat& b, float t);
// Angle in degrees (0..180) between two rotations.
float AngleBetween(const glm::quat& a, const glm::quat& b);
// A rotation turned from `from` towards `to` by at most `maxDegrees` (shortest arc, no overshoot).
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);

// A number in 0..1.
bool ReadFraction(const engine::Json& j, float& out, engine::FieldReader& r);
// A number above 0.
bool ReadPositive(const engine::Json& j, float& out, engine::FieldReader& r);
// A number not below 0.
bool ReadNotNegative(const engine::Json& j, float& out, engine::FieldReader& r);
