/*
 * Keeps keys sorted by time and evaluates the curve by a binary search for the segment around the
 * time, then linear or cubic interpolation; both steps rely on that order.
 */
#include "engine/anim/Curve.h"

#include <algorithm>

namespace engine {

void Curve::AddKey(const Keyframe& key) {
    auto at = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (at != keys_.end() && at->time == key.time) {
        *at = key;
    } else {
        keys_.insert(at, key);
    }
}

float Curve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;

    // First key after `time`; the segment is [next - 1, next].
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    // The early returns leave the time between the first and last key, so next is neither begin
    // nor end.
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    const float span = b.time - a.time;
    if (span <= 0.0f) return b.value;
    const float u = (time - a.time) / span;
    // Without tangents the cubic would give this same line, so its terms need not be computed.
    if (!a.hasOutTangent && !b.hasInTangent) return a.value + (b.value - a.value) * u;

    const float slope = (b.value - a.value) / span;
    // Tangents are per unit of time while u runs from 0 to 1, so they are scaled by the span:
    // slope 4 over 0.5 gives 2.
    const float m0 = (a.hasOutTangent ? a.outTangent : slope) * span;
    const float m1 = (b.hasInTangent ? b.inTangent : slope) * span;
    const float u2 = u * u;
    const float u3 = u2 * u;
    const float h00 = 2.0f * u3 - 3.0f * u2 + 1.0f;
    const float h10 = u3 - 2.0f * u2 + u;
    const float h01 = -2.0f * u3 + 3.0f * u2;
    const float h11 = u3 - u2;
    return h00 * a.value + h10 * m0 + h01 * b.value + h11 * m1;
}

} // namespace engine
