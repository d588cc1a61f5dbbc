// The trigger: its firing point, the spring-back and its events, grabbing it again, the
// limits of a rotating trigger and the line of a sliding one.
#include "CarrierFixture.h"
#include "engine/math/Euler.h"
#include "game/gun/TriggerHolder.h"
#include "game/interaction/AngularInteractionDetector.h"
#include "game/interaction/LinerInteractionDetector.h"

namespace gun_test {
namespace {

// Runs a TriggerHolder inside a headless host. Grab and LetGo go through the hand-driven provider,
// Turn stands in for the angular detector, and the trigger's events land in one log, so a test can
// compare their order as well as their number.
class TriggerTest : public ::testing::Test {
protected:
    // Declared before the host and therefore destroyed after it: the trigger in the host's world
    // was given a pointer to this provider, which stays valid while that world is torn down.
    HandDrivenProvider provider;
    engine::HeadlessHost host{(testing_support::SourceDir() / "data").string()};
    engine::SceneObject* pivot = nullptr;
    engine::SceneObject* touch = nullptr;
    engine::SceneObject* rest = nullptr;
    engine::SceneObject* pulled = nullptr;
    TriggerHolder* trigger = nullptr;
    std::vector<std::string> log;

    // Override to make a sliding trigger.
    virtual void Configure() { trigger->SetRotating({0.0f, 20.0f}); }

    void SetUp() override {
        game::RegisterGameComponents();
        // A failed boot leaves SetUp here and gtest then skips the test body, so the null pointers
        // above are not used.
        ASSERT_TRUE(host.Boot());
        engine::World& w = host.GetWorld();
        w.BeginConstruction();
        engine::SceneObject& gun = w.CreateObject("Gun");
        pivot = &w.CreateObject("TriggerPivot", &gun);
        touch = &w.CreateObject("TriggerTouch", pivot);
        rest = &w.CreateObject("Trig_Min", &gun);
        pulled = &w.CreateObject("Trig_Max", &gun);
        // Rest and pulled are 0.01 apart along Z. Both have to exist before Configure runs,
        // because the sliding variant passes their transforms to the trigger.
        pulled->GetTransform().SetLocalPosition({0, 0, -0.01f});
        trigger = pivot->AddComponent<TriggerHolder>();
        trigger->SetParts(&pivot->GetTransform(), touch);
        // A fraction of the travel, not an angle: with the default limits of 0 and 20 degrees, 0.5
        // puts the firing point at 10 degrees.
        trigger->SetFiringPoint(0.5f);
        Configure();
        w.EndConstruction();
        trigger->SetInteractionProvider(&provider);
        trigger->SetEnableInteraction(true);
        trigger->OnInteractionStart.Add([this](IInteractable*) { log.push_back("grab"); });
        trigger->OnInteractionEnd.Add([this](IInteractable*) { log.push_back("let go"); });
        trigger->OnTriggerActivated.Add([this] { log.push_back("activated"); });
        trigger->OnTriggerDeActivated.Add([this] { log.push_back("deactivated"); });
        trigger->OnTriggerReturned.Add([this] { log.push_back("returned"); });
    }
    void Frames(int n) { host.RunFrames(n); }
    void Grab() { provider.Start(touch); }
    void LetGo() { provider.End(); }
    // Raises the detector's event directly, so no pointer geometry is involved. The degrees are
    // added to the current angle, whereas UpdateTheAngle sets it. A sliding trigger has no angular
    // detector, so this helper is for rotating ones.
    void Turn(float degrees) { trigger->angularDetector()->OnDetectRotate.Raise(degrees); }
};

TEST_F(TriggerTest, RestingOnTheFiringPointRaisesNothingAndOneStepPastRaisesOnce) {
    Grab();
    trigger->UpdateTheAngle(10.0f);
    // Reading the value back avoids a rounding difference between 0.5 and the computed fraction,
    // so the next update compares equal values. Equality must not activate; the half degree below,
    // to 10.5, must.
    trigger->SetFiringPoint(trigger->NormalizedTrigger()); // exactly where it rests, as read back
    trigger->UpdateTheAngle(10.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"grab"}));
    Turn(0.5f);
    Turn(5.0f);
    Turn(20.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"grab", "activated"}));
    EXPECT_TRUE(trigger->TriggerActivated());
}

TEST_F(TriggerTest, AFullyPulledTriggerLetGoSpringsBackThroughItsEvents) {
    Grab();
    // 30 degrees is beyond the pulled end, so the angle is held at 20. A spring-back step of 200 /
    // 30 degrees would then leave about 13.3, still above the firing point at 10.
    Turn(30.0f);
    EXPECT_NEAR(trigger->currentAngle(), 20.0f, 1e-3f);
    log.clear();
    LetGo();
    EXPECT_EQ(log, (std::vector<std::string>{"let go"})) << "the first step is still past the firing point";
    ASSERT_TRUE(host.RunUntil([this] { return !log.empty() && log.back() == "returned"; }, 30));
    EXPECT_EQ(log, (std::vector<std::string>{"let go", "deactivated", "returned"}));
    EXPECT_NEAR(trigger->NormalizedTrigger(), 0.0f, 0.01f);
}

// The spring-back takes its first step inside the let go, before the end of the interaction is
// reported. At rest there is nothing left to turn, so "returned" comes ahead of "let go".
TEST_F(TriggerTest, ATriggerLetGoAtRestReturnsInsideTheLetGo) {
    Grab();
    log.clear();
    LetGo();
    EXPECT_EQ(log, (std::vector<std::string>{"returned", "let go"}));
}

