/*
 * Collects issues in the order they are added and turns them into log lines. Errors and warnings
 * share one list, told apart by a flag, so the counts come from scanning it on each call.
 */
#include "engine/data/LoadReport.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

std::string LoadIssue::ToString() const {
    std::string out = warning ? "warning: " + file : file;
    // File "a.json", no object path, field "speed" and message "bad" give "a.json: speed: bad".
    // The file and message are not checked for being empty.
    for (const std::string* part : {&objectPath, &field}) {
        if (part->empty()) continue;
        out += ": ";
        out += *part;
    }
    out += ": ";
    out += message;
    return out;
}

void LoadReport::Add(std::string file, std::string objectPath, std::string field, std::string message) {
    issues_.push_back({std::move(file), std::move(objectPath), std::move(field), std::move(message), false});
}

void LoadReport::AddWarning(std::string file, std::string objectPath, std::string field, std::string message) {
    issues_.push_back({std::move(file), std::move(objectPath), std::move(field), std::move(message), true});
}

// Ok and WarningCount both call this, so each costs a pass over the list.
std::size_t LoadReport::ErrorCount() const {
    return static_cast<std::size_t>(
        std::count_if(issues_.begin(), issues_.end(), [](const LoadIssue& i) { return !i.warning; }));
}

void LoadReport::Append(const LoadReport& other) {
    issues_.insert(issues_.end(), other.issues_.begin(), other.issues_.end());
}

void LoadReport::LogAll() const {
    for (const auto& issue : issues_) {
        if (issue.warning)
            Log::Warning(issue.ToString());
        else
            Log::Error(issue.ToString());
    }
}

} // namespace engine
