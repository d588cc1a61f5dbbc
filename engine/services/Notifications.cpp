/*
 * Keeps scheduled notifications in one JSON file, with no copy in memory between calls. Schedule,
 * CancelAll and TakeDue each read the whole list and write it back only when it has changed.
 * Errors in reading or writing the file are logged, and a file that cannot be read counts as an
 * empty schedule.
 */
#include "engine/services/Notifications.h"

#include <chrono>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/persist/DataFolder.h"
#include "engine/persist/DurableFile.h"

namespace engine {

namespace {
constexpr std::uintmax_t kMaxFile = 1u << 20;
}

FileNotifications::FileNotifications(Clock clock) : clock_(std::move(clock)) {}

std::int64_t FileNotifications::Now() const {
    // A supplied clock must count in seconds from the same epoch as the due times already in the
    // file.
    if (clock_) return clock_();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::filesystem::path FileNotifications::FilePath() { return PersistentDataFolder() / "notifications.json"; }

std::vector<Notification> FileNotifications::Read() const {
    std::vector<Notification> list;
    FileRead read;
    try {
        read = ReadWholeFile(FilePath(), kMaxFile);
    } catch (const std::exception& ex) {
        Log::Warning(std::string("notifications: ") + ex.what());
        return list;
    }
    if (read.status != ReadStatus::Ok) {
        // Any other status that is not Ok gives an empty list without a message.
        if (read.status == ReadStatus::Failed) Log::Warning("notifications: " + read.error);
        return list;
    }
    // With exceptions turned off, malformed text parses to a discarded value, which is not an
    // object and so fails the test below.
    const auto j = nlohmann::json::parse(read.bytes, nullptr, false);
    if (!j.is_object() || !j.contains("scheduled") || !j["scheduled"].is_array()) {
        Log::Warning("notifications: " + FilePath().string() + " is not a schedule; it is ignored");
        return list;
    }
    for (const auto& e : j["scheduled"]) {
        // A missing "due" becomes null here, so it is skipped just like a string or a fraction
        // such as 12.5.
        if (!e.is_object() || !e.value("due", nlohmann::json()).is_number_integer()) continue;
        Notification n;
        n.title = e.value("title", "");
        n.message = e.value("message", "");
        n.smallIconColor = e.value("smallIconColor", "");
        n.smallIcon = e.value("smallIcon", "");
        n.due = e["due"].get<std::int64_t>();
        list.push_back(std::move(n));
    }
    return list;
}

void FileNotifications::Write(const std::vector<Notification>& list) const {
    nlohmann::ordered_json j;
    j["scheduled"] = nlohmann::ordered_json::array();
    for (const auto& n : list)
        j["scheduled"].push_back({{"title", n.title},
                                  {"message", n.message},
                                  {"smallIconColor", n.smallIconColor},
                                  {"smallIcon", n.smallIcon},
                                  {"due", n.due}});
    try {
        WriteFileDurably(FilePath(), j.dump(2) + "\n");
    } catch (const std::exception& ex) {
        Log::Warning(std::string("notifications: ") + ex.what());
    }
}

void FileNotifications::Schedule(double delaySeconds, const Notification& notification) {
    // Written as a negation so that NaN is rejected along with zero and negative delays; infinity
    // needs the second test.
    if (!(delaySeconds > 0.0) || !std::isfinite(delaySeconds)) return;
    auto list = Read();
    Notification n = notification;
    // Replaces any due time the caller set. Rounding up keeps it from falling early: at 1000, a
    // delay of 2.5 gives 1003.
    n.due = Now() + static_cast<std::int64_t>(std::ceil(delaySeconds));
    list.push_back(std::move(n));
    Write(list);
}

void FileNotifications::CancelAll() {
    if (!Read().empty()) Write({});
}

std::vector<Notification> FileNotifications::TakeDue() {
    auto list = Read();
    std::vector<Notification> due, later;
    const std::int64_t now = Now();
    // One reading of the clock serves the whole list, an entry due exactly now is taken, and both
    // lists keep the stored order.
    for (auto& n : list) (n.due <= now ? due : later).push_back(std::move(n));
    // Writes back only what is left, so that the next call does not return the same notifications;
    // with nothing due the file is not touched.
    if (!due.empty()) Write(later);
    return due;
}

std::vector<Notification> FileNotifications::Scheduled() const { return Read(); }

} // namespace engine
