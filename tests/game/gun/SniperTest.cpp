// The bolt-action rifle: the handle turns up before the bolt can be pulled and down before the
// gun is loaded, the bolt stays where it is let go, and the load button works it in four
// movements at two frame steps.
#include <tuple>

#include "GunFixture.h"
#include "game/gun/AutoInteractionProviders.h"
#include "game/gun/Sniper.h"
#include "game/gun/SniperBoltCarrier.h"

namespace gun_test {
namespace sniper_test {

using Lock = SniperBoltCarrier::HandleLockState;

// The handle turns about the bore from 10 (down) to 95 degrees (up): locked below 0.1 of the
// turn, unlocked above 0.9. A drag up the screen turns it up (750 degrees per metre).
class SniperGun : public GunFixture {
protected:
    explicit SniperGun(float step = 1.0f / 30.0f) : GunFixture(step) { withSelector = false; }
    Gun* AddGun(engine::SceneObject& o) override { return o.AddComponent<Sniper>(); }
    BoltCarrier* AddCarrier(engine::SceneObject& o) override { return o.AddComponent<SniperBoltCarrier>(); }
    void Configure() override {
        bolt->SetAutoLoadBullet(false);
        engine::SceneObject& reference = Point("TurnReference", carrierObject, {0, 0, 0});
        Carrier().SetHandleTurn(angles, {0.1f, 0.9f}, &reference.GetTransform(), TransformDirection::UP);
        Carrier().SetTurnSounds(Sound("UpSound", carrierObject, "bolt_up"), Sound("DownSound", carrierObject, "bolt_down"));
        carrierObject->FindChild("BoltHandle")->GetTransform().SetLocalEulerAngles({0, 0, angles.x});
        bolt->OnBoltMoveEnd.Add([this] { ++moveEnds; });
        bolt->OnInteractionStart.Add([this](IInteractable*) { ++grabs; });
        bolt->OnInteractionEnd.Add([this](IInteractable*) { ++letGoes; });
    }
    SniperBoltCarrier& Carrier() { return *static_cast<SniperBoltCarrier*>(bolt); }
    // Turns the handle by `degrees` (up: positive) with one drag movement.
    void Turn(float degrees) { DragWorld({0, degrees / 750.0f, 0}); }

