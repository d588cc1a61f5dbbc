#include "game/shell/PropertyAndTextureGroupScriptable.h"

#include "game/shell/RecordReader.h"
#include "game/shell/ResourceManagerBuild.h"
#include "game/shell/ShellData.h"

#include <set>

std::shared_ptr<engine::Texture> TextureItem::Texture() const { return ResourceManagerBuild::GetTexture(_texture); }

TextureItem TextureItem::Read(RecordReader& r) {
    TextureItem item;
    r.String("_id", item._id);
    r.String("_name", item._name);
    r.String("_texture", item._texture);
    r.Bool("_preLocked", item._preLocked);
    r.Record("_lockDetails", [&](RecordReader& l) { l.Int("Coins", item._lockDetails.Coins); });
    if (!ResourceManagerBuild::IsResourceName(item._texture))
        r.Error("_texture", "expected the name of a built-in texture, got \"" + item._texture + "\"");
    if (item._lockDetails.Coins < 0) r.Error("_lockDetails.Coins", "a price must not be negative");
    return item;
}

const TextureItems& PropertyAndTextureGroup::textures() {
    if (!texturesSet_) {
        for (const TextureItem& t : __textures) _textures.push_back(std::make_shared<TextureItem>(t));
        texturesSet_ = true;
    }
    return _textures;
}

void PropertyAndTextureGroup::SetTextures(TextureItems textures) {
    _textures = std::move(textures);
    texturesSet_ = true;
}

PropertyAndTextureGroupScriptable PropertyAndTextureGroupScriptable::Read(const nlohmann::json& j,
                                                                          engine::LoadReport& report,
                                                                          const std::string& file) {
    PropertyAndTextureGroupScriptable record;
    if (!j.is_object()) {
        report.Add(file, "", "", "expected an object with \"_propertyAndTextureGroup\"");
        return record;
    }
    RecordReader r(j, report, file, "");
    PropertyAndTextureGroup& group = record._propertyAndTextureGroup;
    r.Record("_propertyAndTextureGroup", [&](RecordReader& g) {
        g.String("_propertyName", group._propertyName);
        if (group._propertyName.empty()) g.Error("_propertyName", "a material texture property is required");
        std::set<std::string> ids;
        g.Records("__textures", [&](RecordReader& e, std::size_t) {
            TextureItem item = TextureItem::Read(e);
            if (!ids.insert(item.Id()).second) e.Error("_id", "id \"" + item.Id() + "\" is used by an earlier pattern");
            group.__textures.push_back(std::move(item));
        });
    });
    r.Finish();
    return record;
}

std::shared_ptr<PropertyAndTextureGroupScriptable> LoadPropertyAndTextureGroupScriptable(const std::string& dataDir,
                                                                                         const std::string& name,
                                                                                         engine::LoadReport& report) {
    return LoadDataRecord<PropertyAndTextureGroupScriptable>(dataDir, name, report);
}
