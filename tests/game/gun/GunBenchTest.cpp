// Scenario: each catalogue gun on its own bench, worked by a scripted finger at 30 and at 60
// frames per second, as the plain gun its template makes today: working the bolt (or the pump)
// chambers a round from the supply (the sniper's magazine, the shotgun's tube), the trigger
// fires it, the fired case stays in the chamber (neither action loads itself) until the next
// working throws it out and chambers the next round; the sniper's magazine drops and the
// reload refills it.
#include <string>

#include "BenchFixture.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentAudioBackend.h"

namespace gun_test {
namespace {

struct BenchCase {
    const char* gun;
    const char* scene;
    float frameStep;
    int capacity;           // rounds in the supply when the gun starts
    const char* shotClip;   // the sound of a shot
    const char* rackClip;   // the sound at the rear of the bolt's or pump's stroke
};

std::ostream& operator<<(std::ostream& out, const BenchCase& c) {
    return out << c.gun << " at " << static_cast<int>(1.0f / c.frameStep + 0.5f) << " fps";
}

std::string CaseName(const ::testing::TestParamInfo<BenchCase>& info) {
    return std::string(info.param.gun) + "_" + std::to_string(static_cast<int>(1.0f / info.param.frameStep + 0.5f)) + "fps";
}

const BenchCase kSR30{"SR", "bench_SR", 1.0f / 30.0f, 5, "shot_heavy_rifle", "bolt_pull_large"};
const BenchCase kSR60{"SR", "bench_SR", 1.0f / 60.0f, 5, "shot_heavy_rifle", "bolt_pull_large"};
const BenchCase kSG30{"SG", "bench_SG", 1.0f / 30.0f, 6, "shot_shotgun", "pump_back"};
const BenchCase kSG60{"SG", "bench_SG", 1.0f / 60.0f, 6, "shot_shotgun", "pump_back"};

class GunBench : public ::testing::WithParamInterface<BenchCase>, public BenchFixture {
protected:
    GunBench() : BenchFixture(GetParam().scene, GetParam().frameStep, false) {}