    glm::vec2 angles{10.0f, 95.0f};
    int moveEnds = 0, grabs = 0, letGoes = 0;
};

struct ActionStep {
    enum Kind { PULL, TURN } kind;
    float amount;   // metres along the pull, or degrees up
    float travel;   // the bolt's travel fraction afterwards
    Lock lock;
    int ups, downs; // up and down sounds so far
};

TEST_F(SniperGun, TheHandleTurnsUpBeforeThePullAndOnlyWhileTheBoltIsClosed) {
    const ActionStep steps[] = {
        {ActionStep::PULL, 0.05f, 0.0f, Lock::LOCKED, 0, 0},     // turned down: a pull does nothing
        {ActionStep::TURN, 90.0f, 0.0f, Lock::UNLOCKED, 1, 0},   // up, to the stop at 95
        {ActionStep::PULL, 0.05f, 0.5f, Lock::UNLOCKED, 1, 0},   // now the bolt comes back
        {ActionStep::TURN, -90.0f, 0.5f, Lock::UNLOCKED, 1, 0},  // open: the handle cannot turn
        {ActionStep::PULL, -0.06f, 0.0f, Lock::UNLOCKED, 1, 0},  // pushed home
        {ActionStep::TURN, -90.0f, 0.0f, Lock::LOCKED, 1, 1},    // down, to the stop at 10
        {ActionStep::TURN, 40.0f, 0.0f, Lock::NONE, 1, 1},       // half way: neither
        {ActionStep::TURN, 60.0f, 0.0f, Lock::UNLOCKED, 2, 1},   // the up sound once per unlock
        {ActionStep::TURN, -100.0f, 0.0f, Lock::LOCKED, 2, 2},   // ... and the down sound once per lock
    };
    Grab(bolt->touchableGO());
    int i = 0;
    for (const ActionStep& s : steps) {
        if (s.kind == ActionStep::PULL)
            DragBolt(s.amount);
        else
            Turn(s.amount);
        EXPECT_NEAR(bolt->normalized(), s.travel, 2e-3f) << "step " << i;
        EXPECT_EQ(Carrier().handleLockState(), s.lock) << "step " << i;
        EXPECT_EQ(Plays("bolt_up"), s.ups) << "step " << i;
        EXPECT_EQ(Plays("bolt_down"), s.downs) << "step " << i;
        ++i;
    }
    EXPECT_EQ(events.Count("bolt up"), 2);
    EXPECT_EQ(events.Count("bolt down"), 2);
}

TEST_F(SniperGun, TheBoltStaysWhereItIsLetGo) {
    Grab(bolt->touchableGO());
    Turn(90.0f);
    DragBolt(0.05f);
    LetGo();
    EXPECT_EQ(bolt->currentState(), BoltCarrier::State::NONE);
    EXPECT_EQ(gun->CurrentMode(), GunMode::NONE);
    EXPECT_EQ(moveEnds, 1);
    EXPECT_EQ(letGoes, 0) << "a bolt action raises no interaction end";
    Frames(FramesFor(1.0f));
    EXPECT_NEAR(bolt->normalized(), 0.5f, 2e-3f) << "no return of its own";
}

TEST_F(SniperGun, ItIsLoadedOnlyWithTheHandleTurnedDown) {
    Grab(bolt->touchableGO());
    Turn(90.0f);
    DragBolt(0.1f); // past the exit: the empty chamber feeds at once
    DragBolt(-0.1f);
    LetGo();
    ASSERT_TRUE(bolt->lockedBullet()) << "chambered";
    EXPECT_FALSE(bolt->loaded()) << "the handle is still up";
    EXPECT_FALSE(gun->CanShoot());
    Grab(bolt->touchableGO());
    Turn(-90.0f);
    LetGo();
    EXPECT_TRUE(bolt->loaded());
    EXPECT_TRUE(gun->CanShoot());
}

// Let go while the thrown round's wait still holds the feed: the bolt comes to rest when the feed
// has ended, once, and the gun is idle again; a grab before that keeps it held.
class LetGoDuringAThrow : public SniperGun, public ::testing::WithParamInterface<std::tuple<float, bool>> {
protected:
    LetGoDuringAThrow() : SniperGun(std::get<0>(GetParam())) {}
};

TEST_P(LetGoDuringAThrow, ComesToRestWhenTheFeedEnds) {
    const bool regrab = std::get<1>(GetParam());
    Grab(bolt->touchableGO());
    Turn(90.0f);
    DragBolt(0.1f);
    DragBolt(-0.1f);
    Turn(-90.0f);
    LetGo();
    ASSERT_TRUE(bolt->loaded());
    moveEnds = 0;
    Grab(bolt->touchableGO());
    Turn(90.0f);
    DragBolt(0.1f); // throws the round: the feed waits 0.3 s
    ASSERT_TRUE(bolt->feedPending());
    LetGo();
    EXPECT_EQ(gun->CurrentMode(), GunMode::LOADING) << "not at rest while the feed is pending";
    if (regrab) Grab(bolt->touchableGO());
    Frames(FramesFor(0.5f));
    EXPECT_FALSE(bolt->feedPending());
    EXPECT_EQ(moveEnds, regrab ? 0 : 1);
    EXPECT_EQ(bolt->currentState(), regrab ? BoltCarrier::State::MOVING : BoltCarrier::State::NONE);
    EXPECT_EQ(gun->CurrentMode(), regrab ? GunMode::LOADING : GunMode::NONE);
    if (regrab) LetGo();
    ASSERT_TRUE(Idle());
    Grab(bolt->touchableGO());
    DragBolt(-0.1f);
    Turn(-90.0f);
    LetGo();
    EXPECT_TRUE(bolt->loaded()) << "the new round is chambered";
    EXPECT_EQ(supply->currentBullets(), 28);
}

INSTANTIATE_TEST_SUITE_P(Hands, LetGoDuringAThrow,
                         ::testing::Combine(::testing::Values(1.0f / 30.0f, 1.0f / 60.0f), ::testing::Bool()));

// Down at 95 and up at 10: the turn is clamped between the two whichever is larger.
class ReversedTurn : public SniperGun {
protected:
    ReversedTurn() { angles = {95.0f, 10.0f}; }
};

TEST_F(ReversedTurn, TurnsBetweenItsEnds) {
    Grab(bolt->touchableGO());
    Turn(30.0f);
    EXPECT_EQ(Carrier().handleLockState(), Lock::LOCKED) << "held at the down stop";
    EXPECT_NEAR(Carrier().normalizedOnHandleRotation(), 0.0f, 1e-6f);
    Turn(-100.0f);
    EXPECT_EQ(Carrier().handleLockState(), Lock::UNLOCKED);
    EXPECT_NEAR(Carrier().normalizedOnHandleRotation(), 1.0f, 1e-6f);
}

class SniperLoadButton : public SniperGun, public ::testing::WithParamInterface<float> {
protected:
    SniperLoadButton() : SniperGun(GetParam()) {}
};

TEST_P(SniperLoadButton, WorksTheBoltInFourMovements) {
    const int start = host.GetWorld().GetTime().frameCount;
    gun->LoadManually();
    ASSERT_TRUE(RunUntil([this] { return bolt->interactionProvider() == input; }, 20.0f));
    const float took = (host.GetWorld().GetTime().frameCount - start) * Step();
    EXPECT_GE(took, 1.0f) << "a second of pauses and the four movements";
    EXPECT_TRUE(bolt->loaded());
    EXPECT_EQ(Carrier().LockStateOf(), Lock::LOCKED);
    EXPECT_EQ(Carrier().normalizedOnHandleRotation(), 0.0f) << "turned down to the stop";
    EXPECT_EQ(grabs, 1) << "one drag for the whole sequence";
    EXPECT_EQ(Plays("bolt_up"), 1);
    EXPECT_EQ(Plays("bolt_down"), 1);
    EXPECT_EQ(supply->currentBullets(), 29);
    EXPECT_EQ(gun->CurrentMode(), GunMode::NONE);

    // A shot leaves the case in the chamber until the bolt is worked again.
    Task task;
    gun->FireManually(&task);
    ASSERT_TRUE(RunUntil([this] { return events.Count("shot") == 1; }));
    task.Complete();
    ASSERT_TRUE(RunUntil([this] { return gun->CurrentMode() == GunMode::NONE; }));
    EXPECT_FALSE(bolt->loaded());
    ASSERT_TRUE(bolt->currentBullet() && bolt->currentBullet()->shooted());
    gun->LoadManually();
    ASSERT_TRUE(RunUntil([this] { return bolt->interactionProvider() == input; }, 20.0f));
    EXPECT_EQ(events.Count("thrown case"), 1);
    EXPECT_TRUE(bolt->loaded());
    EXPECT_EQ(supply->currentBullets(), 28);
}

INSTANTIATE_TEST_SUITE_P(FrameSteps, SniperLoadButton, ::testing::Values(1.0f / 30.0f, 1.0f / 60.0f));

} // namespace sniper_test
} // namespace gun_test
