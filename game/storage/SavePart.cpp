/*
 * Records a scene object's sprite or camouflage material as names and values, and puts it back by
 * looking those names up among the shipped resources. Create reads the live renderer and Restore
 * writes to it, so a part holds no pointer to the scene or to a resource and can be stored as
 * text. Restore looks up the main resource before it touches the renderer, so a failed lookup logs
 * a warning and changes nothing.
 */
#include "game/storage/SavePart.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "game/shell/ResourceManagerBuild.h"

namespace Database {

namespace {
void Warn(const engine::SceneObject& go, const std::string& message) {
    engine::Log::Warning("saved build: " + go.Path() + ": " + message);
}
} // namespace

// ---------------------------------------------------------------- sprite

std::unique_ptr<SpriteSavePart> SpriteSavePart::Create(engine::SceneObject& go) {
    const auto* renderer = go.GetComponent<engine::SpriteRenderer>();
    if (!renderer) return nullptr;
    auto part = std::make_unique<SpriteSavePart>();
    if (const auto& sprite = renderer->Sprite()) {
        part->spriteName = sprite->Name();
        // A sprite named differently from its texture counts as cut from an atlas: "Emblem1" on
        // texture "Emblems" is packed and records the atlas, while "Emblem1" on texture "Emblem1"
        // is not and leaves the atlas name empty.
        part->isPacked = sprite->Name() != sprite->TextureName();
        if (part->isPacked) part->texAtlasName = sprite->TextureName();
    }
    return part;
}

void SpriteSavePart::Restore(engine::SceneObject& go) const {
    if (spriteName.empty()) return;
    auto* renderer = go.GetComponent<engine::SpriteRenderer>();
    if (!renderer) return;
    // The atlas name alone tells the lookup where to search; isPacked is not consulted.
    auto sprite = ResourceManagerBuild::GetSprite(spriteName, texAtlasName);
    if (!sprite) {
        Warn(go, "sprite \"" + spriteName + "\"" + (texAtlasName.empty() ? "" : " of atlas \"" + texAtlasName + "\"") +
                     " is not a shipped sprite; the renderer keeps its sprite");
        return;
    }
    renderer->SetSprite(std::move(sprite));
}

// ---------------------------------------------------------------- material

std::string MaterialSavePart::StoredMaterialName(const std::string& name) {
    static constexpr std::string_view kInstance = "(Instance)";
    std::string out = name;
    // The search restarts from the beginning after each removal and ends because the text gets
    // shorter every time. "Camo Red (Instance) (Instance)" first loses both markers, then its
    // blanks, and gives "CamoRed", the form Restore looks up.
    for (std::size_t at; (at = out.find(kInstance)) != std::string::npos;) out.erase(at, kInstance.size());
    std::erase(out, ' ');
    return out;
}

std::unique_ptr<MaterialSavePart> MaterialSavePart::Create(engine::SceneObject& go) {
    auto* renderer = go.GetComponent<engine::MeshRenderer>();
    if (!renderer) return nullptr;
    auto part = std::make_unique<MaterialSavePart>();
    const std::shared_ptr<engine::Material> material = renderer->Material();
    if (!material) return part;
    part->materialName = StoredMaterialName(material->Name());
    for (const char* name : COLORS)
        if (material->HasProperty(name)) part->propertyAndColors.push_back({name, material->GetColor(name)});
    for (const char* name : TEXTURES)
        if (material->HasProperty(name)) {
            // A property without a texture is recorded with empty text, which makes Restore clear
            // it. A property the material lacks is not recorded at all, so Restore leaves it
            // alone.
            const auto texture = material->GetTexture(name);
            part->propertyAndTextures.push_back({name, texture ? texture->Name() : std::string()});
        }
    return part;
}

void MaterialSavePart::Restore(engine::SceneObject& go) const {
    auto* renderer = go.GetComponent<engine::MeshRenderer>();
    if (!renderer || materialName.empty()) return;
    auto shipped = ResourceManagerBuild::GetMaterial(materialName);
    if (!shipped) {
        Warn(go, "material \"" + materialName + "\" is not a shipped material; the renderer keeps its material");
        return;
    }
    // The material must be replaced before the tints are set, and Material() asked again
    // afterwards; a pointer taken earlier would refer to the material just replaced.
    renderer->SetMaterial(std::move(shipped));
    // The renderer's own copy takes the tints, so the shipped material stays as shipped.
    const std::shared_ptr<engine::Material> material = renderer->Material();
    // Stored names are checked against the new material, since a save may name properties it does
    // not have; those are skipped without a warning.
    for (const auto& [name, color] : propertyAndColors)
        if (material->HasProperty(name)) material->SetColor(name, color);
    for (const auto& [name, textureName] : propertyAndTextures) {
        if (!material->HasProperty(name)) continue;
        if (textureName.empty()) {
            material->SetTexture(name, nullptr);
        } else if (auto texture = ResourceManagerBuild::GetTexture(textureName)) {
            material->SetTexture(name, std::move(texture));
        } else {
            // An unknown texture costs only this property: the material and tints already set
            // stay, and the loop goes on.
            Warn(go, name + ": texture \"" + textureName + "\" is not a shipped texture; the property keeps \"" +
                         materialName + "\"'s own");
        }
    }
}

} // namespace Database
