// MeshCollider: a triangle mesh in the object's local space (offset by `_center`), hit on
// either face. Meant for static geometry: under a rigid body it moves with the body but
// takes no part in its collisions.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

class MeshCollider final : public Collider {
public:
    // Triangles as index triples into `vertices`. Bad triangles (an index out of range, a
    // count that is not a multiple of three) leave the collider without a shape and log an error.
    void SetMesh(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices);
    const std::vector<glm::vec3>& Vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& Indices() const { return indices_; }

    // Designer fields: the collider's; the triangles come from code (SetMesh).
    static void DeclareFields(FieldSet<MeshCollider>& f);

protected:
    bool BuildShape(physics::ShapeDesc& shape, const glm::vec3& lossyScale) const override;

private:
    std::vector<glm::vec3> vertices_;
    std::vector<std::uint32_t> indices_;
};

} // namespace engine
