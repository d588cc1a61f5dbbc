// The American rifle and its bolt: the charging handle's slack, the bolt carrying the charging
// handle home, each carrier's own slack, the dust cover, and the load button through the
// charging handle.
#include <memory>

#include <glm/geometric.hpp>

#include "GunFixture.h"
#include "game/gun/AmericanRiffle.h"
#include "game/gun/AmericanRiffleBoltCarrier.h"
#include "game/gun/BulletGate.h"

namespace gun_test {
namespace ar_test {

// The charging handle sits 10 mm above the bolt handle, its forward stop where it rests; the
// slack is 20 mm. The dust cover is a flap beside the port.
class RifleGun : public GunFixture {
protected:
    explicit RifleGun(float step = 1.0f / 30.0f) : GunFixture(step) {}
    Gun* AddGun(engine::SceneObject& o) override { return o.AddComponent<AmericanRiffle>(); }
    BoltCarrier* AddCarrier(engine::SceneObject& o) override { return o.AddComponent<AmericanRiffleBoltCarrier>(); }
    void Configure() override {
        charging = &Point("ChargingHandle", carrierObject, {0, 0.01f, 0});
        chargingStop = &Point("Charging_Min", carrierObject, {0, 0.01f, 0});
        Ar().SetChargingHandle(&charging->GetTransform(), &chargingStop->GetTransform(), 0.02f);
        engine::SceneObject& hinge = Point("DustCover", model, {0.01f, 0.02f, -0.02f});
        cover = &Point("CoverTouch", &hinge, {0, 0, 0});
        gate = hinge.AddComponent<BulletGate>();
        gate->SetParts(&hinge.GetTransform(), cover, {0, 0, 90}, {0, 0, 0});
        static_cast<AmericanRiffle*>(gun)->SetBulletGate(gate);
    }
    AmericanRiffleBoltCarrier& Ar() { return *static_cast<AmericanRiffleBoltCarrier*>(bolt); }
    // How far the bolt handle and the charging handle are back from their forward stops.
    float BoltBack() { return bolt->normalized() * bolt->length(); }
    float ChargingBack() {
        return glm::distance(charging->GetTransform().Position(), chargingStop->GetTransform().Position());
    }

