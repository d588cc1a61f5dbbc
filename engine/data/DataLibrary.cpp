/*
 * Turns the JSON files under one data folder into live scene objects. LoadIndex has to run first,
 * since template names are looked up in what it found; Install then gives a world the scene list
 * and a build callback. Scenes and templates share one recursive path, BuildObject, which creates
 * an object or instantiates a template and then applies the entry's other keys. Problems are
 * collected in a LoadReport while building goes on where it can. References are wired file by
 * file, once that file's objects exist.
 */
#include "engine/data/DataLibrary.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
DataLibrary* g_current = nullptr;
// Instantiate starts at depth 0 and each nested instance adds 1, so depths 0 to 16 build and 17 is
// refused. A template that includes itself ends there with a report instead of exhausting the
// stack.
constexpr int kMaxTemplateDepth = 16;
constexpr int kMaxObjectLevels = 128; // of objects within one file; bounds the builder's recursion

// A key that BuildObject learns to read must be listed here too, or files using it are reported.
const std::vector<std::string> kObjectKeys = {"name",     "active",   "layer",      "position",       "rotation",
                                              "scale",    "components", "children", "keepAcrossLoads", "template",
                                              "overrides"};
} // namespace

// Serves the build of one file. A template instance gets its own context, so its references
// resolve among its own objects and nesting restarts at 0, while depth carries on from the file
// that named it.
struct DataLibrary::BuildContext {
    FieldReader reader;
    ReferenceScope scope;
    int depth = 0;   // of template instances
    int nesting = 0; // ancestors of the object being built, within the file
};

DataLibrary::DataLibrary(std::string dataDir, const ComponentRegistry& registry)
    : dataDir_(std::move(dataDir)), registry_(registry) {
    if (!g_current) g_current = this;
}

DataLibrary::~DataLibrary() {
    if (g_current == this) g_current = nullptr;
}

DataLibrary* DataLibrary::Current() { return g_current; }
void DataLibrary::MakeCurrent() { g_current = this; }

std::string DataLibrary::DisplayPath(const std::string& relativePath) const {
    return (fs::path(dataDir_) / relativePath).generic_string();
}

bool DataLibrary::ReadJson(const std::string& relativePath, Json& out, LoadReport& report) const {
    return ReadJsonFile(fs::path(dataDir_) / relativePath, DisplayPath(relativePath), out, report);
}

bool DataLibrary::LoadIndex(LoadReport& report) {
    // Clearing the cache makes edited templates be read again, and frees the parsed files, so no
    // pointer from TemplateJson may be held across this call.
    scenes_.clear();
    templates_.clear();
    templateCache_.clear();
    Json index;
    bool ok = ReadJson("scenes.json", index, report);
    if (ok) {
        const Json* list = index.is_object() && index.contains("scenes") ? &index["scenes"] : nullptr;
        if (!list || !list->is_array()) {
            report.Add(DisplayPath("scenes.json"), "", "scenes", "expected a list of scene names");
            ok = false;
        } else {
            for (std::size_t i = 0; i < list->size(); ++i) {
                const Json& s = (*list)[i];
                // A bad entry is skipped, which moves later scenes up: ["A", "", "B"] gives the
                // list A, B, so B gets build index 1, and the call returns false.
                if (!s.is_string() || s.get<std::string>().empty()) {
                    report.Add(DisplayPath("scenes.json"), "", "scenes[" + std::to_string(i) + "]",
                               "expected a scene name");
                    ok = false;
                    continue;
                }
                scenes_.push_back(s.get<std::string>());
            }
        }
    }
    std::error_code ec;
    const fs::path dir = fs::path(dataDir_) / "templates";
    if (fs::is_directory(dir, ec)) {
        for (const auto& entry : fs::directory_iterator(dir, ec))
            if (entry.path().extension() == ".json") templates_.push_back(entry.path().stem().string());
        std::sort(templates_.begin(), templates_.end());
    }
    return ok;
}

