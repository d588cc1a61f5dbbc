// The loading gate: a tap toggles it; it starts closed.
#include "CarrierFixture.h"
#include "game/gun/BulletGate.h"

namespace gun_test {
namespace {

// Builds a cover with a hinge and a touch child and works its gate by raising a hand-driven
// provider's drag events, without stepping a frame. The parts are set while the world is under
// construction; the provider and the enabling follow. From then on a start on the touch object and
// an end flip the gate, and the tests read the outcome from the hinge's local angles and the
// shared log.
class BulletGateTest : public ::testing::Test {
protected:
    // Declared before the world, so it is destroyed after it and outlives the gate subscribed to
    // it.
    HandDrivenProvider provider;
    engine::World world;
    engine::SceneObject* hinge = nullptr;
    engine::SceneObject* touch = nullptr;
    BulletGate* gate = nullptr;
    std::vector<std::string> log;

    void SetUp() override {
        world.BeginConstruction();
        engine::SceneObject& cover = world.CreateObject("DustCover");
        hinge = &world.CreateObject("Hinge", &cover);
        touch = &world.CreateObject("CoverTouch", &cover);
        gate = cover.AddComponent<BulletGate>();
        // Open angles, then closed ones. They use different axes and neither is zero, so a hinge
        // nobody turned matches neither state.
        gate->SetParts(&hinge->GetTransform(), touch, {80, 0, 0}, {0, 0, 10});
        world.EndConstruction();
        gate->SetInteractionProvider(&provider);
        gate->SetEnableInteraction(true);
        gate->OnInteractionStart.Add([this](IInteractable*) { log.push_back("start"); });
        gate->OnInteractionEnd.Add([this](IInteractable*) { log.push_back("end"); });
    }
    void Tap() {
        provider.Start(touch);
        provider.End();
    }
    float HingeX() const { return hinge->GetTransform().LocalEulerAngles().x; }
    float HingeZ() const { return hinge->GetTransform().LocalEulerAngles().z; }
};

TEST_F(BulletGateTest, StartsClosedAndEachTapTogglesIt) {
    ASSERT_TRUE(gate->open().has_value());
    EXPECT_FALSE(*gate->open());
    EXPECT_NEAR(HingeZ(), 10.0f, 1e-3f) << "the closed angles applied at creation";
    Tap();
    EXPECT_TRUE(*gate->open());
    EXPECT_NEAR(HingeX(), 80.0f, 1e-3f);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "end"}));
    Tap();
    EXPECT_FALSE(*gate->open());
    EXPECT_NEAR(HingeZ(), 10.0f, 1e-3f);
}

TEST_F(BulletGateTest, SettingTheSameStateLeavesTheHingeAlone) {
    // Neither state has a y angle, so applying the closed angles again would wipe out the 45
    // degrees.
    hinge->GetTransform().SetLocalEulerAngles({0, 45, 0});
    gate->SetOpen(false);
    EXPECT_NEAR(hinge->GetTransform().LocalEulerAngles().y, 45.0f, 1e-3f);
}

TEST_F(BulletGateTest, ADisabledGateOrATouchElsewhereDoesNothing) {
    // The hinge belongs to the same cover but is not the touch object.
    provider.Start(hinge);
    provider.End();
    gate->SetEnableInteraction(false);
    Tap();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(*gate->open());
    EXPECT_EQ(provider.OnDragStart.ListenerCount(), 0u);
    gate->SetEnableInteraction(true);
    gate->SetEnableInteraction(true);
    EXPECT_EQ(provider.OnDragStart.ListenerCount(), 1u) << "enabling twice subscribes once";
}

TEST_F(BulletGateTest, ChangingTheProviderMovesTheSubscription) {
    HandDrivenProvider other;
    gate->SetInteractionProvider(&other);
    EXPECT_EQ(provider.OnDragStart.ListenerCount(), 0u);
    EXPECT_EQ(other.OnDragStart.ListenerCount(), 1u);
    // The toggle below can only come through the new provider.
    other.Start(touch);
    other.End();
    EXPECT_TRUE(*gate->open());
    gate->SetInteractionProvider(&provider); // before `other` goes
}

} // namespace
} // namespace gun_test
