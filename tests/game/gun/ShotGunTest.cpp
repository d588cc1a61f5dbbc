// The pump shotgun: taps on the pump, the two-tap load button at two frame steps, the partial
// tube reload with its delayed sound, the conditions of its buttons, and an automatic shotgun.
#include "GunFixture.h"
#include "game/gun/ShotGun.h"
#include "game/gun/ShotGunBoltCarrier.h"

namespace gun_test {
namespace shotgun_test {

// A tube of 6 shells that reloads 2 at a time, a sliding trigger and no selector; the pump runs
// back in a tenth of a second (0.5 units a second, twice that on the rearward stroke).
class ShotGunFixture : public GunFixture {
protected:
    // Set in the constructor, because gtest runs it before SetUp.
    explicit ShotGunFixture(float step = 1.0f / 30.0f) : GunFixture(step) {
        withMagazine = false;
        withSelector = false;
        slidingTrigger = true;
    }
    // Pump() and Shotgun() cast with static_cast to the types added here and in AddCarrier, so an
    // override that adds another type has to change the matching accessor as well.
    Gun* AddGun(engine::SceneObject& o) override { return o.AddComponent<ShotGun>(); }
    BoltCarrier* AddCarrier(engine::SceneObject& o) override { return o.AddComponent<ShotGunBoltCarrier>(); }
    // Reads automatic, so a subclass has to set it in its constructor, as AutomaticShotGun does; a
    // change made after this has run is not passed on.
    void Configure() override {
        bolt->SetAutoLoadBullet(automatic);
        bolt->SetAutoHandleMoveRate(0.5f);
        Pump().SetAutomatic(automatic);
        Shotgun().SetAmmoInSound(Sound("AmmoIn", root, "shell_in"));
        bolt->OnBoltMoveStart.Add([this] { starts.push_back(host.GetWorld().GetTime().frameCount); });
        bolt->OnInteractionEnd.Add([this](IInteractable*) { ++letGoes; });
    }
    ShotGunBoltCarrier& Pump() { return *static_cast<ShotGunBoltCarrier*>(bolt); }
    ShotGun& Shotgun() { return *static_cast<ShotGun*>(gun); }
    void Tap() {
        Grab(bolt->touchableGO());
        LetGo();
    }
    // Holds the trigger through the task until one more shot is logged, then releases it and waits
    // for the gun to be free. It compares the log's count with shots, so a test that clears events
    // has to set shots back to 0 before it fires again.
    void Fire() {
        Task task;
        gun->FireManually(&task);
        ASSERT_TRUE(RunUntil([this] { return events.Count("shot") > shots; }));
        ++shots;
        task.Complete();
        ASSERT_TRUE(RunUntil([this] { return gun->CurrentMode() == GunMode::NONE; }));
    }

