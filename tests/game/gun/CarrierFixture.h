// A bolt carrier built in code on a headless host (so its cartridges come from the shipped
// "Cartridge556" template), with a main camera looking at its pull line from the side and a
// provider whose drags the tests raise by hand.
//
//   carrier space (the carrier turned so that its pull direction, local -Z, is world -X)
//     Bolt_Min (0,0,0)  Bolt_Max (0,0,-0.1)  handle at Bolt_Min
//     Chamber_In (0,0,0.002)  Chamber_Out (0,0,-0.03)        extraction 0.032
//     Feed_Start (0,-0.02,-0.035)  Feed_P1 (0,-0.007,-0.029)  Feed_P2 = chamber mouth (0,0,-0.023)
//     exit 0.85, feed (x, y) = (0.7, 0.4), push start p = 0.25, lock below 0.2
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/World.h"
#include "engine/host/HeadlessHost.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/Register.h"
#include "game/gun/BoltCarrier.h"
#include "game/gun/GunEvents.h"
#include "game/gun/IBulletProvider.h"
#include "game/interaction/IInteractionProvider.h"
#include "support/SourceDir.h"

namespace gun_test {

constexpr float kDt = 1.0f / 30.0f;

struct HandDrivenProvider : IInteractionProvider {
    void Start(engine::SceneObject* touched) { OnDragStart.Raise(touched); }
    void Move(glm::vec2 delta) { OnDrag.Raise(delta); }
    void End() { OnDragEnd.Raise(glm::vec2(0.0f)); }
};

// A counter of cartridges that is not a component.
struct CountingSupply : IBulletProvider {
    int count = 0;
    int max = 30;
    int currentBullets() const override { return count; }
    int maxBullets() const override { return max; }
    int maxReloadableBullet() const override { return max; }
    void Reload(int) override { count = max; }
    bool TakeBullet() override {
        if (count <= 0) return false;
        --count;
        return true;
    }
};

// How many times the world's silent audio started `clip`.
inline int PlaysOf(engine::World& world, const std::string& clip) {
    int n = 0;
    for (const auto& p : engine::AudioSystem::Of(world).Silent()->Plays()) n += p.clip == clip ? 1 : 0;
    return n;
}

// The carrier of the drawing above, its points made below `carrier` and its designer values set;
// `add` makes the component (the plain carrier or a variant). Its handle is "BoltHandle".
inline BoltCarrier* DrawnCarrier(engine::World& world, engine::SceneObject& carrier,
                                 const std::function<BoltCarrier*(engine::SceneObject&)>& add,
                                 engine::AudioSource*& pullSound, engine::AudioSource*& releaseSound) {
    auto point = [&](const std::string& name, glm::vec3 local, glm::vec3 euler = glm::vec3(0.0f)) -> engine::SceneObject& {
        engine::SceneObject& o = world.CreateObject(name, &carrier);
        o.GetTransform().SetLocalPosition(local);
        o.GetTransform().SetLocalEulerAngles(euler);
        return o;
    };
    engine::SceneObject& handle = point("BoltHandle", {0, 0, 0});
    engine::SceneObject& min = point("Bolt_Min", {0, 0, 0});
    engine::SceneObject& max = point("Bolt_Max", {0, 0, -0.1f});
    engine::SceneObject& in = point("Chamber_In", {0, 0, 0.002f});
    engine::SceneObject& out = point("Chamber_Out", {0, 0, -0.03f});
    engine::SceneObject& start = point("Feed_Start", {0, -0.02f, -0.035f}, {-12, 0, 0});
    engine::SceneObject& p1 = point("Feed_P1", {0, -0.007f, -0.029f}, {-6, 0, 0});
    engine::SceneObject& p2 = point("Feed_P2", {0, 0, -0.023f});
    engine::SceneObject& t1 = point("Throw_1", {0.4f, 0.15f, -0.05f});
    pullSound = point("PullSound", {0, 0, 0}).AddComponent<engine::AudioSource>();
    releaseSound = point("ReleaseSound", {0, 0, 0}).AddComponent<engine::AudioSource>();
    pullSound->SetClip(engine::Resources<engine::AudioClip>::Find("bolt_pull_small"));
    releaseSound->SetClip(engine::Resources<engine::AudioClip>::Find("bolt_release_small"));

    BoltCarrier* bolt = add(carrier);
    bolt->SetBoltHandle(&handle);
    bolt->SetEndPoints(&min.GetTransform(), &max.GetTransform());
    bolt->SetThrowToPoints({&t1.GetTransform()});
    bolt->SetAutoHandleMoveRate(2.5f);
    bolt->SetMinExitNormalized(0.85f);
    bolt->SetReturnDetails({false, 0.75f});
    bolt->SetBulletTemplate({"Cartridge556"});
    bolt->SetSounds(pullSound, releaseSound);
    BoltCarrier::LoadBulletDetails& d = bolt->MutableLoadDetails();
    d.innerBulletPoint = &in.GetTransform();
    d.outerBulletPoint = &out.GetTransform();
    d.wayPath.startPoint = &start.GetTransform();
    d.wayPath.pathPoints = {{&p1.GetTransform(), 1.0f}, {&p2.GetTransform(), 1.0f}};
    d.loadStartAndEndNormalizedOfHandle = {0.7f, 0.4f};
    d.maxLockNormalized = 0.2f;
    return bolt;
}

class CarrierFixture : public ::testing::Test {
protected:
    explicit CarrierFixture(float frameStep = kDt) : host((testing_support::SourceDir() / "data").string(), frameStep) {}

