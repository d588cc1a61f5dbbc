/*
 * Carries the player between scenes and runs the daily reward and the notifications. Loading a
 * build or a range stage first stores the details of what to load and then asks for the scene. The
 * reward rests on two preferences, the time of the last collection and the drawn value: the
 * selection scene opens the panel when a reward is due, and collecting pays the value and restarts
 * the wait. Pausing the app schedules reminders from that same time, and resuming cancels them.
 */
#include "game/shell/GameManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/persist/PreferenceStore.h"
#include "engine/services/Services.h"
#include "engine/ui/Text.h"
#include "game/shell/ConfirmationPopUp.h"
#include "game/shell/PersistentKeys.h"
#include "game/shell/PrefManagerSim.h"
#include "game/shell/ResourceManager.h"
#include "game/shell/SceneLoader.h"
#include "game/shell/SharedUIManager.h"
#include "game/shell/ShellRandom.h"

#include <chrono>
#include <ctime>
#include <stdexcept>

namespace {
using PersistentKeys::Prefs;

// Ticks from 0001-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;
} // namespace

std::string GunUtils::GetGunName(const std::string& id, int index) { return "Gun_" + id + "_" + std::to_string(index); }

void GameManager::DeclareFields(engine::FieldSet<GameManager>& f) { f.Add("_productName", &GameManager::_productName); }

void GameManager::LoadTheBuild(const std::string& gunId, int loadIndex, std::vector<nlohmann::json> preStateSaves) {
    // The details and the stored index are written before the scene is requested, so they are in
    // place whenever the new scene starts to read them.
    loadedGunDetails = BuildLoadGunDetails{gunId, loadIndex, std::move(preStateSaves)};
    PrefManagerSim::SetLoadedGunIndex(gunId, loadIndex);
    SceneLoader::LoadScene("Gun Activity", "Loading");
}

void GameManager::LoadTheShootingRange(const std::string& gunId, int loadIndex) {
    if (engine::World* world = engine::World::Current()) world->SetTimeScale(1.0f);
    // The level is looked up before anything is stored, so a gun without stages leaves the earlier
    // range details untouched. The time scale has been reset to 1 by then in either case.
    std::optional<Level> level = ResourceManager::GetLevelForGun(gunId);
    if (!level) {
        engine::Log::Warning("gun \"" + gunId + "\" has no range stages; staying here");
        return;
    }
    MShootingRangeLoadDetails = ShootingRangeLoadDetails{gunId, loadIndex, std::move(level)};
    SceneLoader::LoadScene("ShootingRange", "Loading");
}

// Gives local wall-clock time in ticks since year 1. A microsecond is 10 ticks, and the zone's
// offset is added on top, so one hour east of UTC adds 3600 times TICKS_PER_SECOND. Compare the
// result only with ticks made the same way, as the stored reward time is.
std::int64_t GameManager::NowTicks() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    return kUnixEpochTicks + sinceEpoch * 10 + static_cast<std::int64_t>(local.tm_gmtoff) * TICKS_PER_SECOND;
}

std::int64_t GameManager::LastRewardTime() {
    const std::string text = Prefs().GetString(PersistentKeys::LastRewardTime.name, PersistentKeys::LastRewardTime.defaultValue);
    std::int64_t ticks = 0;
    for (char c : text) {
        // The limit is tested before multiplying, so ticks * 10 + 9 still fits in 64 bits. A minus
        // sign counts as unreadable too, and an empty text skips the loop and also gives 0.
        if (c < '0' || c > '9' || ticks > (INT64_MAX - 9) / 10) return 0; // unreadable: as if never collected
        ticks = ticks * 10 + (c - '0');
    }
    return ticks;
}

void GameManager::SetLastRewardTime(std::int64_t ticks) {
    Prefs().SetString(PersistentKeys::LastRewardTime.name, std::to_string(ticks));
}

bool GameManager::HasPendingDailyReward() {
    const std::int64_t passed = NowTicks() - LastRewardTime();
    // Whole days count: 23 hours divide to 0 and nothing is due, 24 hours give 1. If the clock was
    // set back, the difference is negative and nothing is due either.
    return passed / TICKS_PER_DAY > 0;
}