bool DataLibrary::HasTemplate(const std::string& name) const {
    return std::find(templates_.begin(), templates_.end(), name) != templates_.end();
}

std::vector<std::string> DataLibrary::TemplateNames() const { return templates_; }

void DataLibrary::Install(World& world) {
    world.SetSceneList(scenes_);
    // The callback captures this library, which must therefore outlive the world's use of it. The
    // world got a copy of the scene list, so a later LoadIndex needs another Install to reach it.
    world.SetSceneBuilder([this](World& w, const std::string& name, std::string& error) {
        LoadReport report;
        const bool ok = BuildScene(w, name, report);
        if (!report.Ok()) {
            report.LogAll();
            error = std::to_string(report.Issues().size()) + " problem(s) in the scene's data";
        }
        return ok;
    });
}

// Each parsed file has its own heap allocation, so the returned pointer stays valid while nested
// templates add cache entries during the same build. A file that fails is not cached and is read
// and reported again on the next use.
const Json* DataLibrary::TemplateJson(const std::string& name, LoadReport& report) const {
    auto it = templateCache_.find(name);
    if (it != templateCache_.end()) return it->second.get();
    auto json = std::make_unique<Json>();
    if (!ReadJson("templates/" + name + ".json", *json, report)) return nullptr;
    if (!json->is_object() || !json->contains("object") || !(*json)["object"].is_object()) {
        report.Add(DisplayPath("templates/" + name + ".json"), "", "object", "expected {\"object\": {...}}");
        return nullptr;
    }
    return templateCache_.emplace(name, std::move(json)).first->second.get();
}

bool DataLibrary::BuildScene(World& world, const std::string& name, LoadReport& report) {
    const std::string rel = "scenes/" + name + ".json";
    Json file;
    if (!ReadJson(rel, file, report)) return false;
    if (!file.is_object() || !file.contains("objects") || !file["objects"].is_array()) {
        report.Add(DisplayPath(rel), "", "objects", "expected {\"objects\": [...]}");
        return false;
    }
    // The report may already hold problems from earlier builds, as in CheckAll, so only growth
    // counts as failure: 3 issues before and 3 after is a success, 3 and then 4 is not. Objects
    // that did build are left in the world either way.
    const std::size_t before = report.Issues().size();
    BuildContext ctx{FieldReader(report, DisplayPath(rel), this), {}, 0};
    world.BeginConstruction();
    for (const Json& o : file["objects"]) {
        SceneObject* root = BuildObject(world, o, nullptr, ctx, "");
        if (root) {
            ctx.scope.AddRoot(root->Name(), root);
            if (o.is_object() && o.contains("keepAcrossLoads") && o["keepAcrossLoads"] == true) world.KeepAcrossLoads(*root);
        }
    }
    // Runs after the last root has joined the scope, so a reference may name an object that comes
    // later in the file, and before the construction scope ends, so that created calls find their
    // references set.
    ctx.reader.RunFixups(ctx.scope);
    world.EndConstruction();
    return report.Issues().size() == before;
}

SceneObject* DataLibrary::Instantiate(World& world, const std::string& templateName, SceneObject* parent,
                                      LoadReport& report, const glm::vec3* position, const glm::quat* rotation) {
    // The pose is set while the scope is open, so created calls already see it. A null position or
    // rotation keeps the template's own. The scope is closed on failure too, to keep begin and end
    // paired.
    world.BeginConstruction();
    SceneObject* root = BuildTemplate(world, templateName, parent, report, 0);
    if (root) {
        if (position) root->GetTransform().SetPosition(*position);
        if (rotation) root->GetTransform().SetRotation(*rotation);
    }
    world.EndConstruction();
    return root;
}

