// The pistol's hammer: pushed back by the slide within its range, kept back while the slide
// holds a cartridge, following the slide both ways while it holds none, falling before each shot.
#include <algorithm>

#include "GunFixture.h"
#include "game/foundation/Rotations.h"
#include "game/gun/Pistol.h"

namespace gun_test {
namespace pistol_test {

// The hammer turns 60 degrees back about x from its down marker to its cocked one while the
// slide goes from 0.15 to 0.6 of its travel; it starts down.
class PistolGun : public GunFixture {
protected:
    explicit PistolGun(float step = 1.0f / 30.0f) : GunFixture(step) { withSelector = false; }
    Gun* AddGun(engine::SceneObject& o) override { return o.AddComponent<Pistol>(); }
    void Configure() override {
        hammer = &Point("Hammer", model, {0, 0.02f, -0.09f});
        down = &Point("Hammer_Down", model, {0, 0.02f, -0.09f});
        cocked = &Point("Hammer_Cocked", model, {0, 0.02f, -0.09f}, {-60, 0, 0});
        Pistol::HammerDetails d;
        d.hammerTrans = &hammer->GetTransform();
        d.minPoint = &down->GetTransform();
        d.maxPoint = &cocked->GetTransform();
        d.startAndEndNormalizedOfBoltCarrier = {0.15f, 0.6f};
        static_cast<Pistol*>(gun)->SetHammerDetails(d);
    }
    // Degrees the hammer is back from down.
    float HammerBack() { return AngleBetween(hammer->GetTransform().Rotation(), down->GetTransform().Rotation()); }
    void SlideTo(float n) { bolt->SetBoltHandleLocalPosition({0, 0, -0.1f * n}); }

    engine::SceneObject *hammer = nullptr, *down = nullptr, *cocked = nullptr;
};

// The hammer's pose is a normalised blend of the two rotations, so off the middle of the range its
// angle is not quite proportional: 1/9 of the way is 6.46 degrees, 7/9 is 46.93.
struct HammerStep {
    float slide;  // the slide's travel fraction, short of the exit point
    float degrees; // the hammer back from down afterwards
};

TEST_F(PistolGun, WithoutACartridgeTheHammerFollowsTheSlideBothWaysWithinItsRange) {
    const HammerStep steps[] = {{0.1f, 0.0f}, {0.375f, 30.0f}, {0.6f, 60.0f}, {0.8f, 60.0f},
                                {0.375f, 30.0f}, {0.2f, 6.46f}, {0.1f, 6.46f}};
    ASSERT_EQ(bolt->currentBullet(), nullptr);
    for (const HammerStep& s : steps) {
        SlideTo(s.slide);
        EXPECT_NEAR(HammerBack(), s.degrees, 0.05f) << "slide at " << s.slide;
    }
    EXPECT_EQ(events.Count("hammer cocked"), 1);
}

TEST_F(PistolGun, WithACartridgeTheHammerOnlyGoesFurtherBack) {
    Rack();
    ASSERT_TRUE(bolt->loaded());
    EXPECT_NEAR(HammerBack(), 60.0f, 0.05f) << "cocked by the rack and left back";
    hammer->GetTransform().SetRotation(down->GetTransform().Rotation());
    const HammerStep steps[] = {{0.375f, 30.0f}, {0.2f, 30.0f}, {0.5f, 46.93f}, {0.1f, 46.93f}, {0.7f, 60.0f}};
    for (const HammerStep& s : steps) {
        SlideTo(s.slide);
        EXPECT_NEAR(HammerBack(), s.degrees, 0.05f) << "slide at " << s.slide;
    }
}

class HammerFall : public PistolGun, public ::testing::WithParamInterface<float> {
protected:
    HammerFall() : PistolGun(GetParam()) {}
};

TEST_P(HammerFall, TheHammerFallsFirstAndTheShotFollows) {
    Rack();
    events.Clear();
    Task task;
    gun->FireManually(&task);
    ASSERT_TRUE(RunUntil([this] { return trigger->TriggerActivated(); }));
    const auto pulled = host.GetWorld().GetTime().frameCount;
    ASSERT_TRUE(RunUntil([this] { return events.Count("shot") == 1; }));
    const float fell = (host.GetWorld().GetTime().frameCount - pulled) * Step();
    EXPECT_GE(fell, 60.0f / 400.0f - Step()) << "60 degrees at 400 a second";
    EXPECT_LE(fell, 60.0f / 400.0f + 2 * Step());
    task.Complete();
    ASSERT_TRUE(RunUntil([this] { return Idle() && bolt->loaded(); }));
    const auto at = [this](const char* line) {
        return std::find(events.lines.begin(), events.lines.end(), line) - events.lines.begin();
    };
    EXPECT_LT(at("hammer down"), at("shot"));
    EXPECT_LT(at("shot"), at("hammer cocked")) << "the slide cocks it again as it cycles";
    EXPECT_EQ(events.Count("hammer down"), 1);
    EXPECT_NEAR(HammerBack(), 60.0f, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(FrameSteps, HammerFall, ::testing::Values(1.0f / 30.0f, 1.0f / 60.0f));

} // namespace pistol_test
} // namespace gun_test
