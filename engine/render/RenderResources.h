// RenderResources: meshes, materials, textures and sprites by name, read from the data folder
// on first use and shared from then on (through engine::Resources, so designer fields of
// these types resolve by name too).
//
//   meshes     the primitives ("Box", "Sphere", "Cylinder", "Capsule", "Cone", "Plane",
//              "Quad"); data/meshes/<file>.gltf or .glb: "<file>/<name>" names the glTF mesh
//              of that name or else the mesh of the node of that name, "<file>" the file's
//              only mesh
//   materials  data/materials/<name>.json:
//                {"shader": "Standard",
//                 "properties": {"_Color": [0.05, 0.05, 0.06], "_Metallic": 1, "_Roughness": 0.35,
//                                "_NormalMap": "Blued_Normal", "_Tiling": [2, 2, 0, 0]}}
//              each property is read as the type its shader declares: a colour ("#rrggbb",
//              "#rrggbbaa" or [r, g, b(, a)] in 0..1; for lit shaders "#..." is a screen colour
//              turned linear, numbers are linear), a number, a vector [x, y, z, w], or a texture
//              name (null: none). "<file>/<material>" names a material of a glTF file when no
//              such material file exists.
//   textures   data/textures/<name>.png
//   sprites    a texture's name gives the whole texture as a sprite; atlases are
//              data/textures/<texture>.atlas.json:
//                {"pixelsPerUnit": 100,
//                 "sprites": [{"name": "Emblem1", "rect": [x, y, w, h], "pivot": [0.5, 0.5],
//                              "border": [l, b, r, t]}]}
//              with rectangles in pixels from the image's top-left corner (pivot and border
//              optional); sprites of an atlas are "packed" (their names differ from the texture's)
// Resources added from code (Add) are found first. Every problem names the file and field.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/LoadReport.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace engine {

class RenderResources {
public:
    // Points the registry at a data folder (the folder holding materials/, textures/, meshes/;
    // empty: the current DataLibrary's folder, else "data") and installs the loaders of
    // Resources<Mesh>, <Material>, <Texture> and <Sprite>. Forgets everything loaded or added before.
    static void Install(const std::filesystem::path& dataDir = {});
    static std::filesystem::path DataDir();

    static std::shared_ptr<Mesh> GetMesh(const std::string& name, std::string* error = nullptr);
    static std::shared_ptr<Material> GetMaterial(const std::string& name, std::string* error = nullptr);
    static std::shared_ptr<Texture> GetTexture(const std::string& name, std::string* error = nullptr);
    static std::shared_ptr<Sprite> GetSprite(const std::string& name, std::string* error = nullptr);
    // With an empty atlas name, the sprite of that name; otherwise the sprite of that name among
    // the sprites of the named atlas texture.
    static std::shared_ptr<Sprite> GetSprite(const std::string& name, const std::string& atlas, std::string* error);
    // Every sprite of an atlas, in file order (empty with an error when there is no such atlas).
    static std::vector<std::shared_ptr<Sprite>> GetSprites(const std::string& atlas, std::string* error = nullptr);

    static void Add(std::shared_ptr<Mesh> mesh);
    static void Add(std::shared_ptr<Material> material);
    static void Add(std::shared_ptr<Texture> texture);
    static void Add(std::shared_ptr<Sprite> sprite);

    // Reads every material, texture, atlas and mesh file of the data folder, adding each problem to `report`.
    static void CheckAll(LoadReport& report);

    // Parses one material file; nullptr when it has problems (each added to `report`).
    static std::shared_ptr<Material> ReadMaterialFile(const std::filesystem::path& file, const std::string& name,
                                                      LoadReport& report);
};

} // namespace engine
