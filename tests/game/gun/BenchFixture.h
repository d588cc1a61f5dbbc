// A shipped bench scene ("bench", the carbine, unless a derived fixture names another one)
// booted by the headless host at 30 frames per second (or the step a derived fixture chooses),
// with a scripted finger that lands on a part's collider through the main camera, drags it and
// lets go, and a recorder of every class-wide gun event.
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/host/HeadlessHost.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Screen.h"
#include "game/Register.h"
#include "game/gun/BenchGunStarter.h"
#include "game/gun/Bullet.h"
#include "game/gun/BulletGate.h"
#include "game/gun/GunEvents.h"
#include "game/gun/GunSettings.h"
#include "game/gun/GunWithMagazine.h"
#include "game/interaction/AngularInteractionDetector.h"
#include "game/interaction/InputController.h"
#include "support/SourceDir.h"

namespace gun_test {

// Every class-wide gun event, as short text ("shot", "mode SHOOTING", "thrown fired"...).
struct EventLog {
    std::vector<std::string> lines;
    EventLog() {
        Listen(GunEvents::ModeChanged,
               [this](const Gun&, GunMode m) { lines.push_back("mode " + std::string(engine::EnumToString(m))); });
        Listen(GunEvents::Shot, [this](const Gun&, const Bullet&) { lines.push_back("shot"); });
        Listen(GunEvents::CartridgeChambered, [this](const BoltCarrier&, const Bullet&) { lines.push_back("chambered"); });
        Listen(GunEvents::CartridgeThrown, [this](const BoltCarrier&, const Bullet& b) {
            lines.push_back(b.shooted() ? "thrown case" : "thrown round");
        });
        Listen(GunEvents::MagazineOut, [this](const MagazineHolder&) { lines.push_back("magazine out"); });
        Listen(GunEvents::MagazineIn, [this](const MagazineHolder&) { lines.push_back("magazine in"); });
        Listen(GunEvents::ReloadStarted, [this](const Gun&) { lines.push_back("reload start"); });
        Listen(GunEvents::ReloadFinished, [this](const Gun&) { lines.push_back("reload finish"); });
        Listen(GunEvents::CartridgesLoaded, [this](const Gun&) { lines.push_back("cartridges loaded"); });
        Listen(GunEvents::HammerMoved, [this](const Gun&, bool c) { lines.push_back(c ? "hammer cocked" : "hammer down"); });
        Listen(GunEvents::GateMoved, [this](const BulletGate&, bool o) { lines.push_back(o ? "gate open" : "gate closed"); });
        Listen(GunEvents::PumpStroked, [this](const BoltCarrier&, bool b) { lines.push_back(b ? "pump back" : "pump forward"); });
        Listen(GunEvents::BoltTurned, [this](const BoltCarrier&, bool u) { lines.push_back(u ? "bolt up" : "bolt down"); });
    }
    ~EventLog() { Stop(); }
    // Stops recording (for counts its lines would disturb).
    void Stop() {
        for (auto& remove : removers) remove();
        removers.clear();
    }
    int Count(const std::string& line) const {
        int n = 0;
        for (const auto& l : lines) n += l == line ? 1 : 0;
        return n;
    }
    void Clear() { lines.clear(); }

private:
    template <typename... Args, typename F>
    void Listen(engine::Event<Args...>& event, F handler) {
        const engine::EventToken token = event.Add(std::move(handler));
        removers.push_back([&event, token] { event.Remove(token); });
    }
    std::vector<std::function<void()>> removers;
};

// The simulation panel's fire button as a rotating trigger sees it: a pointer of its own and a
// provider that raises the button's drags.
struct FireButtonPointer : IMousePointerProvider {
    glm::vec2 at{0.0f};
    glm::vec2 mousePosition() const override { return at; }
};
struct FireButtonProvider : IInteractionProvider {};

class BenchFixture : public ::testing::Test {
protected:
    // `magazineGun`: the bench's gun must be a GunWithMagazine (`gun` is then never null).
    explicit BenchFixture(std::string scene = "bench", float frameStep = 1.0f / 30.0f, bool magazineGun = true)
        : host((testing_support::SourceDir() / "data").string(), frameStep), scene_(std::move(scene)),
          magazineGun_(magazineGun) {}
    explicit BenchFixture(float frameStep) : BenchFixture("bench", frameStep) {}