    bool automatic = false;
    std::vector<std::uint64_t> starts; // frames of the bolt's move starts
    int letGoes = 0, shots = 0;
};

class PumpTaps : public ShotGunFixture, public ::testing::WithParamInterface<float> {
protected:
    PumpTaps() : ShotGunFixture(GetParam()) {}
};

TEST_P(PumpTaps, BackThenForwardAndNothingInBetween) {
    Tap();
    EXPECT_EQ(bolt->currentState(), BoltCarrier::State::MOVING);
    EXPECT_EQ(gun->CurrentMode(), GunMode::LOADING);
    // The rearward stroke lasts a tenth of a second, 3 frames at 1/30 s and 6 at 1/60 s, so after
    // one frame the pump is still moving. If the next tap were taken as a forward stroke,
    // normalized would fall instead of rise.
    Frames(1);
    const float halfway = bolt->normalized();
    ASSERT_GT(halfway, 0.0f);
    Tap(); // during the rearward stroke: ignored
    Frames(1);
    EXPECT_GT(bolt->normalized(), halfway) << "still on its way back";
    ASSERT_TRUE(RunUntil([this] { return Idle(); }));
    // At the rear a shell has left the tube, 6 down to 5, but is not chambered until the fore-end
    // comes forward. Until then neither a load nor a reload may start.
    EXPECT_TRUE(Pump().isHandleInMax());
    EXPECT_NEAR(bolt->normalized(), 1.0f, 1e-4f);
    EXPECT_EQ(supply->currentBullets(), 5) << "a shell fed on the way back";
    EXPECT_FALSE(bolt->loaded()) << "the fore-end at the rear: it cannot fire";
    EXPECT_FALSE(gun->CanLoad());
    EXPECT_FALSE(Shotgun().AbleToReload());
    EXPECT_EQ(Plays("bolt_release_small"), 1);
    EXPECT_EQ(Plays("bolt_pull_small"), 0);

    Grab(bolt->touchableGO());
    DragBolt(-0.05f); // drags do nothing on a pump
    EXPECT_EQ(Plays("bolt_pull_small"), 1) << "the forward stroke starts with the pull sound";
    LetGo();
    ASSERT_TRUE(RunUntil([this] { return Idle(); }));
    EXPECT_FALSE(Pump().isHandleInMax());
    EXPECT_EQ(bolt->normalized(), 0.0f);
    EXPECT_TRUE(bolt->loaded());
    EXPECT_TRUE(gun->CanLoad());
    EXPECT_EQ(letGoes, 0) << "letting go of a pump raises nothing";
    // One start per stroke: the tap during the rearward stroke and the drag must not add any.
    EXPECT_EQ(starts.size(), 2u);
    // Each stroke reports its pump event only after the gun is back in mode NONE, and the shell is
    // chambered during the forward one.
    EXPECT_EQ(events.lines, (std::vector<std::string>{"mode LOADING", "mode NONE", "pump back", "mode LOADING",
                                                      "chambered", "mode NONE", "pump forward"}));
}

// Takes over the frame step parameter of PumpTaps, but as a suite of its own it needs its own
// INSTANTIATE line below.
class PumpLoadButton : public PumpTaps {};

TEST_P(PumpLoadButton, TapsTwiceATenthOfASecondApart) {
    gun->LoadManually();
    ASSERT_TRUE(RunUntil([this] { return Idle() && bolt->loaded(); }));
    Fire();
    ASSERT_FALSE(bolt->loaded()) << "the case stays in the chamber";
    events.Clear();
    starts.clear();
    EXPECT_TRUE(gun->CanLoad());
    gun->LoadManually();
    std::uint64_t atRear = 0;
    // Notes the frame in which the pump arrives at the rear. The event is static and the handler
    // captures locals, so it has to be removed before the test ends.
    const engine::EventToken t = GunEvents::PumpStroked.Add([&](const BoltCarrier&, bool back) {
        if (back) atRear = host.GetWorld().GetTime().frameCount;
    });
    ASSERT_TRUE(RunUntil([this] { return Idle() && bolt->loaded(); }));
    GunEvents::PumpStroked.Remove(t);
    ASSERT_EQ(starts.size(), 2u);
    // A tenth of a second is 3 frames at 1/30 s and 6 at 1/60 s, and up to two frames more are
    // accepted. The 1e-4 allows for float rounding.
    EXPECT_GE((starts[1] - atRear) * Step(), 0.1f - 1e-4f) << "the second tap waits a tenth of a second";
    EXPECT_LE((starts[1] - atRear) * Step(), 0.1f + 2 * Step());
    EXPECT_EQ(events.Count("thrown case"), 1);
    // The first load took the tube from 6 to 5, and this one takes it to 4.
    EXPECT_EQ(supply->currentBullets(), 4);
    // The finger's provider has to be in place again once the button is done, or the tap below
    // would not move the pump.
    EXPECT_EQ(bolt->interactionProvider(), input);
    Tap(); // the finger has the pump again
    EXPECT_EQ(bolt->currentState(), BoltCarrier::State::MOVING);
}

INSTANTIATE_TEST_SUITE_P(FrameSteps, PumpTaps, ::testing::Values(1.0f / 30.0f, 1.0f / 60.0f));
INSTANTIATE_TEST_SUITE_P(FrameSteps, PumpLoadButton, ::testing::Values(1.0f / 30.0f, 1.0f / 60.0f));

// Shells in the tube before and after one reload of 2, capped at the tube's 6: 3 becomes 5, 5
// becomes 6 and not 7, and 6 stays as it is.
struct ReloadCase {
    int before, after;
};

// The frame step comes first in the tuple because the base constructor needs it; Combine makes six
// tests out of two steps and three cases.
class ShellReload : public ShotGunFixture, public ::testing::WithParamInterface<std::tuple<float, ReloadCase>> {
protected:
    ShellReload() : ShotGunFixture(std::get<0>(GetParam())) {}
};

TEST_P(ShellReload, TopsUpByTheReloadAmountAndPlaysTheLoadingSoundLater) {
    const ReloadCase c = std::get<1>(GetParam());
    supply->SetCurrentBullets(c.before);
    int finishes = 0;
    gun->OnReloadFinished.Add([&] { ++finishes; });
    const std::uint64_t start = host.GetWorld().GetTime().frameCount;
    gun->ReloadManually();
    // The shells are in the tube at once, before a frame has run; only the clip and the sound take
    // time.
    EXPECT_EQ(supply->currentBullets(), c.after);
    if (c.before == c.after) {
        EXPECT_EQ(gun->CurrentMode(), GunMode::NONE) << "a full tube reloads nothing";
        // One second is longer than both the 0.5 s clip and the 0.65 s sound delay, so a finish or
        // a sound that came late would still be caught.
        Frames(FramesFor(1.0f));
        EXPECT_EQ(finishes, 0);
        EXPECT_EQ(Plays("shell_in"), 0);
        return;
    }
    EXPECT_EQ(gun->CurrentMode(), GunMode::RELOADING);
    EXPECT_TRUE(trigger->enableInteraction()) << "a shell reload disables nothing";
    ASSERT_TRUE(RunUntil([this] { return Plays("shell_in") > 0; }));
    const float heardAfter = (FirstPlay("shell_in") - static_cast<long>(start)) * Step();
    // At 1/60 s the delay is 39 whole frames; at 1/30 s it is 19.5, so the sound falls in the
    // twentieth, at about 0.667 s. That is why one frame of lateness is allowed.
    EXPECT_GE(heardAfter, 0.65f - 1e-4f);
    EXPECT_LE(heardAfter, 0.65f + Step() + 1e-4f);
    EXPECT_EQ(finishes, 1) << "the reload clip (0.5 s) has ended";
    EXPECT_EQ(gun->CurrentMode(), GunMode::NONE);
    EXPECT_EQ(events.lines, (std::vector<std::string>{"mode RELOADING", "cartridges loaded", "reload start",
                                                      "mode NONE", "reload finish"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, ShellReload,
                         ::testing::Combine(::testing::Values(1.0f / 30.0f, 1.0f / 60.0f),
                                            ::testing::Values(ReloadCase{6, 6}, ReloadCase{3, 5}, ReloadCase{5, 6})));

// The first call meets a full tube and reports false. The second starts from an empty one, which
// rises by the reload amount to 2 and not to the tube's 6.
TEST_F(ShotGunFixture, ReloadReportsWhetherItReloaded) {
    std::vector<bool> results;
    Shotgun().Reload([&](bool done) { results.push_back(done); });
    supply->SetCurrentBullets(0);
    Shotgun().Reload([&](bool done) { results.push_back(done); });
    ASSERT_TRUE(RunUntil([this] { return gun->CurrentMode() == GunMode::NONE; }));
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
    EXPECT_EQ(supply->currentBullets(), 2);
}

class AutomaticShotGun : public ShotGunFixture {
protected:
    AutomaticShotGun() { automatic = true; }
};

// Rack takes the tube from 6 to 5, and the cycle after the shot throws the case and chambers the
// next shell without a tap, leaving 4. Letting go raises its event here, whereas on the
// hand-worked pump it raises none.
TEST_F(AutomaticShotGun, IsWorkedLikeAPlainCarrierAndCyclesItself) {
    Rack();
    EXPECT_TRUE(bolt->loaded());
    EXPECT_EQ(letGoes, 1);
    Fire();
    ASSERT_TRUE(RunUntil([this] { return Idle() && bolt->loaded(); }));
    EXPECT_EQ(events.Count("thrown case"), 1);
    EXPECT_EQ(supply->currentBullets(), 4);
    EXPECT_TRUE(Shotgun().AbleToReload());
}

} // namespace shotgun_test
} // namespace gun_test