// Opens no construction scope, so the caller must hold one. The template's references are wired
// here, before BuildObject renames the instance or applies overrides, so they see the name the
// root has in its own file.
SceneObject* DataLibrary::BuildTemplate(World& world, const std::string& name, SceneObject* parent,
                                        LoadReport& report, int depth) {
    if (depth > kMaxTemplateDepth) {
        report.Add(DisplayPath("templates/" + name + ".json"), "", "", "templates nest too deeply (does one include itself?)");
        return nullptr;
    }
    if (!HasTemplate(name)) {
        report.Add(DisplayPath("templates/" + name + ".json"), "", "", "unknown template \"" + name + "\"");
        return nullptr;
    }
    const Json* json = TemplateJson(name, report);
    if (!json) return nullptr;
    BuildContext ctx{FieldReader(report, DisplayPath("templates/" + name + ".json"), this), {}, depth};
    const Json& object = (*json)["object"];
    SceneObject* root = BuildObject(world, object, parent, ctx, "");
    if (!root) return nullptr;
    ctx.scope.AddRoot(root->Name(), root);
    ctx.reader.RunFixups(ctx.scope);
    return root;
}

// Returns nullptr when the entry cannot yield an object at all: not a JSON object, no name, or an
// unusable template. Its children are then skipped with it. Other problems are reported and the
// object is built without the faulty part.
SceneObject* DataLibrary::BuildObject(World& world, const Json& j, SceneObject* parent, BuildContext& ctx,
                                      const std::string& pathPrefix) {
    FieldReader& r = ctx.reader;
    // Problems of this object's own keys name it; each key below narrows the field.
    FieldReader::Location here(r, pathPrefix, "");
    auto errorAt = [&r](std::string field, const std::string& message) {
        FieldReader::Location at(r, std::move(field));
        r.Error(message);
    };
    if (!j.is_object()) {
        r.Error("expected an object, got " + detail::JsonKind(j));
        return nullptr;
    }
    std::string name;
    if (j.contains("name")) {
        if (!j["name"].is_string())
            errorAt("name", "expected a string");
        else
            name = j["name"].get<std::string>();
    }
    std::string shownName = name;
    // An unnamed entry is reported under its template's name: {"template": "Bolt"} as a child of
    // "Gun" shows as "Gun/Bolt", whatever the template calls its root.
    if (shownName.empty() && j.contains("template") && j["template"].is_string()) shownName = j["template"].get<std::string>();
    const std::string path = pathPrefix.empty() ? shownName : pathPrefix + "/" + shownName;
    FieldReader::Location named(r, path, "");

    SceneObject* object = nullptr;
    if (j.contains("template")) {
        if (!j["template"].is_string()) {
            errorAt("template", "expected a template name");
            return nullptr;
        }
        const std::string templateName = j["template"].get<std::string>();
        if (!HasTemplate(templateName)) {
            errorAt("template", "unknown template \"" + templateName + "\"");
            return nullptr;
        }
        object = BuildTemplate(world, templateName, parent, r.Report(), ctx.depth + 1);
        if (!object) return nullptr;
        if (!name.empty()) object->SetName(name);
    } else {
        if (name.empty()) {
            errorAt("name", "every object needs a name");
            return nullptr;
        }
        object = &world.CreateObject(name, parent);
    }
    const std::string objectPath = path.empty() ? object->Name() : path;
    FieldReader::Location built(r, objectPath, "");

    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find(kObjectKeys.begin(), kObjectKeys.end(), it.key()) == kObjectKeys.end()) errorAt(it.key(), "unknown key");

    Transform& t = object->GetTransform();
    // Reads `key` into `value`; `check` (given the value) may reject it with a message.
    auto readValue = [&](const char* key, auto& value, auto check) {
        // The setters below run only when this returns true, so an absent or rejected key leaves
        // the value the object already has, which for a template instance is the template's.
        if (!j.contains(key)) return false;
        FieldReader::Location at(r, key);
        if (!FieldTraits<std::decay_t<decltype(value)>>::Read(j[key], value, r)) return false;
        const std::string problem = check(value);
        if (!problem.empty()) r.Error(problem);
        return problem.empty();
    };
    const auto any = [](const auto&) { return std::string(); };
    int layer = object->Layer();
    if (readValue("layer", layer, [](int l) { return l < 0 || l > 31 ? "layer must be within 0..31" : ""; }))
        object->SetLayer(layer);
    glm::vec3 v(0.0f);
    if (readValue("position", v, any)) t.SetLocalPosition(v);
    glm::quat q(1, 0, 0, 0);
    if (readValue("rotation", q, any)) t.SetLocalRotation(q);
    float uniform = 1.0f;
    if (j.contains("scale") && j["scale"].is_number()) {
        if (readValue("scale", uniform, any)) t.SetLocalScale(glm::vec3(uniform));
    } else if (readValue("scale", v, any)) {
        t.SetLocalScale(v);
    }
    bool flag = true;
    // Only checks the key; BuildScene does the marking, for the roots of a scene file.
    readValue("keepAcrossLoads", flag,
              [&](bool keep) { return keep && parent ? "only root objects can be kept across loads" : ""; });

    if (j.contains("components")) {
        const Json& list = j["components"];
        if (!list.is_array()) {
            errorAt("components", "expected a list");
        } else {
            for (std::size_t i = 0; i < list.size(); ++i) ReadComponent(*object, list[i], i, ctx);
        }
    }
    if (j.contains("children")) {
        const Json& list = j["children"];
        if (!list.is_array()) {
            errorAt("children", "expected a list");
        } else if (ctx.nesting + 1 >= kMaxObjectLevels) {
            errorAt("children", "objects nest more than " + std::to_string(kMaxObjectLevels) +
                                    " levels deep; the deeper ones are left out");
        } else {
            // Roots have nesting 0, so an object at nesting 127 is on the 128th level and its
            // children are refused. The count must come back down because siblings share the
            // context.
            ++ctx.nesting;
            for (const Json& child : list) BuildObject(world, child, object, ctx, objectPath);
            --ctx.nesting;
        }
    }
    // Comes after components and children, so an override can also reach what this entry added to
    // the instance.
    if (j.contains("overrides")) {
        const Json& list = j["overrides"];
        if (!list.is_array() || !j.contains("template")) {
            errorAt("overrides", "overrides need a template and a list of {\"path\", \"type\", \"fields\"}");
        } else {
            for (std::size_t i = 0; i < list.size(); ++i) ApplyOverride(*object, list[i], i, r);
        }
    }
    if (readValue("active", flag, any)) object->SetActive(flag);
    return object;
}

