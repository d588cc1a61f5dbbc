// Cases thrown by the carbine on the bench: each flies clear of the gun, lands on the bench top,
// bounces, comes to rest lying on its side there, and clinks where it struck; a round racked out
// by hand, thrown while the gun leans over, does the same. At two frame steps.
#include <cmath>
#include <vector>

#include "BenchFixture.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/data/Instantiate.h"
#include "engine/physics/Rigidbody.h"
#include "game/gun/ImpactSound.h"
#include "game/workshop/GunFraming.h"
#include "support/AllocationCounter.h"

namespace gun_test {
namespace {

class BenchCases : public BenchFixture, public ::testing::WithParamInterface<float> {
protected:
    BenchCases() : BenchFixture(GetParam()) {}
    int FramesFor(float seconds) const { return static_cast<int>(std::lround(seconds / GetParam())); }

    std::vector<engine::Handle<Bullet>> thrown;
    engine::EventToken token;

    void SetUp() override {
        BenchFixture::SetUp();
        token = GunEvents::CartridgeThrown.Add([this](const BoltCarrier&, const Bullet& b) {
            thrown.emplace_back(const_cast<Bullet*>(&b));
        });
    }
    void TearDown() override { GunEvents::CartridgeThrown.Remove(token); }
    std::vector<engine::AudioPlayRecord> Clinks() {
        std::vector<engine::AudioPlayRecord> out;
        for (const auto& p : engine::AudioSystem::Of(World()).Silent()->Plays())
            if (p.clip == "cartridge_fall") out.push_back(p);
        return out;
    }
    engine::Bounds BenchTop() { return GunFraming::MeshBounds(World().FindObject("Workshop/BenchTop")->GetTransform()); }
    void ExpectAtRestOnTheBench(const Bullet& b) {
        const engine::Bounds top = BenchTop();
        const glm::vec3 p = b.GetTransform().Position();
        EXPECT_GT(p.x, top.Min().x);
        EXPECT_LT(p.x, top.Max().x);
        EXPECT_GT(p.z, top.Min().z);
        EXPECT_LT(p.z, top.Max().z);
        // Lying on its side: its axis level, its centre line a case radius above the top.
        EXPECT_NEAR(p.y, top.Max().y + 0.0048f, 0.0015f);
        EXPECT_LT(std::abs(b.GetTransform().Forward().y), 0.1f);
        const engine::Rigidbody* body = b.Owner().GetComponent<engine::Rigidbody>();
        ASSERT_NE(body, nullptr);
        EXPECT_LT(glm::length(body->Velocity()), 0.02f);
    }
    // Seen from above, the case and the gun do not overlap: it did not drop through the gun.
    void ExpectClearOfTheGun(const Bullet& b) {
        const engine::Bounds g = GunFraming::MeshBounds(gun->GetTransform());
        const engine::Bounds c = GunFraming::MeshBounds(b.GetTransform());
        const bool apart = c.Max().x < g.Min().x || c.Min().x > g.Max().x || c.Max().z < g.Min().z || c.Min().z > g.Max().z;
        EXPECT_TRUE(apart) << "case x " << c.Min().x << ".." << c.Max().x << " z " << c.Min().z << ".." << c.Max().z
                           << ", gun x " << g.Min().x << ".." << g.Max().x << " z " << g.Min().z << ".." << g.Max().z;
    }
};

TEST_P(BenchCases, FiredCasesLandOnTheBenchSettleAndClink) {
    RackBolt();
    TapSelector();
    PullTrigger();
    Frames(FramesFor(0.1f));
    ReleaseTrigger();
    ASSERT_GE(thrown.size(), 2u);
    Frames(FramesFor(1.0f)); // a second after the shots: still within the two seconds cases last
    for (const auto& h : thrown) {
        ASSERT_TRUE(h) << "gone too early";
        EXPECT_TRUE(h->shooted()) << "spent cases";
        ExpectAtRestOnTheBench(*h);
        ExpectClearOfTheGun(*h);
    }
    const auto clinks = Clinks();
    EXPECT_GE(clinks.size(), thrown.size()) << "each case clinks when it lands";
    const engine::Bounds top = BenchTop();
    // Where it struck, give or take the distance a falling case travels in one physics step.
    for (const auto& c : clinks) EXPECT_NEAR(c.position.y, top.Max().y, 0.06f) << "on the bench top";
    const std::size_t heard = clinks.size();
    Frames(FramesFor(1.0f / 3.0f));
    EXPECT_EQ(Clinks().size(), heard) << "resting cases are silent";
}

// Racked by hand, the gun leans over as the handle comes back, and the round is thrown then.
TEST_P(BenchCases, ALiveRoundRackedOutLandsToo) {
    RackBolt();
    RackBolt();
    ASSERT_EQ(thrown.size(), 1u);
    EXPECT_FALSE(thrown[0]->shooted());
    Frames(FramesFor(4.0f / 3.0f));
    ASSERT_TRUE(thrown[0]);
    ExpectAtRestOnTheBench(*thrown[0]);
    ExpectClearOfTheGun(*thrown[0]);
    EXPECT_EQ(Clinks().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(FrameSteps, BenchCases, ::testing::Values(1.0f / 30.0f, 1.0f / 60.0f));

// A case clinks at most once an interval and each clink lasts its clip: its own source holds as
// many as can sound at once without allocating, however its landings go.
TEST_P(BenchCases, ACaseHasRoomForEveryClinkThatCanSoundAtOnce) {
    engine::SceneObject* round = engine::Instantiate(Bolt().BulletTemplate(), glm::vec3(0, 0.5f, 0), glm::quat(1, 0, 0, 0));
    ASSERT_NE(round, nullptr);
    const ImpactSound* sound = round->GetComponent<ImpactSound>();
    engine::AudioSource* source = round->GetComponent<engine::AudioSource>();
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(sound->Clip());
    ASSERT_GT(sound->Interval(), 0.0f);
    const int overlapping = static_cast<int>(std::ceil(sound->Clip()->Length() / sound->Interval()));
    ASSERT_GT(overlapping, 4) << "more than a source keeps room for by default";
    testing_support::ResetAllocationCount();
    testing_support::ArmAllocationCounter(true);
    for (int i = 0; i < overlapping; ++i) source->PlayOneShot(sound->Clip(), 0.5f);
    testing_support::ArmAllocationCounter(false);
    EXPECT_EQ(testing_support::AllocationCount(), 0u);
    EXPECT_TRUE(source->IsPlaying());
}

TEST(ImpactSoundVolume, RisesFromTheThresholdToFullAndNoFurther) {
    game::RegisterGameComponents();
    engine::World world;
    auto* sound = world.CreateObject("Case").AddComponent<ImpactSound>();
    // Designer defaults: silent below 0.3 m/s, full volume (1) from 2.5 m/s.
    struct Case {
        float speed, volume;
    };
    for (const Case c : {Case{0.0f, 0.0f}, Case{0.29f, 0.0f}, Case{0.3f, 0.0f}, Case{1.4f, 0.5f}, Case{2.5f, 1.0f},
                         Case{9.0f, 1.0f}})
        EXPECT_NEAR(sound->VolumeFor(c.speed), c.volume, 1e-5f) << c.speed;
}

} // namespace
} // namespace gun_test
