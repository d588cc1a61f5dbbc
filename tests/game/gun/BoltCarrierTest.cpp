// The bolt carrier: the handle's travel, the cartridge's ride along the way path, throws and
// feeds, hold-open, the self-loading cycle, sounds, and the errors of wrong calls.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <glm/geometric.hpp>

#include "CarrierFixture.h"
#include "engine/math/Euler.h"
#include "engine/physics/Rigidbody.h"
#include "game/foundation/LateCall.h"
#include "game/foundation/TransformCoroutine.h"
#include "game/gun/Bullet.h"

namespace gun_test {
namespace {

using State = BoltCarrier::State;

class BoltCarrierTest : public CarrierFixture {};

// ---------------------------------------------------------------- the handle's travel

TEST_F(BoltCarrierTest, HandleMovesOnlyAlongItsLineAndStopsAtItsEnds) {
    int moved = 0;
    bolt->OnBoltHandleMoved.Add([&](float) { ++moved; });
    // A move too far off the line is refused as a whole: the handle stays and no event is raised,
    // rather than the point being projected onto the line.
    bolt->SetBoltHandleLocalPosition({0.01f, 0, -0.05f}); // 11 degrees off the line
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(bolt->boltHandleLocalPosition(), glm::vec3(0.0f));

    bolt->SetBoltHandleLocalPosition({0, 0, -0.05f});
    EXPECT_NEAR(bolt->normalized(), 0.5f, 1e-5f);
    // Unlike the refused move, one beyond a stop is clamped and still reported, which makes the
    // count 2.
    bolt->SetBoltHandleLocalPosition({0, 0, 0.05f}); // in front of the forward stop
    EXPECT_EQ(bolt->boltHandleLocalPosition(), glm::vec3(0.0f));
    EXPECT_EQ(moved, 2);
}

// ---------------------------------------------------------------- the fed cartridge's pose

struct PoseCase {
    float u;
    glm::vec3 local; // expected position in carrier space
};

class FeedPose : public BoltCarrierTest, public ::testing::WithParamInterface<PoseCase> {};

// The handle position is passed in as an argument, so the whole feed can be checked without moving
// the bolt or running a frame. Only the place is compared here; the rotation has its own test.
TEST_P(FeedPose, FollowsTheWayPathThenIsPushedHome) {
    const PoseCase c = GetParam();
    glm::vec3 p(0.0f);
    glm::quat r(1, 0, 0, 0);
    bolt->CalculateBulletPointForHandleNormalized(c.u, p, r);
    const glm::vec3 expected = LocalToWorld(c.local);
    EXPECT_LT(glm::distance(p, expected), 1e-5f) << "u = " << c.u;
}

// The handle running forward from x = 0.7 to y = 0.4 carries the cartridge along the path with t =
// 1 - (u - 0.4) / 0.3, so u = 0.475 gives t = 0.75. From 0.4 to p = 0.25 it waits at the mouth.
// Below p it moves with the handle: at u = 0.1 it has gone 0.15 x 0.1 = 0.015, from z -0.023 to
// -0.008.
INSTANTIATE_TEST_SUITE_P(
    Cases, FeedPose,
    ::testing::Values(PoseCase{0.9f, {0, -0.02f, -0.035f}},     // beyond x: waits at the lips
                      PoseCase{0.7f, {0, -0.02f, -0.035f}},     // t = 0
                      PoseCase{0.55f, {0, -0.007f, -0.029f}},   // t = 0.5: the end of the first leg
                      PoseCase{0.475f, {0, -0.0035f, -0.026f}}, // t = 0.75: halfway along the second leg
                      PoseCase{0.4f, {0, 0, -0.023f}},          // t = 1: the chamber mouth
                      PoseCase{0.3f, {0, 0, -0.023f}},          // between p and y: at the mouth
                      PoseCase{0.1f, {0, 0, -0.008f}},          // pushed (0.25 - 0.1) x 0.1 towards the seat
                      PoseCase{0.0f, {0, 0, 0.002f}}));         // seated

TEST_F(BoltCarrierTest, FedRotationBlendsTheCornersAndEndsAtTheMouth) {
    glm::vec3 p;
    glm::quat r;
    bolt->CalculateBulletPointForHandleNormalized(0.475f, p, r);
    // Taking the carrier's own rotation out leaves the cartridge's rotation in carrier space,
    // where the path's corners are given.
    const glm::vec3 e = engine::QuatToEuler(glm::inverse(carrierObject->GetTransform().Rotation()) * r);
    // Euler angles may come back as 357 instead of -3, so values above 180 are folded down before
    // comparing.
    EXPECT_NEAR(e.x > 180 ? e.x - 360 : e.x, -3.0f, 0.05f) << "halfway between -6 and 0 degrees";
    bolt->CalculateBulletPointForHandleNormalized(0.1f, p, r);
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // ignored.
    EXPECT_NEAR(std::fabs(glm::dot(r, carrierObject->GetTransform().Rotation())), 1.0f, 1e-5f) << "the mouth's rotation";
}

// With the first path point gone, the path runs from the lips directly to the chamber mouth.
class SingleLegCarrier : public BoltCarrierTest {
    void Configure(BoltCarrier& b) override {
        auto& points = b.MutableLoadDetails().wayPath.pathPoints;
        points.erase(points.begin()); // only the chamber mouth
    }
};

TEST_F(SingleLegCarrier, ACartridgeOnASingleLegMovesInAStraightLine) {
    const glm::vec3 lips = LocalToWorld({0, -0.02f, -0.035f});
    const glm::vec3 mouth = LocalToWorld({0, 0, -0.023f});
    for (float u : {0.7f, 0.625f, 0.55f, 0.475f, 0.4f}) {
        glm::vec3 p;
        glm::quat r;
        bolt->CalculateBulletPointForHandleNormalized(u, p, r);
        // The same mapping as on the two-leg path, now spread over one leg: u = 0.625 gives t =
        // 0.25, a quarter of the way from lips to mouth.
        const float t = 1.0f - (u - 0.4f) / 0.3f;
        EXPECT_LT(glm::distance(p, glm::mix(lips, mouth, t)), 1e-5f) << "u = " << u;
    }
}

// ---------------------------------------------------------------- throws and feeds

TEST_F(BoltCarrierTest, APullPastTheExitWithAnEmptyChamberFeedsAtOnce) {
    supply.count = 3;
    Grab();
    Drag(0.09f);
    ASSERT_NE(bolt->currentBullet(), nullptr) << "fed in the same move, no throw and no wait";
    // Fed is not yet chambered: the cartridge exists and belongs to the carrier, but it is locked
    // only when the bolt has pushed it home.
    EXPECT_FALSE(bolt->lockedBullet());
    EXPECT_EQ(bolt->currentState(), State::MOVING);
    EXPECT_EQ(supply.count, 2);
    EXPECT_EQ(bolt->currentBullet()->Owner().Parent(), carrierObject);
    EXPECT_LT(glm::distance(bolt->currentBullet()->GetTransform().Position(), LocalToWorld({0, -0.02f, -0.035f})),
              1e-5f)
        << "the new cartridge waits at the lips";
    LetGo();
    ASSERT_TRUE(RunUntil([this] { return AtRest(); }));
    EXPECT_TRUE(bolt->loaded());
    // The log holds no "thrown" line, and "chambered" comes before "move end", so whoever waits
    // for the end of the move finds the gun loaded.
    EXPECT_EQ(log, (std::vector<std::string>{"move start", "grab", "let go", "chambered", "move end"}));
    EXPECT_LT(glm::distance(bolt->currentBullet()->GetTransform().Position(), LocalToWorld({0, 0, 0.002f})), 1e-5f);
}

TEST_F(BoltCarrierTest, APullShortOfTheExitCarriesTheCartridgeBackAndSeatsItAgain) {
    supply.count = 3;
    Rack();
    ASSERT_TRUE(bolt->loaded());
    Bullet* round = bolt->currentBullet();
    log.clear();

    Grab();
    // Ten moves of 0.005. The cartridge stops following after the sixth, at 0.03, while the handle
    // goes on to 0.05. Since it keeps the place of the last move within reach, the number of steps
    // is part of the expected value.
    Drag(0.05f, 10); // half way, in small moves
    EXPECT_NEAR(round->GetTransform().LocalPosition().z, 0.002f - 0.03f, 1e-5f)
        << "it rode back with the bolt face to the last move within the extraction distance";
    LetGo();
    ASSERT_TRUE(RunUntil([this] { return AtRest(); }));
    // The very same round is seated again: none is thrown and none is taken, so the supply stays
    // at the 2 left by the first rack.
    EXPECT_EQ(bolt->currentBullet(), round);
    EXPECT_TRUE(bolt->loaded());
    EXPECT_NEAR(round->GetTransform().LocalPosition().z, 0.002f, 1e-5f);
    EXPECT_EQ(supply.count, 2);
    EXPECT_EQ(Count("thrown round"), 0);
}

TEST_F(BoltCarrierTest, APullPastTheExitThrowsTheRoundAndFeedsTheNextAfterTheThrow) {
    supply.count = 3;
    Rack();
    Bullet* first = bolt->currentBullet();
    log.clear();

    Grab();
    Drag(0.09f);
    // A loaded chamber makes the pull a two-step affair: the round goes at once, and the carrier
    // stays in BULLET_EJECTING until the wait is over and the next one is fed.
    EXPECT_EQ(bolt->currentState(), State::BULLET_EJECTING);
    EXPECT_EQ(bolt->currentBullet(), nullptr) << "thrown at once";
    EXPECT_EQ(first->Owner().Parent(), nullptr) << "the thrown round goes to the scene root";
    EXPECT_EQ(supply.count, 2) << "the feed waits for the throw";
    LetGo();
    // The handle cannot run forward during the throw: it stays behind the exit point.
    for (int i = 0; i < 8; ++i) {
        Frames(1);
        // The limit holds only while the throw lasts. Once the state changes the handle may run
        // forward, so the loop must leave before the check.
        if (bolt->currentState() != State::BULLET_EJECTING) break;
        EXPECT_GE(bolt->normalized(), 0.85f - 0.0006f) << "frame " << i;
    }
    ASSERT_TRUE(RunUntil([this] { return AtRest(); }));
    EXPECT_TRUE(bolt->loaded());
    EXPECT_EQ(supply.count, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"move start", "grab", "thrown round", "let go", "chambered", "move end"}));
    // The thrown round flies on its own and is gone after two seconds.
    const engine::Handle<engine::SceneObject> thrown(&first->Owner());
    Frames(70);
    EXPECT_FALSE(thrown);
}

