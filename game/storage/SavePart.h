// Save parts: one recorded aspect of one scene object in a build snapshot, taken from the
// object (Create) and put back onto an object of the same name (Restore).
//
//   SpriteSavePart    the sprite renderer's sprite, by name, and the atlas it is cut from
//   MaterialSavePart  the mesh renderer's material, by name, with the four camouflage tints
//                     (COLORS) and the pattern texture (TEXTURES); nothing else of it
//
// Every name a part holds may come from a stored save, so Restore only ever looks it up
// among the shipped resources (ResourceManagerBuild); a name that is unknown or not a plain
// resource name restores nothing and is logged with the object's path. Restore never changes
// a shipped material: tints and pattern go onto the renderer's own copy of it.
#pragma once

#include "engine/math/Color.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
}

namespace Database {

class ISavePart {
public:
    virtual ~ISavePart() = default;
    // Puts the recorded aspect back onto `go`.
    virtual void Restore(engine::SceneObject& go) const = 0;
};

class SpriteSavePart final : public ISavePart {
public:
    std::string spriteName;
    bool isPacked = false;    // the sprite is a region of a larger texture
    std::string texAtlasName; // that texture's name when packed, else empty

    // Nothing when `go` has no sprite renderer; a renderer without a sprite gives an empty name.
    static std::unique_ptr<SpriteSavePart> Create(engine::SceneObject& go);
    // Sets the named sprite (looked up in its atlas when it has one); an empty name does nothing.
    void Restore(engine::SceneObject& go) const override;

    // Field by field: the abstract base has nothing to compare, so it cannot be defaulted.
    friend bool operator==(const SpriteSavePart& a, const SpriteSavePart& b) {
        return a.spriteName == b.spriteName && a.isPacked == b.isPacked && a.texAtlasName == b.texAtlasName;
    }
};

class MaterialSavePart final : public ISavePart {
public:
    struct PropertyAndColor {
        std::string name;
        engine::Color color;
        friend bool operator==(const PropertyAndColor&, const PropertyAndColor&) = default;
    };
    struct PropertyAndTexture {
        std::string name;
        std::string textureName; // empty: no texture assigned
        friend bool operator==(const PropertyAndTexture&, const PropertyAndTexture&) = default;
    };

    static constexpr std::array<const char*, 4> COLORS{"_CamoBlackTint", "_CamoRedTint", "_CamoGreenTint",
                                                       "_CamoBlueTint"};
    static constexpr std::array<const char*, 1> TEXTURES{"_CamoPatternMap"};

    std::string materialName; // without "(Instance)" and blanks
    std::vector<PropertyAndColor> propertyAndColors;
    std::vector<PropertyAndTexture> propertyAndTextures;

    // Nothing when `go` has no mesh renderer. Reads the renderer's own material; a renderer
    // with no material at all gives an empty name, which restores nothing.
    static std::unique_ptr<MaterialSavePart> Create(engine::SceneObject& go);
    // Loads the named shipped material onto the renderer, then sets the stored tints and
    // pattern that the material has; an unknown material or texture leaves what was there.
    void Restore(engine::SceneObject& go) const override;

    // `name` with every "(Instance)" and every blank removed.
    static std::string StoredMaterialName(const std::string& name);

    friend bool operator==(const MaterialSavePart& a, const MaterialSavePart& b) {
        return a.materialName == b.materialName && a.propertyAndColors == b.propertyAndColors &&
               a.propertyAndTextures == b.propertyAndTextures;
    }
};

} // namespace Database