    engine::HeadlessHost host;
    engine::ScriptedInputSource finger;
    EventLog events;
    Gun* benchGun = nullptr;          // the gun the bench started
    GunWithMagazine* gun = nullptr;   // the same gun when it has a magazine, else null
    glm::vec2 at{0.0f};

    void SetUp() override {
        GunSettings::unlimitedAmmo = false;
        GunSettings::smokeFx = true;
        engine::Screen::SetSize(1280, 720);
        game::RegisterGameComponents();
        ASSERT_TRUE(host.Boot());
        ASSERT_TRUE(host.LoadScene(scene_));
        engine::InputSystem::Of(host.GetWorld()).SetSource(&finger);
        engine::SceneObject* bench = host.GetWorld().FindObject("Bench");
        ASSERT_NE(bench, nullptr);
        auto* starter = bench->GetComponent<BenchGunStarter>();
        ASSERT_NE(starter, nullptr);
        ASSERT_TRUE(host.RunUntil([starter] { return starter->started(); }, 10));
        benchGun = starter->gun();
        ASSERT_NE(benchGun, nullptr);
        gun = dynamic_cast<GunWithMagazine*>(benchGun);
        if (magazineGun_) {
            ASSERT_NE(gun, nullptr);
        }
        events.Clear();
    }

    engine::World& World() { return host.GetWorld(); }
    engine::Camera& Eye() const { return *engine::Camera::Main(); }
    glm::vec2 ScreenOf(const glm::vec3& world) const { return glm::vec2(Eye().WorldToScreenPoint(world)); }
    // The screen point of the middle of an object's collider.
    glm::vec2 TouchPointOf(const engine::SceneObject& o) const {
        const auto* box = o.GetComponent<engine::BoxCollider>();
        const glm::vec3 centre = box ? box->Center() : glm::vec3(0.0f);
        return ScreenOf(o.GetTransform().TransformPoint(centre));
    }
    // The screen rectangle (width, height in pixels) that an object's collider covers.
    glm::vec2 ScreenSize(const engine::SceneObject& o) {
        glm::vec2 lo(1e9f), hi(-1e9f);
        auto add = [&](const glm::vec3& world) {
            const glm::vec2 s = ScreenOf(world);
            lo = glm::min(lo, s);
            hi = glm::max(hi, s);
        };
        const engine::Transform& t = o.GetTransform();
        if (const auto* box = o.GetComponent<engine::BoxCollider>()) {
            for (int i = 0; i < 8; ++i) {
                const glm::vec3 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
                add(t.TransformPoint(box->Center() + corner * box->Size()));
            }
        } else if (const auto* sphere = o.GetComponent<engine::SphereCollider>()) {
            const glm::vec3 c = t.TransformPoint(sphere->Center());
            const engine::Transform& eye = Eye().GetTransform();
            for (const glm::vec3& d : {eye.Right(), -eye.Right(), eye.Up(), -eye.Up()}) add(c + d * sphere->Radius());
        }
        return hi - lo;
    }
    // A part the player works covers at least 48 pixels each way on screen, and a touch at its
    // collider's middle lands on its own collider.
    void ExpectFingerSizedAndAnsweringItsOwnTouch(const engine::SceneObject& part) {
        SCOPED_TRACE(part.Name());
        const glm::vec2 size = ScreenSize(part);
        EXPECT_GE(size.x, 48.0f);
        EXPECT_GE(size.y, 48.0f);
        engine::RaycastHit hit;
        const glm::vec2 point = TouchPointOf(part);
        ASSERT_TRUE(engine::Physics::Raycast(Eye().ScreenPointToRay(glm::vec3(point, 0.0f)), hit, 10.0f,
                                             engine::Physics::LayerMask(8)));
        EXPECT_EQ(hit.object, &part);
    }
    void Frames(int n = 1) { host.RunFrames(n); }
    void Down(glm::vec2 point) {
        at = point;
        finger.TouchDown(0, at);
        Frames(1);
    }
    void Down(const engine::SceneObject& o) { Down(TouchPointOf(o)); }
    // Moves the finger by `delta` pixels in `steps` equal frames.
    void Move(glm::vec2 delta, int steps = 1) {
        for (int i = 0; i < steps; ++i) {
            at += delta / static_cast<float>(steps);
            finger.TouchMove(0, at);
            Frames(1);
        }
    }
    // Moves the finger by the screen offset between two world points at the part's depth.
    void MoveWorld(const glm::vec3& from, const glm::vec3& to, int steps = 1) { Move(ScreenOf(to) - ScreenOf(from), steps); }
    void Up() {
        finger.TouchUp(0, at);
        Frames(1);
    }
    void Tap(const engine::SceneObject& o) {
        Down(o);
        Up();
    }
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 300) { return host.RunUntil(done, maxFrames); }