// Letting go asks for a return that must wait for the feed. If that request outlived the new grab,
// the bolt would run home under the finger when the wait ends.
TEST_F(BoltCarrierTest, RegrabbingDuringAThrowFeedsOnceAndLeavesTheHandleUnderTheFinger) {
    supply.count = 3;
    Rack();
    log.clear();
    Grab();
    Drag(0.09f);
    LetGo(); // the return waits for the feed
    Grab();  // ... but the finger is back
    // Moves further back, still beyond the exit point, while the throw is pending; this must not
    // order a second cartridge. Supply: 3, less one for the rack and one for this pull, leaves 1.
    Drag(0.005f);
    const float held = bolt->normalized();
    Frames(30); // the throw's wait (0.3 s) is long over
    EXPECT_EQ(supply.count, 1) << "one cartridge left the supply for one pull";
    EXPECT_EQ(Count("move end"), 0) << "the bolt never came to rest under the finger";
    EXPECT_NEAR(bolt->normalized(), held, 1e-6f) << "nothing ran the handle forward";
    LetGo();
    ASSERT_TRUE(RunUntil([this] { return AtRest(); }));
    EXPECT_TRUE(bolt->loaded());
    EXPECT_EQ(Count("move end"), 1);
}

// Hands that come back while a feed is pending, at several frame steps and cycling speeds:
// whatever they do, the handle stays behind the exit point until the next cartridge is at the
// lips, and the bolt comes to rest with it chambered.
enum class Hands {
    LetGoGrabLetGo,        // pull past the exit, let go, grab again, let go
    LetGoGrabPushHome,     // ... grab again, push the handle home, let go before the feed
    HoldPushedHome,        // pull past the exit and push straight back home, held past the feed
    TapsDuringTheReturn,   // let go, and tap the handle twice while it runs home
    GrabDuringTheShotCycle // a self-loading shot, grabbed and let go while it waits to feed
};

