// The camouflage patterns: TextureItem (one pattern texture, sellable like every item),
// PropertyAndTextureGroup (the material texture property and the patterns it may take) and
// PropertyAndTextureGroupScriptable, its designer record ("catalogues/<name>.json"):
//   {"_propertyAndTextureGroup": {"_propertyName": "_CamoPatternMap",
//     "__textures": [{"_id", "_name", "_texture", "_preLocked", "_lockDetails": {"Coins"}}, …]}}
// `_texture` names a built-in texture (looked up by name only, never as a path); a pattern's
// id is its texture's name unless one is written, and no two patterns of a group share one.
#pragma once

#include "engine/data/LoadReport.h"
#include "game/shell/DesignedItem.h"
#include "game/shell/IItem.h"
#include "game/shell/RememberedItems.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Texture;
}

class ITextureItem : public IItem {
public:
    virtual std::shared_ptr<engine::Texture> Texture() const = 0;
};

class TextureItem : public DesignedItem<ITextureItem> {
public:
    std::string Id() const override { return _id.empty() ? _texture : _id; }
    // The built-in texture of that name; nothing when there is none.
    std::shared_ptr<engine::Texture> Texture() const override;

    static TextureItem Read(RecordReader& r);

    std::string _texture; // the texture's name
};

using TextureItems = std::vector<std::shared_ptr<const ITextureItem>>;

class PropertyAndTextureGroup {
public:
    const std::string& propertyName() const { return _propertyName; }
    void SetPropertyName(std::string name) { _propertyName = std::move(name); }
    // The patterns given with SetTextures; else the designer's `__textures`, taken once and kept.
    const TextureItems& textures() { return _textures.Get(__textures); }
    void SetTextures(TextureItems textures) { _textures.Set(std::move(textures)); }

    std::string _propertyName;
    std::vector<TextureItem> __textures;

private:
    RememberedItems<ITextureItem, TextureItem> _textures;
};

class PropertyAndTextureGroupScriptable {
public:
    const PropertyAndTextureGroup& propertyAndTextureGroup() const { return _propertyAndTextureGroup; }

    static PropertyAndTextureGroupScriptable Read(const nlohmann::json& j, engine::LoadReport& report,
                                                  const std::string& file);

    PropertyAndTextureGroup _propertyAndTextureGroup;
};

std::shared_ptr<PropertyAndTextureGroupScriptable> LoadPropertyAndTextureGroupScriptable(const std::string& dataDir,
                                                                                         const std::string& name,
                                                                                         engine::LoadReport& report);
