// PrefManagerSim: typed access to the build-related persistent keys (see PersistentKeys.h).
//
// Selection, last loaded slot, saved slot lists and saved object states live in the
// preference store; lock flags live in the key-value file store (DataManager). Saved object
// states are handled here as their stored JSON text; the snapshot type and its conversion
// belong to the build storage.
#pragma once

#include "game/shell/GunBuild.h"

#include <optional>
#include <string>
#include <vector>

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
    static void SaveTheObject(const std::string& key, const std::string& saveGameObjectJson);
    // The stored JSON text; nothing when absent or empty.
    static std::optional<std::string> GetSaveGameObject(const std::string& key);
};