// Gives names to the tuple that the test generator produces.
struct FeedCase {
    // Seconds per frame.
    float step;
    // Speeds the cycle up or down; the wait after a throw is 0.3 s divided by it.
    float speedFactor;
    Hands hands;
};

// Built on CarrierFixture directly because the frame step has to reach its constructor.
class PendingFeed : public CarrierFixture, public ::testing::WithParamInterface<std::tuple<float, float, Hands>> {
protected:
    PendingFeed() : CarrierFixture(std::get<0>(GetParam())) {}

    static FeedCase Case() {
        const auto& [step, speedFactor, hands] = GetParam();
        return {step, speedFactor, hands};
    }
    // Rounds up so that a wait is not cut short: 0.15 s at 30 frames a second is 4.5 frames and
    // becomes 5.
    int FramesFor(float seconds) const { return static_cast<int>(std::ceil(seconds / Case().step)); }
    // Until the fed cartridge exists the handle may not pass the exit point forwards.
    void CheckHandle(const char* when) {
        if (bolt->currentBullet()) return;
        EXPECT_GE(bolt->normalized(), 0.85f - 0.0006f) << when;
    }
    // Runs one frame at a time with a check after each, as a handle that slips forward and returns
    // within a longer run would go unnoticed.
    void Step(int frames, const char* when) {
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            CheckHandle(when);
        }
    }
};

