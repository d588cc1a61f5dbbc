// PrefManagerSim: typed access to the build-related persistent keys (see PersistentKeys.h).
//
// Selection, last loaded slot, saved slot lists and saved object states live in the
// preference store; lock flags live in the key-value file store (DataManager). Saved object
// states are build snapshots (Database::SaveGameObject); SaveTheObject and GetSaveGameObject
// are defined with the snapshot format in the build storage (game/storage/PrefManagerSimSnapshots.cpp).
#pragma once

#include "game/shell/GunBuild.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Database {
class SaveGameObject;
}

class PrefManagerSim {
public:
    static void SetSelectedGun(const std::string& gunId);
    static std::string GetSelectedGun();

    // "locked_" + id: written 0 for locked, 1 for unlocked; absent or 0 reads locked.
    static void SetLocked(const std::string& itemUniqueId, bool locked);
    static bool IsLocked(const std::string& itemUniqueID);

    static int GetLoadedGunIndex(const std::string& gunId);
    static void SetLoadedGunIndex(const std::string& gunId, int index);

    // No list for absent, empty or unreadable text; each slot stamped with the gun id and its position.
    static std::optional<std::vector<GunBuild>> GetSavedGunBuilds(const std::string& gunId);
    static void SaveGunBuilds(const std::string& gunId, const std::vector<GunBuild>& gunBuilds);

    static bool HasSaveObject(const std::string& key);
    // Stores the snapshot's JSON text under "save_object" + key.
    static void SaveTheObject(const std::string& key, const Database::SaveGameObject& saveGameObject);
    // The stored snapshot; nothing when the text is absent, empty or unreadable (each problem
    // is logged with the key; the stored text is left as it is).
    static std::unique_ptr<Database::SaveGameObject> GetSaveGameObject(const std::string& key);
};
