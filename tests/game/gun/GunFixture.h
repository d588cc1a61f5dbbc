// A whole gun built in code on a headless host (its cartridges from the shipped "Cartridge556"
// template, its clips the carbine's), with the scene's touch controller, whose drags the tests
// raise by hand, and a main camera looking at the gun's right side. A test picks the gun's
// family and its bolt carrier's variant and may change any part before the gun is created.
//
//   gun space (the root turned so that the muzzle, local +Z, points to world +X: a pull along
//   local -Z is a drag to the left of the screen; the camera at (0, 0, -1) looks along +Z)
//     Gun/Carbine                     the model root (the carbine's clips animate below it)
//       BoltCarrier (0, 0.03, 0)      the carrier of CarrierFixture.h: Bolt_Min (0,0,0), Bolt_Max
//                                     (0,0,-0.1), exit 0.85, the chamber and feed points drawn there
//       TriggerMount (0, -0.02, 0.04) turned 180 degrees about y, so that the pivot's x axis points
//         TriggerPivot                away from the camera: rest 5, pulled 25 degrees, fires past 0.7
//           TriggerTouch (0,-0.02,0)  (sliding instead: Trig_Min (0,-0.02,0.04) -> Trig_Max 8 mm back)
//       Selector (0, 0.01, -0.03)     three positions: Sel_Lock 0, Sel_Auto 30, Sel_Semi 60 degrees about x
//       MagazineHolder (0, -0.03, 0)  MagHandle > Magazine (30); Mag_Orig (0,0,0), Mag_Leave (0,-0.05,0),
//                                     Mag_Max (0,-0.12,0), Mag_Destroy (0,-0.6,0)
//       Tube                          (guns without a magazine) SimpleBulletProvider, 6, reloads 2
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BenchFixture.h"
#include "CarrierFixture.h"
#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/World.h"
#include "engine/host/HeadlessHost.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/Register.h"
#include "game/gun/BoltCarrier.h"
#include "game/gun/GunWithMagazine.h"
#include "game/gun/Magazine.h"
#include "game/gun/MagazineHolder.h"
#include "game/gun/SimpleBulletProvider.h"
#include "game/interaction/InputController.h"
#include "support/SourceDir.h"

namespace gun_test {

class GunFixture : public ::testing::Test {
protected:
    explicit GunFixture(float frameStep = 1.0f / 30.0f)
        : host((testing_support::SourceDir() / "data").string(), frameStep), frameStep_(frameStep) {}

    engine::HeadlessHost host;
    EventLog events;
    InputController* input = nullptr;
    engine::SceneObject* root = nullptr;  // "Gun"
    engine::SceneObject* model = nullptr; // "Gun/Carbine"
    engine::SceneObject* carrierObject = nullptr;
    Gun* gun = nullptr;
    BoltCarrier* bolt = nullptr;
    TriggerHolder* trigger = nullptr;
    SafetySwitch* selector = nullptr;
    BulletProviderHolder* holder = nullptr;
    BulletProvider* supply = nullptr;
    engine::AudioSource* pullSound = nullptr;
    engine::AudioSource* releaseSound = nullptr;

    // ---- choices, made in the test's constructor ----
    bool withMagazine = true;      // a MagazineHolder, else a Tube
    bool withSelector = true;      // a three-position selector, else none (fire mode from nonSafetyType)
    bool slidingTrigger = false;   // a sliding trigger, else a rotating one
    GunNonSafetyType nonSafetyType = GunNonSafetyType::SINGLE;

    // The gun's family and the carrier's variant.
    virtual Gun* AddGun(engine::SceneObject& o) { return o.AddComponent<GunWithMagazine>(); }
    virtual BoltCarrier* AddCarrier(engine::SceneObject& o) { return o.AddComponent<BoltCarrier>(); }
    // Changes to the parts before they are created.
    virtual void Configure() {}

    engine::World& World() { return host.GetWorld(); }
    float Step() const { return frameStep_; }
    int FramesFor(float seconds) const { return static_cast<int>(std::ceil(seconds / frameStep_)); }

