/*
 * Converts a snapshot tree to JSON text and back by way of a plain, copyable stored form. Saving
 * goes from the SaveGameObject constructor to ToJson, whose Write overloads build the JSON node by
 * node; loading goes from FromJson through ReadNode to GetSaveGameObject. The Reader keeps a
 * reference to the caller's problem list, and its methods report a bad value there and return an
 * empty one, so one bad field does not end the load. Write and ReadNode spell the same keys
 * separately: a key renamed in one must be renamed in the other, and text stored earlier still
 * holds the old key.
 */
#include "game/storage/SaveGameObjectJson.h"

#include "engine/data/Fields.h"
#include "engine/persist/NumberText.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace Database {

// ---------------------------------------------------------------- snapshot tree <-> stored form

SaveGameObjectJson::SaveGameObjectJson(const SaveGameObject& saveGameObject)
    : name(saveGameObject.name), isEnabled(saveGameObject.isEnabled) {
    // The parts share one list behind ISavePart, so the cast finds the concrete type and the part
    // is copied by value into its own array. A null part fails both casts and is skipped. A new
    // kind of part needs a branch here, an array, and its own writing and reading code, or it is
    // silently left out of the save.
    for (const auto& part : saveGameObject.saveParts) {
        if (const auto* sprite = dynamic_cast<const SpriteSavePart*>(part.get()))
            spriteSaveParts.push_back(*sprite);
        else if (const auto* material = dynamic_cast<const MaterialSavePart*>(part.get()))
            materialSaveParts.push_back(*material);
    }
    // Each child goes through this same constructor, so the whole subtree is converted; null
    // children leave no gap in the stored list.
    for (const auto& child : saveGameObject.childs)
        if (child) childs.emplace_back(*child);
}

// Copies every part, so the stored form stays usable afterwards and shares nothing with the tree
// it returns.
std::unique_ptr<SaveGameObject> SaveGameObjectJson::GetSaveGameObject() const {
    auto node = std::make_unique<SaveGameObject>(name, isEnabled);
    for (const auto& sprite : spriteSaveParts) node->saveParts.push_back(std::make_unique<SpriteSavePart>(sprite));
    for (const auto& material : materialSaveParts)
        node->saveParts.push_back(std::make_unique<MaterialSavePart>(material));
    // The child's subtree is complete before it is attached. AddChild sets the parent pointer,
    // which the stored form does not hold; the returned root keeps a null parent.
    for (const auto& child : childs) node->AddChild(child.GetSaveGameObject());
    return node;
}

// ---------------------------------------------------------------- writing

namespace {

using Ordered = nlohmann::ordered_json;
using Json = nlohmann::json;

// The number as NumberText writes it: "1" for whole values, the shortest exact form otherwise.
Ordered Number(float value) { return Ordered::parse(engine::FormatFloat(value)); }

Ordered Write(const SpriteSavePart& part) {
    Ordered j = Ordered::object();
    j["spriteName"] = part.spriteName;
    j["isPacked"] = part.isPacked;
    j["texAtlasName"] = part.texAtlasName;
    return j;
}

Ordered Write(const MaterialSavePart& part) {
    Ordered colors = Ordered::array();
    for (const auto& [name, color] : part.propertyAndColors) {
        Ordered c = Ordered::object();
        // Number passes the float through text because a float widened to double would print its
        // rounding tail: 0.1f would come out as 0.10000000149011612 instead of 0.1. It also lets
        // 1.0f be stored as the integer 1.
        c["r"] = Number(color.r);
        c["g"] = Number(color.g);
        c["b"] = Number(color.b);
        c["a"] = Number(color.a);
        Ordered entry = Ordered::object();
        entry["name"] = name;
        entry["color"] = std::move(c);
        colors.push_back(std::move(entry));
    }
    Ordered textures = Ordered::array();
    for (const auto& [name, textureName] : part.propertyAndTextures) {
        Ordered entry = Ordered::object();
        entry["name"] = name;
        entry["textureName"] = textureName;
        textures.push_back(std::move(entry));
    }
    Ordered j = Ordered::object();
    j["materialName"] = part.materialName;
    j["propertyAndColors"] = std::move(colors);
    j["propertyAndTextures"] = std::move(textures);
    return j;
}

// The ordered JSON type keeps keys in the order they are first assigned, so the order of these
// statements is the key order of the stored text. Each list is set to an empty array before it is
// filled; without that, a node with no children would lack the key, and the reader would report it
// as missing.
Ordered Write(const SaveGameObjectJson& node) {
    Ordered j = Ordered::object();
    j["name"] = node.name;
    j["isEnabled"] = node.isEnabled;
    j["childs"] = Ordered::array();
    for (const auto& child : node.childs) j["childs"].push_back(Write(child));
    j["spriteSaveParts"] = Ordered::array();
    for (const auto& part : node.spriteSaveParts) j["spriteSaveParts"].push_back(Write(part));
    j["materialSaveParts"] = Ordered::array();
    for (const auto& part : node.materialSaveParts) j["materialSaveParts"].push_back(Write(part));
    return j;
}

// ---------------------------------------------------------------- reading

class Reader {
public:
    explicit Reader(std::vector<std::string>& problems) : problems_(problems) {}

