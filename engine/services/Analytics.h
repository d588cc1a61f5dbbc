// Analytics: named events with a map of values.
//
// FileAnalytics appends each event as one JSON line, {"event": name, "data": {...}, "time":
// seconds since 1970}, to "analytics.jsonl" in the persistent-data folder. A line goes out in
// one append, so a crash can only cut the last line short; readers skip a line that does not
// parse. `Sent` hears every event.
#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Event.h"

namespace engine {

class IAnalytics {
public:
    virtual ~IAnalytics() = default;
    // `data` is a JSON object of the event's values.
    virtual void Send(const std::string& eventName, const nlohmann::ordered_json& data) = 0;
};

class FileAnalytics : public IAnalytics {
public:
    void Send(const std::string& eventName, const nlohmann::ordered_json& data) override;
    static std::filesystem::path FilePath();

    Event<const std::string&, const nlohmann::ordered_json&> Sent;
};

} // namespace engine
