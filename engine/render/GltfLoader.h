// Reads a glTF 2.0 file (.gltf with embedded or side-by-side buffers and images, or .glb):
// its meshes, materials, textures and nodes.
//
// Each glTF mesh becomes one Mesh named after it ("mesh<i>" when unnamed), with one sub-mesh
// per triangle primitive; each sub-mesh keeps its primitive's material (Mesh::FileMaterials).
// Vertices bring positions, normals (smooth ones are made when missing), TEXCOORD_0 and
// tangents (computed from the UVs when missing).
//
// glTF is right-handed with the model's front along +Z and its right along -X; the loader
// mirrors X (and turns the triangles round, and flips tangent handedness) so that the front
// stays +Z and the right becomes +X. Texture coordinates keep glTF's top-left origin (the
// engine's too). Node poses are converted the same way but not applied to the meshes: each
// mesh comes in its own frame.
//
// Materials use the "Standard" shader with glTF's metallic-roughness values: baseColorFactor
// and baseColorTexture, metallicFactor, roughnessFactor, metallicRoughnessTexture,
// normalTexture (with its scale), occlusionTexture (with its strength) and emissiveFactor.
// glTF's factors are linear, as the lit shaders take them. Only TEXCOORD_0 is read; alphaMode,
// doubleSided and emissiveTexture are not (every surface is drawn opaque and one-sided). A
// primitive without a material gets glTF's default one (white, metallic 1, roughness 1).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine {

struct GltfNode {
    std::string name;             // "node<i>" when unnamed
    int parent = -1;              // index into GltfAsset::nodes; -1 for a root
    std::shared_ptr<Mesh> mesh;   // nullptr: a node without triangles
    glm::vec3 position{0.0f};     // relative to the parent, in the engine's frame
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
};

struct GltfAsset {
    std::vector<std::shared_ptr<Mesh>> meshes;        // meshes with triangles, in file order
    std::vector<std::shared_ptr<Material>> materials; // in file order, then the default one if used
    std::vector<std::shared_ptr<Texture>> textures;   // in file order
    std::vector<GltfNode> nodes;                      // in file order

    // The mesh of the glTF mesh called `name`, else of the node called `name`; nullptr if neither.
    std::shared_ptr<Mesh> MeshNamed(const std::string& name) const;
    std::shared_ptr<Material> MaterialNamed(const std::string& name) const;
};

// Reads the whole file into `out`. Materials and textures are named `namePrefix` followed by
// their glTF name ("material<i>", "texture<i>" when unnamed); meshes keep their own names. On
// failure returns false with an error naming the file and leaves `out` as it was.
bool LoadGltf(const std::filesystem::path& file, GltfAsset& out, std::string& error, const std::string& namePrefix = {});

// Appends the file's meshes to `meshes`; on failure returns false with an error naming the file.
bool LoadGltfMeshes(const std::filesystem::path& file, std::vector<std::shared_ptr<Mesh>>& meshes, std::string& error);

} // namespace engine
