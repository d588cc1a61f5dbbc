// SaveAndRestore: makes a gun's build persistent. It sits on the gun's root object, whose
// name ("Gun_" + gun id + "_" + build index) is the key of the build: the snapshot lives
// under "save_object" + that name (PrefManagerSim), read at the moment of each read or write.
//
//   Init()         restores the stored snapshot onto the tree, or holds a snapshot of the
//                  tree as it is when nothing readable is stored (and writes nothing)
//   Save()         takes a fresh snapshot of the whole tree and writes it
//   Refresh()      reads the stored snapshot again and restores it
//   Refresh(true)  restores the held snapshot again, without reading the store
// While enabled it answers SavedStateBroadcast: changed objects update their nodes in the
// held snapshot, no objects means a full snapshot; either way the snapshot is written.
//
// Restoring walks the snapshot by names from the own object down, one name per level: a
// node goes to the first direct child of that name that is not a transient run-time helper,
// a node without one is skipped with its subtree (and logged), a node whose name is in
// `ignoreNames` (exact case) is skipped. Snapshots never hold transient objects; a stored
// node of a known helper ("HintPoint", written by older builds) that the gun lacks is
// dropped when the store is read, without a word.
// `ignoreNames` also leaves objects out of snapshots, compared in lower case there.
// A restore never hides the own object itself: the owner decides whether the gun is shown.
//
// A display-only copy (the build slots' previews) restores like any other but never writes:
// it ignores the broadcast and Save(), so a preview can never put an old build over a slot.
#pragma once

#include "engine/core/Component.h"
#include "engine/data/Fields.h"
#include "game/foundation/IInitializable.h"
#include "game/foundation/SharedContracts.h"
#include "game/gun/ISaveable.h"
#include "game/storage/SaveGameObject.h"
#include "game/storage/SavedStateBroadcast.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Database {

class SaveAndRestore : public engine::Component, public IInitializable<>, public IRefreshable, public ISaveable {
public:
    static void DeclareFields(engine::FieldSet<SaveAndRestore>& f) { f.Add("ignoreNames", &SaveAndRestore::ignoreNames_); }

    bool Initialized() const override { return initialized_; }
    void Init() override;
    void Save() override;
    void Refresh() override;
    void Refresh(bool isGameObjectOnly);
    void OnStateChanged(SavedStateBroadcast::GameObjects gameObjects, const SavePartFactoryList* saveFactories);

    // The held snapshot (nullptr before Init, or when the own object's name is ignored).
    const SaveGameObject* saveGameObject() const { return saveGameObject_.get(); }
    // Every node of the held snapshot by its full path; the first visited of equal paths.
    const std::map<std::string, SaveGameObject*>& pathVSaveDictionary() const { return pathVSaveDictionary_; }

    const std::vector<std::string>& ignoreNames() const { return ignoreNames_; }
    void SetIgnoreNames(std::vector<std::string> names) { ignoreNames_ = std::move(names); }
    bool displayOnly() const { return displayOnly_; }
    void SetDisplayOnly(bool displayOnly) { displayOnly_ = displayOnly; }

    // "save_object" + the own object's current name.
    std::string StoreKey() const;

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void SetSaveGameObject(std::unique_ptr<SaveGameObject> snapshot);
    void TakeSnapshot();
    void Restore(const SaveGameObject* node, engine::SceneObject* parentObject);
    bool ReadStored();
    void SaveToDisc();

    std::vector<std::string> ignoreNames_;
    std::unique_ptr<SaveGameObject> saveGameObject_;
    std::map<std::string, SaveGameObject*> pathVSaveDictionary_;
    bool initialized_ = false;
    bool displayOnly_ = false;
};

} // namespace Database