    engine::SceneObject& Point(const std::string& name, engine::SceneObject* parent, glm::vec3 local,
                               glm::vec3 euler = glm::vec3(0.0f)) {
        engine::SceneObject& o = World().CreateObject(name, parent);
        o.GetTransform().SetLocalPosition(local);
        o.GetTransform().SetLocalEulerAngles(euler);
        return o;
    }
    engine::AudioSource* Sound(const std::string& name, engine::SceneObject* parent, const std::string& clip) {
        auto* source = Point(name, parent, glm::vec3(0.0f)).AddComponent<engine::AudioSource>();
        source->SetClip(engine::Resources<engine::AudioClip>::Find(clip));
        return source;
    }

    void SetUp() override {
        GunSettings::unlimitedAmmo = false;
        engine::Screen::SetSize(1280, 720);
        game::RegisterGameComponents();
        ASSERT_TRUE(host.Boot());
        engine::SceneObject& eye = World().CreateObject("Camera");
        eye.GetTransform().SetPosition({0, 0, -1});
        eye.AddComponent<engine::Camera>()->SetIsMain(true);
        input = World().CreateObject("Input").AddComponent<InputController>();

        World().BeginConstruction();
        root = &World().CreateObject("Gun");
        root->GetTransform().SetEulerAngles({0, 90, 0});
        model = &Point("Carbine", root, glm::vec3(0.0f));
        BuildCarrier();
        BuildTrigger();
        if (withSelector) BuildSelector();
        if (withMagazine)
            BuildMagazine();
        else
            BuildTube();
        gun = AddGun(*root);
        gun->SetParts(trigger, bolt, holder);
        gun->SetSafetySwitchDetails(selector, nonSafetyType);
        auto* player = root->AddComponent<engine::Animation>();
        const engine::ClipPtr recoil = engine::Resources<const engine::AnimationClip>::Find("CarbineRecoil");
        ASSERT_NE(recoil, nullptr);
        player->AddClip(recoil);
        gun->SetClips(player, recoil, engine::Resources<const engine::AnimationClip>::Find("CarbineReload"));
        // The rest pose, and no tilt while racking (so the pull line stays where the tests drag).
        gun->MBoltCarrierDetails().startRotation = gun->MBoltCarrierDetails().endRotation = {0, 90, 0};
        Configure();
        World().EndConstruction();

        gun->Init();
        ASSERT_TRUE(host.RunUntil([this] { return gun->Initialized(); }, 10));
        gun->SetInteraction(true);
        events.Clear();
    }

    // ---- the finger: the touch controller's drags ----
    void Grab(engine::SceneObject* touched) { input->DragStart(touched); }
    // One drag movement that moves a part at the gun's depth by `world` (its x and y).
    void DragWorld(glm::vec3 world) { input->Drag(ScreenOf(world) - ScreenOf(glm::vec3(0.0f))); }
    void LetGo() { input->DragEnd(); }
    // Pulls the bolt's handle by `distance` along its line (negative: forward) in `steps` moves.
    void DragBolt(float distance, int steps = 1) {
        const glm::vec3 pull = carrierObject->GetTransform().TransformDirection({0, 0, -1});
        for (int i = 0; i < steps; ++i) DragWorld(pull * (distance / steps));
    }

