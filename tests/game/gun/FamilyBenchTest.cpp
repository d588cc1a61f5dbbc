// One scenario per catalogue gun on its own bench scene, on its real template: load, fire single
// and (where it has it) continuous, every selector position, unload and reload, hold-open and its
// release, and the family's own mechanism. Each scenario is played twice, by a scripted finger on
// the parts and by the simulation buttons' providers, and each of those at 1/30 and at 1/60 s a
// frame: the gun events must come out the same, in the same order, at both frame steps.
#include <functional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "BenchFixture.h"
#include "CatalogueGuns.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentAudioBackend.h"
#include "game/gun/AkBoltCarrier.h"
#include "game/gun/AmericanRiffle.h"
#include "game/gun/AmericanRiffleBoltCarrier.h"
#include "game/gun/GunAK47.h"
#include "game/gun/ITaskCompleted.h"
#include "game/gun/Pistol.h"
#include "game/gun/ShotGun.h"
#include "game/gun/ShotGunBoltCarrier.h"
#include "game/gun/SimpleBulletProvider.h"
#include "game/gun/Sniper.h"
#include "game/gun/SniperBoltCarrier.h"
#include "engine/math/Euler.h"
#include "game/interaction/RotateHandle.h"

namespace gun_test {
namespace {

using SMode = SafetySwitch::SafetyMode;

struct FireTask : ITaskCompleted {
    void Complete() { OnComplete.Raise(this); }
};

// One bench, booted at one frame step, worked either by hand or by the providers.
class BenchRun : public BenchFixture {
public:
    BenchRun(const std::string& scene, float step, bool byHand)
        : BenchFixture(scene, step, false), step_(step), byHand_(byHand) {}
    void TestBody() override {}
    using BenchFixture::SetUp;
    using BenchFixture::TearDown;
    using BenchFixture::benchGun;
    using BenchFixture::events;
    using BenchFixture::Bolt;
    using BenchFixture::Down;
    using BenchFixture::Frames;
    using BenchFixture::Holder;
    using BenchFixture::Move;
    using BenchFixture::MoveWorld;
    using BenchFixture::Rounds;
    using BenchFixture::RunUntil;
    using BenchFixture::Selector;
    using BenchFixture::Tap;
    using BenchFixture::Trigger;
    using BenchFixture::Up;
    using BenchFixture::World;

    bool byHand() const { return byHand_; }
    EventLog whole; // every event of the run; `events` is cleared between steps
    int Seconds(float s) const { return static_cast<int>(s / step_ + 0.5f); }
    int Plays(const std::string& clip) {
        int n = 0;
        for (const auto& p : engine::AudioSystem::Of(World()).Silent()->Plays()) n += p.clip == clip ? 1 : 0;
        return n;
    }
    bool Resting() {
        const BoltCarrier::State s = Bolt().currentState();
        return benchGun->CurrentMode() == GunMode::NONE &&
               (s == BoltCarrier::State::NONE || s == BoltCarrier::State::RETURN_LOCKED) &&
               !World().FindObject("AutoInteractionProvider");
    }
    int Supply() { return benchGun->BulletProvideHolder()->bulletProvider()->currentBullets(); }