int GameManager::PendingRewardValue() {
    if (!HasPendingDailyReward()) return -1;
    const int stored = Prefs().GetInt(PersistentKeys::PendingRewardValue.name, PersistentKeys::PendingRewardValue.defaultValue);
    // A drawn value is kept until it is collected, so the amount the panel shows is the amount
    // paid, and asking again does not draw again.
    if (stored > 0) return stored;
    const int drawn = DAILY_REWARDS[static_cast<std::size_t>(ShellRandom::Range(0, static_cast<int>(DAILY_REWARDS.size()) - 1))];
    Prefs().SetInt(PersistentKeys::PendingRewardValue.name, drawn);
    return drawn;
}

bool GameManager::GetReward(bool doubled) {
    if (!HasPendingDailyReward()) return false;
    // Read before the time is updated below, since after that no reward is pending and the call
    // would return -1.
    const int value = PendingRewardValue();
    // Coins, value and time are preferences: they reach the disk in the same flush.
    ResourceManager::AddCoins(doubled ? 2 * value : value);
    // -1 marks the value as not drawn, which makes the next due reward draw afresh. The new time
    // then makes a second call return false.
    Prefs().SetInt(PersistentKeys::PendingRewardValue.name, -1);
    SetLastRewardTime(NowTicks());
    return true;
}

void GameManager::OnFirstFrame() {
    if (!IsInstance()) return;
    auto& platform = engine::Services::Platform();
    platform.SetTargetFrameRate(30);
    const int width = platform.ScreenResolutionWidth();
    // Only these two screen widths are lowered to 1280 by 720; others keep their resolution.
    if (width == 2560 || width == 1920) platform.SetResolution(1280, 720, true);
    ShowDueNotifications();
}

void GameManager::ShowDueNotifications() {
    for (const auto& n : engine::Services::Notifications().TakeDue()) {
        engine::Log::Info("notification: " + n.title + ": " + n.message);
        SharedUIManager::ShowMessage(n.title, n.message);
    }
}

void GameManager::SendNotifaction(double delaySeconds, const std::string& title, const std::string& message) {
    engine::Services::Notifications().Schedule(delaySeconds, {title, message, "#ffffffff", "bell", 0});
}

void GameManager::OnAppPause(bool paused) {
    if (!IsInstance()) return;
    if (!paused) {
        // The reminders are meant for an absent player; cancelling them here also keeps those of
        // successive pauses from piling up.
        engine::Services::Notifications().CancelAll();
        return;
    }
    SendNotifaction(5.0 * 86'400.0, _productName, "Come and continue shooting");
    // With a reward collected 20 hours before the pause, 4 hours remain, which gives a delay of
    // 14,400 seconds.
    const double untilReward =
        static_cast<double>(LastRewardTime() + TICKS_PER_DAY - NowTicks()) / static_cast<double>(TICKS_PER_SECOND);
    SendNotifaction(untilReward, _productName, "Daily reward awaits you!"); // nothing when already due
}

void DaillyReward::DeclareFields(engine::FieldSet<DaillyReward>& f) {
    f.Add("_coinsTxt", &DaillyReward::_coinsTxt);
    f.AddMethod("OnClickCollect", &DaillyReward::OnClickCollect);
    f.AddProperty("Coins", [](const DaillyReward& self) { return engine::Json(self.coins_); });
    f.AddProperty("showing", [](const DaillyReward& self) { return engine::Json(self.Showing()); });
}

void DaillyReward::SetCoins(int coins) {
    coins_ = coins;
    if (auto* t = _coinsTxt.Get()) t->SetText(std::to_string(coins));
}

bool DaillyReward::Showing() const { return Owner().ActiveSelf(); }

void DaillyReward::Show() {
    // Callers must check that a reward is pending first; without this test the panel would show
    // the -1 that stands for none.
    if (!GameManager::HasPendingDailyReward()) throw std::logic_error("No daily reward is pending");
    SetCoins(GameManager::PendingRewardValue());
    Owner().SetActive(true);
}

void DaillyReward::OnClickCollect() {
    // Pays the single value; if the reward is no longer pending, nothing is paid, and the panel
    // closes all the same.
    GameManager::GetReward(false);
    Owner().SetActive(false);
}

void SelectionSceneUIManager::OnFirstFrame() {
    // Tested here because Show throws when nothing is pending.
    if (!GameManager::HasPendingDailyReward()) return;
    if (DaillyReward* panel = SharedUIManager::DailyRewardPanel()) panel->Show();
}