TEST_F(TriggerTest, AFirstSpringBackStepBelowTheFiringPointDeactivatesFirst) {
    Grab();
    Turn(11.0f); // just past the firing point at 10 degrees
    log.clear();
    Frames(1); // a frame has passed, so the spring-back's first step turns 200 / 30 degrees
    // 11 - 6.7 leaves about 4.3 degrees: below the firing point but not yet at rest, hence
    // "deactivated" without "returned".
    LetGo();
    EXPECT_EQ(log, (std::vector<std::string>{"deactivated", "let go"}));
}

TEST_F(TriggerTest, GrabbingDuringTheSpringBackStopsItWithoutReturning) {
    Grab();
    Turn(20.0f);
    LetGo();
    Frames(1);
    const float angle = trigger->currentAngle();
    // These bounds leave room for one full step only: 20 - 6.7 is 13.3, while a second would leave
    // 6.7 and have deactivated the trigger before the new grab.
    ASSERT_GT(angle, 10.0f);
    ASSERT_LT(angle, 20.0f);
    log.clear();
    Grab();
    // Far more frames than the remaining 13.3 degrees would need, so a spring-back that was still
    // running would show in both the log and the angle.
    Frames(20);
    EXPECT_EQ(log, (std::vector<std::string>{"grab"}));
    EXPECT_NEAR(trigger->currentAngle(), angle, 1e-3f) << "it stays where it was";
    EXPECT_TRUE(trigger->TriggerActivated());
}

TEST_F(TriggerTest, NeverPulledPastTheFiringPointItStillReturns) {
    Grab();
    // 5 of 20 degrees is 0.25 of the travel. The firing point is not crossed in either direction,
    // so neither activation event may appear.
    Turn(5.0f);
    LetGo();
    ASSERT_TRUE(host.RunUntil([this] { return !log.empty() && log.back() == "returned"; }, 30));
    EXPECT_EQ(log, (std::vector<std::string>{"grab", "let go", "returned"}));
}

// The limits are given as rest, then pulled. The test sets the start angle outright, adds the turn
// to it and compares the result.
struct ClampCase {
    glm::vec2 restAndPulled;
    float start, turn, expected;
};

class RotatingLimits : public TriggerTest, public ::testing::WithParamInterface<ClampCase> {
    void Configure() override { trigger->SetRotating(GetParam().restAndPulled); }
};

// Whichever end is the rest angle, the trigger stays between the two.
TEST_P(RotatingLimits, StayBetweenRestAndPulled) {
    const ClampCase c = GetParam();
    Grab();
    trigger->UpdateTheAngle(c.start);
    Turn(c.turn);
    EXPECT_NEAR(trigger->currentAngle(), c.expected, 1e-3f);
}

// 10 + 30 is cut to 25 and 10 - 30 to 5 with the limits in either order; 10 + 4 = 14 and 20 - 3 =
// 17 lie inside and pass unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, RotatingLimits,
                         ::testing::Values(ClampCase{{5, 25}, 10, 30, 25}, ClampCase{{5, 25}, 10, -30, 5},
                                           ClampCase{{5, 25}, 10, 4, 14}, ClampCase{{25, 5}, 10, 30, 25},
                                           ClampCase{{25, 5}, 10, -30, 5}, ClampCase{{25, 5}, 20, -3, 17}));

TEST_F(TriggerTest, ATriggerThatTurnsTowardsSmallerAnglesMeasuresItsTravelFromRest) {
    trigger->SetRotating({25.0f, 5.0f});
    trigger->UpdateTheAngle(20.0f);
    // (20 - 25) / (5 - 25) = 0.25: both differences are negative, so the fraction still grows from
    // 0 at rest to 1 when pulled.
    EXPECT_NEAR(trigger->NormalizedTrigger(), 0.25f, 1e-4f);
}

class SlidingTrigger : public TriggerTest {
    void Configure() override {
        trigger->SetSliding(&rest->GetTransform(), &pulled->GetTransform(), TransformDirection::BACKWARD);
    }
};

TEST_F(SlidingTrigger, FollowsItsLineWithinTenDegreesAndSpringsBack) {
    ASSERT_NE(trigger->linerDetector(), nullptr);
    EXPECT_EQ(trigger->angularDetector(), nullptr);
    Grab();
    auto move = [&](glm::vec3 d) { trigger->linerDetector()->OnDetectLinearMove.Raise(d); };
    move({0, 0, -0.004f});
    // 0.004 of the 0.01 line, short of the firing point at 0.5, so nothing is activated yet.
    EXPECT_NEAR(trigger->NormalizedTrigger(), 0.4f, 1e-4f);
    const glm::vec3 here = pivot->GetTransform().Position();
    move({0.0015f, 0, -0.004f}); // 15 degrees off the line (seen from the far end)
    // An exact comparison: a rejected step is dropped whole, and its part along the line is not
    // applied either.
    EXPECT_EQ(pivot->GetTransform().Position(), here) << "rejected";
    move({0, 0, -0.02f});
    EXPECT_NEAR(trigger->NormalizedTrigger(), 1.0f, 1e-4f) << "held at the pulled end";
    EXPECT_EQ(log, (std::vector<std::string>{"grab", "activated"}));
    // The full vector from rest to pulled, with its length of 0.01 kept rather than normalized.
    EXPECT_EQ(trigger->MoveDirection(), glm::vec3(0, 0, -0.01f));
    LetGo();
    // That is 0.2 seconds, about 6 frames at 30 a second, well within the limit of 30 frames.
    ASSERT_TRUE(host.RunUntil([this] { return log.back() == "returned"; }, 30)); // 0.01 at 0.05 per second
    EXPECT_EQ(log, (std::vector<std::string>{"grab", "activated", "let go", "deactivated", "returned"}));
    EXPECT_LT(glm::distance(pivot->GetTransform().Position(), rest->GetTransform().Position()), 0.004f);
}

} // namespace
} // namespace gun_test
