// Services: the process's advertising, analytics, notification, share and platform services,
// and the network reachability setting.
//
// Each starts as this platform's local implementation; hosts and tests replace them
// (Set...) and Reset() puts the local ones back. Reachability is a setting: off unless
// BOLTWORKS_NETWORK is "online" or something sets it.
#pragma once

#include <memory>

#include "engine/services/Advertising.h"
#include "engine/services/Analytics.h"
#include "engine/services/Notifications.h"
#include "engine/services/Platform.h"
#include "engine/services/Share.h"

namespace engine {

class Services {
public:
    static IAdvertising& Ads();
    static IAnalytics& Analytics();
    static INotifications& Notifications();
    static IShare& Share();
    static IPlatform& Platform();
    static bool InternetReachable();

    static void SetAds(std::unique_ptr<IAdvertising> ads);
    static void SetAnalytics(std::unique_ptr<IAnalytics> analytics);
    static void SetNotifications(std::unique_ptr<INotifications> notifications);
    static void SetShare(std::unique_ptr<IShare> share);
    static void SetPlatform(std::unique_ptr<IPlatform> platform);
    static void SetInternetReachable(bool reachable);

    // The local implementations again, reachability from the environment.
    static void Reset();

    // The local ones, when they are the ones installed (nullptr otherwise).
    static LocalAdvertising* LocalAds();
    static LocalPlatform* LocalPlatformService();
    static FileAnalytics* FileAnalyticsService();
};

} // namespace engine
