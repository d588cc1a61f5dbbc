// LoadReport: the problems found while reading designer data, each naming where it is.
#pragma once

#include <string>
#include <vector>

namespace engine {

struct LoadIssue {
    std::string file;       // as given under the data folder, e.g. "data/scenes/bench.json"
    std::string objectPath; // "Gun/Bolt", or empty for file-level problems
    std::string field;      // "BoltCarrier._speed", "components[1]", or empty
    std::string message;
    // "file: object path: field: message", leaving out the parts that are empty.
    std::string ToString() const;
};

class LoadReport {
public:
    void Add(std::string file, std::string objectPath, std::string field, std::string message);
    bool Ok() const { return issues_.empty(); }
    const std::vector<LoadIssue>& Issues() const { return issues_; }
    void Append(const LoadReport& other);
    // Writes every issue to the log as an error.
    void LogAll() const;

private:
    std::vector<LoadIssue> issues_;
};

} // namespace engine
