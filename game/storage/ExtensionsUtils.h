// Database::ExtensionsUtils: the foundation's helpers plus ToSave, which takes a build
// snapshot of a scene-object tree.
#pragma once

#include "game/foundation/ExtensionsUtils.h"
#include "game/storage/SaveGameObject.h"
#include "game/storage/SavePartFactory.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace engine {
class SceneObject;
}

namespace Database {

class ExtensionsUtils : public ::ExtensionsUtils {
public:
    // A node for `object` and, in child order, for each descendant: name, own active flag
    // and the parts the factories make, in factory order (with SavePartFactories' list
    // unless one is given). An object whose name equals an entry of `ignore` when both are
    // lower-cased is left out with its whole subtree (nothing when it is `object` itself).
    // Transient objects (run-time helpers, engine::SceneObject::IsTransient) are left out the
    // same way. The node's parent is `parent`; appending it there is the caller's.
    static std::unique_ptr<SaveGameObject> ToSave(engine::SceneObject& object, SaveGameObject* parent,
                                                  std::span<const std::string> ignore);
    static std::unique_ptr<SaveGameObject> ToSave(engine::SceneObject& object, SaveGameObject* parent,
                                                  std::span<const std::string> ignore,
                                                  const SavePartFactoryList& factories);

    // The first direct child of `parent` named `name` that is part of the build (not transient);
    // nullptr when there is none. Restores apply a node there.
    static engine::SceneObject* BuildChild(const engine::SceneObject& parent, std::string_view name);

    // True for a stored node that is one of the helpers the game makes at run time ("HintPoint",
    // "InspectRoute"), which builds saved before helpers were left out of snapshots may hold:
    // a node of such a name that records no look anywhere in its subtree.
    static bool IsStoredHelper(const SaveGameObject& node);

    // Lower-cased ASCII letters, everything else as it is.
    static std::string ToLower(std::string text);
};

} // namespace Database