    // A missing material name in the first material part of Gun/Sight reads "Gun/Sight:
    // materialSaveParts[0].materialName: missing; read as empty text".
    void Problem(const std::string& where, const std::string& field, const std::string& message) {
        problems_.push_back(where + ": " + field + ": " + message);
    }

    // A wrong type is not converted: the number 5 under "name" gives empty text and a problem, not
    // "5". An empty string that is present is valid and reported by nobody, so callers cannot tell
    // the two cases apart from the result alone.
    std::string String(const Json& object, const char* key, const std::string& where, const std::string& prefix) {
        const Json* v = Member(object, key);
        if (v && v->is_string()) return v->get<std::string>();
        Problem(where, prefix + key, Unreadable(v, "a string") + "; read as empty text");
        return {};
    }

    bool Bool(const Json& object, const char* key, const std::string& where, const std::string& prefix) {
        const Json* v = Member(object, key);
        if (v && v->is_boolean()) return v->get<bool>();
        Problem(where, prefix + key, Unreadable(v, "a boolean") + "; read as false");
        return false;
    }

    // The list under `key`; nullptr (read as empty) when it is missing or not a list.
    const Json* Array(const Json& object, const char* key, const std::string& where, const std::string& prefix) {
        const Json* v = Member(object, key);
        if (v && v->is_array()) return v;
        Problem(where, prefix + key, Unreadable(v, "a list") + "; read as empty");
        return nullptr;
    }

    // Each element of the list under `key` that is an object, with its field label; the others are dropped.
    template <typename Each>
    void Objects(const Json& object, const char* key, const std::string& where, const std::string& prefix, Each each) {
        const Json* array = Array(object, key, where, prefix);
        if (!array) return;
        for (std::size_t i = 0; i < array->size(); ++i) {
            // The index is the position in the stored list, counted with the dropped elements: if
            // element 0 is a number, the object after it is still labelled "childs[1]", which
            // matches the text.
            const std::string label = prefix + key + "[" + std::to_string(i) + "]";
            const Json& element = (*array)[i];
            if (element.is_object())
                each(element, label);
            else
                Problem(where, label, "expected an object, got " + engine::detail::JsonKind(element) + "; dropped");
        }
    }

    // All four channels must be readable or the entry yields nothing; a default for one bad
    // channel would restore a tint that was never saved. The first bad channel ends the check, so
    // an entry reports at most one colour problem.
    std::optional<engine::Color> Color(const Json& entry, const std::string& where, const std::string& label) {
        const Json* c = Member(entry, "color");
        if (!c || !c->is_object()) {
            Problem(where, label + ".color", Unreadable(c, "an object") + "; the entry is dropped");
            return std::nullopt;
        }
        float rgba[4];
        const char* keys[4] = {"r", "g", "b", "a"};
        for (int i = 0; i < 4; ++i) {
            const Json* v = Member(*c, keys[i]);
            // NaN stands for missing or not a number, so one test below catches those cases
            // together with the range check. The range is checked as a double, before narrowing:
            // 1e39 is a finite double but exceeds the largest float, about 3.4e38, and converting
            // it would be undefined.
            const double d = v && v->is_number() ? v->get<double>() : std::nan("");
            if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
                Problem(where, label + ".color." + keys[i],
                        (v && v->is_number() ? std::string("not a float") : Unreadable(v, "a number")) +
                            "; the entry is dropped");
                return std::nullopt;
            }
            rgba[i] = static_cast<float>(d);
        }
        return engine::Color(rgba[0], rgba[1], rgba[2], rgba[3]);
    }

private:
    // Returns a pointer into the parsed document, valid only while that document lives; FromJson
    // keeps it alive until ReadNode has returned.
    static const Json* Member(const Json& object, const char* key) {
        auto it = object.find(key);
        return it == object.end() ? nullptr : &*it;
    }
    static std::string Unreadable(const Json* v, const char* expected) {
        return v ? "expected " + std::string(expected) + ", got " + engine::detail::JsonKind(*v) : std::string("missing");
    }

