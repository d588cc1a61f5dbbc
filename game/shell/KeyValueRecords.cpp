/*
 * Converts the key-value store's records to and from JSON text, and data file numbers to and from
 * file names. Both writers go through one dump helper. The readers parse with exceptions turned
 * off and check the shape step by step, so bad input comes back as an empty optional, with the
 * reason written through a pointer the caller may leave null.
 */
#include "game/shell/KeyValueRecords.h"

#include <nlohmann/json.hpp>

namespace {
using ordered_json = nlohmann::ordered_json;

// Indent -1 keeps the output on one line, and line breaks inside strings are escaped, so a record
// cannot spill into the next line. Invalid UTF-8 is replaced with U+FFFD instead of throwing,
// which means such bytes do not read back unchanged.
std::string Dump(const ordered_json& j) { return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace); }
} // namespace

std::string KeyValue::ToJson() const {
    ordered_json j;
    // ordered_json writes members in insertion order, so these two assignments fix the order in
    // the file.
    j["key"] = key;
    j["value"] = value;
    return Dump(j);
}

std::optional<KeyValue> KeyValue::FromJson(std::string_view line, std::string* problem) {
    auto fail = [&](std::string why) -> std::optional<KeyValue> {
        if (problem) *problem = std::move(why);
        return std::nullopt;
    };
    // Handles lines split from a CRLF file. Without this, a blank line holding only '\r' would
    // pass the blank test below and be reported as garbage.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) return fail("empty line");
    ordered_json j = ordered_json::parse(line, nullptr, false);
    if (j.is_discarded()) return fail("not a JSON record (truncated or garbage)");
    if (!j.is_object()) return fail("not a JSON object");
    auto key = j.find("key");
    if (key == j.end()) return fail("key: missing");
    if (!key->is_string()) return fail("key: expected a string");
    auto value = j.find("value");
    if (value == j.end()) return fail("value: missing");
    // Numbers must already be text: {"key":"music","value":1} fails with "value: expected a
    // string, found number".
    if (!value->is_string()) return fail("value: expected a string, found " + std::string(value->type_name()));
    return KeyValue{key->get<std::string>(), value->get<std::string>()};
}

std::string FilePaths::ToJson() const {
    ordered_json j;
    j["filePtahs"] = filePtahs;
    return Dump(j);
}

std::optional<FilePaths> FilePaths::FromJson(std::string_view text, std::vector<std::string>* problems) {
    ordered_json j = ordered_json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        if (problems) problems->push_back("not a JSON object");
        return std::nullopt;
    }
    FilePaths paths;
    auto list = j.find("filePtahs");
    // A missing or null list counts as an empty one and is not reported as a problem.
    if (list == j.end() || list->is_null()) return paths;
    if (!list->is_array()) {
        if (problems) problems->push_back("filePtahs: expected an array");
        return std::nullopt;
    }
    // Bad elements are dropped and the rest close up: ["a",3,"b"] yields two paths and the problem
    // "filePtahs[1]: expected a string".
    for (std::size_t i = 0; i < list->size(); ++i) {
        const auto& e = (*list)[i];
        if (e.is_string()) {
            paths.filePtahs.push_back(e.get<std::string>());
        } else if (problems) {
            problems->push_back("filePtahs[" + std::to_string(i) + "]: expected a string");
        }
    }
    return paths;
}

std::optional<int> DataFileNumber(std::string_view name) {
    constexpr std::string_view prefix = "data_", suffix = "_file.json";
    // The prefix has 5 characters and the suffix 10, so a name needs at least 16 to hold a digit.
    // This also keeps the subtractions below from wrapping around.
    if (name.size() <= prefix.size() + suffix.size()) return std::nullopt;
    if (name.substr(0, prefix.size()) != prefix || name.substr(name.size() - suffix.size()) != suffix)
        return std::nullopt;
    std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // Nine digits reach at most 999999999, which fits a 32-bit int. Refusing leading zeros leaves
    // one name per number: "data_0_file.json" gives 0, "data_07_file.json" gives nothing.
    if (digits.size() > 9 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// DataFileNumber reads the name back only for n from 0 to 999999999; a minus sign or a tenth digit
// is refused there.
std::string DataFileName(int n) { return "data_" + std::to_string(n) + "_file.json"; }
