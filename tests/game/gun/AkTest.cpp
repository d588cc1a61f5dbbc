// The AK-pattern gun and its bolt: the rear limit follows the selector, the selector is handed
// to the bolt while the gun initialises, a bolt held open refuses to fire, and a gun of this
// family with another carrier cannot initialise.
#include "GunFixture.h"
#include "engine/core/Log.h"
#include "game/gun/AkBoltCarrier.h"
#include "game/gun/GunAK47.h"
#include "game/gun/Sniper.h"

namespace gun_test {
namespace ak_test {

using SMode = SafetySwitch::SafetyMode;

// The locked rear point at 0.3 of the travel, short of the exit point (0.85).
class AkGun : public GunFixture {
protected:
    Gun* AddGun(engine::SceneObject& o) override { return o.AddComponent<GunAK47>(); }
    BoltCarrier* AddCarrier(engine::SceneObject& o) override { return o.AddComponent<AkBoltCarrier>(); }
    void Configure() override {
        Ak().SetMaxHandlePointAtSafetyLocked(&Point("Bolt_MaxSafe", carrierObject, {0, 0, -0.03f}).GetTransform());
    }
    AkBoltCarrier& Ak() { return *static_cast<AkBoltCarrier*>(bolt); }
};

TEST_F(AkGun, TheGunHandsItsSelectorToTheBolt) { EXPECT_EQ(Ak().safetySwitch(), selector); }

struct LimitCase {
    SMode mode;
    float reached; // the handle's travel fraction after a full pull
    bool fed;
};

class RearLimit : public AkGun, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(RearLimit, FollowsTheSelector) {
    const LimitCase c = GetParam();
    selector->SetSafetyMode(c.mode);
    const int before = supply->currentBullets();
    Grab(bolt->touchableGO());
    DragBolt(0.12f, 6);
    EXPECT_NEAR(bolt->normalized(), c.reached, 1e-4f);
    EXPECT_EQ(Plays("bolt_pull_small"), 1) << "the pull sound plays at the rear limit";
    LetGo();
    ASSERT_TRUE(RunUntil([this] { return Idle(); }));
    EXPECT_EQ(supply->currentBullets(), before - (c.fed ? 1 : 0));
    EXPECT_EQ(bolt->loaded(), c.fed);
}

INSTANTIATE_TEST_SUITE_P(Cases, RearLimit,
                         ::testing::Values(LimitCase{SMode::LOCK, 0.3f, false}, LimitCase{SMode::CONTINUES, 1.0f, true},
                                           LimitCase{SMode::SINGLE, 1.0f, true}));

TEST_F(AkGun, SwitchedOffSafeTheNextPullReachesTheRear) {
    ASSERT_EQ(selector->safetyMode(), SMode::LOCK);
    Grab(bolt->touchableGO());
    DragBolt(0.12f, 4);
    EXPECT_NEAR(bolt->normalized(), 0.3f, 1e-4f);
    LetGo();
    ASSERT_TRUE(RunUntil([this] { return Idle(); }));
    gun->SwitchFireModeManually();
    ASSERT_TRUE(RunUntil([this] { return selector->safetyMode() == SMode::CONTINUES; }));
    Rack();
    EXPECT_TRUE(bolt->loaded());
}

// A lock-type AK bolt, held open on an empty magazine: the trigger is pulled past its firing
// point by the fire button, the gun stays READING_FOR_SHOOTING and fires nothing.
class HeldOpenAk : public AkGun {
    void Configure() override {
        AkGun::Configure();
        bolt->SetReturnDetails({true, 0.75f});
    }
};

TEST_F(HeldOpenAk, RefusesToFire) {
    selector->SetSafetyMode(SMode::CONTINUES);
    Rack();
    ASSERT_TRUE(bolt->loaded());
    supply->SetCurrentBullets(0);
    Rack(); // throws the round; the empty magazine holds the bolt open
    ASSERT_TRUE(bolt->returnLocked());
    events.Clear();
    Task task;
    gun->FireManually(&task);
    ASSERT_TRUE(RunUntil([this] { return trigger->TriggerActivated(); }));
    Frames(5);
    EXPECT_EQ(gun->CurrentMode(), GunMode::READING_FOR_SHOOTING);
    task.Complete();
    ASSERT_TRUE(RunUntil([this] { return gun->CurrentMode() == GunMode::NONE; }));
    EXPECT_EQ(events.lines, (std::vector<std::string>{"mode READING_FOR_SHOOTING", "mode NONE"}));
}

TEST_F(AkGun, FiresWhenNotHeldOpen) {
    selector->SetSafetyMode(SMode::SINGLE);
    Rack();
    events.Clear();
    Task task;
    gun->FireManually(&task);
    ASSERT_TRUE(RunUntil([this] { return events.Count("shot") == 1; }));
    task.Complete();
    ASSERT_TRUE(RunUntil([this] { return Idle(); }));
    EXPECT_EQ(events.Count("mode SHOOTING"), 1);
}

// A family that needs its own carrier variant, given the plain carrier of the fixture.
struct WrongCarrierCase {
    std::function<Gun*(engine::SceneObject&)> add;
    const char* message;
};

TEST_F(GunFixture, AFamilyWithAnotherCarrierCannotInitialise) {
    const WrongCarrierCase cases[] = {
        {[](engine::SceneObject& o) -> Gun* { return o.AddComponent<GunAK47>(); }, "GunAK47 needs an AkBoltCarrier"},
        {[](engine::SceneObject& o) -> Gun* { return o.AddComponent<Sniper>(); }, "Sniper needs a SniperBoltCarrier"},
    };
    for (const WrongCarrierCase& c : cases) {
        World().BeginConstruction();
        Gun* broken = c.add(World().CreateObject("Broken"));
        broken->SetParts(trigger, bolt, holder);
        World().EndConstruction();
        std::vector<std::string> errors;
        engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
            if (level == engine::LogLevel::Error) errors.emplace_back(text);
        });
        broken->Init();
        Frames(2);
        engine::Log::SetSink({});
        EXPECT_FALSE(broken->Initialized()) << c.message;
        ASSERT_EQ(errors.size(), 1u) << c.message;
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
        World().DestroyNow(broken->Owner());
    }
}

} // namespace ak_test
} // namespace gun_test
