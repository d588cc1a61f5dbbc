// LoadReport: the problems found while reading designer data, each naming where it is.
// Errors make the data unusable; warnings (only the data check adds them) point at something
// to look at, such as a name that is expected to be missing for now.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

struct LoadIssue {
    std::string file;       // as given under the data folder, e.g. "data/scenes/bench.json"
    std::string objectPath; // "Gun/Bolt", or empty for file-level problems
    std::string field;      // "BoltCarrier._speed", "components[1]", or empty
    std::string message;
    bool warning = false;
    // "file: object path: field: message", leaving out the parts that are empty; a warning
    // starts with "warning: ".
    std::string ToString() const;
};

class LoadReport {
public:
    void Add(std::string file, std::string objectPath, std::string field, std::string message);
    void AddWarning(std::string file, std::string objectPath, std::string field, std::string message);
    // No errors (warnings may be there).
    bool Ok() const { return ErrorCount() == 0; }
    std::size_t ErrorCount() const;
    std::size_t WarningCount() const { return issues_.size() - ErrorCount(); }
    const std::vector<LoadIssue>& Issues() const { return issues_; }
    void Append(const LoadReport& other);
    // Writes every issue to the log, as an error or a warning.
    void LogAll() const;

private:
    std::vector<LoadIssue> issues_;
};

} // namespace engine
