// Reads the meshes of a glTF 2.0 file (.gltf with embedded or side-by-side buffers, or .glb).
//
// Each glTF mesh becomes one Mesh named after it ("mesh<i>" when unnamed), with one sub-mesh
// per triangle primitive. glTF is right-handed with the model's front along +Z and its right
// along -X; the loader mirrors X (and turns the triangles round) so that the front stays +Z
// and the right becomes +X. Texture coordinates keep glTF's top-left origin (the engine's too).
// Node transforms are not applied: each mesh comes in its own frame.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Mesh.h"

namespace engine {

// Appends the file's meshes to `meshes`; on failure returns false with an error naming the file.
bool LoadGltfMeshes(const std::filesystem::path& file, std::vector<std::shared_ptr<Mesh>>& meshes, std::string& error);

} // namespace engine
