/*
 * Blends, measures and steps rotations, treating q and -q as the same orientation.
 */
#include "game/foundation/Rotations.h"

#include <algorithm>
#include <cmath>

glm::quat Nlerp(const glm::quat& a, const glm::quat& b, float t) {
    const glm::quat bb = glm::dot(a, b) < 0.0f ? -b : b;
    const glm::quat q(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t);
    const float len = glm::length(q);
    return len > 0.0f ? q / len : a;
}

float AngleBetween(const glm::quat& a, const glm::quat& b) {
    // Rounding can push the dot product just above 1, where acos gives NaN.
    const float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
    return glm::degrees(2.0f * std::acos(d));
}

glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    const float angle = AngleBetween(from, to);
    // With a negative maxDegrees, the zero test prevents division by zero below.
    if (angle <= maxDegrees || angle == 0.0f) return to;
    return glm::slerp(from, to, maxDegrees / angle); // glm::slerp takes the shorter way
}
