// Files of the persistent-data folder: the preference store, the key-value store's data files
// and its "file_path" record, saved gun builds and build snapshots.
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "engine/persist/PreferenceStore.h"
#include "game/shell/GunBuild.h"
#include "game/shell/KeyValueFileStore.h"
#include "game/shell/KeyValueRecords.h"
#include "game/storage/SaveGameObjectJson.h"

namespace {

// A fresh folder for one input (stores write back what they read).
std::filesystem::path FreshFolder(const char* name) {
    const std::filesystem::path dir = fuzzing::Scratch() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Opens a key-value store over `folder` whose "file_path" preference is `filePath`, reads a
// key and writes one (a write rewrites the file that holds the key).
void OpenStore(const std::filesystem::path& folder, const std::string& filePath) {
    engine::PreferenceStore prefs(folder / engine::PreferenceStore::kFileName);
    prefs.SetString(KeyValueFileStore::kFilePathKey, filePath);
    KeyValueFileStore store(4);
    store.Init(folder, prefs);
    store.GetString("Coins", "");
    store.SetString("fuzz", "1");
}

} // namespace

BW_FUZZ_TARGET(preferences) {
    fuzzing::QuietLog();
    const std::filesystem::path dir = FreshFolder("preferences");
    fuzzing::WriteFile(dir / engine::PreferenceStore::kFileName, fuzzing::AsText(data, size));
    engine::PreferenceStore store(dir / engine::PreferenceStore::kFileName);
    store.Serialize();
    store.SetInt("fuzz", 1);
    store.Flush();
    return 0;
}

BW_FUZZ_TARGET(kv_data_file) {
    fuzzing::QuietLog();
    const std::filesystem::path dir = FreshFolder("kv_data_file");
    fuzzing::WriteFile(dir / DataFileName(0), fuzzing::AsText(data, size));
    OpenStore(dir, FilePaths{{DataFileName(0)}}.ToJson());
    return 0;
}

BW_FUZZ_TARGET(kv_line) {
    KeyValue::FromJson(fuzzing::AsText(data, size));
    return 0;
}

BW_FUZZ_TARGET(kv_file_path) {
    fuzzing::QuietLog();
    std::vector<std::string> problems;
    FilePaths::FromJson(fuzzing::AsText(data, size), &problems);
    const std::filesystem::path dir = FreshFolder("kv_file_path");
    fuzzing::WriteFile(dir / DataFileName(0), R"({"key":"Coins","value":"1500"})" "\n");
    OpenStore(dir, std::string(fuzzing::AsText(data, size)));
    return 0;
}

BW_FUZZ_TARGET(gun_builds) {
    std::vector<std::string> problems;
    GunBuildsFromJson(fuzzing::AsText(data, size), &problems);
    return 0;
}

// A build snapshot's stored text: whatever it reads is written back as text that reads back to
// the same tree and the same text.
BW_FUZZ_TARGET(snapshot) {
    std::vector<std::string> problems;
    const auto read = Database::SaveGameObjectJson::FromJson(fuzzing::AsText(data, size), problems);
    if (!read) return 0;
    const auto tree = read->GetSaveGameObject();
    const std::string text = Database::SaveGameObjectJson(*tree).ToJson();
    std::vector<std::string> again;
    const auto reread = Database::SaveGameObjectJson::FromJson(text, again);
    if (!reread || !again.empty() || reread->ToJson() != text) __builtin_trap();
    return 0;
}
