/*
 * Both Instantiate overloads go through Build, which picks a world, checks the reference and lets
 * the current DataLibrary do the cloning. Problems go to the log; the caller sees just the
 * returned pointer.
 */
#include "engine/data/Instantiate.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/DataLibrary.h"

namespace engine {

namespace {
SceneObject* Build(const TemplateRef& ref, SceneObject* parent, const glm::vec3* position, const glm::quat* rotation) {
    // The parent's world wins over the current one, so a clone is built in the world its parent
    // belongs to.
    World* world = parent ? &parent->GetWorld() : World::Current();
    DataLibrary* library = DataLibrary::Current();
    if (!world || !library) {
        Log::Error("cannot instantiate \"" + ref.name + "\": no world or data library");
        return nullptr;
    }
    if (ref.Empty()) {
        Log::Error("cannot instantiate an empty template reference");
        return nullptr;
    }
    LoadReport report;
    SceneObject* root = library->Instantiate(*world, ref.name, parent, report, position, rotation);
    // Logged whatever the outcome, since the report is local and its issues would be lost on
    // return.
    report.LogAll();
    return root;
}
} // namespace

SceneObject* Instantiate(const TemplateRef& ref, SceneObject* parent) { return Build(ref, parent, nullptr, nullptr); }

SceneObject* Instantiate(const TemplateRef& ref, const glm::vec3& position, const glm::quat& rotation,
                         SceneObject* parent) {
    return Build(ref, parent, &position, &rotation);
}

} // namespace engine