    engine::SceneObject* charging = nullptr;
    engine::SceneObject* chargingStop = nullptr;
    engine::SceneObject* cover = nullptr;
    BulletGate* gate = nullptr;
};

TEST_F(RifleGun, ThePlayerTouchesTheChargingHandle) {
    EXPECT_EQ(bolt->touchableGO(), charging);
    Grab(carrierObject->FindChild("BoltHandle"));
    EXPECT_EQ(gun->CurrentMode(), GunMode::NONE) << "the bolt handle itself is not what a drag starts on";
}

struct SlackStep {
    float drag;            // along the pull (negative: pushed forward), metres
    float bolt, charging;  // how far back each is afterwards
};

// One drag, held throughout: the slack is taken up before the bolt moves, the bolt then moves
// by the excess, pushing forward pushes both, and a pull with the slack taken moves the bolt at once.
TEST_F(RifleGun, TheChargingHandleTakesTheBoltAlongAfterItsSlack) {
    const SlackStep steps[] = {
        {0.015f, 0.0f, 0.015f},   // within the slack: the charging handle alone
        {0.015f, 0.01f, 0.03f},   // 5 mm more slack, then the bolt by the other 10
        {0.03f, 0.04f, 0.06f},    // both
        {-0.01f, 0.03f, 0.05f},   // pushed forward: both
        {0.005f, 0.035f, 0.055f}, // the slack still taken: the bolt at once
    };
    Grab(charging);
    ASSERT_EQ(gun->CurrentMode(), GunMode::LOADING);
    // The detectors map a drag to the world at the part's distance from the camera, so a drag
    // lands within a fraction of a millimetre; the slack itself is kept exactly.
    int i = 0;
    for (const SlackStep& s : steps) {
        DragBolt(s.drag);
        EXPECT_NEAR(BoltBack(), s.bolt, 1e-4f) << "step " << i;
        EXPECT_NEAR(ChargingBack(), s.charging, 1e-4f) << "step " << i;
        if (s.bolt > 0.0f) {
            EXPECT_NEAR(ChargingBack() - BoltBack(), 0.02f, 1e-6f) << "step " << i;
        }
        ++i;
    }
    LetGo();
    ASSERT_TRUE(RunUntil([this] { return Idle(); }));
    EXPECT_NEAR(BoltBack(), 0.0f, 1e-5f);
    EXPECT_NEAR(ChargingBack(), 0.02f, 1e-5f) << "carried home by the bolt, the slack behind it";
}

TEST_F(RifleGun, EachCarrierUsesItsOwnSlack) {
    // A second rifle bolt initialised later, with a larger slack: the class-wide instance is it.
    World().BeginConstruction();
    engine::SceneObject& other = World().CreateObject("OtherCarrier");
    engine::SceneObject& handle = Point("Handle", &other, {0, 0, 0});
    engine::SceneObject& ch = Point("Charging", &other, {0, 0.01f, 0});
    auto* second = other.AddComponent<AmericanRiffleBoltCarrier>();
    second->SetBoltHandle(&handle);
    second->SetEndPoints(&Point("Min", &other, {0, 0, 0}).GetTransform(),
                         &Point("Max", &other, {0, 0, -0.1f}).GetTransform());
    second->SetChargingHandle(&ch.GetTransform(), &ch.GetTransform(), 0.05f);
    World().EndConstruction();
    ASSERT_EQ(AmericanRiffleBoltCarrier::instance(), second);

    Grab(charging);
    DragBolt(0.03f);
    EXPECT_NEAR(BoltBack(), 0.01f, 1e-4f) << "this carrier's 20 mm, not the other's 50";
    LetGo();
    World().DestroyNow(other);
    EXPECT_EQ(AmericanRiffleBoltCarrier::instance(), nullptr) << "a destroyed carrier is no instance";
}

TEST_F(RifleGun, TheDustCoverOpensWhenTheBoltMovesAndATapTogglesIt) {
    EXPECT_EQ(gate->open(), std::optional<bool>(false));
    Rack();
    EXPECT_EQ(gate->open(), std::optional<bool>(true));
    Rack();
    EXPECT_EQ(events.Count("gate open"), 1) << "an open cover stays open";

    Grab(cover);
    EXPECT_EQ(gun->CurrentMode(), GunMode::OTHER);
    EXPECT_FALSE(trigger->enableInteraction()) << "one part at a time";
    LetGo();
    EXPECT_EQ(gate->open(), std::optional<bool>(false));
    EXPECT_EQ(gun->CurrentMode(), GunMode::NONE);
    EXPECT_TRUE(trigger->enableInteraction());
    Grab(cover);
    LetGo();
    EXPECT_EQ(gate->open(), std::optional<bool>(true));
    EXPECT_EQ(events.Count("gate closed"), 1);
    EXPECT_EQ(events.Count("gate open"), 2);
}

TEST_F(RifleGun, ItsLoadButtonIgnoresTheSelector) {
    ASSERT_EQ(selector->safetyMode(), SafetySwitch::SafetyMode::LOCK);
    EXPECT_TRUE(gun->CanLoad());
    gun->SetCurrentMode(GunMode::OTHER);
    EXPECT_FALSE(gun->CanLoad());
}

class RifleLoadButton : public RifleGun, public ::testing::WithParamInterface<float> {
protected:
    RifleLoadButton() : RifleGun(GetParam()) {}
};

TEST_P(RifleLoadButton, RacksTheBoltThroughTheChargingHandle) {
    gun->LoadManually();
    EXPECT_EQ(gun->CurrentMode(), GunMode::LOADING);
    ASSERT_TRUE(RunUntil([this] { return Idle(); }));
    EXPECT_TRUE(bolt->loaded());
    EXPECT_EQ(supply->currentBullets(), 29);
    EXPECT_NEAR(ChargingBack(), 0.02f, 1e-5f);
    EXPECT_EQ(bolt->interactionProvider(), input) << "the touch controller has the bolt again";
    Rack(); // and the finger works it
    EXPECT_EQ(supply->currentBullets(), 28);
}

INSTANTIATE_TEST_SUITE_P(FrameSteps, RifleLoadButton, ::testing::Values(1.0f / 30.0f, 1.0f / 60.0f));

} // namespace ar_test
} // namespace gun_test