    int Supply() { return benchGun->BulletProvideHolder()->bulletProvider()->currentBullets(); }
    int Plays(const std::string& clip) {
        int n = 0;
        for (const auto& p : engine::AudioSystem::Of(World()).Silent()->Plays()) n += p.clip == clip ? 1 : 0;
        return n;
    }
    void Fire() {
        PullTrigger();
        ASSERT_TRUE(RunUntil([&] { return events.Count("shot") > 0; }, 60));
        ReleaseTrigger();
    }
};

TEST_P(GunBench, WorkingTheActionChambersFiresAndThrowsTheCaseAtTheNextStroke) {
    ASSERT_FLOAT_EQ(host.FrameStep(), GetParam().frameStep);
    ASSERT_EQ(Supply(), GetParam().capacity);
    EXPECT_TRUE(Bolt().Validate().empty()) << "the template keeps the bolt's designer rules";
    EXPECT_FALSE(Bolt().autoLoadBullet()) << "a manual action: firing does not cycle it";

    RackBolt();
    EXPECT_TRUE(Bolt().loaded());
    EXPECT_EQ(Supply(), GetParam().capacity - 1);
    EXPECT_EQ(events.lines, (std::vector<std::string>{"mode LOADING", "chambered", "mode NONE"}));
    EXPECT_EQ(Plays(GetParam().rackClip), 1) << "the stroke sounds once at its rear end";

    events.Clear();
    Fire();
    EXPECT_EQ(events.Count("shot"), 1);
    EXPECT_EQ(Plays(GetParam().shotClip), 1);
    EXPECT_EQ(events.Count("thrown case"), 0) << "the case waits in the chamber";
    EXPECT_FALSE(Bolt().loaded());
    EXPECT_EQ(Supply(), GetParam().capacity - 1);

    // A second pull with the fired case still chambered does nothing.
    events.Clear();
    PullTrigger();
    Frames(10);
    ReleaseTrigger();
    EXPECT_EQ(events.Count("shot"), 0);

    events.Clear();
    RackBolt();
    EXPECT_EQ(events.lines, (std::vector<std::string>{"mode LOADING", "thrown case", "chambered", "mode NONE"}));
    EXPECT_TRUE(Bolt().loaded());
    EXPECT_EQ(Supply(), GetParam().capacity - 2);
    events.Clear();
    Fire();
    EXPECT_EQ(events.Count("shot"), 1);
}

TEST_P(GunBench, TheWholeSupplyFiresOneStrokeAtATimeAndThenTheActionRunsDry) {
    const int capacity = GetParam().capacity;
    for (int i = 0; i < capacity; ++i) {
        SCOPED_TRACE(i);
        events.Clear();
        RackBolt();
        ASSERT_TRUE(Bolt().loaded());
        Fire();
    }
    EXPECT_EQ(Supply(), 0);
    events.Clear();
    RackBolt();
    EXPECT_EQ(events.Count("thrown case"), 1) << "the last case comes out";
    EXPECT_EQ(events.Count("chambered"), 0) << "and nothing is left to chamber";
    EXPECT_FALSE(Bolt().loaded());
    EXPECT_FALSE(Bolt().returnLocked()) << "the action does not hold open";
}

INSTANTIATE_TEST_SUITE_P(Guns, GunBench, ::testing::Values(kSR30, kSR60, kSG30, kSG60), CaseName);

// The guns among them with a rotating trigger: the simulation panel's fire button circles a
// pointer about the trigger's pivot, and seen from the bench camera that must fire the gun.
class RotatingTriggerBench : public GunBench {};

TEST_P(RotatingTriggerBench, AFireButtonPointerCirclingCounterClockwiseFiresTheGun) {
    ASSERT_TRUE(Trigger().Rotate());
    RackBolt();
    events.Clear();
    CircleFireButton();
    EXPECT_TRUE(Trigger().TriggerActivated()) << "the trigger turned towards its pulled angle";
    EXPECT_EQ(events.Count("shot"), 1);
    ReleaseFireButton();
    EXPECT_NEAR(Trigger().NormalizedTrigger(), 0.0f, 0.01f) << "back at rest";
}

INSTANTIATE_TEST_SUITE_P(Guns, RotatingTriggerBench, ::testing::Values(kSR30, kSR60), CaseName);

// The magazine guns among them: the magazine drops past its drop point and the reload seats a
// full one.
class MagazineGunBench : public GunBench {};

TEST_P(MagazineGunBench, MagazinePulledPastItsDropPointFallsAndTheReloadSeatsAFullOne) {
    ASSERT_NE(gun, nullptr);
    RackBolt();
    Fire();
    events.Clear();
    MagazineHolder& holder = Holder();
    const glm::vec3 seat = holder.magazineHandleRef()->Position();
    const glm::vec3 seatLocal = holder.magazineHandleRef()->LocalPosition();
    Down(*holder.touchableGO());
    MoveWorld(seat, seat + glm::vec3(0, -0.2f, 0), 4);
    EXPECT_TRUE(holder.ableToDropMagazine());
    Up();
    ASSERT_TRUE(RunUntil([&] { return gun->CurrentMode() == GunMode::NONE; }, 300));
    EXPECT_EQ(events.lines, (std::vector<std::string>{"mode RELOADING", "magazine out", "magazine in", "reload start",
                                                      "mode NONE", "reload finish"}));
    EXPECT_EQ(Rounds(), GetParam().capacity);
    // (In the holder's frame: the gun may still be settling from the tilt of the last stroke.)
    EXPECT_LT(glm::distance(holder.magazineHandleRef()->LocalPosition(), seatLocal), 0.001f) << "the reload clip seats it";
    EXPECT_EQ(Plays("mag_in"), 1);
    // The fired case is still in the chamber: the next stroke throws it and feeds from the new magazine.
    events.Clear();
    RackBolt();
    EXPECT_EQ(events.lines, (std::vector<std::string>{"mode LOADING", "thrown case", "chambered", "mode NONE"}));
    EXPECT_EQ(Rounds(), GetParam().capacity - 1);
}

INSTANTIATE_TEST_SUITE_P(Guns, MagazineGunBench, ::testing::Values(kSR30, kSR60), CaseName);

} // namespace
} // namespace gun_test
