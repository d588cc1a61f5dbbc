// Scenario: the carbine on the bench, worked by a scripted finger as a player would: racking
// the bolt, single and continuous fire, the safe selector, the magazine out and in by hand,
// the reload sequence and the tilt of the gun while the bolt is racked.
#include <algorithm>

#include "BenchFixture.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentAudioBackend.h"
#include "game/foundation/Rotations.h"

namespace gun_test {
namespace {

// Plays a whole gun through a scripted finger: a test presses a part, moves it through world
// space, lifts, then runs frames until the gun's mode or the part's state settles. What happened
// is read back from three places, the event log, the silent audio backend's list of plays and the
// parts themselves. The log keeps growing from the start of a test, so most scenarios clear it
// once their setup is done and compare only what follows.
class BenchScenario : public BenchFixture {
protected:
    // Counts over the whole list of plays, which no test here resets, so a test that may have
    // earlier plays takes the count first and checks for the difference.
    int Plays(const std::string& clip) {
        int n = 0;
        for (const auto& p : engine::AudioSystem::Of(World()).Silent()->Plays()) n += p.clip == clip ? 1 : 0;
        return n;
    }
    int Frame() { return static_cast<int>(World().GetTime().frameCount); }
};

// Rounds() leaves out the chambered cartridge: 30 becomes 29 on the first rack although no round
// has left the gun.
TEST_F(BenchScenario, RackingTheBoltChambersACartridgeFromTheMagazine) {
    ASSERT_EQ(Rounds(), 30);
    ASSERT_FALSE(Bolt().loaded());
    EXPECT_TRUE(Bolt().Validate().empty()) << "the carbine keeps the bolt's designer rules";

    // An empty chamber: past the exit point the bolt feeds at once, nothing is thrown.
    RackBolt();
    EXPECT_TRUE(Bolt().loaded());
    EXPECT_EQ(Rounds(), 29);
    EXPECT_EQ(events.lines, (std::vector<std::string>{"mode LOADING", "chambered", "mode NONE"}));
    EXPECT_EQ(Plays("bolt_pull_small"), 1) << "the pull clicks once at the rear end";

    // Racking a loaded gun throws the live round out and chambers the next.
    events.Clear();
    // The live round thrown out does not go back to the magazine, so this rack costs one more: 29
    // to 28.
    RackBolt();
    EXPECT_TRUE(Bolt().loaded());
    EXPECT_EQ(Rounds(), 28);
    EXPECT_EQ(events.lines, (std::vector<std::string>{"mode LOADING", "thrown round", "chambered", "mode NONE"}));
    EXPECT_FLOAT_EQ(Bolt().normalized(), 0.0f);
}

// The gun's mode decides which parts answer the finger. Holding the bolt means LOADING, and
// lifting the finger does not end that mode; the parts come back only when the bolt has run home.
TEST_F(BenchScenario, GrabbingTheBoltDisablesTheOtherPartsUntilItRests) {
    Down(*Bolt().touchableGO());
    EXPECT_EQ(gun->CurrentMode(), GunMode::LOADING);
    EXPECT_FALSE(Trigger().enableInteraction());
    EXPECT_FALSE(Selector().enableInteraction());
    EXPECT_FALSE(Holder().enableInteraction());
    EXPECT_TRUE(Bolt().enableInteraction());
    MoveWorld(Bolt().boltHandlePosition(), Bolt().maxPosition(), 3);
    Up();
    EXPECT_FALSE(Trigger().enableInteraction()) << "the bolt is still running home";
    ASSERT_TRUE(RunUntil([&] { return gun->CurrentMode() == GunMode::NONE; }));
    EXPECT_TRUE(Trigger().enableInteraction());
    EXPECT_TRUE(Selector().enableInteraction());
    EXPECT_TRUE(Holder().enableInteraction());
}

TEST_F(BenchScenario, SingleFireShootsOncePerPullHoweverLongItIsHeld) {
    // The lever must be changed before the tap, because with the fixture's own lever one tap leads
    // to CONTINUES instead of SINGLE.
    Selector().SetSwitchType(SafetySwitch::SwitchType::SINGLE); // a safe/single lever
    RackBolt();
    TapSelector();
    ASSERT_EQ(Selector().safetyMode(), SafetySwitch::SafetyMode::SINGLE);
    events.Clear();

    PullTrigger();
    EXPECT_EQ(gun->CurrentMode(), GunMode::SHOOTING);
    Frames(90); // held for three seconds
    EXPECT_EQ(events.Count("shot"), 1);
    EXPECT_EQ(events.Count("thrown case"), 1);
    EXPECT_TRUE(Bolt().loaded()) << "the bolt cycled and chambered the next cartridge";
    // Racking left 29 in the magazine, and the cycle after the shot took one more for the chamber.
    EXPECT_EQ(Rounds(), 28);
    ReleaseTrigger();

    PullTrigger();
    Frames(30);
    EXPECT_EQ(events.Count("shot"), 2) << "the second pull past the firing point fires the second shot";
    ReleaseTrigger();
    EXPECT_EQ(Rounds(), 27);
}

// Thirty shots are the one cartridge chambered by hand plus the 29 left in the magazine. Only 29
// "chambered" lines follow, since the first was logged before the log was cleared.
TEST_F(BenchScenario, ContinuousFireEmptiesTheMagazineAndStopsWhenTheBoltIsNotLoaded) {
    RackBolt();
    TapSelector();
    ASSERT_EQ(Selector().safetyMode(), SafetySwitch::SafetyMode::CONTINUES);
    events.Clear();

    PullTrigger();
    ASSERT_TRUE(RunUntil([&] { return Bolt().currentState() == BoltCarrier::State::RETURN_LOCKED; }, 600));
    // The trigger is still held here, so these frames would show a shot fired from the empty,
    // held-open gun.
    Frames(30);
    EXPECT_EQ(events.Count("shot"), 30);
    EXPECT_EQ(events.Count("thrown case"), 30) << "a case is thrown at each shot";
    EXPECT_EQ(events.Count("chambered"), 29);
    EXPECT_EQ(Rounds(), 0);
    EXPECT_FALSE(Bolt().loaded());
    EXPECT_TRUE(Bolt().returnLocked()) << "an empty magazine holds the bolt open";
    EXPECT_EQ(gun->CurrentMode(), GunMode::SHOOTING) << "the gun stays SHOOTING until the trigger falls back";
    EXPECT_FALSE(Mag().DummyBullet()->ActiveSelf()) << "the cartridge at the lips is gone";
    // Every shot follows the chambering of its cartridge; shots alternate with throws.
    std::vector<std::string> cycle;
    for (const auto& l : events.lines)
        if (l == "shot" || l == "thrown case") cycle.push_back(l);
    // Even places must hold shots and odd ones throws. Together with the two counts of 30 this
    // pairs each shot with its own case.
    for (std::size_t i = 0; i < cycle.size(); ++i) EXPECT_EQ(cycle[i], i % 2 == 0 ? "shot" : "thrown case") << i;

    ReleaseTrigger();
    EXPECT_EQ(gun->CurrentMode(), GunMode::NONE);
}

TEST_F(BenchScenario, TheSafeSelectorClicksButNeverFires) {
    RackBolt();
    ASSERT_EQ(Selector().safetyMode(), SafetySwitch::SafetyMode::LOCK);
    EXPECT_FALSE(gun->CanShoot());
    events.Clear();
    const int clicks = Plays("trigger_back");

    PullTrigger();
    Frames(10);
    ReleaseTrigger();
    // The trigger walks through the same modes with the selector on LOCK, SHOOTING included, so
    // the mode alone does not tell that a shot was fired; the absent "shot" line does.
    EXPECT_EQ(events.lines, (std::vector<std::string>{"mode READING_FOR_SHOOTING", "mode SHOOTING",
                                                      "mode READING_FOR_SHOOTING", "mode NONE"}));
    EXPECT_EQ(Plays("trigger_back"), clicks + 1);
    EXPECT_TRUE(Bolt().loaded());
    EXPECT_EQ(Rounds(), 29);
}

TEST_F(BenchScenario, SelectorTapSwitchesAndTheGunIsIdleAtOnce) {
    const int clicks = Plays("selector_click");
    // Both mode changes happen inside this one press, while the stored safety mode changes only
    // some frames later. Code that waits for mode NONE has therefore not yet waited for the new
    // setting.
    Down(*Selector().touchableGO());
    EXPECT_EQ(gun->CurrentMode(), GunMode::NONE) << "the tap ends inside the drag start";
    EXPECT_EQ(Selector().safetyMode(), SafetySwitch::SafetyMode::LOCK) << "stored only when the turn ends";
    Up();
    ASSERT_TRUE(RunUntil([&] { return Selector().safetyMode() == SafetySwitch::SafetyMode::CONTINUES; }, 30));
    EXPECT_EQ(events.lines, (std::vector<std::string>{"mode SAFETY_SWITCHING", "mode NONE"}));
    EXPECT_EQ(Plays("selector_click"), clicks + 1);
    TapSelector();
    EXPECT_EQ(Selector().safetyMode(), SafetySwitch::SafetyMode::LOCK) << "a safe/continuous lever alternates";
}

TEST_F(BenchScenario, MagazineLetGoBeforeItsDropPointSlidesBackIn) {
    MagazineHolder& holder = Holder();
    engine::Transform& handle = *holder.magazineHandleRef();
    const glm::vec3 seat = handle.Position();
    Down(*holder.touchableGO());
    EXPECT_EQ(gun->CurrentMode(), GunMode::RELOADING);
    EXPECT_FALSE(Bolt().enableInteraction());
    // A path of 0.03 stays short of the drop point; the check below asks for only 0.02 of it,
    // leaving room for how closely the handle follows the finger.
    MoveWorld(seat, seat + glm::vec3(0, -0.03f, 0), 3);
    EXPECT_LT(handle.Position().y, seat.y - 0.02f) << "the magazine follows the finger down its path";
    EXPECT_FALSE(holder.ableToDropMagazine());
    Up();
    ASSERT_TRUE(RunUntil([&] { return gun->CurrentMode() == GunMode::NONE; }));
    EXPECT_LT(glm::distance(handle.Position(), seat), 0.004f);
    EXPECT_EQ(holder.currentState(), MagazineHolder::State::NONE);
    // Neither line may appear: a magazine that slides back was never out, so the count stays at 30
    // and no reload starts.
    EXPECT_EQ(events.Count("magazine out"), 0);
    EXPECT_EQ(events.Count("reload start"), 0);
    EXPECT_EQ(Rounds(), 30);
    EXPECT_TRUE(Bolt().enableInteraction());
}

TEST_F(BenchScenario, MagazinePulledPastItsDropPointFallsAndTheReloadRuns) {
    // Empty the gun first: fire everything, so the reload has something to refill.
    RackBolt();
    TapSelector();
    PullTrigger();
    ASSERT_TRUE(RunUntil([&] { return Bolt().currentState() == BoltCarrier::State::RETURN_LOCKED; }, 600));
    ReleaseTrigger();
    ASSERT_EQ(Rounds(), 0);
    // Cleared after the trigger is released, so that the mode changes of the shooting do not mix
    // with the exact list expected from the reload.
    events.Clear();

    MagazineHolder& holder = Holder();
    Magazine& mag = Mag();
    const glm::vec3 seat = holder.magazineHandleRef()->Position();
    Down(*holder.touchableGO());
    // Far enough to pass the drop point, yet the magazine falls only when the finger lifts.
    MoveWorld(seat, seat + glm::vec3(0, -0.2f, 0), 4);
    EXPECT_TRUE(holder.ableToDropMagazine());
    Up();
    EXPECT_EQ(holder.currentState(), MagazineHolder::State::AUTO_MOVING);
    EXPECT_EQ(mag.Owner().Parent(), nullptr) << "the dropped magazine flies loose";
    ASSERT_TRUE(RunUntil([&] { return gun->CurrentMode() == GunMode::NONE; }, 300));

    // The gun goes back to NONE before "reload finish" is logged, but both are there by the time
    // the wait above sees the mode.
    EXPECT_EQ(events.lines, (std::vector<std::string>{"mode RELOADING", "magazine out", "magazine in", "reload start",
                                                      "mode NONE", "reload finish"}));
    EXPECT_EQ(Rounds(), 30);
    EXPECT_TRUE(mag.DummyBullet()->ActiveSelf());
    EXPECT_EQ(mag.Owner().Parent(), &holder.magazineHandleRef()->Owner()) << "back on the handle";
    EXPECT_LT(glm::distance(holder.magazineHandleRef()->Position(), seat), 0.001f) << "the reload clip seats it";
    EXPECT_EQ(Plays("mag_drop"), 1);
    EXPECT_EQ(Plays("mag_in"), 1);
    EXPECT_EQ(Bolt().bulletProvider(), holder.bulletProvider()) << "the bolt feeds from the magazine again";

    // The bolt is still held open: racking it chambers from the new magazine.
    RackBolt();
    EXPECT_TRUE(Bolt().loaded());
    EXPECT_EQ(Rounds(), 29);
    // The magazine answers the finger again once the reload is over.
    Down(*holder.touchableGO());
    EXPECT_EQ(gun->CurrentMode(), GunMode::RELOADING);
    Up();
    ASSERT_TRUE(RunUntil([&] { return gun->CurrentMode() == GunMode::NONE; }));
}

TEST_F(BenchScenario, TheGunTiltsWhileTheBoltIsRackedAndSettlesBack) {
    engine::Transform& root = gun->GetTransform();
    // The rest pose comes from the gun's own details, so the test still holds if the designer
    // turns the gun differently.
    const glm::quat rest = engine::EulerToQuat(gun->MBoltCarrierDetails().startRotation);
    ASSERT_LT(AngleBetween(root.Rotation(), rest), 0.01f);

    Down(*Bolt().touchableGO());
    const glm::vec3 from = Bolt().boltHandlePosition();
    MoveWorld(from, Bolt().maxPosition(), 6);
    const float pulled = gun->TiltOf(root.Rotation());
    EXPECT_GT(pulled, 0.9f) << "fully back, the gun leans over to show the port";
    Up();
    float last = pulled;
    bool fell = false;
    // Watches the tilt frame by frame, since a check at the end alone would miss a gun that swings
    // back up on the way. It stops early once the tilt is nearly gone.
    for (int i = 0; i < 60 && gun->TiltOf(root.Rotation()) > 0.001f; ++i) {
        Frames(1);
        const float now = gun->TiltOf(root.Rotation());
        EXPECT_LE(now, last + 1e-4f) << "frame " << i;
        // A gun frozen in its tilt would also pass the check above, so at least one real decrease
        // is recorded.
        fell = fell || now < last;
        last = now;
    }
    EXPECT_TRUE(fell);
    // The tilt is a single number; this compares the full rotation with the rest pose.
    ASSERT_TRUE(RunUntil([&] { return AngleBetween(root.Rotation(), rest) < 0.1f; }, 60));
    Frames(10);
    EXPECT_LT(AngleBetween(root.Rotation(), rest), 0.1f) << "and stays at rest";
}

} // namespace
} // namespace gun_test
