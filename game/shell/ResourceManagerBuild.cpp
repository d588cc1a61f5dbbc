/*
 * Looks up materials, textures and sprites by name. Each getter first makes sure the shared
 * instance exists, then tests the name with IsResourceName; only a name that passes reaches the
 * engine registries, and a refused one gives nullptr.
 */
#include "game/shell/ResourceManagerBuild.h"

#include "engine/render/RenderResources.h"
#include "game/shell/ProcessInstance.h"

ResourceManagerBuild& ResourceManagerBuild::instance() {
    return shell_detail::GetOrCreateInstance(instance_, "", "ResourceManagerBuild");
}

void ResourceManagerBuild::OnCreated() { shell_detail::ClaimInstance(instance_, *this); }

bool ResourceManagerBuild::IsResourceName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there,
    // count as below 0x20 and be refused as a control character.
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
    // Dots inside a name count too: "a..b" is refused, "a.b" passes.
    return name.find("..") == std::string::npos;
}

std::shared_ptr<engine::Material> ResourceManagerBuild::GetMaterial(const std::string& materialName) {
    instance();
    return IsResourceName(materialName) ? engine::RenderResources::GetMaterial(materialName) : nullptr;
}

std::shared_ptr<engine::Texture> ResourceManagerBuild::GetTexture(const std::string& textureName) {
    instance();
    return IsResourceName(textureName) ? engine::RenderResources::GetTexture(textureName) : nullptr;
}

std::shared_ptr<engine::Sprite> ResourceManagerBuild::GetSprite(const std::string& spriteName,
                                                                const std::string& atlasName) {
    instance();
    if (!IsResourceName(spriteName)) return nullptr;
    // Tested before the atlas name is checked, because IsResourceName refuses an empty string.
    if (atlasName.empty()) return engine::RenderResources::GetSprite(spriteName);
    if (!IsResourceName(atlasName)) return nullptr;
    for (const auto& sprite : engine::RenderResources::GetSprites(atlasName))
        if (sprite && sprite->Name() == spriteName) return sprite;
    return nullptr;
}