// Each way of using the hands is played out, then the bolt is left alone and must come to the same
// end. The supply shows a feed that is doubled or lost: 5, less one for the rack and one for the
// cycle, leaves 3.
TEST_P(PendingFeed, TheHandleWaitsBehindTheExitAndTheBoltEndsLoaded) {
    const FeedCase c = Case();
    bolt->SetSpeedFactor(c.speedFactor);
    supply.count = 5;
    Rack();
    ASSERT_TRUE(bolt->loaded());
    log.clear();
    // At half speed 0.6 s, at double speed 0.15 s.
    const float throwWait = 0.3f / c.speedFactor;

    switch (c.hands) {
    case Hands::LetGoGrabLetGo:
        Grab();
        Drag(0.09f);
        Step(1, "pulled");
        LetGo();
        Step(1, "let go");
        Grab();
        Step(1, "grabbed again");
        LetGo();
        break;
    case Hands::LetGoGrabPushHome:
        Grab();
        Drag(0.09f);
        LetGo();
        Step(1, "let go");
        Grab();
        // Longer than the whole travel of 0.1, so nothing but the carrier itself keeps the handle
        // from reaching the front.
        Drag(-0.12f, 4);
        CheckHandle("pushed home");
        LetGo();
        break;
    case Hands::HoldPushedHome:
        Grab();
        Drag(0.09f);
        Step(1, "pulled");
        Drag(-0.12f, 4);
        CheckHandle("pushed home");
        // The finger stays down past the end of the wait, so the feed happens under a held handle.
        // The two extra frames allow for the frame in which the wait ends.
        Step(FramesFor(throwWait) + 2, "held home");
        Drag(-0.12f, 4); // home by hand now that the cartridge is at the lips
        LetGo();
        break;
    case Hands::TapsDuringTheReturn:
        Grab();
        Drag(0.09f);
        LetGo();
        // The return starts only when the next cartridge is there, so its arrival marks the moment
        // to begin tapping.
        ASSERT_TRUE(RunUntil([this] { return bolt->currentBullet() != nullptr; }, FramesFor(throwWait) + 2));
        Step(1, "returning");
        Grab();
        LetGo();
        Step(1, "tapped");
        Grab();
        LetGo();
        break;
    case Hands::GrabDuringTheShotCycle:
        ASSERT_NE(bolt->TakeBulletToShoot(), nullptr);
        // The shot starts the cycle without a hand on the bolt; the grab comes in the wait between
        // the thrown case and the feed.
        ASSERT_TRUE(RunUntil([this] { return bolt->currentState() == State::BULLET_EJECTING; }, FramesFor(1.0f)));
        Grab();
        Step(1, "grabbed in the cycle");
        LetGo();
        break;
    }
    // Steps by hand instead of using RunUntil, so that the exit limit is checked in each of these
    // frames too.
    for (int i = 0; i < FramesFor(4.0f) && !AtRest(); ++i) Step(1, "on its own");

    ASSERT_TRUE(AtRest());
    EXPECT_TRUE(bolt->loaded()) << "never at rest unloaded with a round at the lips";
    EXPECT_TRUE(bolt->lockedBullet());
    EXPECT_FLOAT_EQ(bolt->normalized(), 0.0f);
    EXPECT_EQ(supply.count, 3) << "one cartridge for the rack, one for this cycle";
    // The number of moves differs between the ways of grabbing, so starts are compared with ends
    // and not with a fixed count.
    EXPECT_EQ(Count("move start"), Count("move end")) << "every start has its end";
    // One more second would bring out a leftover feed or return that sets the bolt moving again.
    Frames(FramesFor(1.0f));
    EXPECT_EQ(bolt->currentState(), State::NONE) << "and it stays at rest";
    EXPECT_NE(bolt->TakeBulletToShoot(), nullptr) << "the next pull of the trigger fires";
}

