// PrefManagerSim's saved object states: a build snapshot in and out of the preference store
// as its stored JSON text (SaveGameObjectJson), under "save_object" + key.
#include "engine/core/Log.h"
#include "engine/persist/PreferenceStore.h"
#include "game/shell/PersistentKeys.h"
#include "game/shell/PrefManagerSim.h"
#include "game/storage/SaveGameObjectJson.h"

namespace {
// A badly damaged text can hold thousands of problems; the log gets the first few and a count.
constexpr std::size_t kProblemsLogged = 20;

void LogProblems(const std::string& key, const std::vector<std::string>& problems) {
    for (std::size_t i = 0; i < problems.size() && i < kProblemsLogged; ++i)
        engine::Log::Warning("saved build: " + key + ": " + problems[i]);
    if (problems.size() > kProblemsLogged)
        engine::Log::Warning("saved build: " + key + ": " + std::to_string(problems.size() - kProblemsLogged) +
                             " more problems");
}
} // namespace

void PrefManagerSim::SaveTheObject(const std::string& key, const Database::SaveGameObject& saveGameObject) {
    engine::PreferenceStore::Current().SetString(PersistentKeys::WithId(PersistentKeys::SaveObject, key),
                                                 Database::SaveGameObjectJson(saveGameObject).ToJson());
}

std::unique_ptr<Database::SaveGameObject> PrefManagerSim::GetSaveGameObject(const std::string& key) {
    engine::PreferenceStore& prefs = engine::PreferenceStore::Current();
    const std::string fullKey = PersistentKeys::WithId(PersistentKeys::SaveObject, key);
    const char* type = prefs.TypeOf(fullKey);
    if (type && std::string_view(type) != "string") {
        LogProblems(fullKey, {"holds " + std::string(type) + ", not snapshot text; counts as nothing stored"});
        return nullptr;
    }
    const std::string text = prefs.GetString(fullKey, "");
    if (text.empty()) return nullptr;
    std::vector<std::string> problems;
    auto record = Database::SaveGameObjectJson::FromJson(text, problems);
    LogProblems(fullKey, problems);
    return record ? record->GetSaveGameObject() : nullptr;
}
