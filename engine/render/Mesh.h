// Mesh: triangles with normals, tangents and texture coordinates, split into sub-meshes (one
// per material slot of the renderer that draws it).
//
// Winding: a triangle's front is the side from which its corners run clockwise, so that in
// the engine's left-handed frame cross(b - a, c - a) points out of the front face. Texture
// coordinates have v = 0 at the image's top row (its first row in memory), as in glTF files
// and the UI's sprites.
//
// Tangents (xyz) point along increasing u; w is +1 or -1 and gives the bitangent as
// cross(normal, tangent) * w, which points along decreasing v: up in the image, where a
// normal map's green channel points (the convention of glTF and Blender).
//
// A mesh read from a glTF file keeps, per sub-mesh, the material the file gives it
// (FileMaterials); a renderer without materials of its own draws with those.
// Meshes are shared (std::shared_ptr<const Mesh>) between renderers; the GPU backend keeps
// its buffers per mesh Id() and uploads again when Revision() changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <memory>

#include <glm/vec4.hpp>

#include "engine/render/Bounds.h"

namespace engine {

class Material;

struct Vertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec2 uv{0.0f};
    glm::vec4 tangent{1.0f, 0.0f, 0.0f, 1.0f};
};

struct SubMesh {
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

// Tangents for the vertices used by indices[firstIndex, firstIndex + indexCount) (see
// Mesh::RecalculateTangents); other vertices keep theirs.
void ComputeTangents(std::vector<Vertex>& vertices, const std::vector<std::uint32_t>& indices, std::size_t firstIndex,
                     std::size_t indexCount);

class Mesh {
public:
    explicit Mesh(std::string name = {});
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    const std::vector<Vertex>& Vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& Indices() const { return indices_; }
    const std::vector<SubMesh>& SubMeshes() const { return subMeshes_; }
    std::size_t TriangleCount() const { return indices_.size() / 3; }
    const Bounds& GetBounds() const { return bounds_; }

    // Replaces the geometry. With no sub-meshes given, all indices form one. Returns false and
    // leaves the mesh as it was when an index or a sub-mesh is out of range or not whole triangles.
    bool SetGeometry(std::vector<Vertex> vertices, std::vector<std::uint32_t> indices,
                     std::vector<SubMesh> subMeshes = {}, std::string* error = nullptr);
    // Smooth normals from the triangles (area-weighted), for meshes that come without them.
    void RecalculateNormals();
    // Tangents from the texture coordinates (area-weighted per vertex, made perpendicular to
    // the normal); a vertex whose triangles have no usable UVs gets any tangent perpendicular
    // to its normal.
    void RecalculateTangents();

    // The material the mesh's file names for each sub-mesh (nullptr: none); empty for meshes
    // not read from a file.
    const std::vector<std::shared_ptr<Material>>& FileMaterials() const { return fileMaterials_; }
    void SetFileMaterials(std::vector<std::shared_ptr<Material>> materials) { fileMaterials_ = std::move(materials); }

    // Unique per mesh object, never reused; copies get a new one.
    std::uint64_t Id() const { return id_; }
    // Grows on every geometry change.
    std::uint64_t Revision() const { return revision_; }

private:
    void RecalculateBounds();

    std::string name_;
    std::vector<Vertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<SubMesh> subMeshes_;
    std::vector<std::shared_ptr<Material>> fileMaterials_;
    Bounds bounds_;
    std::uint64_t id_;
    std::uint64_t revision_ = 0;
};

} // namespace engine