// Builds names such as Step1in30_Speed5Tenths_HoldPushedHome. The speed is given in tenths because
// a test name cannot hold a decimal point, and the list of names must keep the order of Hands,
// whose value is the index.
std::string PendingFeedName(const ::testing::TestParamInfo<std::tuple<float, float, Hands>>& info) {
    static const char* const names[] = {"LetGoGrabLetGo", "LetGoGrabPushHome", "HoldPushedHome", "TapsDuringTheReturn",
                                        "GrabDuringTheShotCycle"};
    const auto& [step, speedFactor, hands] = info.param;
    return "Step1in" + std::to_string(std::lround(1.0f / step)) + "_Speed" +
           std::to_string(std::lround(speedFactor * 10)) + "Tenths_" + names[static_cast<int>(hands)];
}

// Three steps, three speeds and five ways of grabbing make 45 cases.
INSTANTIATE_TEST_SUITE_P(
    Cases, PendingFeed,
    ::testing::Combine(::testing::Values(1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 240.0f),
                       ::testing::Values(0.5f, 1.0f, 2.0f),
                       ::testing::Values(Hands::LetGoGrabLetGo, Hands::LetGoGrabPushHome, Hands::HoldPushedHome,
                                         Hands::TapsDuringTheReturn, Hands::GrabDuringTheShotCycle)),
    PendingFeedName);

// The handle stands at 0.9, 0.95 and 0.91 after the three moves, each beyond 0.85, so listeners
// hear three reports. The cartridge already on its way keeps the last two from feeding.
TEST_F(BoltCarrierTest, EveryMoveBeyondTheExitIsReportedButFeedsOnlyOnce) {
    supply.count = 3;
    int reached = 0;
    bolt->OnBoltHandleReachedExitPoint.Add([&] { ++reached; });
    Grab();
    Drag(0.09f);  // feeds
    Drag(0.005f); // the fed cartridge is still on its way
    Drag(-0.004f);
    EXPECT_EQ(reached, 3);
    EXPECT_EQ(supply.count, 2);
}

// ---------------------------------------------------------------- an empty supply

class LockTypeCarrier : public BoltCarrierTest {
    void Configure(BoltCarrier& b) override { b.SetReturnDetails({true, 0.75f}); }
};

TEST_F(LockTypeCarrier, AnEmptySupplyHoldsTheBoltOpenUntilTheNextPull) {
    supply.count = 0;
    Rack();
    EXPECT_EQ(bolt->currentState(), State::RETURN_LOCKED);
    EXPECT_TRUE(bolt->returnLocked());
    EXPECT_NEAR(bolt->normalized(), 0.75f, 1e-4f);
    // Hold-open works by moving the forward limit of the handle back to the lock position, which
    // is also what stops the finger's push below.
    EXPECT_EQ(bolt->currentMinPosition(), bolt->returnLockPosition());
    EXPECT_FALSE(bolt->loaded());
    // The move ends here although the bolt is not home, so "move end" alone does not mean a closed
    // bolt.
    EXPECT_EQ(log, (std::vector<std::string>{"move start", "grab", "let go", "move end"}));

    Grab();
    Drag(-0.05f); // the finger cannot push it past the hold-open position
    EXPECT_NEAR(bolt->normalized(), 0.75f, 1e-4f);
    supply.count = 2;
    Drag(0.09f); // the next pull past the exit asks the supply again
    // A successful feed lifts the hold-open by itself; UnlockReturnLocked is not needed on this
    // way.
    EXPECT_FALSE(bolt->returnLocked());
    LetGo();
    ASSERT_TRUE(RunUntil([this] { return bolt->currentState() == State::NONE; }));
    EXPECT_TRUE(bolt->loaded());
    EXPECT_EQ(supply.count, 1);
}

