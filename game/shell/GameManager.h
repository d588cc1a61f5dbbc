// GameManager: the process-wide coordinator of the run. It carries the chosen gun and build
// into the workshop (loadedGunDetails) and the range (MShootingRangeLoadDetails), starts both
// scenes through the scene loader, sets the frame rate (30) and, on a 2560- or 1920-wide
// display, 1280 x 720 full screen before its first frame, pays the daily reward, and
// schedules the two reminders when the application goes to the background (cancelled when
// it comes back). Notifications whose time passed while the game was closed are shown in
// the shared pop-up at start.
//
// Daily reward: "LastRewardTime" holds local time as 100-ns ticks since 0001-01-01; a reward
// is pending once a whole day has passed (a clock set back only delays it). Its value is
// drawn from DAILY_REWARDS once and kept in "PendingRewardValue" until collected; collecting
// writes coins, value and time in the same preference flush.
//
// DaillyReward is the panel that offers it; SelectionSceneUIManager opens it when the gun
// selection starts with a reward pending.
//
// Designer fields: "_productName" (the notifications' title, "Boltworks").
#pragma once

#include "engine/core/Component.h"
#include "engine/data/Fields.h"
#include "game/foundation/Singleton.h"
#include "game/range/Level.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Text;
}

namespace GunUtils {
// "Gun_" + gun id + "_" + build index: the gun's object name and its saved states' key.
std::string GetGunName(const std::string& id, int index);
} // namespace GunUtils

struct BuildLoadGunDetails {
    std::string gunId;
    int loadIndex = 0;
    std::vector<nlohmann::json> preStateSaves; // saved scene states to re-apply in the workshop
    std::string GunName() const { return GunUtils::GetGunName(gunId, loadIndex); }
};

struct ShootingRangeLoadDetails {
    std::string gunId;
    int loadIndex = 0;
    std::optional<Level> level;
    std::string GunName() const { return GunUtils::GetGunName(gunId, loadIndex); }
};

class GameManager : public Singleton<GameManager> {
public:
    static constexpr std::array<int, 3> DAILY_REWARDS{500, 750, 1000};
    static constexpr std::int64_t TICKS_PER_SECOND = 10'000'000;
    static constexpr std::int64_t TICKS_PER_DAY = 86'400 * TICKS_PER_SECOND;

    static void DeclareFields(engine::FieldSet<GameManager>& f);

    inline static BuildLoadGunDetails loadedGunDetails;
    inline static ShootingRangeLoadDetails MShootingRangeLoadDetails;

    static void LoadTheBuild(const std::string& gunId, int loadIndex, std::vector<nlohmann::json> preStateSaves = {});
    // Does nothing for a gun without a stage table.
    static void LoadTheShootingRange(const std::string& gunId, int loadIndex);

    static bool HasPendingDailyReward();
    static int PendingRewardValue();
    static bool GetReward(bool doubled);
    // 100-ns ticks since 0001-01-01, local time; an unreadable stored value reads as 0.
    static std::int64_t LastRewardTime();
    static void SetLastRewardTime(std::int64_t ticks);
    static std::int64_t NowTicks();

    void SendNotifaction(double delaySeconds, const std::string& title, const std::string& message);

protected:
    void OnFirstFrame() override;
    void OnAppPause(bool paused) override;

private:
    bool IsInstance() const { return Instance() == this; }
    void ShowDueNotifications();

    std::string _productName = "Boltworks";
};

// The daily-reward panel of the shared UI: the offered coins and a Collect button.
// Designer fields: "_coinsTxt" (Text). Bind Collect to OnClickCollect.
class DaillyReward : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<DaillyReward>& f);

    int Coins() const { return coins_; }
    void SetCoins(int coins);
    // Shows the pending reward; an invalid-operation error (std::logic_error) when none is pending.
    void Show();
    void OnClickCollect();
    bool Showing() const;

private:
    engine::Handle<engine::Text> _coinsTxt;
    int coins_ = 0;
};

// Opens the shared daily-reward panel when the gun-selection scene starts with a reward pending.
class SelectionSceneUIManager : public engine::Component {
protected:
    void OnFirstFrame() override;
};
