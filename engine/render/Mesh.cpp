#include "engine/render/Mesh.h"

#include <atomic>

#include <glm/geometric.hpp>

namespace engine {

namespace {
std::uint64_t NextMeshId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}
} // namespace

Mesh::Mesh(std::string name) : name_(std::move(name)), id_(NextMeshId()) {}

Mesh::Mesh(const Mesh& other)
    : name_(other.name_),
      vertices_(other.vertices_),
      indices_(other.indices_),
      subMeshes_(other.subMeshes_),
      bounds_(other.bounds_),
      id_(NextMeshId()) {}

Mesh& Mesh::operator=(const Mesh& other) {
    if (this == &other) return *this;
    name_ = other.name_;
    vertices_ = other.vertices_;
    indices_ = other.indices_;
    subMeshes_ = other.subMeshes_;
    bounds_ = other.bounds_;
    ++revision_;
    return *this;
}

bool Mesh::SetGeometry(std::vector<Vertex> vertices, std::vector<std::uint32_t> indices,
                       std::vector<SubMesh> subMeshes, std::string* error) {
    auto fail = [&](std::string message) {
        if (error) *error = "mesh \"" + name_ + "\": " + std::move(message);
        return false;
    };
    if (indices.size() % 3 != 0) return fail("index count " + std::to_string(indices.size()) + " is not a multiple of 3");
    for (std::size_t i = 0; i < indices.size(); ++i)
        if (indices[i] >= vertices.size())
            return fail("index " + std::to_string(i) + " refers to vertex " + std::to_string(indices[i]) + " of " +
                        std::to_string(vertices.size()));
    if (subMeshes.empty()) subMeshes.push_back({0, static_cast<std::uint32_t>(indices.size())});
    for (std::size_t s = 0; s < subMeshes.size(); ++s) {
        const SubMesh& sub = subMeshes[s];
        if (sub.indexCount % 3 != 0 || std::uint64_t(sub.firstIndex) + sub.indexCount > indices.size())
            return fail("sub-mesh " + std::to_string(s) + " does not cover whole triangles inside the index list");
    }
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    subMeshes_ = std::move(subMeshes);
    RecalculateBounds();
    ++revision_;
    return true;
}

void Mesh::RecalculateNormals() {
    std::vector<glm::vec3> sums(vertices_.size(), glm::vec3(0.0f));
    for (std::size_t i = 0; i + 2 < indices_.size(); i += 3) {
        const std::uint32_t a = indices_[i], b = indices_[i + 1], c = indices_[i + 2];
        // Clockwise front faces: this cross product points out of the front, its length is twice the area.
        const glm::vec3 n = glm::cross(vertices_[b].position - vertices_[a].position,
                                       vertices_[c].position - vertices_[a].position);
        sums[a] += n;
        sums[b] += n;
        sums[c] += n;
    }
    for (std::size_t v = 0; v < vertices_.size(); ++v) {
        const float len = glm::length(sums[v]);
        vertices_[v].normal = len > 0.0f ? sums[v] / len : glm::vec3(0.0f, 1.0f, 0.0f);
    }
    ++revision_;
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    glm::vec3 lo = vertices_[0].position, hi = lo;
    for (const Vertex& v : vertices_) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    bounds_ = Bounds::FromMinMax(lo, hi);
}

} // namespace engine