// Unlocking is a move of its own with a start and an end, but without a hand and without a feed,
// so the log shows neither "grab" nor "chambered".
TEST_F(LockTypeCarrier, UnlockingAHeldOpenBoltRunsItHomeEmpty) {
    supply.count = 0;
    Rack();
    ASSERT_EQ(bolt->currentState(), State::RETURN_LOCKED);
    log.clear();
    bolt->UnlockReturnLocked();
    ASSERT_TRUE(RunUntil([this] { return bolt->currentState() == State::NONE; }));
    EXPECT_FLOAT_EQ(bolt->normalized(), 0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"move start", "move end"}));
}

TEST_F(BoltCarrierTest, WithoutHoldOpenAnEmptySupplyClosesTheBoltEmpty) {
    supply.count = 0;
    Rack();
    EXPECT_EQ(bolt->currentState(), State::NONE);
    EXPECT_FLOAT_EQ(bolt->normalized(), 0.0f);
    EXPECT_FALSE(bolt->loaded());
    EXPECT_EQ(bolt->currentBullet(), nullptr);
}

// ---------------------------------------------------------------- firing

TEST_F(BoltCarrierTest, ASelfLoadingShotCyclesTheBoltByItself) {
    supply.count = 2;
    Rack();
    log.clear();
    Bullet* fired = bolt->TakeBulletToShoot();
    ASSERT_NE(fired, nullptr);
    EXPECT_TRUE(fired->shooted());
    EXPECT_EQ(bolt->currentState(), State::MOVING);
    // No frame has run since the call, so the caller sees the bolt already well back when it gets
    // its round.
    EXPECT_GT(bolt->normalized(), 0.5f) << "the first step runs inside the call";
    ASSERT_TRUE(RunUntil([this] { return AtRest(); }));
    EXPECT_TRUE(bolt->loaded());
    EXPECT_NE(bolt->currentBullet(), fired);
    EXPECT_EQ(supply.count, 0);
    // No "grab" or "let go": the cycle logs the same start and end as a hand-worked one, and the
    // spent round is logged as a case, not as a round.
    EXPECT_EQ(log, (std::vector<std::string>{"move start", "thrown case", "chambered", "move end"}));
    EXPECT_EQ(bolt->TakeBulletToShoot() != nullptr, true);
    ASSERT_TRUE(RunUntil([this] { return AtRest(); }));
    EXPECT_EQ(bolt->TakeBulletToShoot(), nullptr) << "the supply ran dry: nothing is chambered";
}

// The carrier destroyed at a moment of its self-loading cycle stops everything it started:
// nothing moves its handle, feeds or calls into it afterwards.
enum class Moment { Pulling, WaitingToFeed, Returning };

// Takes its frame step through the constructor, as the long and the short step leave the cycle at
// different places.
class DestroyedMidCycle : public CarrierFixture, public ::testing::WithParamInterface<std::tuple<float, Moment>> {
protected:
    DestroyedMidCycle() : CarrierFixture(std::get<0>(GetParam())) {}
};

