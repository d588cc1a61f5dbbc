/*
 * Holds triangle geometry and derives normals, tangents and bounds from it. SetGeometry is the
 * checked way in: it validates indices and sub-meshes, then replaces everything and refreshes the
 * bounds, but leaves normals and tangents as supplied. Tangents are built against the normals, so
 * when both are recalculated the normals must come first. Changes to the vertex data raise
 * revision_, while id_ stays with the object for life.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <glm/geometric.hpp>

namespace engine {

namespace {
// Atomic, so meshes created on different threads still get distinct ids; counting starts at 1.
std::uint64_t NextMeshId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}
} // namespace

void ComputeTangents(std::vector<Vertex>& vertices, const std::vector<std::uint32_t>& indices, std::size_t firstIndex,
                     std::size_t indexCount) {
    // Per vertex: the sums of the triangles' u and "up the image" (decreasing v) directions.
    std::vector<glm::vec3> alongU(vertices.size(), glm::vec3(0.0f)), upImage(vertices.size(), glm::vec3(0.0f));
    // Vertices that no triangle in the range uses keep their tangent, so one call can handle a
    // single sub-mesh without disturbing the rest.
    std::vector<bool> touched(vertices.size(), false);
    const std::size_t end = std::min(indices.size(), firstIndex + indexCount);
    for (std::size_t i = firstIndex; i + 2 < end; i += 3) {
        const std::uint32_t k[3] = {indices[i], indices[i + 1], indices[i + 2]};
        const glm::vec3 e1 = vertices[k[1]].position - vertices[k[0]].position;
        const glm::vec3 e2 = vertices[k[2]].position - vertices[k[0]].position;
        // v runs down the image; its negative runs up, the way the bitangent must point.
        const glm::vec2 d1(vertices[k[1]].uv.x - vertices[k[0]].uv.x, vertices[k[0]].uv.y - vertices[k[1]].uv.y);
        const glm::vec2 d2(vertices[k[2]].uv.x - vertices[k[0]].uv.x, vertices[k[0]].uv.y - vertices[k[2]].uv.y);
        const float det = d1.x * d2.y - d2.x * d1.y;
        // Marked before the determinant test, so vertices whose triangles all have degenerate UVs
        // still get a fallback tangent below.
        for (std::uint32_t v : k) touched[v] = true;
        if (std::fabs(det) < 1e-12f) continue;
        // Unit directions weighted by the triangle's area, so that slivers count for little.
        const float area = glm::length(glm::cross(e1, e2));
        // Solves e1 = d1.x * t + d1.y * b and the same for e2. With UVs (0,0), (1,0), (0,1), d1 is
        // (1,0), d2 is (0,-1) and det is -1, giving t = e1 and b = -e2, which points against
        // growing v.
        const glm::vec3 t = (e1 * d2.y - e2 * d1.y) / det;
        const glm::vec3 b = (e2 * d1.x - e1 * d2.x) / det;
        const float lt = glm::length(t), lb = glm::length(b);
        for (std::uint32_t v : k) {
            if (lt > 0.0f) alongU[v] += t * (area / lt);
            if (lb > 0.0f) upImage[v] += b * (area / lb);
        }
    }
    for (std::size_t v = 0; v < vertices.size(); ++v) {
        if (!touched[v]) continue;
        const glm::vec3 n = vertices[v].normal;
        // Removes the part along the normal, which must have unit length for the result to be
        // perpendicular.
        glm::vec3 t = alongU[v] - n * glm::dot(n, alongU[v]);
        if (glm::dot(t, t) < 1e-20f) {
            // No UV direction here: any vector perpendicular to the normal will do.
            const glm::vec3 other = std::fabs(n.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
            t = glm::cross(other, n);
        }
        t = glm::normalize(t);
        // The sign records mirrored UVs: -1 when cross(n, t) points against the summed
        // up-the-image direction, else 1, also when that sum is zero.
        const float w = glm::dot(glm::cross(n, t), upImage[v]) < 0.0f ? -1.0f : 1.0f;
        vertices[v].tangent = glm::vec4(t, w);
    }
}

Mesh::Mesh(std::string name) : name_(std::move(name)), id_(NextMeshId()) {}

// The copy takes a fresh id, so the two meshes can be told apart even while their contents match.
Mesh::Mesh(const Mesh& other)
    : name_(other.name_),
      vertices_(other.vertices_),
      indices_(other.indices_),
      subMeshes_(other.subMeshes_),
      fileMaterials_(other.fileMaterials_),
      bounds_(other.bounds_),
      id_(NextMeshId()) {}

// Assignment keeps this mesh's id_ and raises revision_ instead: same object, new contents.
// Self-assignment changes neither.
Mesh& Mesh::operator=(const Mesh& other) {
    if (this == &other) return *this;
    name_ = other.name_;
    vertices_ = other.vertices_;
    indices_ = other.indices_;
    subMeshes_ = other.subMeshes_;
    fileMaterials_ = other.fileMaterials_;
    bounds_ = other.bounds_;
    ++revision_;
    return *this;
}

// Every check runs before the first member is assigned, so a refused call leaves the mesh
// untouched.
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
    // An empty list means one sub-mesh over all indices.
    if (subMeshes.empty()) subMeshes.push_back({0, static_cast<std::uint32_t>(indices.size())});
    for (std::size_t s = 0; s < subMeshes.size(); ++s) {
        const SubMesh& sub = subMeshes[s];
        // The sum is taken in 64 bits, as in 32 bits a firstIndex of 4294967295 plus 3 would wrap
        // to 2 and pass.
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
        // Adding the unnormalized cross product weights each triangle by its area. Smoothing
        // happens only across shared indices; vertices duplicated at one position keep separate
        // normals.
        sums[a] += n;
        sums[b] += n;
        sums[c] += n;
    }
    for (std::size_t v = 0; v < vertices_.size(); ++v) {
        const float len = glm::length(sums[v]);
        // Unused vertices, and those whose sums cancel out, get straight up instead of a division
        // by zero.
        vertices_[v].normal = len > 0.0f ? sums[v] / len : glm::vec3(0.0f, 1.0f, 0.0f);
    }
    ++revision_;
}

void Mesh::RecalculateTangents() {
    ComputeTangents(vertices_, indices_, 0, indices_.size());
    ++revision_;
}

// Does not raise revision_ itself; SetGeometry does so after calling it.
void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    // Starting from a real vertex rather than zero keeps the origin out of the box when the mesh
    // lies away from it.
    glm::vec3 lo = vertices_[0].position, hi = lo;
    for (const Vertex& v : vertices_) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    bounds_ = Bounds::FromMinMax(lo, hi);
}

} // namespace engine
