// The gun core on the bench's carbine: the recoil overlap, the simulation buttons'
// conditions, subscriptions across enable and disable, interaction off, the tilt without a
// tilt, one tilt routine at a time, the silencer and smoke settings, and a gun that cannot
// initialise.
#include <cmath>

#include "BenchFixture.h"
#include "engine/anim/Animation.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/Log.h"
#include "game/foundation/LateCall.h"
#include "game/foundation/Rotations.h"
#include "game/foundation/TransformCoroutine.h"
#include "game/interaction/AngularInteractionDetector.h"
#include "game/interaction/InputController.h"

namespace gun_test {
namespace {

using SMode = SafetySwitch::SafetyMode;

// Shared access to the carbine's recoil clip and to the sounds played. Both helpers look things up
// afresh on each call, so a test can compare values before and after a shot without keeping
// references.
class GunTest : public BenchFixture {
protected:
    engine::Animation& Player() { return *gun->MAnimation(); }
    engine::AnimationState& Recoil() { return *Player().GetState("CarbineRecoil"); }
    // Counts by exact clip name over everything the silent backend has recorded. The result is a
    // running total, so a test that fires twice expects the sum of both shots.
    int Plays(const std::string& clip) {
        int n = 0;
        for (const auto& p : engine::AudioSystem::Of(World()).Silent()->Plays()) n += p.clip == clip ? 1 : 0;
        return n;
    }
};

struct OverlapCase {
    // When this is false the clip is left stopped, and the time in `before` only shows up in the
    // failure message.
    bool playing;
    float before, after; // recoil clip time before and right after the shot
};

class RecoilOverlap : public GunTest, public ::testing::WithParamInterface<OverlapCase> {};

// Rising (0, 0.06), lowering (0.06, 0.2): a shot while the gun sinks restarts the rise from
// the height it has reached.
TEST_P(RecoilOverlap, AShotWhileTheGunSinksRestartsTheRiseFromTheMirroredTime) {
    const OverlapCase c = GetParam();
    // The shot needs a round in the chamber. Without racking first, ShootContinues would have
    // nothing to fire and the clip would not start.
    RackBolt();
    if (c.playing) {
        ASSERT_TRUE(Player().Play("CarbineRecoil"));
        // The time is set after Play, so the shot meets a clip that is already running at the
        // moment under test.
        Recoil().SetTime(c.before);
    }
    gun->ShootContinues();
    EXPECT_EQ(events.Count("shot"), 1);
    EXPECT_TRUE(Player().IsPlaying("CarbineRecoil"));
    EXPECT_NEAR(Recoil().Time(), c.after, 1e-5f) << (c.playing ? "playing at " : "stopped, at ") << c.before;
}

// The sinking lasts 0.14 s and the rise 0.06 s, so the expected time is the part of the sinking
// still left, scaled to the rise. At 0.13 that is (0.2 - 0.13) / 0.14 = 0.5, and 0.5 * 0.06 =
// 0.03. At 0.2 nothing is left, which gives 0. At 0.06 the mirrored time and the unchanged time
// are the same, so there is no jump where the two phases meet.
INSTANTIATE_TEST_SUITE_P(Cases, RecoilOverlap,
                         ::testing::Values(OverlapCase{true, 0.13f, 0.03f},  // half way down: half way up
                                           OverlapCase{true, 0.2f, 0.0f},    // at the end of the sinking
                                           OverlapCase{true, 0.06f, 0.06f},  // not past the lowering start
                                           OverlapCase{true, 0.03f, 0.03f},  // still rising: goes on
                                           OverlapCase{false, 0.0f, 0.0f})); // clip over: from the start

// One state of the gun and the four answers expected from it. `rack` decides whether there is a
// round in the chamber.
struct ConditionCase {
    GunMode mode;
    SMode selector;
    bool rack;
    bool canShoot, canLoad, canSwitch, canReload;
};

class Conditions : public GunTest, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(Conditions, OfTheSimulationButtons) {
    const ConditionCase c = GetParam();
    // Racking comes before SetCurrentMode because handling the bolt changes the mode itself: a
    // grab puts the gun in LOADING and the end of the movement brings back NONE. Done later, it
    // would overwrite the mode under test.
    if (c.rack) RackBolt();
    Selector().SetSafetyMode(c.selector);
    gun->SetCurrentMode(c.mode);
    EXPECT_EQ(gun->CanShoot(), c.canShoot);
    EXPECT_EQ(gun->CanLoad(), c.canLoad);
    EXPECT_EQ(gun->CanSwitch(), c.canSwitch);
    EXPECT_EQ(gun->CanReload(), c.canReload);
}

// The rows change one thing at a time. The lock takes away shooting and loading but leaves
// switching and reloading, an empty chamber takes away shooting alone, and the two busy modes
// refuse all four whatever the chamber and selector say.
INSTANTIATE_TEST_SUITE_P(
    Cases, Conditions,
    ::testing::Values(ConditionCase{GunMode::NONE, SMode::CONTINUES, true, true, true, true, true},
                      ConditionCase{GunMode::NONE, SMode::SINGLE, true, true, true, true, true},
                      ConditionCase{GunMode::NONE, SMode::LOCK, true, false, false, true, true},
                      ConditionCase{GunMode::NONE, SMode::CONTINUES, false, false, true, true, true},
                      ConditionCase{GunMode::LOADING, SMode::CONTINUES, true, false, false, false, false},
                      ConditionCase{GunMode::RELOADING, SMode::CONTINUES, true, false, false, false, false}));

TEST_F(GunTest, EnablingTwiceLeavesOneSubscriptionToEachBoltEvent) {
    // The counts are taken as a baseline while the gun is enabled, and later checks are relative
    // to them, so listeners other than the gun do not matter.
    const std::size_t moved = Bolt().OnBoltHandleMoved.ListenerCount();
    const std::size_t start = Bolt().OnBoltMoveStart.ListenerCount();
    const std::size_t end = Bolt().OnBoltMoveEnd.ListenerCount();
    const std::size_t grabs = gun->intractableGroup().OnInteractionStart.ListenerCount();
    gun->SetEnabled(false);
    EXPECT_EQ(Bolt().OnBoltHandleMoved.ListenerCount(), moved - 1);
    EXPECT_EQ(gun->intractableGroup().OnInteractionStart.ListenerCount(), grabs - 1);
    // Two more enables with a disable between them. A subscription that was added again without
    // having been removed would leave the counts above the baseline.
    gun->SetEnabled(true);
    gun->SetEnabled(false);
    gun->SetEnabled(true);
    EXPECT_EQ(Bolt().OnBoltHandleMoved.ListenerCount(), moved);
    EXPECT_EQ(Bolt().OnBoltMoveStart.ListenerCount(), start);
    EXPECT_EQ(Bolt().OnBoltMoveEnd.ListenerCount(), end);
    EXPECT_EQ(gun->intractableGroup().OnInteractionStart.ListenerCount(), grabs);
    // Compared with the count of the start event on purpose: grabs and releases are expected to
    // have the same number of listeners.
    EXPECT_EQ(gun->intractableGroup().OnInteractionEnd.ListenerCount(), grabs);
    // Every bolt movement still tilts the gun (once).
    RackBolt();
    EXPECT_TRUE(Bolt().loaded());
}

TEST_F(GunTest, WithInteractionOffEveryPartStaysDisabled) {
    gun->SetInteraction(false);
    for (IInteractable* part : gun->intractableGroup().Members()) EXPECT_FALSE(part->enableInteraction());
    // Leaving NONE and returning to it must not switch the parts back on, because interaction off
    // outranks the mode.
    gun->SetCurrentMode(GunMode::OTHER);
    gun->SetCurrentMode(GunMode::NONE);
    for (IInteractable* part : gun->intractableGroup().Members()) EXPECT_FALSE(part->enableInteraction());
    // With interaction on, this same touch would put the gun in LOADING.
    Down(*Bolt().touchableGO());
    EXPECT_EQ(gun->CurrentMode(), GunMode::NONE) << "a touch on a disabled part does nothing";
    // The pointer is lifted before interaction returns, so no touch is still held when the parts
    // come back on.
    Up();
    gun->SetInteraction(true);
    EXPECT_EQ(gun->intractableGroup().Count(), 4) << "trigger, bolt, selector and magazine";
    for (IInteractable* part : gun->intractableGroup().Members()) EXPECT_TRUE(part->enableInteraction());
}

TEST_F(GunTest, AGunWhoseRestAndTiltPosesAreEqualDoesNotTilt) {
    Gun::BoltCarrierDetails& d = gun->MBoltCarrierDetails();
    // `d` refers to the gun's own details, so this changes the gun under test. With equal poses
    // the span between them is zero, and a tilt computed by dividing by that span would be NaN;
    // the expected answer is 0.
    d.endRotation = d.startRotation;
    EXPECT_EQ(gun->TiltOf(gun->GetTransform().Rotation()), 0.0f);
    const glm::quat rest = gun->GetTransform().Rotation();
    RackBolt();
    const glm::quat now = gun->GetTransform().Rotation();
    EXPECT_FALSE(std::isnan(now.x) || std::isnan(now.w));
    EXPECT_LT(AngleBetween(now, rest), 0.01f);
}

TEST_F(GunTest, AQuickRerackReplacesTheSettlingRoutine) {
    // Counts the transform routines on the gun's own object. The vector is new on each call, so
    // earlier results are not counted again.
    auto runners = [&] {
        std::vector<TransformCoroutine*> found;
        gun->Owner().GetComponents(found);
        return found.size();
    };
    Down(*Bolt().touchableGO());
    MoveWorld(Bolt().boltHandlePosition(), Bolt().maxPosition(), 4);
    Up();
    ASSERT_TRUE(RunUntil([&] { return gun->CurrentMode() == GunMode::NONE; }));
    // The mode is back to NONE before the gun has finished settling. This check makes sure the
    // second grab really falls into that time; otherwise the counts below would prove nothing.
    ASSERT_GT(gun->TiltOf(gun->GetTransform().Rotation()), 0.03f) << "settling back";
    EXPECT_EQ(runners(), 1u);
    Down(*Bolt().touchableGO());
    MoveWorld(Bolt().boltHandlePosition(), Bolt().maxPosition(), 4);
    // At most one, since the grab may have stopped the settling routine without starting another.
    EXPECT_LE(runners(), 1u);
    Up();
    ASSERT_TRUE(RunUntil([&] { return gun->CurrentMode() == GunMode::NONE; }));
    EXPECT_LE(runners(), 1u) << "one tilt routine per gun";
    ASSERT_TRUE(RunUntil([&] { return gun->TiltOf(gun->GetTransform().Rotation()) < 0.01f; }, 60));
}

// A re-rack from rest while the gun still settles back from the last one: from the grab on, the
// gun's tilt is the smoother's, frame by frame, while the handle moves and while it is held still.
class RerackTilt : public BenchFixture, public ::testing::WithParamInterface<float> {
protected:
    // The parameter is the length of a frame in seconds and is handed to the bench.
    RerackTilt() : BenchFixture(GetParam()) {}
    // Turns a duration into frames, rounding up so that the run is never shorter than asked. With
    // frames of 1/30 s, 0.15 s is 4.5 frames and becomes 5.
    int FramesFor(float seconds) const { return static_cast<int>(std::ceil(seconds / GetParam())); }
};

TEST_P(RerackTilt, TheSettlingStopsAndTheSmootherAloneTiltsTheGun) {
    engine::Transform& root = gun->GetTransform();
    Gun::BoltCarrierDetails& d = gun->MBoltCarrierDetails();
    // Works out the rotation the smoother asks for at the moment of the call. The Euler angles are
    // mixed first and converted afterwards: 0 gives the rest pose and 1 the full tilt. It has to
    // be called again after each frame, as the smoother's result moves on.
    const auto smootherTilt = [&] {
        const float t = d.pullWithPushSmoother().resultNormalized();
        return engine::EulerToQuat(glm::mix(d.startRotation, d.endRotation, t));
    };
    // Pulled fully back, then pushed home in one stroke: the gun comes to rest leaning over.
    Down(*Bolt().touchableGO());
    MoveWorld(Bolt().boltHandlePosition(), Bolt().maxPosition(), FramesFor(0.15f));
    MoveWorld(Bolt().boltHandlePosition(), Bolt().minPosition());
    Up();
    ASSERT_TRUE(RunUntil([&] { return gun->CurrentMode() == GunMode::NONE; }, FramesFor(3.0f)));
    ASSERT_LT(Bolt().normalized(), 0.98f);
    // The gun must still lean clearly, or the settling routine and the smoother could not be told
    // apart in the checks that follow.
    ASSERT_GT(gun->TiltOf(root.Rotation()), 0.1f) << "settling back";

    Down(*Bolt().touchableGO());
    const float grabbedAt = gun->TiltOf(root.Rotation());
    // Checked before any pointer movement, so the smoother has to take over from the lean the gun
    // has at the grab, without a jump.
    EXPECT_LT(AngleBetween(root.Rotation(), smootherTilt()), 0.01f) << "right after the grab";
    const glm::vec3 half = Bolt().minPosition() + (Bolt().maxPosition() - Bolt().minPosition()) * 0.5f;
    const int moves = FramesFor(0.1f);
    // An equal share of the screen distance for each move, so that after the last one the pointer
    // has covered the way to the middle of the bolt's travel. The moves are made one by one to
    // allow a check after each.
    const glm::vec2 step = (ScreenOf(half) - ScreenOf(Bolt().boltHandlePosition())) / static_cast<float>(moves);
    for (int i = 0; i < moves; ++i) {
        Move(step);
        EXPECT_LT(AngleBetween(root.Rotation(), smootherTilt()), 0.01f) << "pulling, frame " << i;
    }
    const glm::quat held = root.Rotation();
    // The pointer stays down and still. A settling routine left running would turn the gun back
    // during these frames, even though the smoother has nothing new to follow.
    for (int i = 0; i < FramesFor(0.3f); ++i) {
        Frames(1);
        ASSERT_LT(AngleBetween(root.Rotation(), held), 0.01f) << "held still, frame " << i;
    }
    EXPECT_GE(gun->TiltOf(held), grabbedAt - 1e-4f) << "pulling never lowers the gun";
    Up();
    ASSERT_TRUE(RunUntil([&] { return gun->CurrentMode() == GunMode::NONE; }, FramesFor(3.0f)));
    ASSERT_TRUE(RunUntil([&] { return AngleBetween(root.Rotation(), engine::EulerToQuat(d.startRotation)) < 0.1f; },
                         FramesFor(3.0f)))
        << "and it settles back in the end";
}

// The same durations are run at 30, 60 and 240 frames per second, so a limit of 3 s becomes 90,
// 180 and 720 frames. A result that depended on the number of frames would show here.
INSTANTIATE_TEST_SUITE_P(FrameSteps, RerackTilt, ::testing::Values(1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 240.0f));

// A part destroyed in the middle of one of its animations stops it: what it moved stays where
// it was, and no runner is left behind on its object.
enum class MidMove { TriggerSpringingBack, SelectorTurning, MagazineSlidingHome, MagazineDropping };

class DestroyedMidMove : public BenchFixture, public ::testing::WithParamInterface<MidMove> {};

TEST_P(DestroyedMidMove, LeavesWhatItMovedWhereItWas) {
    engine::Component* part = nullptr;
    engine::Transform* moved = nullptr;
    // Read before any input, while the magazine is still seated, because the drag below starts
    // from this point.
    const glm::vec3 seat = Holder().magazineHandleRef()->Position();
    switch (GetParam()) {
    case MidMove::TriggerSpringingBack:
        // Pulling and then letting go leaves the spring-back under way, which is the state the
        // destruction has to interrupt.
        PullTrigger();
        Up();
        part = &Trigger();
        moved = Trigger().triggerTransformRef();
        break;
    case MidMove::SelectorTurning:
        Tap(*Selector().touchableGO());
        part = &Selector();
        moved = &Selector().GetTransform();
        break;
    case MidMove::MagazineSlidingHome:
    case MidMove::MagazineDropping: {
        // Let go short of the drop point it slides home; past it, it drops.
        const float pulled = GetParam() == MidMove::MagazineDropping ? 0.2f : 0.03f;
        Down(*Holder().touchableGO());
        MoveWorld(seat, seat + glm::vec3(0, -pulled, 0), 4);
        Up();
        part = &Holder();
        moved = Holder().magazineHandleRef();
        break;
    }
    }
    ASSERT_NE(moved, nullptr);
    // The object is fetched while the part still exists. Only the component is destroyed below, so
    // the object can still be searched for runners afterwards.
    engine::SceneObject& object = part->Owner();
    std::vector<TransformCoroutine*> runners;
    object.GetComponents(runners);
    // Without a runner at this point the part would already be at rest, and staying where it was
    // would prove nothing.
    ASSERT_FALSE(runners.empty()) << "the animation is under way";
    const glm::vec3 position = moved->LocalPosition();
    const glm::quat rotation = moved->LocalRotation();
    World().DestroyNow(*part);
    // These frames give a runner that survived the part the chance to move something.
    Frames(10);
    // The position must match exactly, since nothing may write to it any more. The rotation is
    // compared through an angle, which needs a small tolerance for rounding.
    EXPECT_EQ(moved->LocalPosition(), position);
    EXPECT_LT(AngleBetween(moved->LocalRotation(), rotation), 1e-4f);
    runners.clear();
    object.GetComponents(runners);
    EXPECT_TRUE(runners.empty());
}

std::string MidMoveName(const ::testing::TestParamInfo<MidMove>& info) {
    // Indexed by the enumerator's value, so the names must stay in the order of MidMove, and a new
    // enumerator needs its name at the same place. GoogleTest accepts only letters, digits and
    // underscores in these names.
    static const char* const names[] = {"TriggerSpringingBack", "SelectorTurning", "MagazineSlidingHome",
                                        "MagazineDropping"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Parts, DestroyedMidMove,
                         ::testing::Values(MidMove::TriggerSpringingBack, MidMove::SelectorTurning,
                                           MidMove::MagazineSlidingHome, MidMove::MagazineDropping),
                         MidMoveName);

// The gun destroyed while a part is held or a shot is under way: the parts go on working on
// their own and nothing calls into the gun or waits for it afterwards.
TEST_F(GunTest, AGunDestroyedInContinuousFireLeavesNothingWaitingForIt) {
    RackBolt();
    TapSelector();
    BoltCarrier& bolt = Bolt();
    // Taken while the gun is alive, since its object can no longer be reached through it after the
    // destruction.
    engine::SceneObject& object = gun->Owner();
    PullTrigger();
    // At least one shot must have been fired, so that the gun is destroyed in the middle of firing
    // and not before it.
    ASSERT_GE(events.Count("shot"), 1);
    World().DestroyNow(*gun);
    // Cleared so that no later step follows a pointer to the destroyed component.
    gun = nullptr;
    Up(); // the trigger springs back on its own
    // Long enough for the bolt to end its cycle and for a late call still waiting on the shot to
    // be noticed.
    Frames(60);
    std::vector<LateCall*> calls;
    object.GetComponents(calls);
    EXPECT_TRUE(calls.empty()) << "no wait for a shot of a gun that is gone";
    EXPECT_EQ(bolt.currentState(), BoltCarrier::State::NONE) << "the bolt finished its cycle";
}

TEST_F(GunTest, AGunDestroyedWhileTheBoltIsHeldLeavesTheBoltWorking) {
    BoltCarrier& bolt = Bolt();
    Down(*bolt.touchableGO());
    // Confirms that the gun had reacted to the grab, so it is destroyed while it takes part in the
    // loading.
    ASSERT_EQ(gun->CurrentMode(), GunMode::LOADING);
    MoveWorld(bolt.boltHandlePosition(), bolt.maxPosition(), 3);
    World().DestroyNow(*gun);
    gun = nullptr;
    Up();
    ASSERT_TRUE(RunUntil([&] { return bolt.currentState() == BoltCarrier::State::NONE; }));
    // The stroke ends with a round in the chamber, so feeding does not depend on the gun
    // component.
    EXPECT_TRUE(bolt.loaded());
}

TEST_F(GunTest, TheSilencerHidesTheFlashAndSwapsTheSoundAndSmokeFollowsItsSetting) {
    auto* flash = World().FindObject("Gun/Carbine/MuzzleFX/Flash")->GetComponent<engine::ParticleSystem>();
    auto* smoke = World().FindObject("Gun/Carbine/MuzzleFX/Smoke")->GetComponent<engine::ParticleSystem>();
    RackBolt();
    gun->ShootContinues();
    EXPECT_EQ(flash->PlayCount(), 1);
    EXPECT_EQ(smoke->PlayCount(), 1);
    EXPECT_EQ(Plays("shot_rifle"), 1);
    // The first shot empties the chamber. The second needs the bolt to have fed the next round, or
    // the missing flash and smoke would only mean that no shot was fired.
    ASSERT_TRUE(RunUntil([&] { return Bolt().loaded(); }));

    gun->SetIsSilencer(true);
    // This setting is shared by all guns, so it is put back right after the shot, before the
    // checks.
    GunSettings::smokeFx = false;
    gun->ShootContinues();
    GunSettings::smokeFx = true;
    // The play counts are totals, so a value still at 1 means the second shot added nothing.
    EXPECT_EQ(flash->PlayCount(), 1) << "no flash through a silencer";
    EXPECT_EQ(smoke->PlayCount(), 1) << "smoke off";
    EXPECT_EQ(Plays("shot_silenced"), 1);
    EXPECT_EQ(Plays("shot_rifle"), 1);
}

// The bolt is not racked here, so the chamber is empty. The gun still enters SHOOTING, and the
// trigger is held for ten frames in continuous fire to show that the click is not repeated.
TEST_F(GunTest, APullWithAnEmptyChamberClicksAndFiresNothing) {
    TapSelector(); // continuous
    PullTrigger();
    EXPECT_EQ(gun->CurrentMode(), GunMode::SHOOTING);
    Frames(10);
    EXPECT_EQ(events.Count("shot"), 0);
    EXPECT_EQ(Plays("trigger_back"), 1);
    ReleaseTrigger();
    EXPECT_EQ(Plays("trigger_release"), 1);
}

TEST_F(GunTest, AGunWithoutItsTriggerCannotInitialise) {
    engine::World& w = World();
    w.BeginConstruction();
    engine::SceneObject& o = w.CreateObject("Broken");
    // Added to a bare object, with none of the parts a gun is normally given.
    auto* broken = o.AddComponent<GunWithMagazine>();
    w.EndConstruction();
    std::vector<std::string> errors;
    // The sink keeps a reference to the local `errors`, so it has to be replaced before this test
    // returns. Each text is copied, because the view may not outlive the call.
    engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
        if (level == engine::LogLevel::Error) errors.emplace_back(text);
    });
    broken->Init();
    // The failed gun also goes through two ordinary frames, in which it must not log a second
    // error.
    Frames(2);
    engine::Log::SetSink({});
    EXPECT_FALSE(broken->Initialized());
    // An assertion and not an expectation, because the next line reads the first element.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Gun needs its _triggerHolder to initialise"), std::string::npos) << errors[0];
}

TEST_F(GunTest, ReadyToReloadStopsTheBoltFeedingUntilTheReloadEnds) {
    int starts = 0;
    gun->OnReloadStart.Add([&] { ++starts; });
    gun->ReadyToReload();
    EXPECT_EQ(starts, 1);
    // The reload works by taking the bolt's source of cartridges away, so the full stroke below
    // has nothing to draw from.
    EXPECT_EQ(Bolt().bulletProvider(), nullptr);
    Down(*Bolt().touchableGO());
    MoveWorld(Bolt().boltHandlePosition(), Bolt().maxPosition(), 3);
    Up();
    ASSERT_TRUE(RunUntil([&] { return gun->CurrentMode() == GunMode::NONE; }));
    EXPECT_FALSE(Bolt().loaded()) << "nothing to feed from during a reload";
    // The magazine keeps its 30 rounds: the stroke neither loaded a cartridge nor lost one.
    EXPECT_EQ(Rounds(), 30);
}

} // namespace
} // namespace gun_test

namespace gun_test {
namespace {

// The simulation panel's fire button turns a pointer counter-clockwise on the screen about the
// trigger's pivot, starting 100 pixels below it (three times 30 degrees per second). On this
// gun, as seen from the bench camera, that must pull the trigger through its firing point.
TEST_F(GunTest, AFireButtonPointerCirclingCounterClockwisePullsTheTrigger) {
    RackBolt();
    TapSelector();
    CircleFireButton();
    // Checked while the button is still held, since releasing it lets the trigger go.
    EXPECT_TRUE(Trigger().TriggerActivated()) << "the trigger turned towards its pulled angle";
    // One round only, although the selector was tapped over to continuous fire.
    EXPECT_EQ(events.Count("shot"), 1);
    ReleaseFireButton();
}

} // namespace
} // namespace gun_test