TEST_P(DestroyedMidCycle, LeavesNothingRunning) {
    const auto& [step, moment] = GetParam();
    supply.count = 3;
    Rack();
    ASSERT_NE(bolt->TakeBulletToShoot(), nullptr);
    const int second = static_cast<int>(std::ceil(1.0f / step));
    switch (moment) {
    case Moment::Pulling: Frames(1); break;
    case Moment::WaitingToFeed:
        ASSERT_TRUE(RunUntil([this] { return bolt->currentState() == State::BULLET_EJECTING; }, second));
        break;
    case Moment::Returning:
        // With a cartridge fed and the handle in front of 0.8, the bolt has passed the exit limit
        // and is on its way home.
        ASSERT_TRUE(RunUntil([this] { return bolt->currentBullet() && bolt->normalized() < 0.8f; }, second));
        break;
    }
    // A cycle that had already finished would have nothing left to stop, and the checks below
    // would prove nothing.
    ASSERT_FALSE(AtRest());
    // Recorded and not fixed, since it depends on the moment: 2 before the feed, 1 once the bolt
    // is returning.
    const int fed = supply.count;
    const glm::vec3 where = handle->GetTransform().LocalPosition();
    // Only the component goes. Its object and the handle live on, so whatever it left running
    // would still act on them and can be looked for.
    World().DestroyNow(*bolt);
    // The pointer is dead from here on and must not be used by later checks.
    bolt = nullptr;
    Frames(second);
    EXPECT_EQ(handle->GetTransform().LocalPosition(), where) << "nothing runs the handle on";
    EXPECT_EQ(supply.count, fed) << "nothing feeds";
    // The movers and delayed calls are components on the carrier's object, so they do not vanish
    // with the bolt; it has to remove them itself.
    std::vector<TransformCoroutine*> runners;
    std::vector<LateCall*> calls;
    carrierObject->GetComponents(runners);
    carrierObject->GetComponents(calls);
    EXPECT_TRUE(runners.empty());
    EXPECT_TRUE(calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DestroyedMidCycle,
                         ::testing::Combine(::testing::Values(1.0f / 30.0f, 1.0f / 240.0f),
                                            ::testing::Values(Moment::Pulling, Moment::WaitingToFeed,
                                                              Moment::Returning)));

// Without automatic loading a shot does not cycle the bolt.
class ManualCarrier : public BoltCarrierTest {
    void Configure(BoltCarrier& b) override { b.SetAutoLoadBullet(false); }
};

TEST_F(ManualCarrier, AShotLeavesTheCaseChamberedUntilTheBoltIsWorked) {
    supply.count = 2;
    Rack();
    Bullet* fired = bolt->TakeBulletToShoot();
    ASSERT_NE(fired, nullptr);
    EXPECT_TRUE(fired->shooted());
    EXPECT_EQ(bolt->currentBullet(), fired);
    EXPECT_TRUE(bolt->lockedBullet());
    // Locked but not loaded: the spent case still fills the chamber, so a second shot gets null
    // until the bolt is worked by hand and throws it.
    EXPECT_FALSE(bolt->loaded());
    EXPECT_EQ(bolt->currentState(), State::NONE);
    Frames(10);
    EXPECT_FLOAT_EQ(bolt->normalized(), 0.0f) << "nothing cycles by itself";
    EXPECT_EQ(bolt->TakeBulletToShoot(), nullptr);
    log.clear();
    Rack();
    EXPECT_EQ(Count("thrown case"), 1);
    EXPECT_TRUE(bolt->loaded());
}

// ---------------------------------------------------------------- sounds

TEST_F(BoltCarrierTest, ThePullClicksOncePerPullAndTheReleaseWhenPushedHomeByHand) {
    supply.count = 5;
    Grab();
    // More than the travel of 0.1, so the handle is sure to stop at the rear end, where the click
    // is due.
    Drag(0.12f);
    EXPECT_EQ(Plays("bolt_pull_small"), 1);
    // Leaves the rear end and comes back to it within the same grab, which must stay silent.
    Drag(-0.01f);
    Drag(0.02f);
    EXPECT_EQ(Plays("bolt_pull_small"), 1) << "once per pull";
    EXPECT_EQ(Plays("bolt_release_small"), 0);
    Frames(12);      // let the feed finish
    Drag(-0.12f, 6); // home by hand
    // The sound is due when the handle reaches the front, even though the finger still holds it.
    // Letting go there must then add none.
    EXPECT_EQ(Plays("bolt_release_small"), 1);
    LetGo();
    EXPECT_EQ(Plays("bolt_release_small"), 1) << "let go at the front: no second release";
    ASSERT_TRUE(RunUntil([this] { return AtRest(); }));

    Grab();
    // Half way and short of the exit, so letting go lets the bolt run home from here and sounds at
    // once.
    Drag(0.05f);
    LetGo();
    EXPECT_EQ(Plays("bolt_release_small"), 2) << "let go away from the front";
}

// ---------------------------------------------------------------- wrong calls

TEST_F(BoltCarrierTest, WrongCallsFailWithTheirMessages) {
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"returnLockPosition", [this] { (void)bolt->returnLockPosition(); }, "This Bolt carrier is not lock type"},
        {"UnlockReturnLocked", [this] { bolt->UnlockReturnLocked(); }, "The Bolt Carrier is not Lock Type"},
        {"SetHandlerPosition", [this] { bolt->SetHandlerPosition(glm::vec3(0.0f)); },
         "Interaction Should be Started before call this function"},
        {"EjectShellOrBullet", [this] { bolt->EjectShellOrBullet(nullptr); }, "Current Should Be loaded to Eject shell"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << " did not fail";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), c.message) << c.what;
        }
    }
    // The refused calls must leave the carrier as it was.
    EXPECT_EQ(bolt->currentState(), State::NONE);
}

