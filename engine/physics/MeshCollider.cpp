/*
 * Holds a triangle mesh and checks its indices before describing it to the physics scene, so a bad
 * list yields an error and no shape.
 */
#include "engine/physics/MeshCollider.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/physics/internal/BulletScene.h"

namespace engine {

void MeshCollider::SetMesh(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices) {
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    ShapeChanged();
}

bool MeshCollider::BuildShape(physics::ShapeDesc& shape, const glm::vec3& lossyScale) const {
    if (indices_.empty()) return false; // no mesh yet
    if (indices_.size() % 3 != 0) {
        // SyncCollider clears the dirty flag even when this returns false, so the error is logged
        // once per mesh or scale change, not at every step.
        Log::Error(Path() + ": MeshCollider: " + std::to_string(indices_.size()) +
                   " indices do not make whole triangles");
        return false;
    }
    for (std::size_t i = 0; i < indices_.size(); ++i)
        if (indices_[i] >= vertices_.size()) {
            Log::Error(Path() + ": MeshCollider: index " + std::to_string(i) + " is " + std::to_string(indices_[i]) +
                       " but there are " + std::to_string(vertices_.size()) + " vertices");
            return false;
        }
    shape.kind = physics::ShapeKind::Mesh;
    shape.vertices = &vertices_;
    shape.indices = &indices_;
    // The sign of the scale is kept, unlike for the box and capsule, so mirroring is passed on to
    // the scene.
    shape.meshScale = lossyScale;
    return true;
}

} // namespace engine