// Changes fields of a component the instance already has and never adds one. The path starts below
// the instance's root; an absent or empty path means the root itself.
void DataLibrary::ApplyOverride(SceneObject& instance, const Json& o, std::size_t index, FieldReader& r) {
    FieldReader::Location at(r, "overrides[" + std::to_string(index) + "]");
    if (!o.is_object() || !o.contains("type") || !o["type"].is_string() || !o.contains("fields") ||
        (o.contains("path") && !o["path"].is_string())) {
        r.Error("expected {\"path\": ..., \"type\": ..., \"fields\": {...}}");
        return;
    }
    const std::string sub = o.contains("path") ? o["path"].get<std::string>() : std::string();
    SceneObject* target = sub.empty() ? &instance : instance.Find(sub);
    if (!target) {
        r.Error("no object at \"" + sub + "\" in the template instance");
        return;
    }
    const std::string typeName = o["type"].get<std::string>();
    Component* c = detail::FindComponentByTypeName(*target, typeName);
    const ComponentType* type = registry_.Find(typeName);
    if (!c || !type) {
        r.Error("no component \"" + typeName + "\" on \"" + target->Path() + "\"");
        return;
    }
    FieldReader::Location on(r, sub.empty() ? r.ObjectPath() : r.ObjectPath() + "/" + sub, "");
    ApplyFields(*c, *type, o["fields"], r);
}