    BoltCarrier& Bolt() { return *benchGun->BoltCarrier(); }
    TriggerHolder& Trigger() { return *benchGun->MTriggerHolder(); }
    SafetySwitch& Selector() { return *benchGun->MSafetySwitchDetails().safetySwitch.Get(); }
    MagazineHolder& Holder() { return *gun->MagazineHolder(); }
    Magazine& Mag() { return *Holder().magazine(); }
    int Rounds() { return Mag().currentBullets(); }

    // Grabs the bolt handle, pulls it fully back over `steps` frames and lets go; waits until
    // the bolt is at rest again (NONE or held open).
    void RackBolt(int steps = 6) {
        BoltCarrier& bolt = Bolt();
        Down(*bolt.touchableGO());
        const glm::vec3 from = bolt.boltHandlePosition();
        const glm::vec3 back = bolt.maxPosition() + (bolt.maxPosition() - bolt.minPosition()) * 0.2f;
        MoveWorld(from, back, steps);
        Up();
        ASSERT_TRUE(RunUntil([&] {
            return benchGun->CurrentMode() == GunMode::NONE &&
                   (bolt.currentState() == BoltCarrier::State::NONE ||
                    bolt.currentState() == BoltCarrier::State::RETURN_LOCKED);
        }));
    }
    // Pulls the trigger fully back (it follows the finger turning about its pivot).
    void PullTrigger() {
        Down(*Trigger().touchableGo());
        Move(glm::vec2(-40.0f, 0.0f), 4);
    }
    void ReleaseTrigger() {
        Up();
        ASSERT_TRUE(RunUntil([&] { return benchGun->CurrentMode() == GunMode::NONE; }));
    }
    // Holds the fire button on a rotating trigger: its pointer turns counter-clockwise on the
    // screen about the trigger's pivot, starting 100 pixels below it, three times 30 degrees
    // per second, until the trigger passes its firing point or `maxFrames` pass. The button
    // stays held until ReleaseFireButton.
    void CircleFireButton(int maxFrames = 60) {
        TriggerHolder& trigger = Trigger();
        trigger.SetInteractionProvider(&fireButton);
        trigger.SetMousePointerProvider(&firePointer);
        const glm::vec2 pivot = ScreenOf(trigger.triggerPivot());
        firePointer.at = pivot + glm::vec2(0, -100);
        fireButton.OnDragStart.Raise(trigger.touchableGo());
        ASSERT_TRUE(trigger.isInInteraction());
        for (int frames = 0; !trigger.TriggerActivated() && frames < maxFrames; ++frames) {
            const float turn = glm::radians(3.0f * 30.0f / 30.0f);
            const glm::vec2 r = firePointer.at - pivot;
            const glm::vec2 next = pivot + glm::vec2(r.x * std::cos(turn) - r.y * std::sin(turn),
                                                     r.x * std::sin(turn) + r.y * std::cos(turn));
            const glm::vec2 delta = next - firePointer.at;
            firePointer.at = next;
            fireButton.OnDrag.Raise(delta);
            Frames(1);
        }
    }
    // Lets the fire button go, waits for the gun to rest and gives the trigger back to the finger.
    void ReleaseFireButton() {
        fireButton.OnDragEnd.Raise(glm::vec2(0.0f));
        ASSERT_TRUE(RunUntil([&] { return benchGun->CurrentMode() == GunMode::NONE; }));
        Trigger().SetInteractionProvider(InputController::instance());
        Trigger().SetMousePointerProvider(&AngularInteractionDetector::DEFAULT_MOUSE_POINTER_PROVIDER);
    }
    // Taps the selector and waits for the lever's turn to end.
    void TapSelector() {
        const SafetySwitch::SafetyMode before = Selector().safetyMode();
        Tap(*Selector().touchableGO());
        ASSERT_TRUE(RunUntil([&] { return Selector().safetyMode() != before; }, 60));
    }

    FireButtonPointer firePointer;
    FireButtonProvider fireButton;

private:
    std::string scene_;
    bool magazineGun_;
};

} // namespace gun_test
