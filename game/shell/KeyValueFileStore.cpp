/*
 * Keeps a key index and the raw lines of every data file in memory, and turns each change into a
 * rewrite of one whole file. Init must run first: it merges the stored file list with the folder's
 * content, loads the lines and then indexes them. Setters go through AddKeyValue, which replaces
 * the key's line or appends one to a file with room; DeleteKey removes lines and shifts the index.
 * Both change memory first, then write, and undo the memory change if the write throws. An index
 * entry's file path and line number must match the line lists at all times.
 */
#include "game/shell/KeyValueFileStore.h"

#include "engine/core/Log.h"
#include "engine/persist/DurableFile.h"
#include "engine/persist/NumberText.h"
#include "engine/persist/PreferenceStore.h"

#include <algorithm>
#include <stdexcept>

namespace {
// A final newline adds no extra line, but empty lines in between are kept: "a\n\nb\n" gives "a",
// "" and "b". Line numbers therefore match the file, and Rewrite can put the same lines back.
std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start)); // last line without a newline (a cut write)
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string FileNameOf(const std::string& path) {
    // Paths may come from another platform's folder: either separator ends a folder name.
    auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

// One mutex for all stores of the process; Rewrite holds it during the disk write only.
std::mutex& KeyValueFileStore::Lock() {
    static std::mutex lock;
    return lock;
}

// Logs before the text is moved into the list. NewFileFor can reach this through IndexFile, so the
// list may still grow after Init.
void KeyValueFileStore::Problem(std::string text) {
    engine::Log::Warning("key-value store: " + text);
    loadProblems.push_back(std::move(text));
}

// Compares the path text exactly. The returned pointer goes stale when AddFile grows the vector,
// so callers look the file up again after adding one.
KeyValueFileStore::Lines* KeyValueFileStore::FindFile(const std::string& path) {
    for (auto& [p, lines] : keyStringsForFileDict)
        if (p == path) return &lines;
    return nullptr;
}

void KeyValueFileStore::AddFile(const std::string& path, Lines lines) {
    keyStringsForFileDict.emplace_back(path, std::move(lines));
}

std::string KeyValueFileStore::ListPlace() const {
    return prefs->FilePath().filename().string() + ": " + filePathKey + ": ";
}

std::vector<std::string> KeyValueFileStore::ReadFileList() {
    const std::string where = ListPlace();
    const char* type = prefs->TypeOf(filePathKey);
    // No stored list is normal at a first start and is not reported here; Init reports it only
    // when the folder does hold data files.
    if (!type) return {};
    if (std::string_view(type) != "string") {
        Problem(where + "holds " + (type[0] == 'i' ? "an " : "a ") + type + ", not the list of data files; dropped");
        return {};
    }
    const std::string stored = prefs->GetString(filePathKey, "");
    if (stored.empty()) {
        Problem(where + "empty; dropped");
        return {};
    }
    std::vector<std::string> recordProblems;
    auto record = FilePaths::FromJson(stored, &recordProblems);
    // A returned record means that only single entries were bad and the rest is used; without one
    // the whole list is given up, and Init falls back on the folder scan.
    for (auto& p : recordProblems) Problem(where + p + (record ? "; skipped" : "; the list is dropped"));
    if (!record) return {};
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < record->filePtahs.size(); ++i) {
        const std::string& listed = record->filePtahs[i];
        const std::string name = FileNameOf(listed);
        if (!DataFileNumber(name)) {
            Problem(where + "filePtahs[" + std::to_string(i) + "]: \"" + listed +
                    "\" is not a data file of this store; ignored");
            continue;
        }
        // Only the file name of the listed path survives, so a list written when the folder was
        // elsewhere still finds its files here.
        paths.push_back((folderPath / name).string());
    }
    return paths;
}

