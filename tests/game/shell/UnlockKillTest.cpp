// Unlocking for coins in a process killed at random moments: coins paid must always mean
// the item is unlocked. The writer unlocks items 0, 1, 2, … (price 1 each) in order, ending
// each "frame" with the preference flush, as the game does.
#include "engine/persist/DurableFile.h"
#include "engine/persist/PreferenceStore.h"
#include "game/shell/DataManager.h"
#include "game/shell/PrefManagerSim.h"
#include "game/shell/ResourceManager.h"
#include "KillTestSupport.h"
#include "ShellFixture.h"

#include <chrono>

namespace {
constexpr int kStartCoins = 1000000;

struct PricedItem : IItem {
    std::string id;
    explicit PricedItem(std::uint32_t n) : id("item" + std::to_string(n)) {}
    std::string Id() const override { return id; }
    bool Locked() const override { return true; }
    void SetLocked(bool locked) override { PrefManagerSim::SetLocked(id, locked); }
    std::string Name() const override { return id; }
    ::LockDetails LockDetails() const override { return {1}; }
};
} // namespace

using UnlockKillTest = ShellFixture;

TEST_F(UnlockKillTest, CoinsAreNeverPaidForAnItemLeftLocked) {
    Prefs().SetInt("NewUser", 0);
    Prefs().SetInt("Coins", kStartCoins);
    Prefs().Flush();
    world.reset();
    engine::PreferenceStore::CloseCurrent();

    constexpr int kKills = 200;
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> delayUs(0, 3000);
    std::uniform_int_distribution<int> waitOps(2, 5); // announced before the kill may land: one or more done
    std::uint32_t unlocked = 0;
    int paidButLocked = 0, unlockedUnpaid = 0, itemsChecked = 0;
    const auto start = std::chrono::steady_clock::now();

    for (int round = 0; round < kKills; ++round) {
        const std::uint32_t first = unlocked;
        kill_test::RunAndKill(
            [&](const kill_test::Announce& announce) {
                engine::World childWorld;
                childWorld.MakeCurrent();
                childWorld.CreateObject("Managers").AddComponent<ResourceManager>();
                // The harshest timing: the charge reaches the disk the moment it is made (as if a
                // flush fell right between the two writes), not only at the frame's end.
                ResourceManager::CoinsChanged.Add([](int) { engine::PreferenceStore::Current().Flush(); });
                for (std::uint32_t n = first;; ++n) {
                    announce(n);
                    PricedItem item(n);
                    if (!ResourceManager::UnlockTheItem(item)) _exit(4);
                    engine::PreferenceStore::Current().Flush(); // the frame ends
                }
            },
            waitOps(rng), delayUs(rng));

        Start();
        const int paid = kStartCoins - ResourceManager::Coins();
        // Items are unlocked in order: count the unlocked prefix, then check nothing beyond it is.
        std::uint32_t n = 0;
        while (!PrefManagerSim::IsLocked(PricedItem(n).id)) ++n;
        for (std::uint32_t k = n; k < n + 3; ++k) EXPECT_TRUE(PrefManagerSim::IsLocked(PricedItem(k).id));
        itemsChecked += static_cast<int>(n) + 3;
        if (paid > static_cast<int>(n)) {
            ++paidButLocked;
            ADD_FAILURE() << "round " << round << ": " << paid << " coins paid for " << n << " unlocked items";
        }
        if (static_cast<int>(n) > paid) ++unlockedUnpaid; // the kill landed between unlock and charge: the player's gain
        EXPECT_LE(static_cast<int>(n) - paid, 1) << "round " << round;
        // Settle the books as the next start would see them, then go on from there.
        ResourceManager::SetCoins(kStartCoins - static_cast<int>(n));
        Prefs().Flush();
        unlocked = n;
        world.reset();
        engine::PreferenceStore::CloseCurrent();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("unlock kill test: %d kills, %u items unlocked, %d items checked, %d kills between unlock and "
                "charge, %d paid-but-locked, %.1f s\n",
                kKills, unlocked, itemsChecked, unlockedUnpaid, paidButLocked, seconds);
    EXPECT_EQ(paidButLocked, 0);
    EXPECT_GE(unlocked, static_cast<std::uint32_t>(kKills));
    Start();
}
