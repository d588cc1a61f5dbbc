// The cartridge supplies: counting, reload amounts, unlimited ammunition, the cartridge at the
// magazine's lips, and the cartridge object's fired state.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "game/gun/Bullet.h"
#include "game/gun/GunSettings.h"
#include "game/gun/Magazine.h"
#include "game/gun/SimpleBulletProvider.h"

namespace {

// Checks the counting behind a magazine and a tube in a bare world, and the head a cartridge hides
// once fired. A supply gets its limits first and fills on the world's first step, so the tests
// call Frame() before they take or reload. The unlimited ammunition switch is shared by the whole
// process, which is why it is cleared around each test.
class BulletSupply : public ::testing::Test {
protected:
    engine::World world;
    void SetUp() override { GunSettings::unlimitedAmmo = false; }
    // Cleared on the way out too: a failed ASSERT leaves the test body early, with the switch
    // possibly still on.
    void TearDown() override { GunSettings::unlimitedAmmo = false; }

    Magazine* NewMagazine(int max, engine::SceneObject* dummy = nullptr) {
        engine::SceneObject& o = world.CreateObject("Mag");
        auto* mag = o.AddComponent<Magazine>();
        mag->SetMaxBullets(max);
        mag->SetDummyBullet(dummy);
        return mag;
    }
    void Frame() { world.Step(1.0f / 30); }
};

TEST_F(BulletSupply, ThirtyTakesEmptyAFullMagazineAndTheLastHidesItsLipsCartridge) {
    engine::SceneObject& dummy = world.CreateObject("Dummy");
    Magazine* mag = NewMagazine(30, &dummy);
    EXPECT_EQ(mag->currentBullets(), 0) << "the counter fills before the first frame";
    Frame();
    ASSERT_EQ(mag->currentBullets(), 30);
    EXPECT_EQ(mag->maxReloadableBullet(), 30);
    // 29 of 30 leaves one cartridge, so the one at the lips must still show; the next take is the
    // one that hides it.
    for (int i = 0; i < 29; ++i) ASSERT_TRUE(mag->TakeBullet()) << i;
    EXPECT_TRUE(dummy.ActiveSelf());
    ASSERT_TRUE(mag->TakeBullet());
    EXPECT_FALSE(dummy.ActiveSelf());
    EXPECT_EQ(mag->currentBullets(), 0);
    EXPECT_FALSE(mag->TakeBullet());
    EXPECT_EQ(mag->currentBullets(), 0) << "an empty take changes nothing";

    mag->Reload(1);
    EXPECT_EQ(mag->currentBullets(), 1);
    EXPECT_TRUE(dummy.ActiveSelf()) << "a reload that leaves cartridges shows it again";
    // -1 asks for the full reloadable amount, 30, but with 1 already in there is room for only 29.
    mag->Reload(-1);
    EXPECT_EQ(mag->currentBullets(), 30);
}

TEST_F(BulletSupply, UnlimitedAmmunitionKeepsTheCount) {
    Magazine* mag = NewMagazine(5);
    Frame();
    GunSettings::unlimitedAmmo = true;
    // Twenty takes from five cartridges can succeed only if none of them is counted.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(mag->TakeBullet());
    EXPECT_EQ(mag->currentBullets(), 5);
    GunSettings::unlimitedAmmo = false;
    EXPECT_TRUE(mag->TakeBullet());
    EXPECT_EQ(mag->currentBullets(), 4);
}

TEST_F(BulletSupply, AnEmptyMagazineFailsEvenWithUnlimitedAmmunition) {
    // With a capacity of 0 the first frame leaves it empty, so the switch spares cartridges but
    // does not supply them.
    Magazine* mag = NewMagazine(0);
    Frame();
    GunSettings::unlimitedAmmo = true;
    EXPECT_FALSE(mag->TakeBullet());
}

// The count before the reload, the argument given to Reload and the count wanted afterwards.
struct ReloadCase {
    int current, count, expected;
};

class TubeReload : public BulletSupply, public ::testing::WithParamInterface<ReloadCase> {};

// A tube of 8 that takes at most 2 per reload.
TEST_P(TubeReload, AddsAtMostTheReloadableAmountWithinCapacity) {
    const ReloadCase c = GetParam();
    auto* tube = world.CreateObject("Tube").AddComponent<SimpleBulletProvider>();
    tube->SetMaxBullets(8);
    tube->SetMaxReloadableBullet(2);
    Frame();
    ASSERT_EQ(tube->currentBullets(), 8);
    // Set after the frame that filled the tube to 8, so each case begins from its own count.
    tube->SetCurrentBullets(c.current);
    tube->Reload(c.count);
    EXPECT_EQ(tube->currentBullets(), c.expected) << "current " << c.current << ", Reload(" << c.count << ")";
}

// In the first case 5 are asked for, 2 are allowed and only 1 fits: 7 becomes 8. In the last, even
// an empty tube gets 2 from a full request, not 8.
INSTANTIATE_TEST_SUITE_P(Cases, TubeReload,
                         ::testing::Values(ReloadCase{7, 5, 8},  // capped at the capacity
                                           ReloadCase{3, 5, 5},  // capped at the reloadable amount
                                           ReloadCase{3, 1, 4},  // as asked
                                           ReloadCase{3, -1, 5}, // -1: the full reloadable amount
                                           ReloadCase{3, -2, 3}, // any other negative count adds nothing
                                           ReloadCase{3, 0, 3}, ReloadCase{8, -1, 8}, ReloadCase{0, -1, 2}));

TEST_F(BulletSupply, AFiredCartridgeHidesItsHead) {
    engine::SceneObject& round = world.CreateObject("Round");
    engine::SceneObject& head = world.CreateObject("Head", &round);
    auto* bullet = round.AddComponent<Bullet>();
    EXPECT_EQ(bullet->rigid(), nullptr) << "no body on this one";
    bullet->SetBulletHead(&head);
    bullet->SetShooted(true);
    EXPECT_FALSE(head.ActiveSelf());
    // The state must work both ways, since a cartridge fed again has to show its head.
    bullet->SetShooted(false);
    EXPECT_TRUE(head.ActiveSelf());
}

} // namespace
