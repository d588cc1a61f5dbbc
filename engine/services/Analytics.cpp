/*
 * Appends each event to a log file and then raises it to listeners. The file is opened and closed
 * for each event, so no descriptor stays open between calls, and a failure to open or write it is
 * logged, not thrown.
 */
#include "engine/services/Analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>

#include "engine/core/Log.h"
#include "engine/persist/DataFolder.h"

namespace engine {

std::filesystem::path FileAnalytics::FilePath() { return PersistentDataFolder() / "analytics.jsonl"; }

void FileAnalytics::Send(const std::string& eventName, const nlohmann::ordered_json& data) {
    nlohmann::ordered_json line;
    line["event"] = eventName;
    // Anything but an object, null included, is recorded as {}.
    line["data"] = data.is_object() ? data : nlohmann::ordered_json::object();
    line["time"] = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    const std::string text = line.dump() + "\n";
    try {
        const std::string path = FilePath().string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            Log::Warning("analytics: cannot append to " + path);
        if (fd >= 0) ::close(fd);
    } catch (const std::exception& ex) {
        Log::Warning(std::string("analytics: ") + ex.what());
    }
    // Outside the try block, so listeners hear the event even when the append failed.
    Sent.Raise(eventName, line["data"]);
}

} // namespace engine