    std::vector<std::string>& problems_;
};

MaterialSavePart ReadMaterial(const Json& j, const std::string& where, const std::string& label, Reader& r) {
    const std::string prefix = label + ".";
    MaterialSavePart part;
    part.materialName = r.String(j, "materialName", where, prefix);
    // The name is read before the colour, so an entry with both bad reports both. A bad name alone
    // keeps the entry with an empty name, while a bad colour drops it.
    r.Objects(j, "propertyAndColors", where, prefix, [&](const Json& entry, const std::string& entryLabel) {
        std::string name = r.String(entry, "name", where, entryLabel + ".");
        if (auto color = r.Color(entry, where, entryLabel)) part.propertyAndColors.push_back({std::move(name), *color});
    });
    r.Objects(j, "propertyAndTextures", where, prefix, [&](const Json& entry, const std::string& entryLabel) {
        std::string name = r.String(entry, "name", where, entryLabel + ".");
        part.propertyAndTextures.push_back({std::move(name), r.String(entry, "textureName", where, entryLabel + ".")});
    });
    return part;
}

// `parentPath` is empty for the root; `position` names the node where its own name cannot.
SaveGameObjectJson ReadNode(const Json& j, const std::string& parentPath, const std::string& position, int depth,
                            Reader& r) {
    // The name cannot identify the node until it has been read, so a problem with the name itself
    // is reported by position, such as "Gun/childs[2]".
    const std::string placed = parentPath.empty() ? position : parentPath + "/" + position;
    SaveGameObjectJson node;
    node.name = r.String(j, "name", placed, "");
    // From here on the node goes by its name, "Gun/Sight", or by its position if the name is
    // empty. The result is never empty, which matters because it becomes the children's
    // parentPath, where empty means the root.
    const std::string where =
        node.name.empty() ? placed : (parentPath.empty() ? node.name : parentPath + "/" + node.name);
    node.isEnabled = r.Bool(j, "isEnabled", where, "");
    r.Objects(j, "childs", where, "", [&](const Json& child, const std::string& label) {
        // The root has depth 0, so with kMaxDepth at 64 the deepest node kept has depth 63, which
        // makes 64 levels. The check comes before the recursive call, so a dropped subtree is not
        // visited and gives one problem, not one per node.
        if (depth + 1 >= SaveGameObjectJson::kMaxDepth)
            r.Problem(where, label,
                      "nested deeper than " + std::to_string(SaveGameObjectJson::kMaxDepth) +
                          " levels; dropped with its subtree");
        else
            node.childs.push_back(ReadNode(child, where, label, depth + 1, r));
    });
    r.Objects(j, "spriteSaveParts", where, "", [&](const Json& p, const std::string& label) {
        SpriteSavePart part;
        part.spriteName = r.String(p, "spriteName", where, label + ".");
        part.isPacked = r.Bool(p, "isPacked", where, label + ".");
        part.texAtlasName = r.String(p, "texAtlasName", where, label + ".");
        node.spriteSaveParts.push_back(std::move(part));
    });
    r.Objects(j, "materialSaveParts", where, "", [&](const Json& p, const std::string& label) {
        node.materialSaveParts.push_back(ReadMaterial(p, where, label, r));
    });
    return node;
}

} // namespace

// The indent of -1 gives text without line breaks or padding, and the false leaves non-ASCII
// letters as UTF-8 instead of escaping them.
std::string SaveGameObjectJson::ToJson() const {
    // Names are designer names; should one not be UTF-8, its bad bytes are replaced rather than failing the save.
    return Write(*this).dump(-1, ' ', false, Ordered::error_handler_t::replace);
}

std::optional<SaveGameObjectJson> SaveGameObjectJson::FromJson(std::string_view text,
                                                               std::vector<std::string>& problems) {
    Json j;
    // Json::exception is the base of the library's errors, so this also covers a number too large
    // for a double, such as 1e400, besides broken syntax and empty text.
    try {
        j = Json::parse(text);
    } catch (const Json::exception& e) {
        problems.push_back(std::string("not valid JSON (") + e.what() + "); no snapshot read");
        return std::nullopt;
    }
    // The Reader looks up keys in objects only; this check guarantees that for the root, as
    // Objects does for list elements and Color for the colour.
    if (!j.is_object()) {
        problems.push_back("expected a JSON object, got " + engine::detail::JsonKind(j) + "; no snapshot read");
        return std::nullopt;
    }
    Reader reader(problems);
    return ReadNode(j, "", "(root)", 0, reader);
}

} // namespace Database
