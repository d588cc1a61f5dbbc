// The simulation buttons on a magazine-fed gun: the fire button's scripted pointer about the
// trigger's pivot, a quick tap, a sliding trigger with and without a screen direction, the load,
// fire-mode and reload buttons, each handing the part back to the touch controller, at two frame
// steps; and providers that go with their gun.
#include <glm/geometric.hpp>

#include "GunFixture.h"
#include "game/gun/AutoInteractionProviders.h"
#include "game/interaction/AngularInteractionDetector.h"

namespace gun_test {
namespace manual_test {

using SMode = SafetySwitch::SafetyMode;

class Buttons : public GunFixture, public ::testing::WithParamInterface<float> {
protected:
    // The test parameter is the length of a frame in seconds, so each test below runs once at 1/30
    // and once at 1/60.
    Buttons() : GunFixture(GetParam()) {}
    // Scripted pointers are found by the name of their object, so this is true while at least one
    // is left in the world, whichever part it drives.
    bool ProvidersLeft() { return World().FindObject("AutoInteractionProvider") != nullptr; }
};

TEST_P(Buttons, FireCirclesThePivotUntilTheTriggerFiresAndHoldsItUntilTheTaskEnds) {
    Rack();
    selector->SetSafetyMode(SMode::CONTINUES);
    GunSettings::unlimitedAmmo = true;
    Task task;
    gun->FireManually(&task);
    // No frame has run since the button was pressed, so the trigger must get its scripted pointer
    // within the call itself.
    auto* provider = dynamic_cast<Gun::AutoInteractionProviderForFire*>(trigger->interactionProvider());
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(trigger->mousePointerProvider(), provider) << "the trigger measures the scripted pointer";
    EXPECT_EQ(gun->CurrentMode(), GunMode::READING_FOR_SHOOTING);
    int drags = 0;
    // The starting values lie far outside the expected radius on both sides. The first drag
    // replaces both, and if no drag came the two checks against 100 would fail.
    float farthest = 0.0f, nearest = 1e9f;
    provider->OnDrag.Add([&](glm::vec2) {
        ++drags;
        const float r = glm::distance(provider->mousePosition(), provider->pivot());
        farthest = std::max(farthest, r);
        nearest = std::min(nearest, r);
    });
    ASSERT_TRUE(RunUntil([&] { return trigger->TriggerActivated(); }));
    const int dragsWhenFired = drags;
    EXPECT_GT(provider->mousePosition().x, provider->pivot().x) << "from below the pivot it moves right first";
    // The wait is given in seconds and turned into frames, so the trigger is held equally long at
    // both frame steps and continuous fire has time for a second shot.
    Frames(FramesFor(1.0f));
    EXPECT_EQ(drags, dragsWhenFired) << "the pull ends in the frame the trigger fires";
    EXPECT_NEAR(nearest, 100.0f, 1e-3f);
    EXPECT_NEAR(farthest, 100.0f, 1e-3f);
    EXPECT_GE(events.Count("shot"), 2) << "held past its firing point: continuous fire";
    EXPECT_EQ(gun->CurrentMode(), GunMode::SHOOTING);

    // Completing the task stands for letting go of the button; until then the trigger stays held.
    task.Complete();
    ASSERT_TRUE(RunUntil([&] { return gun->CurrentMode() == GunMode::NONE; }));
    EXPECT_EQ(trigger->interactionProvider(), input);
    // The trigger has two links to the scripted pointer, who drives it and whose position it
    // measures, and both must be put back for a finger to work it again.
    EXPECT_EQ(trigger->mousePointerProvider(), &AngularInteractionDetector::DEFAULT_MOUSE_POINTER_PROVIDER);
    Frames(1);
    EXPECT_FALSE(ProvidersLeft());
    // The setting is static and would otherwise carry over into the tests that follow.
    GunSettings::unlimitedAmmo = false;
}

// Released before the firing point: the pull stops with the release and nothing is left running.
TEST_P(Buttons, AQuickTapOfFireLeavesNothingRunning) {
    Rack();
    Task task;
    gun->FireManually(&task);
    auto* provider = dynamic_cast<Gun::AutoInteractionProviderForFire*>(trigger->interactionProvider());
    ASSERT_NE(provider, nullptr);
    int drags = 0;
    provider->OnDrag.Add([&](glm::vec2) { ++drags; });
    Frames(1);
    ASSERT_FALSE(trigger->TriggerActivated());
    task.Complete();
    // The count is taken after the release, so that a drag made during the release itself would
    // not matter, only one made in a later frame.
    const int atRelease = drags;
    ASSERT_TRUE(RunUntil([&] { return gun->CurrentMode() == GunMode::NONE; }));
    EXPECT_EQ(drags, atRelease);
    EXPECT_EQ(events.Count("shot"), 0);
    EXPECT_EQ(trigger->interactionProvider(), input);
    Frames(1);
    EXPECT_FALSE(ProvidersLeft());
    // The round racked in at the start is still in the chamber, which shows that the trigger did
    // not fire.
    EXPECT_TRUE(bolt->loaded());
}

TEST_P(Buttons, LoadRacksTheBoltOnceAndHandsItBack) {
    int grabs = 0, letGoes = 0;
    bolt->OnInteractionStart.Add([&](IInteractable*) { ++grabs; });
    bolt->OnInteractionEnd.Add([&](IInteractable*) { ++letGoes; });
    ASSERT_TRUE(gun->CanLoad() == false) << "the selector starts at LOCK";
    selector->SetSafetyMode(SMode::SINGLE);
    ASSERT_TRUE(gun->CanLoad());
    gun->LoadManually();
    EXPECT_EQ(gun->CurrentMode(), GunMode::LOADING);
    EXPECT_FALSE(trigger->enableInteraction());
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    EXPECT_TRUE(bolt->loaded());
    EXPECT_EQ(supply->currentBullets(), 29);
    // The scripted finger raises the same start and end events as a touch, so a second rack or a
    // missing release would show in these two counts.
    EXPECT_EQ(grabs, 1);
    EXPECT_EQ(letGoes, 1);
    EXPECT_EQ(bolt->interactionProvider(), input);
    EXPECT_TRUE(trigger->enableInteraction());
    Frames(1);
    EXPECT_FALSE(ProvidersLeft());
}

TEST_P(Buttons, FireModeMovesTheSelectorOnePositionPerPress) {
    // The selector starts at LOCK, so three presses go once round and end where they began.
    for (const SMode expected : {SMode::CONTINUES, SMode::SINGLE, SMode::LOCK}) {
        events.Clear();
        gun->SwitchFireModeManually();
        EXPECT_EQ(selector->interactionProvider(), input);
        ASSERT_TRUE(RunUntil([&] { return selector->safetyMode() == expected; }));
        // Half a second more is allowed after the expected position is reached, so that a press
        // which carried on to the next one would be caught.
        Frames(FramesFor(0.5f));
        EXPECT_EQ(selector->safetyMode(), expected);
        EXPECT_EQ(events.lines, (std::vector<std::string>{"mode SAFETY_SWITCHING", "mode NONE"}));
    }
    Frames(1);
    EXPECT_FALSE(ProvidersLeft());
}

TEST_P(Buttons, ReloadDropsTheMagazineAndBringsItBackFull) {
    Rack();
    // A count far below full makes the 30 at the end proof of a refill.
    supply->SetCurrentBullets(3);
    events.Clear();
    gun->ReloadManually();
    EXPECT_EQ(gun->CurrentMode(), GunMode::RELOADING);
    // The wait is for the last line of the expected log. Waiting for the mode to return to NONE
    // would stop one event too early, since the finish is reported after it.
    ASSERT_TRUE(RunUntil([&] { return events.Count("reload finish") == 1; }));
    EXPECT_EQ(supply->currentBullets(), 30);
    EXPECT_EQ(gun->CurrentMode(), GunMode::NONE);
    auto* magazineHolder = static_cast<MagazineHolder*>(holder);
    EXPECT_EQ(magazineHolder->currentState(), MagazineHolder::State::NONE);
    EXPECT_EQ(events.lines, (std::vector<std::string>{"mode RELOADING", "magazine out", "magazine in", "reload start",
                                                      "mode NONE", "reload finish"}));
    EXPECT_EQ(magazineHolder->interactionProvider(), input);
    EXPECT_TRUE(magazineHolder->enableInteraction());
    Frames(1);
    EXPECT_FALSE(ProvidersLeft());
}

TEST_P(Buttons, ProvidersGoWithTheirGun) {
    Rack();
    Task task;
    gun->FireManually(&task);
    ASSERT_TRUE(RunUntil([&] { return trigger->TriggerActivated(); }));
    // The trigger is still held here, so two scripted fingers are at work on one gun when it is
    // destroyed.
    gun->ReloadManually(); // the magazine drawn out by a second scripted finger
    World().DestroyNow(*root);
    Frames(2);
    EXPECT_FALSE(ProvidersLeft());
    // The task belongs to the test and outlives the gun, so whatever the gun attached to it must
    // cope with the gun being gone.
    task.Complete(); // the gun is gone: nothing answers
    Frames(2);
}

INSTANTIATE_TEST_SUITE_P(FrameSteps, Buttons, ::testing::Values(1.0f / 30.0f, 1.0f / 60.0f));

// A sliding trigger pulled along its line by the fire button, and one whose line points at the
// camera, which the fire button cannot move.
struct SlideCase {
    glm::vec3 pulled; // the pulled point in gun space (the rest point is at (0, -0.02, 0.04))
    bool fires;
};

class SlidingFire : public GunFixture, public ::testing::WithParamInterface<std::tuple<float, SlideCase>> {
protected:
    SlidingFire() : GunFixture(std::get<0>(GetParam())) {
        // These flags are set after the base constructor has run, and Configure below is virtual,
        // so the gun has to be built later than construction for either to take effect.
        slidingTrigger = true;
        withSelector = false;
    }
    void Configure() override { model->FindChild("Trig_Max")->GetTransform().SetLocalPosition(std::get<1>(GetParam()).pulled); }
};

TEST_P(SlidingFire, PullsAlongTheScreenOnly) {
    const SlideCase c = std::get<1>(GetParam());
    Rack();
    Task task;
    gun->FireManually(&task);
    // The result is ignored on purpose: in the second case the trigger never fires, so the wait
    // runs to its limit and the next line decides.
    RunUntil([&] { return trigger->TriggerActivated(); }, 2.0f);
    EXPECT_EQ(trigger->TriggerActivated(), c.fires);
    EXPECT_EQ(events.Count("shot"), c.fires ? 1 : 0);
    if (!c.fires) {
        EXPECT_EQ(trigger->NormalizedTrigger(), 0.0f) << "no movement on the screen";
    }
    task.Complete();
    ASSERT_TRUE(RunUntil([&] { return gun->CurrentMode() == GunMode::NONE; }));
    EXPECT_EQ(trigger->interactionProvider(), input);
}

// Both cases pull the trigger by 8 mm and differ in direction only: the first goes from z 0.04 to
// 0.032, the second from x 0 to -0.008. With two frame steps that makes four runs.
INSTANTIATE_TEST_SUITE_P(Cases, SlidingFire,
                         ::testing::Combine(::testing::Values(1.0f / 30.0f, 1.0f / 60.0f),
                                            ::testing::Values(SlideCase{{0, -0.02f, 0.032f}, true},
                                                              SlideCase{{-0.008f, -0.02f, 0.04f}, false})));

TEST_F(GunFixture, WithoutASelectorTheFireModeButtonDoesNothing) {
    // A gun of this fixture without its selector.
    gun->SetSafetySwitchDetails(nullptr, GunNonSafetyType::SINGLE);
    EXPECT_FALSE(gun->CanSwitch());
    gun->SwitchFireModeManually();
    EXPECT_EQ(gun->CurrentMode(), GunMode::NONE);
    // This is checked without running a frame, so a provider that was made and left for later
    // removal would still be found.
    EXPECT_EQ(World().FindObject("AutoInteractionProvider"), nullptr);
}

} // namespace manual_test
} // namespace gun_test
