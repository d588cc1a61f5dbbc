// KeyValueFileStore: the game's file-backed key-value store (settings, unlock flags).
//
// Every key is held in memory; each change is written through at once by rewriting the
// whole data file that holds the key's line, crash-safely (engine::WriteFileDurably), so
// a kill at any moment leaves every key with its old or its new value. Data files are
// "data_" + N + "_file.json" in the persistent-data folder, one KeyValue line each, at
// most maxLinePerFile lines per file; their list is the preference "file_path".
//
// Robustness over the plain scheme:
//  - listed paths are trusted only as file names of the data_N form, resolved inside this
//    store's folder; anything else in "file_path" is ignored and reported;
//  - every data file of the folder that the list lacks (the list was lost, damaged or
//    restored only in part) is added to it and indexed by the same first-wins rule, and the
//    list is stored back; the files themselves are only read;
//  - a listed file that is missing, unreadable or larger than kMaxFileBytes keeps its place
//    (and number) with no lines; an unreadable one is never written, so its content is not lost;
//  - an empty data file is reported (a cut file, or one whose keys were all deleted);
//  - an empty or damaged line stays in its file verbatim (line numbers keep pointing at
//    their real lines) and is not indexed;
//  - a new data file that already exists on disk is read and indexed before use;
//  - deleting a key removes every line of it, also the later duplicates that reads ignore;
//  - a failed write restores the in-memory state and rethrows engine::PersistError.
// Problems found while loading are logged and listed in LoadProblems(), each as
// "file: place: message".
#pragma once

#include "game/shell/KeyValueRecords.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class PreferenceStore;
}

class KeyValueFileStore {
public:
    static constexpr int kMaxLinePerFile = 10000;
    static constexpr const char* kFilePathKey = "file_path";
    // The largest data file read: 32 MiB, over 3 KB a line at the line cap. A larger one is
    // left as it is, unread and never written.
    static constexpr std::uintmax_t kMaxFileBytes = 32u << 20;

    // `maxLines` is the per-file cap; only tests choose another.
    explicit KeyValueFileStore(int maxLines = kMaxLinePerFile) : maxLinePerFile(maxLines) {}

    // Loads every listed file of `folder`; the file list is read from and written to `prefs`,
    // which must outlive the store.
    void Init(const std::filesystem::path& folder, engine::PreferenceStore& prefs);

    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    // Absent key: the default. Present but not a number: 0 (the default is not used then).
    int GetInt(const std::string& key, int defValue) const;
    float GetFloat(const std::string& key, float defValue) const;
    std::string GetString(const std::string& key, const std::string& defValue) const;
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);

    // The single write path of every setter; nothing happens for an absent record.
    void AddKeyValue(const std::optional<KeyValue>& kv);

    const std::vector<std::string>& LoadProblems() const { return loadProblems; }
    const std::filesystem::path& FolderPath() const { return folderPath; }
    // Every key and its text, for checks and tools.
    std::map<std::string, std::string> Snapshot() const;
    // The known data files in the order they were added, with their line counts.
    std::vector<std::pair<std::string, std::size_t>> Files() const;

private:
    using Lines = std::vector<std::string>;
    // "preferences.json: file_path: ", the place named in messages about the list.
    std::string ListPlace() const;
    // The good paths of the stored list, resolved in this folder; what is dropped is reported.
    std::vector<std::string> ReadFileList();
    // Every data file of the folder, in number order.
    std::vector<std::string> DataFilesInFolder();
    FilePaths FileListRecord() const;
    Lines* FindFile(const std::string& path);
    void AddFile(const std::string& path, Lines lines);
    void IndexFile(const std::string& path);
    // Line indices of `path` that hold `key`, ascending.
    std::vector<int> LinesOfKey(const std::string& path, const std::string& key);
    // Removes the lines (ascending indices) and rewrites the file; on failure nothing changed.
    void RemoveLines(const std::string& path, const std::vector<int>& ascending);
    void Rewrite(const std::string& path);
    void StoreFileList();
    void Problem(std::string text);
    std::string NewFileFor();

    std::map<std::string, KeyValueWithDetails> keyValueDict;
    // File path → its lines in file order; files in the order they were added.
    std::vector<std::pair<std::string, Lines>> keyStringsForFileDict;
    std::set<std::string> unreadableFiles; // listed, present, but could not be read: never written
    std::set<std::string> duplicatedKeys;  // keys with later lines that the first-wins rule left in place
    std::filesystem::path folderPath;
    int maxLinePerFile;
    std::string filePathKey = kFilePathKey;
    engine::PreferenceStore* prefs = nullptr;
    std::vector<std::string> loadProblems;
    static std::mutex& Lock();
};
