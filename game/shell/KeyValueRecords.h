// The stored records of the key-value file store and their JSON forms.
//
// A data file holds one KeyValue per line, exactly {"key":"…","value":"…"} (key first,
// standard JSON escaping, every value as text). The preference "file_path" holds the
// FilePaths record {"filePtahs":["…/data_0_file.json", …]} listing every data file.
// Each writer sits beside its reader; both never throw on bad input.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct KeyValue {
    std::string key;
    std::string value;

    // One line of a data file, without the newline.
    std::string ToJson() const;
    // Parses one line; on failure returns nothing and, when `problem` is given, says why
    // (naming the field: "key: expected a string").
    static std::optional<KeyValue> FromJson(std::string_view line, std::string* problem = nullptr);
};

// A KeyValue and where its line is: `lineNo` is the 0-based line index inside `filePath`.
struct KeyValueWithDetails : KeyValue {
    int lineNo = 0;
    std::string filePath;
};

struct FilePaths {
    std::vector<std::string> filePtahs;

    std::string ToJson() const;
    // Nothing when the text is not the record (a non-string element is reported and skipped).
    static std::optional<FilePaths> FromJson(std::string_view text, std::vector<std::string>* problems = nullptr);
};

// N of a data file name the store itself makes, "data_" + N + "_file.json"; nothing for any other name.
std::optional<int> DataFileNumber(std::string_view name);
// The data file name for number N.
std::string DataFileName(int n);
