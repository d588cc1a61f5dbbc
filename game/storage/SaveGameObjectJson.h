// SaveGameObjectJson: the stored form of a build snapshot, and its JSON text.
//
// One JSON object per node with exactly these keys, in this order:
//   {"name":"Gun_4_2","isEnabled":true,"childs":[...],
//    "spriteSaveParts":[{"spriteName":"Emblem1","isPacked":true,"texAtlasName":"Emblems"}],
//    "materialSaveParts":[{"materialName":"Camo",
//        "propertyAndColors":[{"name":"_CamoRedTint","color":{"r":1,"g":0.5,"b":0,"a":1}}],
//        "propertyAndTextures":[{"name":"_CamoPatternMap","textureName":"Woodland"}]}]}
// written compact (no blanks between tokens). Numbers are written as in NumberText.h
// ("1", "0.5"; never NaN or infinity, which become 0); a string without a value (no atlas,
// no texture) is the empty text. There is no version field.
//
// Reading loads what it can and lists what it could not, each problem as
// "object path: field: message" (the object path is the chain of stored names):
//   - text that is not JSON, or not a JSON object, gives no snapshot;
//   - a key that is missing or holds the wrong type reads as its empty value (empty text,
//     false, empty list);
//   - a child or part that is not an object is dropped, and so is a colour entry whose
//     "color" is not four finite numbers "r", "g", "b", "a";
//   - nodes nested deeper than kMaxDepth are dropped;
//   - unknown keys are ignored without a word.
#pragma once

#include "game/storage/SaveGameObject.h"
#include "game/storage/SavePart.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Database {

class SaveGameObjectJson {
public:
    // Far deeper than any gun's tree; bounds the reader's recursion on a damaged text.
    static constexpr int kMaxDepth = 64;

    std::string name;
    bool isEnabled = false;
    std::vector<SaveGameObjectJson> childs;
    std::vector<SpriteSavePart> spriteSaveParts;
    std::vector<MaterialSavePart> materialSaveParts;

    SaveGameObjectJson() = default;
    // The stored form of a snapshot tree: sprite and material parts go to their arrays in
    // their order in saveParts; parts of any other kind are not stored.
    explicit SaveGameObjectJson(const SaveGameObject& saveGameObject);
    // Back to a snapshot tree: each node's saveParts are its sprite parts, then its
    // material parts, each in stored order.
    std::unique_ptr<SaveGameObject> GetSaveGameObject() const;

    // The stored text.
    std::string ToJson() const;
    // Reads stored text; nothing when it is not a JSON object. Problems are appended.
    static std::optional<SaveGameObjectJson> FromJson(std::string_view text, std::vector<std::string>& problems);
};

} // namespace Database