    // The load: racks a slide or bolt (hand: grab, pull past the rear stop, let go; provider: the
    // load button).
    void Load() {
        if (!byHand_) {
            ASSERT_TRUE(benchGun->CanLoad());
            benchGun->LoadManually();
        } else {
            BoltCarrier& bolt = Bolt();
            Down(*bolt.touchableGO());
            const glm::vec3 from = bolt.touchableGO()->GetTransform().Position();
            MoveWorld(from, from + (bolt.maxPosition() - bolt.minPosition()) * 1.6f, Seconds(0.2f));
            Up();
        }
        ASSERT_TRUE(RunUntil([&] { return Resting(); }, Seconds(10.0f)));
    }
    // One pull of the trigger held for `hold` seconds (hand: a drag on the blade; provider: the
    // fire button), or until the supply and chamber are empty when `toEmpty`.
    void Fire(float hold, bool toEmpty = false) {
        FireTask task;
        if (byHand_) {
            // Every trigger here pulls towards the stock, to the left on the screen (a rotating
            // one turns about its pin, a sliding one slides).
            Down(*Trigger().touchableGo());
            Move(glm::vec2(-40.0f, 0.0f), 4);
        } else {
            benchGun->FireManually(&task);
        }
        if (toEmpty)
            ASSERT_TRUE(RunUntil([&] { return Supply() == 0 && !Bolt().loaded() && benchGun->ShotCycleOver(); },
                                 Seconds(20.0f)));
        else
            Frames(Seconds(hold));
        if (byHand_) Up();
        else task.Complete();
        ASSERT_TRUE(RunUntil([&] { return Resting(); }, Seconds(5.0f)));
    }
    void Switch() {
        const SMode before = Selector().safetyMode();
        if (byHand_) Tap(*Selector().touchableGO());
        else benchGun->SwitchFireModeManually();
        ASSERT_TRUE(RunUntil([&] { return Selector().safetyMode() != before; }, Seconds(2.0f)));
        Frames(Seconds(0.5f)); // the lever's turn
    }
    // The magazine out past its drop point and a full one in (hand: dragged down its path;
    // provider: the reload button).
    void ReloadMagazine() {
        MagazineHolder& holder = Holder();
        if (byHand_) {
            const glm::vec3 seat = holder.magazineHandleRef()->Position();
            Down(*holder.touchableGO());
            MoveWorld(seat, seat + glm::vec3(0, -0.25f, 0), Seconds(0.2f));
            EXPECT_TRUE(holder.ableToDropMagazine());
            Up();
        } else {
            benchGun->ReloadManually();
        }
        ASSERT_TRUE(RunUntil([&] { return Resting() && events.Count("reload finish") > 0; }, Seconds(10.0f)));
    }

private:
    float step_;
    bool byHand_;
};

using Scenario = std::function<void(BenchRun&)>;

struct GunScenario {
    const char* code;
    Scenario play;
};

// ---- the pistol: the hammer cocked by the slide and falling before each shot; hold-open ----
void PistolScenario(BenchRun& r) {
    auto* pistol = dynamic_cast<Pistol*>(r.benchGun);
    ASSERT_NE(pistol, nullptr);
    const auto& hammer = pistol->hammerDetails();
    auto hammerAt = [&](const engine::Transform* marker) {
        return TurnDegrees(hammer.hammerTrans.Get()->Rotation(), marker->Rotation()) < 0.5f;
    };
    ASSERT_TRUE(hammerAt(hammer.minPoint.Get())) << "the hammer starts down";
    EXPECT_FALSE(r.benchGun->CanSwitch()) << "no selector";

    r.Load();
    EXPECT_TRUE(r.Bolt().loaded());
    EXPECT_TRUE(hammerAt(hammer.maxPoint.Get())) << "the slide cocked the hammer";
    EXPECT_EQ(r.Rounds(), 14);

    r.events.Clear();
    r.Fire(0.6f);
    EXPECT_EQ(r.events.Count("shot"), 1) << "one shot a pull";
    const auto& l = r.events.lines;
    const auto down = std::find(l.begin(), l.end(), "hammer down"), shot = std::find(l.begin(), l.end(), "shot");
    EXPECT_LT(down - l.begin(), shot - l.begin()) << "the hammer falls before the shot";
    EXPECT_TRUE(hammerAt(hammer.maxPoint.Get())) << "and the slide cocks it again";

    for (int i = 0; i < 14; ++i) r.Fire(0.3f);
    EXPECT_EQ(r.Rounds(), 0);
    EXPECT_TRUE(r.Bolt().returnLocked()) << "the slide holds open on the empty magazine";
    r.events.Clear();
    r.Fire(0.3f);
    EXPECT_EQ(r.events.Count("shot"), 0) << "held open: nothing to fire";

    r.ReloadMagazine();
    EXPECT_EQ(r.Rounds(), 15);
    EXPECT_TRUE(r.Bolt().returnLocked()) << "a new magazine does not close the slide";
    r.Load();
    EXPECT_FALSE(r.Bolt().returnLocked()) << "racking releases the hold-open";
    EXPECT_TRUE(r.Bolt().loaded());
    EXPECT_EQ(r.Rounds(), 14);
}

// ---- the AK: three positions, the safety limiting the bolt, continuous fire, folding stock ----
void AkScenario(BenchRun& r) {
    ASSERT_NE(dynamic_cast<GunAK47*>(r.benchGun), nullptr);
    auto* bolt = dynamic_cast<AkBoltCarrier*>(&r.Bolt());
    ASSERT_NE(bolt, nullptr);
    ASSERT_EQ(r.Selector().safetyMode(), SMode::LOCK);
    if (r.byHand()) {
        // At safe the lever stops the handle at the locked rear point: nothing is fed.
        r.Down(*bolt->touchableGO());
        const glm::vec3 from = bolt->boltHandlePosition();
        r.MoveWorld(from, from + (bolt->maxPosition() - bolt->minPosition()) * 1.5f, r.Seconds(0.2f));
        EXPECT_NEAR(bolt->normalized(), 0.3f, 0.02f) << "stopped at the safety's rear point";
        r.Up();
        ASSERT_TRUE(r.RunUntil([&] { return r.Resting(); }));
        EXPECT_FALSE(bolt->loaded());
        EXPECT_EQ(r.Rounds(), 30);
    } else {
        EXPECT_FALSE(r.benchGun->CanLoad()) << "the load button waits for the safety";
    }
    r.Switch();
    EXPECT_EQ(r.Selector().safetyMode(), SMode::CONTINUES);
    r.Load();
    EXPECT_TRUE(bolt->loaded());

    r.events.Clear();
    r.Fire(0.0f, true);
    EXPECT_EQ(r.events.Count("shot"), 30) << "held: the whole magazine";
    EXPECT_FALSE(bolt->returnLocked()) << "the AK does not hold open";

    r.ReloadMagazine();
    EXPECT_EQ(r.Rounds(), 30);
    r.Switch();
    EXPECT_EQ(r.Selector().safetyMode(), SMode::SINGLE);
    r.Load();
    r.events.Clear();
    r.Fire(0.8f);
    EXPECT_EQ(r.events.Count("shot"), 1) << "single: one shot a pull";
    r.Switch();
    EXPECT_EQ(r.Selector().safetyMode(), SMode::LOCK);
    r.events.Clear();
    if (r.byHand()) r.Fire(0.5f);
    EXPECT_EQ(r.events.Count("shot"), 0) << "at safe the trigger does not fire";

    if (r.byHand()) {
        // Dragged down, the stock swings about its hinge and folds along the left side.
        engine::SceneObject* stock = r.World().FindObject("Gun/AK/Stock");
        ASSERT_NE(stock, nullptr);
        r.Down(*stock);
        r.Move(glm::vec2(0.0f, -150.0f), 6);
        r.Up();
        ASSERT_TRUE(r.RunUntil([&] { return r.Resting(); }, r.Seconds(2.0f)));
        r.Frames(r.Seconds(1.0f));
        const glm::quat folded = engine::EulerToQuat(glm::vec3(0.0f, 180.0f, 0.0f));
        EXPECT_LT(TurnDegrees(stock->GetTransform().LocalRotation(), folded), 1.0f) << "folded";
    }

    // The muzzle slot tells the gun whether it is silenced.
    engine::SceneObject* brake = r.World().FindObject("Gun/AK/Muzzle/Brake");
    engine::SceneObject* suppressor = r.World().FindObject("Gun/AK/Muzzle/Suppressor");
    ASSERT_TRUE(brake && suppressor);
    EXPECT_FALSE(r.benchGun->IsSilencer());
    brake->SetActive(false);
    suppressor->SetActive(true);
    EXPECT_TRUE(r.benchGun->IsSilencer());
    EXPECT_LT(glm::distance(r.World().FindObject("Gun/AK/MuzzleFX")->GetTransform().Position(),
                            suppressor->FindChild("Tip")->GetTransform().Position()),
              1e-4f);
    suppressor->SetActive(false);
    brake->SetActive(true);
    EXPECT_FALSE(r.benchGun->IsSilencer());
}

// ---- the American rifle: charging-handle slack, dust cover, two positions, hold-open ----
void ArScenario(BenchRun& r) {
    auto* rifle = dynamic_cast<AmericanRiffle*>(r.benchGun);
    ASSERT_NE(rifle, nullptr);
    auto* bolt = dynamic_cast<AmericanRiffleBoltCarrier*>(&r.Bolt());
    ASSERT_NE(bolt, nullptr);
    BulletGate& gate = *rifle->bulletGate();
    EXPECT_FALSE(gate.open().value_or(true)) << "the dust cover starts shut";
    EXPECT_FALSE(r.benchGun->CanShoot());

    if (r.byHand()) {
        // The first 2 cm of the charging handle's pull take up its slack: the bolt stays home.
        engine::Transform& handle = bolt->touchableGO()->GetTransform();
        const glm::vec3 start = handle.Position();
        const glm::vec3 back = glm::normalize(bolt->maxPosition() - bolt->minPosition());
        r.Down(*bolt->touchableGO());
        r.MoveWorld(start, start + back * 0.015f, 3);
        EXPECT_FLOAT_EQ(bolt->normalized(), 0.0f) << "within the slack";
        EXPECT_GT(glm::dot(handle.Position() - start, back), 0.01f) << "the charging handle moved";
        r.MoveWorld(start + back * 0.015f, start + back * 0.16f, r.Seconds(0.2f));
        r.Up();
        ASSERT_TRUE(r.RunUntil([&] { return r.Resting(); }));
        EXPECT_NEAR(glm::dot(handle.Position() - start, back), 0.02f, 0.002f)
            << "the bolt ran home and took the charging handle along, its slack behind it";
    } else {
        r.Load();
    }
    EXPECT_TRUE(bolt->loaded());
    EXPECT_TRUE(gate.open().value_or(false)) << "the bolt opened the dust cover";
    EXPECT_EQ(r.events.Count("gate open"), 1);

    r.Switch();
    EXPECT_EQ(r.Selector().safetyMode(), SMode::SINGLE);
    r.events.Clear();
    r.Fire(0.8f);
    EXPECT_EQ(r.events.Count("shot"), 1) << "one shot a pull";
    for (int i = 0; i < 29; ++i) r.Fire(0.25f);
    EXPECT_EQ(r.Rounds(), 0);
    EXPECT_TRUE(bolt->returnLocked()) << "the bolt holds open on the empty magazine";
    r.ReloadMagazine();
    r.Load();
    EXPECT_FALSE(bolt->returnLocked());
    EXPECT_TRUE(bolt->loaded());

    r.Switch();
    EXPECT_EQ(r.Selector().safetyMode(), SMode::LOCK);
    if (r.byHand()) {
        // A tap shuts the cover and the next opens it.
        r.Tap(*gate.touchableGO());
        ASSERT_TRUE(r.RunUntil([&] { return r.Resting(); }));
        EXPECT_FALSE(gate.open().value_or(true));
        r.Tap(*gate.touchableGO());
        ASSERT_TRUE(r.RunUntil([&] { return r.Resting(); }));
        EXPECT_TRUE(gate.open().value_or(false));
    }
}

// ---- the sniper: turn up, pull, push, turn down; the bolt refuses to move or close unturned ----
void SniperScenario(BenchRun& r) {
    ASSERT_NE(dynamic_cast<Sniper*>(r.benchGun), nullptr);
    auto* bolt = dynamic_cast<SniperBoltCarrier*>(&r.Bolt());
    ASSERT_NE(bolt, nullptr);
    using Lock = SniperBoltCarrier::HandleLockState;
    EXPECT_EQ(bolt->handleLockState(), Lock::LOCKED);
    const glm::vec3 back = bolt->maxPosition() - bolt->minPosition();

    auto workBolt = [&] {
        if (!r.byHand()) {
            r.Load();
            return;
        }
        r.Down(*bolt->touchableGO());
        const glm::vec3 home = bolt->boltHandlePosition();
        r.MoveWorld(home, home + back * 0.5f, 3);
        EXPECT_NEAR(bolt->normalized(), 0.0f, 1e-4f) << "turned down, the bolt does not pull";
        r.Move(glm::vec2(0.0f, 240.0f), 6);
        EXPECT_EQ(bolt->handleLockState(), Lock::UNLOCKED) << "turned up";
        r.MoveWorld(home, home + back * 1.5f, r.Seconds(0.25f));
        EXPECT_GT(bolt->normalized(), 0.97f);
        r.Move(glm::vec2(0.0f, -120.0f), 2);
        EXPECT_EQ(bolt->handleLockState(), Lock::UNLOCKED) << "open, the handle does not turn";
        r.MoveWorld(home + back * 1.5f, home - back * 0.5f, r.Seconds(0.25f));
        EXPECT_NEAR(bolt->normalized(), 0.0f, 1e-4f) << "pushed home";
        EXPECT_FALSE(bolt->loaded()) << "home but not turned down: it does not count as closed";
        r.Move(glm::vec2(0.0f, -240.0f), 6);
        EXPECT_EQ(bolt->handleLockState(), Lock::LOCKED);
        r.Up();
        ASSERT_TRUE(r.RunUntil([&] { return r.Resting(); }));
    };
    workBolt();
    EXPECT_TRUE(bolt->loaded());
    EXPECT_EQ(r.Rounds(), 4);
    EXPECT_EQ(r.events.Count("bolt up"), 1);
    EXPECT_EQ(r.events.Count("bolt down"), 1);

    r.events.Clear();
    r.Fire(0.6f);
    EXPECT_EQ(r.events.Count("shot"), 1);
    EXPECT_EQ(r.events.Count("thrown case"), 0) << "the fired case stays until the bolt is worked";
    r.Fire(0.4f);
    EXPECT_EQ(r.events.Count("shot"), 1) << "a spent case does not fire";
    workBolt();
    EXPECT_EQ(r.events.Count("thrown case"), 1);
    EXPECT_TRUE(bolt->loaded());
    for (int i = 0; i < 3; ++i) {
        r.Fire(0.4f);
        workBolt();
    }
    EXPECT_EQ(r.Rounds(), 0);
    r.ReloadMagazine();
    EXPECT_EQ(r.Rounds(), 5);
    EXPECT_TRUE(bolt->loaded()) << "the chambered round stays";
}

// ---- the pump shotgun: two strokes a load, a tube of six, reloads of two shells ----
void ShotgunScenario(BenchRun& r) {
    auto* shotgun = dynamic_cast<ShotGun*>(r.benchGun);
    ASSERT_NE(shotgun, nullptr);
    auto* pump = dynamic_cast<ShotGunBoltCarrier*>(&r.Bolt());
    ASSERT_NE(pump, nullptr);
    auto pumpIt = [&] {
        if (!r.byHand()) {
            r.Load();
            return;
        }
        r.Tap(*pump->touchableGO());
        ASSERT_TRUE(r.RunUntil([&] { return pump->isHandleInMax() && r.Resting(); }, r.Seconds(3.0f)));
        EXPECT_FALSE(r.benchGun->CanShoot()) << "with the fore-end back the gun cannot fire";
        r.Tap(*pump->touchableGO());
        ASSERT_TRUE(r.RunUntil([&] { return !pump->isHandleInMax() && r.Resting(); }, r.Seconds(3.0f)));
    };
    const int pumpBack = r.Plays("pump_back"), pumpForward = r.Plays("pump_forward");
    pumpIt();
    EXPECT_TRUE(pump->loaded());
    EXPECT_EQ(r.Supply(), 5);
    EXPECT_EQ(r.Plays("pump_back"), pumpBack + 1) << "racked back at the rear";
    EXPECT_EQ(r.Plays("pump_forward"), pumpForward + 1) << "run forward";
    EXPECT_EQ(r.events.Count("pump back"), 1);
    EXPECT_EQ(r.events.Count("pump forward"), 1);

    EXPECT_FALSE(shotgun->AbleToReload() && r.Supply() == 6);
    r.events.Clear();
    r.Fire(0.5f);
    EXPECT_EQ(r.events.Count("shot"), 1);
    EXPECT_EQ(r.events.Count("thrown case"), 0);
    pumpIt();
    EXPECT_EQ(r.events.Count("thrown case"), 1) << "the hull is thrown on the way back";
    for (int i = 0; i < 5; ++i) {
        r.Fire(0.4f);
        pumpIt();
    }
    EXPECT_EQ(r.Supply(), 0);
    EXPECT_FALSE(pump->loaded());

    // A reload adds two shells, the shell-in sound 0.65 s in.
    const int shellIn = r.Plays("shell_in");
    r.benchGun->ReloadManually();
    r.Frames(r.Seconds(0.5f));
    EXPECT_EQ(r.Plays("shell_in"), shellIn);
    ASSERT_TRUE(r.RunUntil([&] { return r.Resting() && r.events.Count("reload finish") == 1; }, r.Seconds(5.0f)));
    EXPECT_EQ(r.Plays("shell_in"), shellIn + 1);
    EXPECT_EQ(r.Supply(), 2);
    for (int i = 0; i < 2; ++i) {
        r.benchGun->ReloadManually();
        ASSERT_TRUE(r.RunUntil([&] { return r.Resting() && r.events.Count("reload finish") == i + 2; }, r.Seconds(5.0f)));
    }
    EXPECT_EQ(r.Supply(), 6);
    r.events.Clear();
    r.benchGun->ReloadManually();
    r.Frames(r.Seconds(1.5f));
    EXPECT_EQ(r.events.Count("reload start"), 0) << "a full tube takes no shells";
    pumpIt();
    EXPECT_TRUE(pump->loaded());
    EXPECT_EQ(r.Supply(), 5);
}

const std::vector<GunScenario>& Scenarios() {
    static const std::vector<GunScenario> s = {
        {"P9", PistolScenario}, {"AK", AkScenario}, {"AR", ArScenario}, {"SR", SniperScenario}, {"SG", ShotgunScenario},
    };
    return s;
}

// Plays a gun's scenario on its bench at one frame step and returns every gun event it raised.
std::vector<std::string> Play(const GunScenario& g, float step, bool byHand) {
    BenchRun run(std::string("bench_") + g.code, step, byHand);
    run.SetUp();
    if (::testing::Test::HasFatalFailure()) return {};
    g.play(run);
    return run.whole.lines;
}

class FamilyBench : public ::testing::TestWithParam<std::tuple<GunScenario, bool>> {};

TEST_P(FamilyBench, TheScenarioRunsAndGivesTheSameEventsAtBothFrameSteps) {
    const auto& [g, byHand] = GetParam();
    std::vector<std::string> at30, at60;
    {
        SCOPED_TRACE("1/30 s");
        at30 = Play(g, 1.0f / 30.0f, byHand);
    }
    {
        SCOPED_TRACE("1/60 s");
        at60 = Play(g, 1.0f / 60.0f, byHand);
    }
    EXPECT_FALSE(at30.empty());
    // The parts' events, and the gun's modes, each in the same order at both steps. (Where a
    // mode change and a feed land within one frame of each other, which comes first in the
    // merged list depends on the frame step.)
    auto split = [](const std::vector<std::string>& lines, bool modes) {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if ((l.rfind("mode ", 0) == 0) == modes) out.push_back(l);
        return out;
    };
    EXPECT_EQ(split(at30, false), split(at60, false));
    EXPECT_EQ(split(at30, true), split(at60, true));
}

std::string Name(const ::testing::TestParamInfo<std::tuple<GunScenario, bool>>& info) {
    return std::string(std::get<0>(info.param).code) + (std::get<1>(info.param) ? "_ByHand" : "_ByButtons");
}

INSTANTIATE_TEST_SUITE_P(Guns, FamilyBench, ::testing::Combine(::testing::ValuesIn(Scenarios()), ::testing::Bool()),
                         Name);

} // namespace
} // namespace gun_test
