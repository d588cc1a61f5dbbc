// The shipped "ShootingRange" scene booted by the headless host at a chosen frame step, in a
// private persistent-data folder, with a gun brought the way the workshop brings it (the game
// manager's range load details) and the shell's draws seeded. Helpers look at a point (turning
// the player rig as a drag would end up), fire single presses, and wait for targets.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/host/HeadlessHost.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/persist/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/services/Services.h"
#include "engine/ui/Text.h"
#include "game/Register.h"
#include "game/range/FPSGun.h"
#include "game/range/GunHand.h"
#include "game/range/LevelManager.h"
#include "game/range/PlayerController.h"
#include "game/range/RangeUI.h"
#include "game/range/Target.h"
#include "game/range/TargetManagerScript.h"
#include "game/shell/DataManager.h"
#include "game/shell/GameManager.h"
#include "game/shell/ResourceManager.h"
#include "game/shell/ShellRandom.h"
#include "support/SourceDir.h"
#include "support/TempFolder.h"

namespace range_test {

inline const char* kSniper = "3";
inline const char* kShotgun = "4";

class RangeFixture {
public:
    explicit RangeFixture(float frameStep) : host((testing_support::SourceDir() / "data").string(), frameStep) {}
    ~RangeFixture() {
        engine::PreferenceStore::CloseCurrent();
        unsetenv("BOLTWORKS_DATA_DIR");
        GameManager::MShootingRangeLoadDetails = {};
    }

    engine::HeadlessHost host;
    engine::ScriptedInputSource finger;
    testing_support::TempFolder dir;

    // Boots, brings `gunId` to the range at its next stage (or `levelNo`), and runs until the stage
    // has started.
    void Start(const std::string& gunId, int levelNo = 0) {
        setenv("BOLTWORKS_DATA_DIR", dir.Path().c_str(), 1);
        engine::PreferenceStore::CloseCurrent();
        engine::Services::Reset();
        ShellRandom::Seed(7);
        engine::Screen::SetSize(1280, 720);
        game::RegisterGameComponents();
        ASSERT_TRUE(host.Boot());
        // The managers come with any scene; the selection screen has them and nothing else of the range.
        ASSERT_TRUE(host.LoadScene("SelectionScene"));
        Bring(gunId, levelNo);
        ASSERT_TRUE(host.LoadScene("ShootingRange"));
        engine::InputSystem::Of(host.GetWorld()).SetSource(&finger);
        ASSERT_TRUE(host.RunUntil([&] { return Manager() && Manager()->CurrentState() == GamePlay::LevelManager::State::Playing; }, 20));
    }
    // What the workshop's range button does: the details of the gun and its stage.
    static void Bring(const std::string& gunId, int levelNo = 0) {
        GameManager::MShootingRangeLoadDetails.gunId = gunId;
        GameManager::MShootingRangeLoadDetails.loadIndex = 0;
        GameManager::MShootingRangeLoadDetails.level =
            levelNo > 0 ? ResourceManager::GetLevelForGun(gunId, levelNo) : ResourceManager::GetLevelForGun(gunId);
    }
    // The range scene again, as a restart loads it (with the next stage the game manager picks).
    void Reload() {
        Bring(Manager()->ShootingRangeDetails().gunId);
        ASSERT_TRUE(host.LoadScene("ShootingRange"));
        ASSERT_TRUE(host.RunUntil([&] { return Manager() && Manager()->CurrentState() == GamePlay::LevelManager::State::Playing; }, 20));
    }

    engine::World& World() { return host.GetWorld(); }
    float Step() const { return host.FrameStep(); }
    int FramesFor(float seconds) const { return static_cast<int>(seconds / host.FrameStep() + 0.5f); }
    GamePlay::LevelManager* Manager() { return GamePlay::LevelManager::Instance(); }
    GunHand& Hand() { return *Manager()->GunHand(); }
    FPSGun& Fps() { return *Hand().FPSGun(); }
    TargetManagerScript& Targets() { return *Manager()->TargetManager(); }
    PlayerController& Controller() { return *PlayerController::Instance(); }
    GamePlay::GamePlayPanel& Panel() { return *GamePlay::GamePlayPanel::Instance(); }
    engine::Camera& Eye() { return *engine::Camera::Main(); }
    engine::SceneObject* Find(const std::string& path) { return World().FindObject(path); }
    std::string TextOf(const std::string& path);

    void Frames(int n = 1) { host.RunFrames(n); }
    bool RunUntil(const std::function<bool()>& done, int maxFrames) { return host.RunUntil(done, maxFrames); }

    // Turns the rig so that the screen centre looks at `point`.
    void LookAt(const glm::vec3& point) {
        Controller().SetLookDirection(point - Eye().GetTransform().Position());
    }
    // One press of the trigger, held for a frame.
    void Press() {
        Hand().StartAttacking();
        Frames(1);
        Hand().StopAttacking();
    }
    // The live targets that are up and still, in creation order.
    std::vector<Target*> StandingTargets() {
        std::vector<Target*> all, standing;
        for (engine::SceneObject* root : World().Roots()) root->GetComponentsInChildren(all);
        for (Target* t : all)
            if (t->CurrentState() == Target::State::WakeUp && !t->Animating()) standing.push_back(t);
        return standing;
    }
    Target* WaitForStandingTarget(int maxFrames = 400) {
        Target* found = nullptr;
        RunUntil([&] {
            auto s = StandingTargets();
            found = s.empty() ? nullptr : s.front();
            return found != nullptr;
        }, maxFrames);
        return found;
    }
    // The world centre of a target's part collider.
    static glm::vec3 PartCentre(Target& t, const std::string& part) {
        engine::SceneObject* o = t.Owner().Find("Plate/" + part);
        return o ? o->GetTransform().Position() : t.GetTransform().Position();
    }
    // Waits until the gun may fire again (its fire rate) and the hand is free, then presses once.
    void ShootAt(const glm::vec3& point) {
        LookAt(point);
        Frames(std::max(1, FramesFor(Fps().FireRate()) + 1));
        Press();
    }
};

inline std::string RangeFixture::TextOf(const std::string& path) {
    engine::SceneObject* o = Find(path);
    auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
    return t ? t->GetText() : "<none>";
}

} // namespace range_test
