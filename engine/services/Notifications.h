// Local notifications: scheduled after a delay, cancelled all at once.
//
// FileNotifications keeps the scheduled ones in "notifications.json" in the persistent-data
// folder (written crash-safely), each with its due time in seconds since 1970. This platform
// has no notification centre of its own, so a notification whose time has passed is handed
// out by TakeDue on the next start and the game shows it as a message. A delay that is not
// positive schedules nothing (a reward already due needs no reminder).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine {

struct Notification {
    std::string title;
    std::string message;
    std::string smallIconColor; // "#rrggbbaa"
    std::string smallIcon;      // icon name, e.g. "bell"
    std::int64_t due = 0;       // seconds since 1970
};

class INotifications {
public:
    virtual ~INotifications() = default;
    virtual void Schedule(double delaySeconds, const Notification& notification) = 0;
    virtual void CancelAll() = 0;
    // The scheduled notifications whose time has passed, removed from the schedule.
    virtual std::vector<Notification> TakeDue() = 0;
    virtual std::vector<Notification> Scheduled() const = 0;
};

class FileNotifications : public INotifications {
public:
    using Clock = std::function<std::int64_t()>; // seconds since 1970
    explicit FileNotifications(Clock clock = {});

    void Schedule(double delaySeconds, const Notification& notification) override;
    void CancelAll() override;
    std::vector<Notification> TakeDue() override;
    std::vector<Notification> Scheduled() const override;

    static std::filesystem::path FilePath();

private:
    std::vector<Notification> Read() const;
    void Write(const std::vector<Notification>& list) const;
    std::int64_t Now() const;

    Clock clock_;
};

} // namespace engine