// The same call that fails without a grab works with one. The point is given in world space and
// turned back into travel: 0.04 / 0.1 = 0.4.
TEST_F(BoltCarrierTest, SetHandlerPositionMovesAHeldHandle) {
    Grab();
    bolt->SetHandlerPosition(LocalToWorld({0, 0, -0.04f}));
    EXPECT_NEAR(bolt->normalized(), 0.4f, 1e-5f);
}

TEST_F(BoltCarrierTest, TheRangeGunsThrowAFreshCaseWithoutTouchingTheBolt) {
    supply.count = 2;
    Rack();
    Bullet* chambered = bolt->currentBullet();
    // Remembers the bullets already at the scene root, so that the thrown one can be told apart;
    // it is looked for there because a thrown case has no parent.
    std::vector<Bullet*> before;
    for (engine::SceneObject* root : World().Roots())
        if (auto* b = root->GetComponent<Bullet>()) before.push_back(b);
    bolt->EjectShellOrBulletCorFPS();
    Bullet* thrown = nullptr;
    for (engine::SceneObject* root : World().Roots())
        if (auto* b = root->GetComponent<Bullet>(); b && std::find(before.begin(), before.end(), b) == before.end())
            thrown = b;
    ASSERT_NE(thrown, nullptr);
    EXPECT_TRUE(thrown->shooted());
    ASSERT_NE(thrown->rigid(), nullptr);
    // The case must be left to physics, or it would hang in the air where it was made.
    EXPECT_FALSE(thrown->rigid()->IsKinematic());
    EXPECT_EQ(bolt->currentBullet(), chambered);
    EXPECT_TRUE(bolt->loaded());
    // Still the 1 left by the rack: the thrown case is newly made and costs neither the supply nor
    // the chamber a cartridge.
    EXPECT_EQ(supply.count, 1);
}

} // namespace
} // namespace gun_test

namespace gun_test {
namespace {

// Breaks two rules at once. Both x and the hold-open position are set to 0.9, behind the exit
// point at 0.85.
class MisdrawnCarrier : public BoltCarrierTest {
    void Configure(BoltCarrier& b) override {
        b.SetReturnDetails({true, 0.9f});
        b.MutableLoadDetails().loadStartAndEndNormalizedOfHandle = {0.9f, 0.4f};
    }
};

// Both problems must be listed, so validation may not stop at the first. The 0.25 for p is derived
// from the geometry: from the mouth at -0.023 to the seat at 0.002 is 0.025, over a travel of 0.1.
TEST_F(MisdrawnCarrier, RulesAcrossFieldsAreReportedWithTheirValues) {
    const std::vector<std::string> problems = bolt->Validate();
    // Stops the test on a wrong count, since the lines below index the list.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0], "needs 1 > minExitNormalized > x > y > p >= maxLockNormalized > 0, got minExitNormalized "
                           "0.85, (x, y) (0.9, 0.4), p 0.25 (chamber mouth to seat over the travel), "
                           "maxLockNormalized 0.2");
    EXPECT_EQ(problems[1], "_returnDetails.lockedNormalizedOfHandle must lie before minExitNormalized, or every move "
                           "beyond the exit feeds again");
}

// The counterpart: the unchanged carrier reports nothing, so the two problems above come from the
// changed values alone.
TEST_F(BoltCarrierTest, TheTestCarrierKeepsEveryRule) { EXPECT_TRUE(bolt->Validate().empty()); }

} // namespace
} // namespace gun_test