    glm::vec2 ScreenOf(glm::vec3 world) const {
        return glm::vec2(engine::Camera::Main()->WorldToScreenPoint(world));
    }
    void Frames(int n = 1) { host.RunFrames(n); }
    bool RunUntil(const std::function<bool()>& done, float seconds = 10.0f) {
        return host.RunUntil(done, FramesFor(seconds));
    }
    bool BoltAtRest() const {
        return bolt->currentState() == BoltCarrier::State::NONE ||
               bolt->currentState() == BoltCarrier::State::RETURN_LOCKED;
    }
    bool Idle() const { return gun->CurrentMode() == GunMode::NONE && BoltAtRest(); }
    // A full pull and release of the bolt handle by the finger; waits until the gun is idle.
    void Rack() {
        Grab(bolt->touchableGO());
        DragBolt(0.12f, 4);
        LetGo();
        ASSERT_TRUE(RunUntil([this] { return Idle(); }));
    }
    int Plays(const std::string& clip) { return PlaysOf(World(), clip); }
    // The frame of the first start of `clip`, or -1.
    long FirstPlay(const std::string& clip) {
        for (const auto& p : engine::AudioSystem::Of(World()).Silent()->Plays())
            if (p.clip == clip) return static_cast<long>(p.frame);
        return -1;
    }
    // Scripted tasks for the fire button.
    struct Task : ITaskCompleted {
        void Complete() { OnComplete.Raise(this); }
    };

private:
    void BuildCarrier() {
        carrierObject = &Point("BoltCarrier", model, {0, 0.03f, 0});
        bolt = DrawnCarrier(
            World(), *carrierObject, [this](engine::SceneObject& o) { return AddCarrier(o); }, pullSound, releaseSound);
    }
    void BuildTrigger() {
        engine::SceneObject* pivot = nullptr;
        if (slidingTrigger) {
            // The pivot slides itself between its rest and pulled points, 8 mm back.
            pivot = &Point("TriggerPivot", model, {0, -0.02f, 0.04f});
            engine::SceneObject& rest = Point("Trig_Min", model, {0, -0.02f, 0.04f});
            engine::SceneObject& pulled = Point("Trig_Max", model, {0, -0.02f, 0.032f});
            trigger = pivot->AddComponent<TriggerHolder>();
            trigger->SetSliding(&rest.GetTransform(), &pulled.GetTransform(), TransformDirection::BACKWARD);
        } else {
            engine::SceneObject& mount = Point("TriggerMount", model, {0, -0.02f, 0.04f}, {0, 180, 0});
            pivot = &Point("TriggerPivot", &mount, {0, 0, 0}, {5, 0, 0});
            trigger = pivot->AddComponent<TriggerHolder>();
            trigger->SetRotating({5.0f, 25.0f});
        }
        trigger->SetParts(&pivot->GetTransform(), &Point("TriggerTouch", pivot, {0, -0.02f, 0}));
        trigger->SetFiringPoint(0.7f);
    }
    void BuildSelector() {
        engine::SceneObject& lever = Point("Selector", model, {0, 0.01f, -0.03f});
        engine::SceneObject& touch = Point("SelTouch", &lever, {0, 0.01f, 0});
        std::vector<engine::Handle<engine::Transform>> points;
        int i = 0;
        for (const char* name : {"Sel_Lock", "Sel_Auto", "Sel_Semi"})
            points.emplace_back(&Point(name, model, {0, 0.01f, -0.03f}, {30.0f * i++, 0, 0}).GetTransform());
        selector = lever.AddComponent<SafetySwitch>();
        selector->SetPositionPoints(std::move(points));
        selector->SetTouchableGO(&touch);
        selector->SetSpeed(10.0f);
    }
    void BuildMagazine() {
        engine::SceneObject& base = Point("MagazineHolder", model, {0, -0.03f, 0});
        engine::SceneObject& handle = Point("MagHandle", &base, {0, 0, 0});
        engine::SceneObject& magazine = Point("Magazine", &handle, {0, 0, 0});
        engine::SceneObject& orig = Point("Mag_Orig", &base, {0, 0, 0});
        engine::SceneObject& leave = Point("Mag_Leave", &base, {0, -0.05f, 0});
        engine::SceneObject& max = Point("Mag_Max", &base, {0, -0.12f, 0});
        engine::SceneObject& destroy = Point("Mag_Destroy", &base, {0, -0.6f, 0});
        auto* mag = magazine.AddComponent<Magazine>();
        mag->SetMaxBullets(30);
        supply = mag;
        auto* magazineHolder = base.AddComponent<MagazineHolder>();
        magazineHolder->SetBulletProvider(mag);
        magazineHolder->SetPath(&magazine, &handle.GetTransform(), &orig.GetTransform(), &leave.GetTransform(),
                                &max.GetTransform(), &destroy.GetTransform(), 0.6f);
        holder = magazineHolder;
    }
    void BuildTube() {
        engine::SceneObject& tube = Point("Tube", model, {0, -0.01f, 0.05f});
        auto* shells = tube.AddComponent<SimpleBulletProvider>();
        shells->SetMaxBullets(6);
        shells->SetMaxReloadableBullet(2);
        supply = shells;
        holder = tube.AddComponent<BulletProviderHolder>();
        holder->SetBulletProvider(shells);
    }

    float frameStep_;
};

} // namespace gun_test
