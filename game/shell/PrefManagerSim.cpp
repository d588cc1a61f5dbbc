/*
 * Turns typed calls about guns, items and build slots into reads and writes of persistent keys,
 * most of them a fixed name joined with an id. A gun's builds are kept as one JSON text, so a save
 * replaces the whole list and a load parses it and renumbers the slots.
 */
#include "game/shell/PrefManagerSim.h"

#include "engine/core/Log.h"
#include "engine/persist/PreferenceStore.h"
#include "game/shell/DataManager.h"
#include "game/shell/PersistentKeys.h"

using namespace PersistentKeys;

void PrefManagerSim::SetSelectedGun(const std::string& gunId) { Prefs().SetString(SelectedGun.name, gunId); }
std::string PrefManagerSim::GetSelectedGun() { return Prefs().GetString(SelectedGun.name, SelectedGun.defaultValue); }

void PrefManagerSim::SetLocked(const std::string& itemUniqueId, bool locked) {
    // The stored number is the reverse of the argument: locking writes 0 and unlocking writes 1,
    // which is why IsLocked compares with 0.
    DataManager::SetInt(WithId(Locked.name, itemUniqueId), locked ? 0 : 1);
}
bool PrefManagerSim::IsLocked(const std::string& itemUniqueID) {
    return DataManager::GetInt(WithId(Locked.name, itemUniqueID), Locked.defaultValue) == 0;
}

int PrefManagerSim::GetLoadedGunIndex(const std::string& gunId) {
    return Prefs().GetInt(WithId(LastLoaded.name, gunId), LastLoaded.defaultValue);
}
void PrefManagerSim::SetLoadedGunIndex(const std::string& gunId, int index) {
    Prefs().SetInt(WithId(LastLoaded.name, gunId), index);
}

std::optional<std::vector<GunBuild>> PrefManagerSim::GetSavedGunBuilds(const std::string& gunId) {
    const std::string key = WithId(PersistentKeys::SaveGunBuilds, gunId);
    const std::string text = Prefs().GetString(key, "");
    if (text.empty()) return std::nullopt;
    std::vector<std::string> problems;
    auto builds = GunBuildsFromJson(text, &problems);
    // Logged before the result is checked, so problems show up whether or not a list came out.
    for (const auto& p : problems) engine::Log::Warning("preferences: " + key + ": " + p);
    if (!builds) return std::nullopt;
    // Position decides the index, whatever the text held: the third slot gets 2.
    for (std::size_t i = 0; i < builds->size(); ++i) {
        (*builds)[i].gunId = gunId;
        (*builds)[i].index = static_cast<int>(i);
    }
    return builds;
}

void PrefManagerSim::SaveGunBuilds(const std::string& gunId, const std::vector<GunBuild>& gunBuilds) {
    Prefs().SetString(WithId(PersistentKeys::SaveGunBuilds, gunId), GunBuildsToJson(gunBuilds));
}

bool PrefManagerSim::HasSaveObject(const std::string& key) { return Prefs().HasKey(WithId(PersistentKeys::SaveObject, key)); }
