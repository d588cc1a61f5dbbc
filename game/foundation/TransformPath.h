// TransformPath: a polyline whose corners are scene transforms, so the path follows them as
// they move. For any world point it finds the nearest place on the path, how far along the
// path that lies (0..1), the path's direction there and a rotation blended between the two
// corners' rotations. Nothing is cached: every call reads the corners' current poses.
//
// Segment i joins corner i to corner i + 1. A path needs two distinct corners or more.
#pragma once

#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

class TransformPath {
public:
    struct Segment {
        engine::Handle<engine::Transform> StartPoint;
        engine::Handle<engine::Transform> EndPoint;
    };

    // Appends a corner at the end of the path.
    void AddTransform(engine::Transform& tr);
    std::vector<Segment> GetAllSegments() const;
    float TotalLength() const;
    std::size_t CornerCount() const { return _transforms.size(); }

    // The nearest place on the path: the segment it is measured on, the signed distance from
    // that segment's start and the point itself. Throws std::logic_error with fewer than two corners.
    void FindPoint(const glm::vec3& point, int& baseIndex, float& leftLength, glm::vec3& correctedPoint) const;
    // Throws std::logic_error("Path Not Found") for a path without corners.
    void Calculate(const glm::vec3& point, glm::vec3& direction, float& normalized, glm::quat& angle,
                   glm::vec3& correctedPosition) const;
    glm::vec3 GetDirection(const glm::vec3& point) const;

private:
    glm::vec3 Corner(std::size_t i) const;
    glm::quat CornerRotation(std::size_t i) const;
    float SegmentLength(std::size_t i) const;

    std::vector<engine::Handle<engine::Transform>> _transforms;
};
