// PreferenceStore: the game's preference store, a typed map (int, float, string under
// string keys) kept in one JSON file of the persistent-data folder.
//
// The file is read once when the store opens. Changes are held in memory and written by
// Flush() as one crash-safe rewrite of the whole file (WriteFileDurably), so several
// changes made within one frame reach the disk together or not at all. The host calls
// Flush() after every frame, before the next one starts, and when the application pauses
// or quits; the store's destructor flushes too.
//
// Stored form, one entry per line, keys sorted:
//   {
//    "Coins": {"int": 1500},
//    "sense": {"float": 0.5},
//    "selected_gun": {"string": "0"}
//   }
// Floats are written as in NumberText.h, never in the phone's local number format.
//
// A damaged file never stops the game. A file that cannot be read, is larger than
// kMaxFileBytes (not read at all) or is not a JSON object is moved aside to "<file>.damaged"
// and the store starts empty; an entry of the wrong shape is dropped and the rest kept.
// Every such problem is logged and listed in LoadProblems() as "file: key: message".
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class PreferenceStore {
public:
    static constexpr const char* kFileName = "preferences.json";
    // The largest preference file read: 32 MiB, room for hundreds of saved builds.
    static constexpr std::uintmax_t kMaxFileBytes = 32u << 20;

    explicit PreferenceStore(std::filesystem::path file);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    bool HasKey(const std::string& key) const;
    // "int", "float" or "string" for a stored key, nullptr for an absent one.
    const char* TypeOf(const std::string& key) const;
    // A key that holds another type reads as the default.
    int GetInt(const std::string& key, int defValue = 0) const;
    float GetFloat(const std::string& key, float defValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defValue = "") const;

    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // True while changes wait for Flush().
    bool Dirty() const { return dirty_; }
    // Writes pending changes; on failure throws PersistError and keeps them pending.
    void Flush();
    // Flush() that logs a failure instead of throwing (frame ends, pause, quit).
    bool TryFlush();

    const std::filesystem::path& FilePath() const { return file_; }
    const std::vector<std::string>& LoadProblems() const { return loadProblems_; }
    // The stored form of the current content (what Flush writes).
    std::string Serialize() const;

    // The process-wide store, kFileName in PersistentDataFolder(), opened on first use.
    static PreferenceStore& Current();
    // Flushes and closes the process-wide store; the next Current() opens it anew from the
    // data folder of that moment (tests, a profile switch).
    static void CloseCurrent();
    // The process-wide store if it is open, else nullptr (a frame end need not open it).
    static PreferenceStore* CurrentIfOpen();

private:
    using Value = std::variant<int, float, std::string>;
    void Load();
    void Set(const std::string& key, Value value);

    std::filesystem::path file_;
    std::map<std::string, Value> values_;
    std::vector<std::string> loadProblems_;
    bool dirty_ = false;
};

} // namespace engine
