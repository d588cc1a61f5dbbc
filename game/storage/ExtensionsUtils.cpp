/*
 * Turns a scene-object tree into saved nodes, depth first, and decides which objects and stored
 * nodes belong to a build. Transient objects are skipped both when saving and when looking up a
 * child by name, so a run-time helper cannot take the place of a build object with the same name.
 */
#include "game/storage/ExtensionsUtils.h"

#include "engine/core/SceneObject.h"

#include <algorithm>

namespace Database {

std::string ExtensionsUtils::ToLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

engine::SceneObject* ExtensionsUtils::BuildChild(const engine::SceneObject& parent, std::string_view name) {
    for (engine::SceneObject* child : parent.Children())
        if (!child->IsTransient() && child->Name() == name) return child;
    return nullptr;
}

namespace {
// Names of the helper objects the workshop puts under a gun at run time: the grip marker of the
// hints and the camera's inspection route with its points.
constexpr std::string_view kHelperNames[] = {"HintPoint", "InspectRoute"};

// One saved part anywhere below makes this false, so a node that merely shares a helper's name but
// records a look is not taken for a helper. Null children count as recording nothing.
bool RecordsNoLook(const SaveGameObject& node) {
    if (!node.saveParts.empty()) return false;
    return std::all_of(node.childs.begin(), node.childs.end(), [](const auto& c) { return !c || RecordsNoLook(*c); });
}
} // namespace

bool ExtensionsUtils::IsStoredHelper(const SaveGameObject& node) {
    return std::find(std::begin(kHelperNames), std::end(kHelperNames), node.name) != std::end(kHelperNames) &&
           RecordsNoLook(node);
}

std::unique_ptr<SaveGameObject> ExtensionsUtils::ToSave(engine::SceneObject& object, SaveGameObject* parent,
                                                        std::span<const std::string> ignore) {
    return ToSave(object, parent, ignore, SavePartFactories::savePartFactories());
}

std::unique_ptr<SaveGameObject> ExtensionsUtils::ToSave(engine::SceneObject& object, SaveGameObject* parent,
                                                        std::span<const std::string> ignore,
                                                        const SavePartFactoryList& factories) {
    if (object.IsTransient()) return nullptr;
    const std::string lowered = ToLower(object.Name());
    // Tested before the node is made and before any child is visited, which is how the whole
    // subtree drops out.
    if (std::any_of(ignore.begin(), ignore.end(), [&](const std::string& n) { return ToLower(n) == lowered; }))
        return nullptr;
    auto node = std::make_unique<SaveGameObject>(object.Name(), object.ActiveSelf(), parent);
    for (const auto& factory : factories)
        if (factory)
            if (auto part = factory->Create(object)) node->saveParts.push_back(std::move(part));
    // Each child is built with this node as its parent; a null result is not added, so a skipped
    // child leaves no empty entry.
    for (engine::SceneObject* child : object.Children())
        if (auto childNode = ToSave(*child, node.get(), ignore, factories)) node->AddChild(std::move(childNode));
    return node;
}

} // namespace Database
