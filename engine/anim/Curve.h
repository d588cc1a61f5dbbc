// Curve: a float keyed over time, the building block of animation clips and of the
// designer curves that components evaluate at a progress value.
//
// Between two keys the curve is a cubic Hermite segment. A key's in and out tangents are
// optional: a missing tangent takes the straight slope of its segment, so a curve whose
// keys carry no tangents is exactly piecewise linear. Before the first key the curve
// holds the first value, after the last key the last value. An empty curve reads 0.
#pragma once

#include <vector>

namespace engine {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;  // slope arriving at this key (used when hasInTangent)
    float outTangent = 0.0f; // slope leaving this key (used when hasOutTangent)
    bool hasInTangent = false;
    bool hasOutTangent = false;

    static Keyframe Linear(float time, float value) { return Keyframe{time, value}; }
    static Keyframe Smooth(float time, float value, float inSlope, float outSlope) {
        return Keyframe{time, value, inSlope, outSlope, true, true};
    }
};

class Curve {
public:
    Curve() = default;
    // Keys must be in strictly increasing time (the clip loader checks this for data files).
    explicit Curve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {}

    const std::vector<Keyframe>& Keys() const { return keys_; }
    void AddKey(const Keyframe& key);
    bool Empty() const { return keys_.empty(); }
    float StartTime() const { return keys_.empty() ? 0.0f : keys_.front().time; }
    float EndTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

    float Evaluate(float time) const;

private:
    std::vector<Keyframe> keys_;
};

} // namespace engine
