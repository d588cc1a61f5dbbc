// Material files, texture atlases, PNG textures and glTF meshes, read by the render resources.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "engine/data/LoadReport.h"
#include "engine/render/GltfLoader.h"
#include "engine/render/Image.h"
#include "engine/render/RenderResources.h"

BW_FUZZ_TARGET(material) {
    // The setup lives in the initialiser so that it runs once, before the first material is read.
    // Only the material's text changes between inputs, so the shipped resources can stay
    // installed.
    static const std::filesystem::path file = [] {
        fuzzing::QuietLog();
        engine::RenderResources::Install(fuzzing::ShippedData());
        return fuzzing::Scratch() / "Fuzz.json";
    }();
    fuzzing::WriteFile(file, fuzzing::AsText(data, size));
    engine::LoadReport report;
    engine::RenderResources::ReadMaterialFile(file, "Fuzz", report);
    return 0;
}

BW_FUZZ_TARGET(atlas) {
    // The shipped UiGallery image with the input as its atlas file.
    static const std::filesystem::path dir = [] {
        fuzzing::QuietLog();
        // Naming "textures" as owned keeps it from becoming a link to the shipped folder.
        // Otherwise the atlas written below would land in the shipped data.
        auto d = fuzzing::DataFolderLinkingShipped("atlas", {"textures"});
        std::filesystem::create_directories(d / "textures");
        // The image can be a link because the harness only reads it, while the atlas beside it is
        // a real file.
        std::filesystem::create_symlink(fuzzing::ShippedData() / "textures/UiGallery.png", d / "textures/UiGallery.png");
        return d;
    }();
    fuzzing::WriteFile(dir / "textures/UiGallery.atlas.json", fuzzing::AsText(data, size));
    // Installed for each input and after the write, so the sprites are requested from an
    // installation made when this input's atlas was already in place.
    engine::RenderResources::Install(dir);
    std::string error;
    for (const auto& sprite : engine::RenderResources::GetSprites("UiGallery", &error)) (void)sprite;
    return 0;
}

BW_FUZZ_TARGET(texture) {
    static const std::filesystem::path file = fuzzing::Scratch() / "fuzz.png";
    fuzzing::WriteFile(file, fuzzing::AsText(data, size));
    engine::Image image;
    std::string error;
    engine::Image::LoadPng(file, image, error);
    return 0;
}

BW_FUZZ_TARGET(gltf) {
    // glTF's binary form starts with "glTF"; anything else is read as the JSON form.
    static const std::filesystem::path text = fuzzing::Scratch() / "fuzz.gltf";
    static const std::filesystem::path binary = fuzzing::Scratch() / "fuzz.glb";
    // The size test must come first: it stops AsText from viewing four bytes of a shorter input. A
    // three-byte "glT" therefore counts as text.
    const bool isBinary = size >= 4 && fuzzing::AsText(data, 4) == "glTF";
    // Each form goes to a file with its own extension, so the name handed to the loader agrees
    // with the leading bytes.
    const std::filesystem::path& file = isBinary ? binary : text;
    fuzzing::WriteFile(file, fuzzing::AsText(data, size));
    std::vector<std::shared_ptr<engine::Mesh>> meshes;
    std::string error;
    engine::LoadGltfMeshes(file, meshes, error);
    return 0;
}
