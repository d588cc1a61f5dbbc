/*
 * Keeps typed preferences in a sorted map, which Load fills from the JSON file at construction and
 * Serialize turns back into text. Setters and deletes change only the map and raise dirty_; Flush
 * writes the whole text when that flag is set and lowers it once the write has returned. TryFlush,
 * also used by the destructor, takes the same path but logs failures. One process-wide store sits
 * in a static slot that Current fills on first use and CloseCurrent empties.
 */
#include "engine/persist/PreferenceStore.h"

#include "engine/core/Log.h"
#include "engine/persist/DataFolder.h"
#include "engine/persist/DurableFile.h"
#include "engine/persist/NumberText.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <memory>

namespace engine {

namespace {
std::unique_ptr<PreferenceStore>& CurrentSlot() {
    static std::unique_ptr<PreferenceStore> store;
    return store;
}

// Invalid UTF-8 is written as the replacement character U+FFFD; with the default handler dump
// would throw, and one bad string would keep the whole store from being saved.
std::string Quote(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
} // namespace

PreferenceStore::PreferenceStore(std::filesystem::path file) : file_(std::move(file)) { Load(); }

// TryFlush rather than Flush, because an exception leaving a destructor ends the program.
PreferenceStore::~PreferenceStore() { TryFlush(); }

// Fills values_ directly instead of through Set, so dirty_ stays false: reading alone causes no
// rewrite, and a dropped entry stays in the file until the next change is flushed.
void PreferenceStore::Load() {
    const std::string name = file_.filename().string();
    auto problem = [&](const std::string& where, const std::string& message) {
        std::string line = name + ": " + (where.empty() ? "" : where + ": ") + message;
        Log::Warning("preferences: " + line);
        loadProblems_.push_back(std::move(line));
    };

    // A file that cannot be used is moved aside, so the next flush cannot overwrite what it held.
    auto setAside = [&](const std::string& why) {
        auto aside = file_;
        aside += ".damaged";
        std::error_code ec;
        std::filesystem::rename(file_, aside, ec);
        problem("", why + "; starting with no preferences, " +
                        (ec ? "and the old file could not be kept aside: " + ec.message()
                            : "the old file is kept as " + aside.filename().string()));
    };

    FileRead read = ReadWholeFile(file_, kMaxFileBytes);
    // A missing file is the normal first run, so it is not reported as a problem.
    if (read.status == ReadStatus::Missing) return;
    if (read.status == ReadStatus::Failed) {
        setAside(read.error);
        return;
    }
    nlohmann::json root = nlohmann::json::parse(read.bytes, nullptr, false);
    read.bytes = {};
    if (root.is_discarded() || !root.is_object()) {
        setAside("not a JSON object");
        return;
    }
    constexpr const char* shape = R"(expected one of {"int": n}, {"float": x}, {"string": "text"})";
    for (auto& [key, entry] : root.items()) {
        if (!entry.is_object() || entry.size() != 1) {
            problem(key, shape);
            continue;
        }
        const auto first = entry.begin();
        const std::string& type = first.key();
        const auto& value = first.value();
        if (type == "int" && (value.is_number_integer() || value.is_number_unsigned())) {
            // The parser holds literals without a minus sign as unsigned and negative ones as
            // signed, so each is compared in its own 64-bit type before narrowing: 3000000000
            // exceeds 2147483647 and is dropped, where get<int> would silently wrap.
            if (value.is_number_unsigned() ? value.get<std::uint64_t>() > std::numeric_limits<int>::max()
                                           : (value.get<std::int64_t>() > std::numeric_limits<int>::max() ||
                                              value.get<std::int64_t>() < std::numeric_limits<int>::min())) {
                problem(key, "int: out of range");
                continue;
            }
            values_[key] = value.get<int>();
        } else if (type == "float" && value.is_number()) {
            // Whole numbers are accepted too, so {"float": 2} loads as 2.0.
            values_[key] = static_cast<float>(value.get<double>());
        } else if (type == "string" && value.is_string()) {
            values_[key] = value.get<std::string>();
        } else {
            problem(key, shape);
        }
    }
}

bool PreferenceStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }

const char* PreferenceStore::TypeOf(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return nullptr;
    // Indexed by the variant's alternative number, so the order must match Value: int 0, float 1,
    // string 2.
    constexpr const char* names[] = {"int", "float", "string"};
    return names[it->second.index()];
}

int PreferenceStore::GetInt(const std::string& key, int defValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defValue;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defValue;
}

float PreferenceStore::GetFloat(const std::string& key, float defValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defValue;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defValue;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& defValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defValue;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : defValue;
}

void PreferenceStore::Set(const std::string& key, Value value) {
    auto it = values_.find(key);
    // Variants holding different types compare unequal, so int 1 over float 1.0 still counts as a
    // change, while storing an equal value causes no write.
    if (it != values_.end() && it->second == value) return;
    values_[key] = std::move(value);
    dirty_ = true;
}

void PreferenceStore::SetInt(const std::string& key, int value) { Set(key, value); }
void PreferenceStore::SetFloat(const std::string& key, float value) {
    // Stored text is the round-trip form, so the in-memory value is what a reload gives.
    Set(key, ParseFloat(FormatFloat(value)).value_or(0.0f));
}
void PreferenceStore::SetString(const std::string& key, const std::string& value) { Set(key, value); }

void PreferenceStore::DeleteKey(const std::string& key) {
    if (values_.erase(key) != 0) dirty_ = true;
}

void PreferenceStore::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

std::string PreferenceStore::Serialize() const {
    std::string out = "{\n";
    bool first = true;
    for (const auto& [key, value] : values_) {
        // The comma goes before each entry but the first, as JSON allows none after the last. With
        // no entries the result is just the two braces on their own lines.
        if (!first) out += ",\n";
        first = false;
        out += ' ';
        out += Quote(key);
        out += ": ";
        if (const int* i = std::get_if<int>(&value)) {
            out += "{\"int\": " + FormatInt(*i) + "}";
        } else if (const float* f = std::get_if<float>(&value)) {
            out += "{\"float\": " + FormatFloat(*f) + "}";
        } else {
            out += "{\"string\": " + Quote(std::get<std::string>(value)) + "}";
        }
    }
    out += first ? "}\n" : "\n}\n";
    return out;
}

void PreferenceStore::Flush() {
    if (!dirty_) return;
    WriteFileDurably(file_, Serialize());
    // Reached only if the write did not throw, so a failed flush stays pending for the next one.
    dirty_ = false;
}

bool PreferenceStore::TryFlush() {
    try {
        Flush();
        return true;
    } catch (const std::exception& e) {
        Log::Error(std::string("preferences: ") + e.what());
        return false;
    }
}

PreferenceStore& PreferenceStore::Current() {
    auto& slot = CurrentSlot();
    if (!slot) slot = std::make_unique<PreferenceStore>(PersistentDataFolder() / kFileName);
    return *slot;
}

PreferenceStore* PreferenceStore::CurrentIfOpen() { return CurrentSlot().get(); }

// Destroying the store flushes it through TryFlush; references obtained from Current() are invalid
// afterwards.
void PreferenceStore::CloseCurrent() { CurrentSlot().reset(); }

} // namespace engine
