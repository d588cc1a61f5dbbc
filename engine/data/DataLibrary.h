// DataLibrary: the designer data folder — the scene list, scene files and templates.
//
//   data/scenes.json          {"scenes": ["Main", "bench", ...]}  (a scene's build index is its position)
//   data/scenes/<name>.json   {"objects": [ object, ... ]}
//   data/templates/<name>.json {"object": object}
// The object format is in docs/data-format.md. Building a scene or a template runs inside a
// world construction scope: every object exists and every reference is wired before the
// first created call.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/data/ComponentRegistry.h"
#include "engine/data/Fields.h"
#include "engine/data/LoadReport.h"

namespace engine {

class World;

class DataLibrary {
public:
    explicit DataLibrary(std::string dataDir, const ComponentRegistry& registry = ComponentRegistry::Global());
    ~DataLibrary();

    // The library the running game uses (set by MakeCurrent; the first one constructed becomes current).
    static DataLibrary* Current();
    void MakeCurrent();

    // Reads the scene list and the names of the templates. Problems go to `report`.
    bool LoadIndex(LoadReport& report);
    const std::vector<std::string>& Scenes() const { return scenes_; }
    bool HasTemplate(const std::string& name) const;
    std::vector<std::string> TemplateNames() const;
    const std::string& DataDir() const { return dataDir_; }

    // Installs the scene list and the scene builder into a world.
    void Install(World& world);

    bool BuildScene(World& world, const std::string& name, LoadReport& report);
    // Builds a template's objects under `parent` (nullptr: the scene root); lifecycle calls run before it returns.
    SceneObject* Instantiate(World& world, const std::string& templateName, SceneObject* parent, LoadReport& report,
                             const glm::vec3* position = nullptr, const glm::quat* rotation = nullptr);

    // Loads every scene and template into a scratch world without running any lifecycle call,
    // validating every field and reference. Scene files missing from the list are checked too,
    // with a warning.
    void CheckAll(LoadReport& report);

    // Reads a JSON file under the data folder ("scenes/x.json"); false with an issue when it cannot.
    bool ReadJson(const std::string& relativePath, Json& out, LoadReport& report) const;
    std::string DisplayPath(const std::string& relativePath) const;

private:
    struct BuildContext;
    SceneObject* BuildObject(World& world, const Json& j, SceneObject* parent, BuildContext& ctx,
                             const std::string& pathPrefix);
    SceneObject* BuildTemplate(World& world, const std::string& name, SceneObject* parent, LoadReport& report,
                               int depth);
    void ReadComponent(SceneObject& object, const Json& j, std::size_t index, BuildContext& ctx);
    void ApplyOverride(SceneObject& instance, const Json& override, std::size_t index, FieldReader& reader);
    void ApplyFields(Component& component, const ComponentType& type, const Json& fields, FieldReader& reader);
    const Json* TemplateJson(const std::string& name, LoadReport& report) const;

    std::string dataDir_;
    const ComponentRegistry& registry_;
    std::vector<std::string> scenes_;
    std::vector<std::string> templates_;
    mutable std::map<std::string, std::unique_ptr<Json>> templateCache_;
};

} // namespace engine
