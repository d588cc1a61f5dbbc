/*
 * Reads the camouflage record from JSON into a property name and a list of patterns, and looks up
 * a pattern's texture by name when asked. Bad data is reported and reading goes on, so one load
 * can list several problems and the caller still gets a record.
 */
#include "game/shell/PropertyAndTextureGroupScriptable.h"

#include "game/shell/RecordReader.h"
#include "game/shell/ResourceManagerBuild.h"
#include "game/shell/ShellData.h"

#include <set>

std::shared_ptr<engine::Texture> TextureItem::Texture() const { return ResourceManagerBuild::GetTexture(_texture); }

TextureItem TextureItem::Read(RecordReader& r) {
    TextureItem item;
    item.ReadItemFields(r);
    r.String("_texture", item._texture);
    // A wrong name is only reported; the item keeps it and is still returned.
    if (!ResourceManagerBuild::IsResourceName(item._texture))
        r.Error("_texture", "expected the name of a built-in texture, got \"" + item._texture + "\"");
    return item;
}

PropertyAndTextureGroupScriptable PropertyAndTextureGroupScriptable::Read(const nlohmann::json& j,
                                                                          engine::LoadReport& report,
                                                                          const std::string& file) {
    PropertyAndTextureGroupScriptable record;
    PropertyAndTextureGroup& group = record._propertyAndTextureGroup;
    std::set<std::string> ids;
    const auto pattern = [&](RecordReader& e, std::size_t) {
        TextureItem item = TextureItem::Read(e);
        // The id is compared after the whole item is read, because Id() falls back to the texture
        // name when no id is written. Two patterns naming the same texture without ids therefore
        // clash. The second is reported, as "_propertyAndTextureGroup.__textures[1]._id" if it is
        // at position 1, but stays in the list.
        if (!ids.insert(item.Id()).second) e.Error("_id", "id \"" + item.Id() + "\" is used by an earlier pattern");
        group.__textures.push_back(std::move(item));
    };
    RecordReader::ReadFile(j, report, file, "\"_propertyAndTextureGroup\"", [&](RecordReader& r) {
        r.Record("_propertyAndTextureGroup", [&](RecordReader& g) {
            g.String("_propertyName", group._propertyName);
            // Checked on the value rather than the field, so a missing, mistyped or empty name is
            // caught alike.
            if (group._propertyName.empty()) g.Error("_propertyName", "a material texture property is required");
            g.Records("__textures", pattern);
        });
    });
    return record;
}

std::shared_ptr<PropertyAndTextureGroupScriptable> LoadPropertyAndTextureGroupScriptable(const std::string& dataDir,
                                                                                         const std::string& name,
                                                                                         engine::LoadReport& report) {
    return LoadDataRecord<PropertyAndTextureGroupScriptable>(dataDir, name, report);
}