// On a template instance this adds to the template's components; changing an existing one takes an
// override. An unknown type drops only this entry, while an unknown key is reported and the
// component is still added.
void DataLibrary::ReadComponent(SceneObject& object, const Json& j, std::size_t index, BuildContext& ctx) {
    FieldReader& r = ctx.reader;
    FieldReader::Location at(r, "components[" + std::to_string(index) + "]");
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        r.Error("expected {\"type\": \"Name\", \"fields\": {...}}");
        return;
    }
    const std::string typeName = j["type"].get<std::string>();
    const ComponentType* type = registry_.Find(typeName);
    if (!type) {
        r.Error("unknown component type \"" + typeName + "\"");
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() != "type" && it.key() != "fields" && it.key() != "enabled") {
            FieldReader::Location key(r, typeName + "." + it.key());
            r.Error("unknown key (fields go inside \"fields\")");
        }
    }
    Component* c = object.AddComponent(type->create());
    if (j.contains("enabled")) {
        FieldReader::Location enabledAt(r, typeName + ".enabled");
        bool enabled = true;
        if (FieldTraits<bool>::Read(j["enabled"], enabled, r)) c->SetEnabled(enabled);
    }
    if (j.contains("fields")) ApplyFields(*c, *type, j["fields"], r);
}

void DataLibrary::ApplyFields(Component& component, const ComponentType& type, const Json& fields,
                              FieldReader& reader) {
    if (!fields.is_object()) {
        FieldReader::Location at(reader, type.name + ".fields");
        reader.Error("expected an object of field values");
        return;
    }
    // The field readers take a void pointer, so it must be the address of the registered type. The
    // Component base may sit at another address when that type has several bases.
    void* self = type.self(&component);
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        FieldReader::Location at(reader, type.name + "." + it.key());
        const FieldEntry* entry = type.fields.Find(it.key());
        if (!entry) {
            reader.Error("unknown field");
            continue;
        }
        if (!entry->read) {
            reader.Error("is read-only");
            continue;
        }
        // An exception becomes a report entry at this field and the remaining fields are still
        // read. Left to escape, it would skip the EndConstruction call of the method that started
        // the build.
        try {
            entry->read(self, it.value(), reader);
        } catch (const std::exception& ex) {
            reader.Error(ex.what());
        }
    }
}

// Needs LoadIndex first: with empty lists, only the scene files found on disk would be built, each
// with a warning.
void DataLibrary::CheckAll(LoadReport& report) {
    World scratch;
    World* previous = World::Current();
    auto check = [&](auto&& build) {
        // This outer scope stays open until the built roots are destroyed, so no created call runs
        // for them; the scope in BuildScene nests inside it and triggers nothing. The roots are
        // copied because Roots() refers to the world's own list, which destroying them changes.
        scratch.BeginConstruction();
        build();
        std::vector<SceneObject*> roots = scratch.Roots();
        for (SceneObject* root : roots) scratch.DestroyNow(*root);
        scratch.EndConstruction();
    };
    for (const std::string& name : templates_)
        check([&] { BuildTemplate(scratch, name, nullptr, report, 0); });
    for (const std::string& name : scenes_)
        check([&] { BuildScene(scratch, name, report); });
    // A scene file the list leaves out cannot be loaded by the game; check it all the same.
    std::vector<std::string> unlisted;
    std::error_code ec;
    // With an error code passed, a missing scenes folder gives an empty walk instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(fs::path(dataDir_) / "scenes", ec)) {
        const std::string name = entry.path().stem().string();
        if (entry.path().extension() == ".json" && std::find(scenes_.begin(), scenes_.end(), name) == scenes_.end())
            unlisted.push_back(name);
    }
    std::sort(unlisted.begin(), unlisted.end());
    for (const std::string& name : unlisted) {
        report.AddWarning(DisplayPath("scenes/" + name + ".json"), "", "",
                          "not listed in " + DisplayPath("scenes.json") + ", so the game cannot load it");
        check([&] { BuildScene(scratch, name, report); });
    }
    if (previous) previous->MakeCurrent();
}

} // namespace engine
