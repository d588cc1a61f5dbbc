// The fire selector: tap to the next position, the mode stored when the lever's turn ends,
// two- and three-position levers, and a missing position point.
#include <stdexcept>

#include "CarrierFixture.h"
#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "game/foundation/Rotations.h"
#include "game/gun/SafetySwitch.h"

namespace gun_test {
namespace {

using Mode = SafetySwitch::SafetyMode;
using Type = SafetySwitch::SwitchType;

// Builds a small world with a camera, a gun with three position points, and a lever beside them
// whose touch child takes the taps. A test taps through the hand-driven provider, lets frames run
// until the turn is over, and then reads the stored mode, the lever's angle to a point and the
// order of events in log.
class SafetySwitchTest : public ::testing::Test {
protected:
    // Declared before host, so it is destroyed after the world whose selector was given its
    // address.
    HandDrivenProvider provider;
    engine::HeadlessHost host{(testing_support::SourceDir() / "data").string()};
    engine::SceneObject* lever = nullptr;
    engine::SceneObject* touch = nullptr;
    SafetySwitch* selector = nullptr;
    std::vector<engine::SceneObject*> points;
    std::vector<std::string> log;

    void SetUp() override {
        game::RegisterGameComponents();
        ASSERT_TRUE(host.Boot());
        engine::World& w = host.GetWorld();
        engine::SceneObject& eye = w.CreateObject("Camera");
        // The click test compares the sound's position with this one, so the two have to change
        // together.
        eye.GetTransform().SetPosition({0, 0, -1});
        eye.AddComponent<engine::Camera>()->SetIsMain(true);
        engine::SceneObject& gun = w.CreateObject("Gun");
        // The points stand 60 degrees apart about x, so the longest turn is the 120 degrees from
        // the last point back to the first.
        for (float angle : {0.0f, 60.0f, 120.0f}) {
            engine::SceneObject& p = w.CreateObject("Point", &gun);
            p.GetTransform().SetLocalEulerAngles({angle, 0, 0});
            points.push_back(&p);
        }
        lever = &w.CreateObject("Lever", &gun);
        touch = &w.CreateObject("Touch", lever);
        selector = lever->AddComponent<SafetySwitch>();
        // The order matters: with the three-position type the lever takes LOCK from the first
        // point, CONTINUES from the second and SINGLE from the third.
        selector->SetPositionPoints(
            {&points[0]->GetTransform(), &points[1]->GetTransform(), &points[2]->GetTransform()});
        selector->SetTouchableGO(touch);
        selector->SetSpeed(3);
        selector->SetSound(engine::Resources<engine::AudioClip>::Find("selector_click"));
        selector->SetSwitchType(Type::SINGLE_AND_CONTINUES);
        selector->SetInteractionProvider(&provider);
        selector->SetEnableInteraction(true);
        selector->OnInteractionStart.Add([this](IInteractable*) { log.push_back("start"); });
        selector->OnInteractionEnd.Add([this](IInteractable*) { log.push_back("end"); });
        selector->OnSafetyModeChanged.Add(
            [this](Mode m) { log.push_back("changed " + std::string(engine::EnumToString(m))); });
    }
    // Starts and ends the touch with no frame in between, so the lever has not turned yet when
    // this returns.
    void Tap() {
        provider.Start(touch);
        provider.End();
    }
    void Settle() { host.RunFrames(20); } // the longest turn, 120 degrees at 300 per second, takes 12
    // In degrees. Lever and points share the gun as parent, so a lever that has reached a point
    // reads close to 0.
    float AngleTo(int point) const {
        return AngleBetween(lever->GetTransform().Rotation(), points[point]->GetTransform().Rotation());
    }
};

TEST_F(SafetySwitchTest, AThreePositionLeverStepsSafeContinuousSingleSafe) {
    // Entry i of both arrays belongs to tap i: first CONTINUES at point 1, then SINGLE at point 2,
    // then back to LOCK at point 0.
    const Mode expected[] = {Mode::CONTINUES, Mode::SINGLE, Mode::LOCK};
    const int point[] = {1, 2, 0};
    Mode before = Mode::LOCK;
    for (int i = 0; i < 3; ++i) {
        log.clear();
        Tap();
        EXPECT_EQ(selector->safetyMode(), before) << "stored only when the turn ends (tap " << i << ")";
        EXPECT_EQ(log, (std::vector<std::string>{"start", "end"}));
        Settle();
        EXPECT_EQ(selector->safetyMode(), expected[i]) << "tap " << i;
        EXPECT_LT(AngleTo(point[i]), 0.1f) << "tap " << i;
        EXPECT_EQ(log.back(), "changed " + std::string(engine::EnumToString(expected[i])));
        before = expected[i];
    }
}

// The from mode may be one that tapping this lever type would not reach. The two such rows differ:
// a SINGLE lever goes from CONTINUES to SINGLE, while a CONTINUES lever goes from SINGLE to LOCK.
struct NextCase {
    Type type;
    Mode from, to;
};

class NextPosition : public SafetySwitchTest, public ::testing::WithParamInterface<NextCase> {};

// Asks NextMode directly, without a tap or a frame, so a failure points at the choice of mode and
// not at the turning.
TEST_P(NextPosition, FollowsTheLeverType) {
    const NextCase c = GetParam();
    selector->SetSwitchType(c.type);
    selector->SetSafetyMode(c.from);
    EXPECT_EQ(selector->NextMode(), c.to) << engine::EnumToString(c.type) << " from " << engine::EnumToString(c.from);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NextPosition,
    ::testing::Values(NextCase{Type::SINGLE_AND_CONTINUES, Mode::LOCK, Mode::CONTINUES},
                      NextCase{Type::SINGLE_AND_CONTINUES, Mode::CONTINUES, Mode::SINGLE},
                      NextCase{Type::SINGLE_AND_CONTINUES, Mode::SINGLE, Mode::LOCK},
                      NextCase{Type::SINGLE, Mode::LOCK, Mode::SINGLE}, NextCase{Type::SINGLE, Mode::SINGLE, Mode::LOCK},
                      NextCase{Type::SINGLE, Mode::CONTINUES, Mode::SINGLE},
                      // A safe/continuous lever selects continuous fire, never single shots.
                      NextCase{Type::CONTINUES, Mode::LOCK, Mode::CONTINUES},
                      NextCase{Type::CONTINUES, Mode::CONTINUES, Mode::LOCK},
                      NextCase{Type::CONTINUES, Mode::SINGLE, Mode::LOCK}));

TEST_F(SafetySwitchTest, ATwoPositionLeverUsesItsSecondPointForEveryFireMode) {
    selector->SetSwitchType(Type::CONTINUES);
    Tap();
    Settle();
    EXPECT_EQ(selector->safetyMode(), Mode::CONTINUES);
    EXPECT_LT(AngleTo(1), 0.1f);
    // Only the type changes and the three points stay set: SINGLE lies at point 2 on the
    // three-position lever but at point 1 on this one.
    selector->SetSwitchType(Type::SINGLE);
    EXPECT_LT(AngleBetween(selector->GetRotationForMode(Mode::SINGLE), points[1]->GetTransform().Rotation()), 0.01f);
}

TEST_F(SafetySwitchTest, TheLeverTurnsAtItsSpeedAndClicksAtTheCamera) {
    Tap();
    host.RunFrames(1);
    // One frame of 1/30 s at 300 degrees per second is 10 degrees away from point 0, still far
    // from point 1 at 60.
    EXPECT_NEAR(AngleTo(0), 300.0f / 30.0f, 0.5f) << "speed 3: 300 degrees per second";
    int clicks = 0;
    for (const auto& p : engine::AudioSystem::Of(host.GetWorld()).Silent()->Plays())
        if (p.clip == "selector_click") {
            ++clicks;
            EXPECT_EQ(p.position, glm::vec3(0, 0, -1)) << "at the main camera, so it sounds at full level";
        }
    EXPECT_EQ(clicks, 1);
}

// The stored mode is still LOCK during the turn, so the second tap works out CONTINUES again. If
// the mode were stored at the tap, this one would go on to SINGLE.
TEST_F(SafetySwitchTest, ATapAgainWhileTurningHeadsForTheSamePosition) {
    Tap();
    host.RunFrames(1);
    Tap();
    Settle();
    EXPECT_EQ(selector->safetyMode(), Mode::CONTINUES);
    EXPECT_LT(AngleTo(1), 0.1f);
}

// Covers two refusals, a touch on the lever itself and a tap while interaction is off. The log is
// checked once at the end, so neither may have raised an event.
TEST_F(SafetySwitchTest, DisabledOrTouchedElsewhereItDoesNothing) {
    provider.Start(lever); // not the touchable object
    provider.End();
    selector->SetEnableInteraction(false);
    Tap();
    Settle();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(selector->safetyMode(), Mode::LOCK);
}

TEST_F(SafetySwitchTest, WithNoListenerATapStillSwitches) {
    // This also takes off the fixture's own handler, so the log gets no changed line and the
    // stored mode is read instead.
    selector->OnSafetyModeChanged.Clear();
    Tap();
    Settle();
    EXPECT_EQ(selector->safetyMode(), Mode::CONTINUES);
}

TEST_F(SafetySwitchTest, AMissingPositionPointFailsBeforeTheTapStarts) {
    // A two-position lever takes CONTINUES from its second point, which is null here, so looking
    // up the rotation has to throw.
    selector->SetPositionPoints({&points[0]->GetTransform(), nullptr});
    selector->SetSwitchType(Type::CONTINUES);
    try {
        (void)selector->GetRotationForMode(Mode::CONTINUES);
        ADD_FAILURE() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "This Safety Mode Doesn't exist");
    }
    std::vector<std::string> errors;
    // The tap lets no exception out to the test; the same message has to arrive as a single Error
    // line. The sink writes to a local, so it is replaced as soon as the tap is over.
    engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
        if (level == engine::LogLevel::Error) errors.emplace_back(text);
    });
    Tap();
    engine::Log::SetSink({});
    Settle();
    EXPECT_TRUE(log.empty()) << "no interaction events: the gun never enters SAFETY_SWITCHING";
    EXPECT_EQ(selector->safetyMode(), Mode::LOCK);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("This Safety Mode Doesn't exist"), std::string::npos) << errors[0];
    // The click must stay silent too, so the rotation has to be looked up before the sound and the
    // start event.
    int clicks = 0;
    for (const auto& p : engine::AudioSystem::Of(host.GetWorld()).Silent()->Plays()) clicks += p.clip == "selector_click";
    EXPECT_EQ(clicks, 0);
}

} // namespace
} // namespace gun_test
