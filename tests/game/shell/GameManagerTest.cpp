// The daily reward's rules on the stored values, and the two reminders scheduled when the game
// goes to the background (and cancelled when it comes back).
#include <gtest/gtest.h>

#include <ctime>
#include <stdexcept>

#include "engine/core/SceneObject.h"
#include "engine/services/Services.h"
#include "game/shell/GameManager.h"
#include "game/shell/ResourceManager.h"
#include "game/shell/ShellRandom.h"
#include "ShellFixture.h"

namespace {

// Services and the random sequence are reset for each test, so no scheduled reminder carries over
// from one test to the next and the rewards are drawn from a known seed.
struct GameManagerTest : ShellFixture {
    void SetUp() override {
        ShellFixture::SetUp();
        engine::Services::Reset();
        ShellRandom::Seed(1);
    }
    void TearDown() override {
        // The world goes first, while the services its components may call still exist; the base
        // fixture is taken down last.
        world.reset();
        engine::Services::Reset();
        ShellFixture::TearDown();
    }
    static constexpr std::int64_t kDay = GameManager::TICKS_PER_DAY;
};

TEST_F(GameManagerTest, TheDailyRewardOnItsStoredValues) {
    // Text that does not read as a tick count is treated like no collection at all. The "day ago"
    // row adds one second to be clearly past the limit, while kDay / 24 is one hour and far short
    // of it. A time in the future also counts as not yet due.
    const struct {
        const char* what;
        std::string lastRewardTime; // as stored; "" leaves it absent
        bool pending;
    } cases[] = {
        {"a fresh install", "", true},
        {"the default \"0\"", "0", true},
        {"text that is not a tick count", "yesterday", true},
        {"a count too large to read", "99999999999999999999999", true},
        {"collected a day ago", std::to_string(GameManager::NowTicks() - kDay - GameManager::TICKS_PER_SECOND), true},
        {"collected an hour ago", std::to_string(GameManager::NowTicks() - kDay / 24), false},
        {"a clock set back past the last collection", std::to_string(GameManager::NowTicks() + kDay), false},
    };
    for (const auto& c : cases) {
        // Both keys are cleared, or the amount drawn for one row would still be there for the
        // next.
        Prefs().DeleteKey("LastRewardTime");
        Prefs().DeleteKey("PendingRewardValue");
        if (!c.lastRewardTime.empty()) Prefs().SetString("LastRewardTime", c.lastRewardTime);
        EXPECT_EQ(GameManager::HasPendingDailyReward(), c.pending) << c.what;
        const int value = GameManager::PendingRewardValue();
        if (c.pending) {
            EXPECT_TRUE(value == 500 || value == 750 || value == 1000) << c.what << ": " << value;
            EXPECT_EQ(GameManager::PendingRewardValue(), value) << c.what << ": drawn once";
        } else {
            EXPECT_EQ(value, -1) << c.what;
        }
    }
}

TEST_F(GameManagerTest, CollectingPaysOnceDoubledWhenAskedAndKeepsTheValueUntilThen) {
    // Reading the value draws it and stores it, so restarting cannot be used to draw a better one.
    const int value = GameManager::PendingRewardValue();
    Restart();
    EXPECT_EQ(GameManager::PendingRewardValue(), value) << "the same offer after a restart";
    const int coins = ResourceManager::Coins();
    EXPECT_TRUE(GameManager::GetReward(true));
    // Asking for the doubled reward pays twice the stored value: an offer of 750 adds 1500 coins.
    EXPECT_EQ(ResourceManager::Coins(), coins + 2 * value);
    EXPECT_FALSE(GameManager::GetReward(false)) << "once a day";
    EXPECT_EQ(Prefs().GetInt("PendingRewardValue", 0), -1);

    auto* panel = world->CreateObject("Reward").AddComponent<DaillyReward>();
    EXPECT_THROW(panel->Show(), std::logic_error) << "nothing to offer";
    Restart();
    EXPECT_FALSE(GameManager::HasPendingDailyReward()) << "the collection reached the disk";
}

TEST_F(GameManagerTest, RemindersAreScheduledInTheBackgroundAndCancelledOnReturn) {
    world->CreateObject("Game").AddComponent<GameManager>();
    auto& notifications = engine::Services::Notifications();

    world->SetAppPaused(true); // a reward is due already: no reminder of it
    auto scheduled = notifications.Scheduled();
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(scheduled[0].title, "Boltworks");
    EXPECT_EQ(scheduled[0].message, "Come and continue shooting");
    EXPECT_EQ(scheduled[0].smallIconColor, "#ffffffff");
    EXPECT_EQ(scheduled[0].smallIcon, "bell");
    // Taken just after the reminder was scheduled and used for both checks below; the tolerance of
    // 5 seconds absorbs the time between the calls. Five days are 5 x 86400 = 432000 seconds.
    const std::int64_t now = std::time(nullptr);
    EXPECT_NEAR(static_cast<double>(scheduled[0].due - now), 5 * 86400.0, 5.0);
    world->SetAppPaused(false);
    EXPECT_TRUE(notifications.Scheduled().empty());

    // Collecting makes the next reward due a day later, so this time going to the background
    // schedules a second reminder behind the first.
    ASSERT_TRUE(GameManager::GetReward(false));
    world->SetAppPaused(true);
    scheduled = notifications.Scheduled();
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[1].message, "Daily reward awaits you!");
    EXPECT_NEAR(static_cast<double>(scheduled[1].due - now), 86400.0, 5.0) << "a day after the collection";
}

} // namespace