std::vector<std::string> KeyValueFileStore::DataFilesInFolder() {
    std::vector<std::pair<int, std::string>> found;
    std::error_code ec;
    // The error_code overloads keep a missing or unreadable folder from throwing: the loop ends,
    // the problem is reported, and what was found so far is still returned.
    for (std::filesystem::directory_iterator it(folderPath, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const auto n = DataFileNumber(name);
        std::error_code typeError;
        if (n && it->is_regular_file(typeError)) found.emplace_back(*n, it->path().string());
    }
    if (ec) Problem(folderPath.filename().string() + ": cannot look for data files: " + ec.message());
    // Pairs sort by number first, so file 2 comes before file 10, which sorting by name would
    // reverse.
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (auto& [n, path] : found) paths.push_back(std::move(path));
    return paths;
}

void KeyValueFileStore::Init(const std::filesystem::path& folder, engine::PreferenceStore& preferences) {
    folderPath = folder;
    prefs = &preferences;
    keyValueDict.clear();
    keyStringsForFileDict.clear();
    unreadableFiles.clear();
    duplicatedKeys.clear();
    loadProblems.clear();

    // The stored list, then every data file of the folder that it lacks: a list that was lost,
    // damaged or restored only in part orphans no file.
    std::vector<std::string> paths = ReadFileList();
    const std::string where = ListPlace();
    // Noted before the list is stored back below, since afterwards the key would exist in any
    // case.
    const bool recordStored = prefs->HasKey(filePathKey);
    std::string added;
    for (auto& path : DataFilesInFolder()) {
        // Works as a text comparison because both sources build the path as this folder plus the
        // file name.
        if (std::find(paths.begin(), paths.end(), path) != paths.end()) continue;
        added += (added.empty() ? "" : ", ") + FileNameOf(path);
        paths.push_back(std::move(path));
    }
    if (!added.empty()) {
        if (!recordStored) Problem(where + "missing");
        Problem(where + "in the folder but not listed; added: " + added);
    }
    // Makes the load order depend on the names alone, not on the order of the stored list. The
    // order is that of text: data_10_file.json comes before data_2_file.json.
    std::sort(paths.begin(), paths.end());

    for (const auto& path : paths) {
        // A file listed twice is loaded once; a second entry would count its lines again.
        if (FindFile(path)) continue;
        const std::string name = FileNameOf(path);
        engine::FileRead read = engine::ReadWholeFile(path, kMaxFileBytes);
        if (read.status == engine::ReadStatus::Ok) {
            if (read.bytes.empty()) Problem(name + ": empty, no keys in it");
            AddFile(path, SplitLines(read.bytes));
        } else if (read.status == engine::ReadStatus::Missing) {
            Problem(name + ": listed in " + filePathKey + " but missing; its keys are lost");
            // With no lines and no entry in unreadableFiles, the file counts as having room, so
            // AddKeyValue may choose it and thereby create it anew.
            AddFile(path, {});
        } else {
            Problem(name + ": " + read.error + "; its keys are skipped and the file is left as it is");
            unreadableFiles.insert(path);
            AddFile(path, {});
        }
    }
    // Indexing follows the load order, so for a key found in several files the line in the
    // earliest file wins.
    for (const auto& entry : keyStringsForFileDict) IndexFile(entry.first);

    // Store the list back when it was rebuilt or cleaned, so the next start finds it whole.
    const bool changed = FileListRecord().ToJson() != prefs->GetString(filePathKey, "");
    // With no stored list and no data files there is nothing to record, so a first start leaves
    // the preferences untouched. A failed store is only reported, because the folder scan can
    // rebuild the list.
    if (changed && (recordStored || !keyStringsForFileDict.empty())) {
        try {
            StoreFileList();
        } catch (const engine::PersistError& e) {
            Problem(where + "the list could not be stored (" + e.what() + "); it is rebuilt at the next start");
        }
    }
}

// The path must already have been added, as the lookup is not checked for null. Values go into the
// index, while the lines themselves stay unchanged.
void KeyValueFileStore::IndexFile(const std::string& path) {
    const Lines* lines = FindFile(path);
    const std::string name = FileNameOf(path);
    for (std::size_t i = 0; i < lines->size(); ++i) {
        std::string why;
        auto kv = KeyValue::FromJson((*lines)[i], &why);
        if (!kv) {
            Problem(name + ": line " + std::to_string(i + 1) + ": " + why + "; ignored (the line stays in the file as it is)");
            continue;
        }
        if (keyValueDict.count(kv->key)) { // the first occurrence wins; the later line stays as it is
            duplicatedKeys.insert(kv->key);
            continue;
        }
        KeyValueWithDetails details;
        details.key = kv->key;
        details.value = kv->value;
        // Zero-based, as the index into the line list; the messages above count from 1.
        details.lineNo = static_cast<int>(i);
        details.filePath = path;
        keyValueDict.emplace(kv->key, std::move(details));
    }
}

void KeyValueFileStore::Rewrite(const std::string& path) {
    const Lines* lines = FindFile(path);
    std::string bytes;
    std::size_t size = 0;
    // One more byte per line for its newline. The last line gets one too, even if it was read
    // without.
    for (const auto& l : *lines) size += l.size() + 1;
    bytes.reserve(size);
    for (const auto& l : *lines) {
        bytes += l;
        bytes += '\n';
    }
    std::lock_guard guard(Lock());
    engine::WriteFileDurably(path, bytes);
}

// Missing and unreadable files are included, as they keep their entries; leaving them out would
// drop them from the stored list.
FilePaths KeyValueFileStore::FileListRecord() const {
    FilePaths record;
    for (const auto& entry : keyStringsForFileDict) record.filePtahs.push_back(entry.first);
    return record;
}

void KeyValueFileStore::StoreFileList() {
    prefs->SetString(filePathKey, FileListRecord().ToJson());
    // The list must be on disk before a key is written to a new file, or a kill right
    // after would leave that file unlisted.
    prefs->Flush();
}

std::string KeyValueFileStore::NewFileFor() {
    // The next number is the count of known files; skip numbers whose name is taken.
    for (int n = static_cast<int>(keyStringsForFileDict.size());; ++n) {
        std::string path = (folderPath / DataFileName(n)).string();
        if (FindFile(path)) continue;
        engine::FileRead read = engine::ReadWholeFile(path, kMaxFileBytes);
        if (read.status == engine::ReadStatus::Failed) {
            engine::Log::Warning("key-value store: " + read.error + "; using the next number");
            continue;
        }
        // An unlisted file of that name (a lost list, a partly restored backup) is read and
        // indexed, not overwritten.
        AddFile(path, read.status == engine::ReadStatus::Ok ? SplitLines(read.bytes) : Lines{});
        IndexFile(path);
        return path;
    }
}

// An existing key keeps its file and line number, and only the text of that line changes. A new
// key goes to the first readable file below the line cap, or to a new file if none has room.
void KeyValueFileStore::AddKeyValue(const std::optional<KeyValue>& kv) {
    if (!kv) return;
    const std::string line = kv->ToJson();

    if (auto it = keyValueDict.find(kv->key); it != keyValueDict.end()) {
        KeyValueWithDetails& details = it->second;
        Lines* lines = FindFile(details.filePath);
        if (!lines) throw std::logic_error("key-value store: file of key \"" + kv->key + "\" is not known");
        const std::string oldValue = details.value;
        std::string oldLine = std::move((*lines)[details.lineNo]);
        details.value = kv->value;
        (*lines)[details.lineNo] = line;
        try {
            // If the write fails, the old value and the old line both return, so index and lines
            // still agree with each other when the exception reaches the caller.
            Rewrite(details.filePath);
        } catch (...) {
            details.value = oldValue;
            (*lines)[details.lineNo] = std::move(oldLine);
            throw;
        }
        return;
    }

    std::string target;
    {
        // Over a copy of the path list: creating a file below changes the list.
        std::vector<std::string> known;
        for (const auto& entry : keyStringsForFileDict) known.push_back(entry.first);
        for (const auto& path : known) {
            // Its line list is empty only because reading failed; writing the file would replace
            // its real content with the new line alone.
            if (unreadableFiles.count(path)) continue;
            if (FindFile(path)->size() < static_cast<std::size_t>(maxLinePerFile)) {
                target = path;
                break;
            }
        }
    }
    if (target.empty()) {
        target = NewFileFor();
        StoreFileList();
        // The existing file just indexed may already hold this key.
        if (keyValueDict.count(kv->key)) {
            // Runs at most one level deep: the key is indexed now, so the second call takes the
            // replacing branch above. Appending instead would leave a second line for the key.
            AddKeyValue(kv);
            return;
        }
    }

    // Looked up only now because NewFileFor may have grown the vector and moved its elements.
    Lines* lines = FindFile(target);
    KeyValueWithDetails details;
    details.key = kv->key;
    details.value = kv->value;
    // The size before the append is the new line's index: with 3 lines present it is 3.
    details.lineNo = static_cast<int>(lines->size());
    details.filePath = target;
    keyValueDict.emplace(kv->key, std::move(details));
    lines->push_back(line);
    try {
        Rewrite(target);
    } catch (...) {
        FindFile(target)->pop_back();
        keyValueDict.erase(kv->key);
        throw;
    }
}

// Parses the lines again, because the index knows only the first occurrence of a key. Lines that
// do not parse are never reported as a match.
std::vector<int> KeyValueFileStore::LinesOfKey(const std::string& path, const std::string& key) {
    std::vector<int> found;
    const Lines* lines = FindFile(path);
    for (std::size_t i = 0; i < lines->size(); ++i) {
        auto kv = KeyValue::FromJson((*lines)[i]);
        if (kv && kv->key == key) found.push_back(static_cast<int>(i));
    }
    return found;
}

// The indices must be ascending, distinct and within the file: the loop walks both sequences in
// step, and the reserve above it subtracts their counts as unsigned numbers.
void KeyValueFileStore::RemoveLines(const std::string& path, const std::vector<int>& ascending) {
    Lines* lines = FindFile(path);
    Lines before = *lines;
    Lines kept;
    kept.reserve(lines->size() - ascending.size());
    for (std::size_t i = 0, next = 0; i < lines->size(); ++i) {
        if (next < ascending.size() && ascending[next] == static_cast<int>(i))
            ++next;
        else
            kept.push_back(std::move((*lines)[i]));
    }
    *lines = std::move(kept);
    // Exactly the indexed entries of this file move up, by the number of removed lines above them.
    std::vector<std::pair<KeyValueWithDetails*, int>> moved;
    for (auto& [k, d] : keyValueDict) {
        if (d.filePath != path) continue;
        const auto above = std::lower_bound(ascending.begin(), ascending.end(), d.lineNo) - ascending.begin();
        if (above == 0) continue;
        // The pointers into the map stay valid for the rollback, since nothing is inserted or
        // erased until then.
        moved.emplace_back(&d, d.lineNo);
        d.lineNo -= static_cast<int>(above);
    }
    try {
        Rewrite(path);
    } catch (...) {
        *FindFile(path) = std::move(before);
        for (auto& [d, lineNo] : moved) d->lineNo = lineNo;
        throw;
    }
}

void KeyValueFileStore::DeleteKey(const std::string& key) {
    auto it = keyValueDict.find(key);
    if (it == keyValueDict.end()) return;
    // A copy, because the entry is erased below and its path, line number and value are still
    // needed, also to restore it after a failed write.
    const KeyValueWithDetails removed = it->second;
    if (!FindFile(removed.filePath)) throw std::logic_error("key-value store: file of key \"" + key + "\" is not known");

    // Later lines of the key, left in place by the first-wins rule, must go too, or a restart
    // would bring an old value back. Other files lose theirs first and the indexed line goes
    // last, so a kill in between leaves the key with its value.
    const bool duplicated = duplicatedKeys.count(key) != 0;
    if (duplicated) {
        std::vector<std::string> known;
        for (const auto& entry : keyStringsForFileDict) known.push_back(entry.first);
        for (const auto& path : known) {
            if (path == removed.filePath) continue;
            const std::vector<int> lines = LinesOfKey(path, key);
            // If this throws, the key is still indexed and still marked as duplicated, so a
            // repeated delete searches the files again.
            if (!lines.empty()) RemoveLines(path, lines);
        }
    }
    std::vector<int> lines = duplicated ? LinesOfKey(removed.filePath, key) : std::vector<int>{};
    // Ensures that the indexed line is in the list, at its sorted place as RemoveLines requires.
    // For a key without duplicates the list is empty here and becomes just that line.
    if (!std::binary_search(lines.begin(), lines.end(), removed.lineNo))
        lines.insert(std::lower_bound(lines.begin(), lines.end(), removed.lineNo), removed.lineNo);
    // Erased before the lines go, so that RemoveLines does not shift an entry whose own line is
    // being removed.
    keyValueDict.erase(it);
    try {
        RemoveLines(removed.filePath, lines);
    } catch (...) {
        keyValueDict.emplace(key, removed);
        throw;
    }
    // Only after every write has succeeded; clearing it earlier would make a retry skip the other
    // files.
    duplicatedKeys.erase(key);
}

// Numbers are stored as text and no type is kept, so GetString returns the digits of a value set
// here.
void KeyValueFileStore::SetInt(const std::string& key, int value) {
    AddKeyValue(KeyValue{key, engine::FormatInt(value)});
}
void KeyValueFileStore::SetFloat(const std::string& key, float value) {
    AddKeyValue(KeyValue{key, engine::FormatFloat(value)});
}
void KeyValueFileStore::SetString(const std::string& key, const std::string& value) {
    AddKeyValue(KeyValue{key, value});
}

int KeyValueFileStore::GetInt(const std::string& key, int defValue) const {
    auto it = keyValueDict.find(key);
    if (it == keyValueDict.end()) return defValue;
    return engine::ParseInt(it->second.value).value_or(0);
}

float KeyValueFileStore::GetFloat(const std::string& key, float defValue) const {
    auto it = keyValueDict.find(key);
    if (it == keyValueDict.end()) return defValue;
    return engine::ParseFloat(it->second.value).value_or(0.0f);
}

std::string KeyValueFileStore::GetString(const std::string& key, const std::string& defValue) const {
    auto it = keyValueDict.find(key);
    return it == keyValueDict.end() ? defValue : it->second.value;
}

bool KeyValueFileStore::HasKey(const std::string& key) const { return keyValueDict.count(key) != 0; }

// Ordered by key, and only what was indexed: damaged lines, later duplicates and unreadable files
// do not appear.
std::map<std::string, std::string> KeyValueFileStore::Snapshot() const {
    std::map<std::string, std::string> out;
    for (const auto& [k, d] : keyValueDict) out.emplace(k, d.value);
    return out;
}

// Counts raw lines, including damaged and duplicate ones, so the sum can exceed the number of
// keys.
std::vector<std::pair<std::string, std::size_t>> KeyValueFileStore::Files() const {
    std::vector<std::pair<std::string, std::size_t>> out;
    for (const auto& [p, lines] : keyStringsForFileDict) out.emplace_back(p, lines.size());
    return out;
}
