/*
 * Keeps a snapshot tree of the own object in memory and moves state between it, the scene objects
 * and the preference store. Reading goes from the store through DropStoredHelpers and
 * SetSaveGameObject to Restore, which applies the nodes to the objects. Writing goes from the
 * objects, as a full TakeSnapshot or as updates of single nodes, to SaveToDisc. The path map holds
 * raw pointers into the held tree, so SetSaveGameObject replaces both together.
 */
#include "game/storage/SaveAndRestore.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/shell/PersistentKeys.h"
#include "game/shell/PrefManagerSim.h"
#include "game/storage/ExtensionsUtils.h"

#include <algorithm>
#include <typeindex>

namespace Database {

namespace {
// Counts the node itself too: a skipped part with two childless children is logged as 3 objects.
int CountNodes(const SaveGameObject& node) {
    int n = 1;
    for (const auto& child : node.childs) n += CountNodes(*child);
    return n;
}

void Relink(SaveGameObject& node, SaveGameObject* parent) {
    node.parent = parent;
    for (auto& child : node.childs) Relink(*child, &node);
}

// Parents go in before their children: a root "A" with a child "B" gives "A", then "A/B". The
// pointers stay valid as long as the tree that owns the nodes.
void Index(SaveGameObject& node, std::map<std::string, SaveGameObject*>& byPath) {
    byPath.emplace(node.fullPath(), &node); // an equal path seen earlier keeps its entry
    for (auto& child : node.childs) Index(*child, byPath);
}

// Builds saved before run-time helpers were left out of snapshots may hold one (an empty
// "HintPoint" under a part). It records nothing of the build, so where the gun has no part of
// that name the node is dropped without a word: restores do not report it as a part gone
// missing, and the next write of the slot leaves it out.
void DropStoredHelpers(SaveGameObject& node, const engine::SceneObject& object) {
    auto& childs = node.childs;
    for (auto it = childs.begin(); it != childs.end();) {
        SaveGameObject* child = it->get();
        const engine::SceneObject* match = child ? ExtensionsUtils::BuildChild(object, child->name) : nullptr;
        if (child && !match && ExtensionsUtils::IsStoredHelper(*child)) {
            // erase returns the position after the removed node, so the loop continues without the
            // increment below.
            it = childs.erase(it);
            continue;
        }
        // Children of an unmatched node are not searched, since Restore skips that whole subtree
        // anyway.
        if (match) DropStoredHelpers(*child, *match);
        ++it;
    }
}
} // namespace

std::string SaveAndRestore::StoreKey() const { return PersistentKeys::WithId(PersistentKeys::SaveObject, Owner().Name()); }

void SaveAndRestore::OnEnabled() { SavedStateBroadcast::StateChanged.Add(this, &SaveAndRestore::OnStateChanged); }

void SaveAndRestore::OnDisabled() { SavedStateBroadcast::StateChanged.Remove(this, &SaveAndRestore::OnStateChanged); }

// A second call does nothing; later changes in the store are picked up through Refresh.
void SaveAndRestore::Init() {
    if (initialized_) return;
    if (!ReadStored()) TakeSnapshot(); // nothing readable stored: hold the tree as it is, write nothing
    initialized_ = true;
}

void SaveAndRestore::Save() { OnStateChanged({}, nullptr); }

// When nothing readable is stored, the held snapshot and the objects stay as they are.
void SaveAndRestore::Refresh() { ReadStored(); }

void SaveAndRestore::Refresh(bool isGameObjectOnly) {
    if (isGameObjectOnly)
        Restore(saveGameObject_.get(), nullptr);
    else
        Refresh();
}

bool SaveAndRestore::ReadStored() {
    auto stored = PrefManagerSim::GetSaveGameObject(Owner().Name());
    if (!stored) return false;
    // Must come before SetSaveGameObject: erasing a node after indexing would leave a dangling
    // pointer in the path map.
    DropStoredHelpers(*stored, Owner());
    SetSaveGameObject(std::move(stored));
    Restore(saveGameObject_.get(), nullptr);
    return true;
}

void SaveAndRestore::SetSaveGameObject(std::unique_ptr<SaveGameObject> snapshot) {
    saveGameObject_ = std::move(snapshot);
    // The assignment above destroyed the old tree, so its pointers must go even when the new
    // snapshot is null.
    pathVSaveDictionary_.clear();
    if (!saveGameObject_) return;
    // fullPath is built from the parent links and then cached, so they must be set before Index
    // asks for it.
    Relink(*saveGameObject_, nullptr);
    Index(*saveGameObject_, pathVSaveDictionary_);
}

void SaveAndRestore::TakeSnapshot() { SetSaveGameObject(ExtensionsUtils::ToSave(Owner(), nullptr, ignoreNames_)); }

void SaveAndRestore::Restore(const SaveGameObject* node, engine::SceneObject* parentObject) {
    if (!node || std::find(ignoreNames_.begin(), ignoreNames_.end(), node->name) != ignoreNames_.end()) return;
    // A null parentObject marks the top node, which goes to the own object whatever name it
    // carries.
    engine::SceneObject* target = parentObject ? ExtensionsUtils::BuildChild(*parentObject, node->name) : &Owner();
    if (!target) {
        const int skipped = CountNodes(*node);
        engine::Log::Warning("saved build: " + StoreKey() + ": " + parentObject->Path() + " has no child \"" +
                             node->name + "\"; its stored state is skipped (" + std::to_string(skipped) +
                             (skipped == 1 ? " object)" : " objects)"));
        return;
    }
    // Only hiding is refused; a stored enabled state still turns an inactive own object on.
    if (target == &Owner() && !node->isEnabled && target->ActiveSelf())
        engine::Log::Warning("saved build: " + StoreKey() + ": " + target->Path() +
                             ": the stored build hides the gun itself; it stays shown");
    else
        target->SetActive(node->isEnabled);
    for (const auto& part : node->saveParts)
        if (part) part->Restore(*target);
    for (const auto& child : node->childs) Restore(child.get(), target);
}

void SaveAndRestore::OnStateChanged(SavedStateBroadcast::GameObjects gameObjects,
                                    const SavePartFactoryList* saveFactories) {
    if (displayOnly_) return;
    if (gameObjects.empty()) {
        TakeSnapshot();
        SaveToDisc();
        return;
    }
    const SavePartFactoryList& factories = saveFactories ? *saveFactories : SavePartFactories::savePartFactories();
    for (engine::SceneObject* object : gameObjects) {
        if (!object) continue;
        auto found = pathVSaveDictionary_.find(object->Path());
        // An object whose path has no node, such as one added since the snapshot was taken, is
        // passed over; a full snapshot brings it in.
        if (found == pathVSaveDictionary_.end()) continue;
        SaveGameObject& node = *found->second;
        node.isEnabled = object->ActiveSelf();
        for (const auto& factory : factories) {
            if (!factory) continue;
            auto part = factory->Create(*object);
            // Parts are matched by their run-time type against the type the factory makes.
            auto same = std::find_if(node.saveParts.begin(), node.saveParts.end(), [&](const auto& p) {
                if (!p) return false;
                const ISavePart& existing = *p;
                return std::type_index(typeid(existing)) == factory->saveType();
            });
            // A new part replaces the stored one of its type or is appended. When the factory
            // makes none, the stored one is erased, so state the object no longer has is not
            // restored later.
            if (part && same != node.saveParts.end())
                *same = std::move(part);
            else if (part)
                node.saveParts.push_back(std::move(part));
            else if (same != node.saveParts.end())
                node.saveParts.erase(same);
        }
    }
    // One write covers the whole batch, after all nodes are updated.
    SaveToDisc();
}

void SaveAndRestore::SaveToDisc() {
    if (saveGameObject_) PrefManagerSim::SaveTheObject(Owner().Name(), *saveGameObject_);
}

} // namespace Database