    HandDrivenProvider provider; // outlives the world and the detectors subscribed to it
    CountingSupply supply;
    engine::HeadlessHost host;
    engine::Camera* camera = nullptr;
    engine::SceneObject* gunObject = nullptr;
    engine::SceneObject* carrierObject = nullptr;
    engine::SceneObject* handle = nullptr;
    BoltCarrier* bolt = nullptr;
    engine::AudioSource* pullSound = nullptr;
    engine::AudioSource* releaseSound = nullptr;
    std::vector<std::string> log;
    std::vector<engine::EventToken> tokens;

    engine::World& World() { return host.GetWorld(); }

    engine::SceneObject& Point(const std::string& name, glm::vec3 local, glm::vec3 euler = glm::vec3(0.0f)) {
        engine::SceneObject& o = World().CreateObject(name, carrierObject);
        o.GetTransform().SetLocalPosition(local);
        o.GetTransform().SetLocalEulerAngles(euler);
        return o;
    }

    // Override to change the designer values before the carrier is created.
    virtual void Configure(BoltCarrier&) {}

    void SetUp() override {
        engine::Screen::SetSize(1280, 720);
        game::RegisterGameComponents();
        ASSERT_TRUE(host.Boot());
        engine::SceneObject& eye = World().CreateObject("Camera");
        eye.GetTransform().SetPosition({0, 0, -1});
        camera = eye.AddComponent<engine::Camera>();
        camera->SetIsMain(true);

        World().BeginConstruction();
        gunObject = &World().CreateObject("Gun");
        gunObject->GetTransform().SetEulerAngles({0, 90, 0});
        carrierObject = &World().CreateObject("BoltCarrier", gunObject);
        bolt = DrawnCarrier(
            World(), *carrierObject, [](engine::SceneObject& o) { return o.AddComponent<BoltCarrier>(); }, pullSound,
            releaseSound);
        handle = carrierObject->FindChild("BoltHandle");
        Configure(*bolt);
        World().EndConstruction();

        bolt->SetBulletProvider(&supply);
        bolt->SetInteractionProvider(&provider);
        bolt->SetEnableInteraction(true);
        bolt->OnBoltMoveStart.Add([this] { log.push_back("move start"); });
        bolt->OnBoltMoveEnd.Add([this] { log.push_back("move end"); });
        bolt->OnInteractionStart.Add([this](IInteractable*) { log.push_back("grab"); });
        bolt->OnInteractionEnd.Add([this](IInteractable*) { log.push_back("let go"); });
        tokens.push_back(GunEvents::CartridgeChambered.Add([this](const BoltCarrier& b, const Bullet&) {
            if (&b == bolt) log.push_back("chambered");
        }));
        tokens.push_back(GunEvents::CartridgeThrown.Add([this](const BoltCarrier& b, const Bullet& bullet) {
            if (&b == bolt) log.push_back(bullet.shooted() ? "thrown case" : "thrown round");
        }));
    }
    void TearDown() override {
        GunEvents::CartridgeChambered.Remove(tokens[0]);
        GunEvents::CartridgeThrown.Remove(tokens[1]);
    }

    glm::vec3 LocalToWorld(glm::vec3 local) const { return carrierObject->GetTransform().TransformPoint(local); }
    glm::vec2 ScreenOf(glm::vec3 world) const { return glm::vec2(camera->WorldToScreenPoint(world)); }
    void Frames(int n = 1) { host.RunFrames(n); }
    void Grab() { provider.Start(handle); }
    // Drags the handle by `distance` along the pull line (negative: forward), in `steps` moves.
    void Drag(float distance, int steps = 1) {
        for (int i = 0; i < steps; ++i) {
            const glm::vec3 from = bolt->boltHandlePosition();
            const glm::vec3 to = from + carrierObject->GetTransform().TransformDirection({0, 0, -distance / steps});
            provider.Move(ScreenOf(to) - ScreenOf(from));
        }
    }
    void LetGo() { provider.End(); }
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 120) { return host.RunUntil(done, maxFrames); }
    bool AtRest() const {
        return bolt->currentState() == BoltCarrier::State::NONE ||
               bolt->currentState() == BoltCarrier::State::RETURN_LOCKED;
    }
    // A full pull and release, waiting until the bolt rests.
    void Rack() {
        Grab();
        Drag(0.12f, 4);
        LetGo();
        ASSERT_TRUE(RunUntil([this] { return AtRest(); }));
    }
    int Plays(const std::string& clip) { return PlaysOf(World(), clip); }
    int Count(const std::string& line) const {
        int n = 0;
        for (const auto& l : log) n += l == line ? 1 : 0;
        return n;
    }
};

} // namespace gun_test
