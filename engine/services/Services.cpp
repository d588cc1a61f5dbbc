/*
 * Keeps one process-wide set of services in a function-local static and fills it with the local
 * implementations on first use. Getters and setters alike go through State(), so the defaults are
 * built before a replacement goes in. Installing a service or calling Reset() destroys the one it
 * replaces, so references taken earlier must not be kept across either.
 */
#include "engine/services/Services.h"

#include <cstdlib>
#include <string>

namespace engine {

namespace {
struct Installed {
    std::unique_ptr<IAdvertising> ads;
    std::unique_ptr<IAnalytics> analytics;
    std::unique_ptr<INotifications> notifications;
    std::unique_ptr<IShare> share;
    std::unique_ptr<IPlatform> platform;
    bool reachable = false;
    bool made = false;
};

bool ReachableFromEnvironment() {
    // getenv gives null for an unset variable, so v is tested before a string is built from it.
    // The match is exact: "Online" leaves the network off.
    const char* v = std::getenv("BOLTWORKS_NETWORK");
    return v && std::string(v) == "online";
}

Installed& State() {
    static Installed s;
    if (!s.made) {
        s.made = true;
        s.ads = std::make_unique<LocalAdvertising>();
        s.analytics = std::make_unique<FileAnalytics>();
        s.notifications = std::make_unique<FileNotifications>();
        s.share = std::make_unique<LocalShare>();
        s.platform = std::make_unique<LocalPlatform>();
        s.reachable = ReachableFromEnvironment();
    }
    return s;
}
} // namespace

IAdvertising& Services::Ads() { return *State().ads; }
IAnalytics& Services::Analytics() { return *State().analytics; }
INotifications& Services::Notifications() { return *State().notifications; }
IShare& Services::Share() { return *State().share; }
IPlatform& Services::Platform() { return *State().platform; }
bool Services::InternetReachable() { return State().reachable; }

void Services::SetAds(std::unique_ptr<IAdvertising> ads) { State().ads = std::move(ads); }
void Services::SetAnalytics(std::unique_ptr<IAnalytics> analytics) { State().analytics = std::move(analytics); }
void Services::SetNotifications(std::unique_ptr<INotifications> n) { State().notifications = std::move(n); }
void Services::SetShare(std::unique_ptr<IShare> share) { State().share = std::move(share); }
void Services::SetPlatform(std::unique_ptr<IPlatform> platform) { State().platform = std::move(platform); }
void Services::SetInternetReachable(bool reachable) { State().reachable = reachable; }

void Services::Reset() {
    // Clearing the flag makes the next State() call build everything again, which also rereads the
    // environment and so drops a value given to SetInternetReachable.
    State().made = false;
    State();
}

LocalAdvertising* Services::LocalAds() { return dynamic_cast<LocalAdvertising*>(State().ads.get()); }
LocalPlatform* Services::LocalPlatformService() { return dynamic_cast<LocalPlatform*>(State().platform.get()); }
FileAnalytics* Services::FileAnalyticsService() { return dynamic_cast<FileAnalytics*>(State().analytics.get()); }

} // namespace engine
