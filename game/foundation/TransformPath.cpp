/*
 * Maps a world point onto a chain of straight segments between transforms. FindPoint chooses a
 * segment and gives the corrected point and its length along that segment; Calculate turns these
 * into a direction, a fraction of the whole path and a blended rotation. Corners are read through
 * handles on every call and no length is cached, so the path follows its transforms as they move.
 * Reading a destroyed corner throws.
 */
#include "game/foundation/TransformPath.h"

#include <algorithm>
#include <stdexcept>

#include <glm/geometric.hpp>

#include "game/foundation/ExtensionsUtils.h"
#include "game/foundation/Utils.h"

void TransformPath::AddTransform(engine::Transform& tr) { _transforms.emplace_back(&tr); }

std::vector<TransformPath::Segment> TransformPath::GetAllSegments() const {
    std::vector<Segment> segments;
    // Writing i + 1 < size keeps the unsigned arithmetic from wrapping on an empty path; one
    // corner also yields no segments.
    for (std::size_t i = 0; i + 1 < _transforms.size(); ++i) segments.push_back({_transforms[i], _transforms[i + 1]});
    return segments;
}

glm::vec3 TransformPath::Corner(std::size_t i) const {
    const engine::Transform* t = _transforms.at(i).Get();
    if (!t) throw std::logic_error("TransformPath: corner " + std::to_string(i) + " no longer exists");
    return t->Position();
}

glm::quat TransformPath::CornerRotation(std::size_t i) const {
    const engine::Transform* t = _transforms.at(i).Get();
    if (!t) throw std::logic_error("TransformPath: corner " + std::to_string(i) + " no longer exists");
    return t->Rotation();
}

float TransformPath::SegmentLength(std::size_t i) const { return glm::distance(Corner(i), Corner(i + 1)); }

float TransformPath::TotalLength() const {
    float total = 0.0f;
    for (std::size_t i = 0; i + 1 < _transforms.size(); ++i) total += SegmentLength(i);
    return total;
}

void TransformPath::FindPoint(const glm::vec3& point, int& baseIndex, float& leftLength,
                              glm::vec3& correctedPoint) const {
    if (_transforms.size() < 2)
        throw std::logic_error("TransformPath needs at least two corners, it has " + std::to_string(_transforms.size()));
    const std::size_t segmentCount = _transforms.size() - 1;
    std::vector<glm::vec3> starts;
    // The last corner starts no segment and is left out; points beyond it are caught by the angle
    // test at the segment's end.
    for (std::size_t i = 0; i < segmentCount; ++i) starts.push_back(Corner(i));
    const std::size_t d =
        ExtensionsUtils::FindMinIndex(starts, [&](const glm::vec3& s) { return glm::distance(point, s); });
    const glm::vec3 s = Corner(d);
    const glm::vec3 e = Corner(d + 1);
    const float alpha = Utils::Angle(point - s, e - s);
    const float beta = Utils::Angle(point - e, s - e);

    std::size_t base = d;
    // An angle over 90 degrees at s means the point lies behind it. With corners (0,0,0),
    // (10,0,0), (10,10,0) and point (8,-1,0), d is 1 and the distance to s is about 2.24, so the
    // result is (7.76,0,0) on segment 0.
    if (alpha > 90.0f) {
        if (d > 0) {
            // Before segment d: measure the same distance back from the joint along the previous segment.
            correctedPoint = s + Utils::SafeNormalize(Corner(d - 1) - s) * glm::distance(point, s);
            base = d - 1;
        } else {
            correctedPoint = Corner(0);
        }
    } else if (beta > 90.0f) {
        if (d + 1 < segmentCount) {
            correctedPoint = e + Utils::SafeNormalize(Corner(d + 2) - e) * glm::distance(point, e);
            base = d + 1;
        } else {
            // Past the end of the path the point is held at the last corner, as it is held at the
            // first one before the start.
            correctedPoint = Corner(d + 1);
        }
    } else {
        // Perpendicular projection: for s (0,0,0), e (10,0,0) and point (4,3,0) the result is
        // (4,0,0).
        const glm::vec3 u = Utils::SafeNormalize(e - s);
        correctedPoint = s + u * glm::dot(point - s, u);
    }
    baseIndex = static_cast<int>(base);
    // This is signed and may fall outside the segment, since a distance measured from a joint can
    // exceed the neighbour's length; Calculate clamps what it derives from it.
    leftLength = glm::dot(correctedPoint - Corner(base), Utils::SafeNormalize(Corner(base + 1) - Corner(base)));
}

void TransformPath::Calculate(const glm::vec3& point, glm::vec3& direction, float& normalized, glm::quat& angle,
                              glm::vec3& correctedPosition) const {
    if (_transforms.empty()) throw std::logic_error("Path Not Found");
    int baseIndex = 0;
    float leftLength = 0.0f;
    FindPoint(point, baseIndex, leftLength, correctedPosition);
    const auto i = static_cast<std::size_t>(baseIndex);

    float before = 0.0f;
    for (std::size_t k = 0; k < i; ++k) before += SegmentLength(k);
    const float total = TotalLength();
    // With 7.76 along the first of two segments of length 10, this is 0.388. A path whose corners
    // all coincide gives 0 instead of dividing by zero.
    normalized = total > 0.0f ? std::clamp((before + leftLength) / total, 0.0f, 1.0f) : 0.0f;
    direction = Utils::SafeNormalize(Corner(i + 1) - Corner(i));

    const float length = SegmentLength(i);
    // Unlike normalized, this fraction covers the current segment alone, because the rotation is
    // blended between its two corners.
    const float t = length > 0.0f ? std::clamp(leftLength / length, 0.0f, 1.0f) : 0.0f;
    const glm::quat a = CornerRotation(i);
    glm::quat b = CornerRotation(i + 1);
    if (glm::dot(a, b) < 0.0f) b = -b; // same rotation; blend the near way round
    angle = glm::normalize(a * (1.0f - t) + b * t);
}

glm::vec3 TransformPath::GetDirection(const glm::vec3& point) const {
    glm::vec3 direction(0.0f), corrected(0.0f);
    float normalized = 0.0f;
    glm::quat angle(1.0f, 0.0f, 0.0f, 0.0f);
    Calculate(point, direction, normalized, angle, corrected);
    return direction;
}
