// From the workshop to the range and back, on the shipped scenes at 30 and 60 frames per second:
// the Range button shows in simulation for every gun the range can hold, its press goes through
// the loading panel to the range with that gun and the build of its slot, and the range's menu
// leads back out. The hand-rig record that decides the button is the one the range holds the
// gun with.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/DataLibrary.h"
#include "engine/data/Fields.h"
#include "engine/host/HeadlessHost.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/persist/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/services/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/Register.h"
#include "game/gun/Gun.h"
#include "game/range/LevelManager.h"
#include "game/range/RangeRigs.h"
#include "game/shell/GameManager.h"
#include "game/shell/PrefManagerSim.h"
#include "game/shell/ResourceManager.h"
#include "game/shell/SceneLoader.h"
#include "game/shell/ShellRandom.h"
#include "game/storage/BuildGuns.h"
#include "game/storage/SaveAndRestore.h"
#include "game/workshop/GunActivityUIManager.h"
#include "game/workshop/LevelManagerSim.h"
#include "game/workshop/WorkshopContracts.h"
#include "support/SourceDir.h"
#include "support/TempFolder.h"

namespace {

using engine::SceneObject;
using State = GamePlay::LevelManager::State;

// Drives whole scenes through a headless host, taps buttons with a scripted finger and checks what
// the workshop hands to the range. A case opens the workshop with a gun and a slot, taps Range,
// then waits first for the scene and then for the stage to be playing, since the level manager
// exists only after the first wait. Preferences, services and the static load details outlive a
// host, so they are cleared both before and after each case. The record tests at the end need no
// host: they parse JSON held in the test and collect faults in a LoadReport.
class WorkshopToRange : public ::testing::TestWithParam<float> {
protected:
    testing_support::TempFolder dir;
    // The input system is handed a pointer to this source, so it is declared before the host and
    // is destroyed after it.
    engine::ScriptedInputSource finger;
    std::unique_ptr<engine::HeadlessHost> host;

    void SetUp() override {
        setenv("BOLTWORKS_DATA_DIR", dir.Path().c_str(), 1);
        // Closed after the folder is set, so a store left open by an earlier test can't go on
        // serving its values.
        engine::PreferenceStore::CloseCurrent();
        engine::Services::Reset();
        // A fixed seed makes the shell's random draws the same on each run.
        ShellRandom::Seed(7);
        engine::Screen::SetSize(1280, 720);
        // Component types must be registered before Boot loads scenes that name them.
        game::RegisterGameComponents();
        LevelManagerSim::ForgetLastVisit();
        host = std::make_unique<engine::HeadlessHost>((testing_support::SourceDir() / "data").string(), GetParam());
        ASSERT_TRUE(host->Boot());
        engine::InputSystem::Of(host->GetWorld()).SetSource(&finger);
    }
    void TearDown() override {
        // The host goes first, while the store and services its scenes may use are still there;
        // the statics are emptied once nothing can write to them.
        host.reset();
        engine::PreferenceStore::CloseCurrent();
        engine::Services::Reset();
        GameManager::loadedGunDetails = {};
        GameManager::MShootingRangeLoadDetails = {};
        LevelManagerSim::ForgetLastVisit();
        unsetenv("BOLTWORKS_DATA_DIR");
    }

    // Adding 0.5 rounds to the nearest frame, so 0.5 s at 1/60 gives 30 even if the float division
    // lands just below it.
    int Frames(float seconds) const { return static_cast<int>(seconds / GetParam() + 0.5f); }
    SceneObject* Find(const std::string& path) { return host->GetWorld().FindObject(path); }
    // A missing object counts as not shown, and so does an active one under an inactive parent.
    bool Shown(const std::string& path) {
        SceneObject* o = Find(path);
        return o && o->ActiveInHierarchy();
    }
    void Tap(const std::string& path) {
        SceneObject* o = Find(path);
        ASSERT_TRUE(o && o->ActiveInHierarchy()) << path;
        glm::vec3 corners[4];
        engine::RectTransform::Of(*o).GetWorldCorners(corners);
        // Opposite corners are averaged to hit the middle: (100, 50) and (300, 150) give (200,
        // 100). A frame runs between down and up so that the input system sees both as separate
        // events.
        finger.TouchDown(0, (glm::vec2(corners[0]) + glm::vec2(corners[2])) * 0.5f);
        host->RunFrames(1);
        finger.TouchUp(0);
        host->RunFrames(1);
    }
    // The workshop with gun `id` at build slot `slot`, as the selection or a slot's Load opens it.
    void OpenWorkshop(const std::string& id, int slot = 0) {
        // Gun and slot go into the preferences and the static details before the scene loads, so
        // both agree when the workshop starts.
        PrefManagerSim::SetLoadedGunIndex(id, slot);
        GameManager::loadedGunDetails = BuildLoadGunDetails{id, slot, {}};
        ASSERT_TRUE(host->LoadScene("Gun Activity"));
        // The instances may not exist during the first frames, so each is tested before use.
        // Simulation mode is waited for because the Range button shows only there.
        ASSERT_TRUE(host->RunUntil([] {
            const LevelManagerSim* c = LevelManagerSim::Instance();
            return c && c->Initialized() && GunActivityUIManager::instance() &&
                   GunActivityUIManager::instance()->currentMode() == Mode::SIMULATION_MODE;
        }, Frames(4.0f)));
        host->RunFrames(Frames(0.7f)); // the simulate panel finishes showing
    }
    bool WaitForScene(const std::string& name, float seconds) {
        return host->RunUntil([&]() -> bool { return host->GetWorld().ActiveScene().name == name; }, Frames(seconds));
    }
    bool WaitForStage(float seconds) {
        // The scene can be active before its level manager exists or has started, so null simply
        // means wait longer.
        return host->RunUntil([] {
            const GamePlay::LevelManager* m = GamePlay::LevelManager::Instance();
            return m && m->CurrentState() == State::Playing;
        }, Frames(seconds));
    }
};

std::string FrameStepName(const ::testing::TestParamInfo<float>& info) { return info.param > 0.02f ? "At30fps" : "At60fps"; }

TEST_P(WorkshopToRange, EveryGunWithAHandRigTakesTheRangeButtonToTheRangeWithThatGun) {
    // All five guns go through one host, so each later round also opens the workshop straight from
    // a range that was still playing.
    for (const std::string id : {"0", "1", "2", "3", "4"}) {
        SCOPED_TRACE("gun " + id);
        ASSERT_TRUE(RangeRigs::HasRigFor(id));
        OpenWorkshop(id);
        EXPECT_TRUE(Shown("UI/Main/Range")) << "simulation offers the range";
        Tap("UI/Main/ModeBar/Inspect");
        ASSERT_TRUE(host->RunUntil([] { return GunActivityUIManager::instance()->currentMode() == Mode::INSPECT_MODE; },
                                   Frames(3.0f)));
        EXPECT_FALSE(Shown("UI/Main/Range")) << "only simulation offers it";
        Tap("UI/Main/ModeBar/Simulate");
        // The mode change takes some frames, so the button is waited for; Tap would fail on a
        // hidden one.
        ASSERT_TRUE(host->RunUntil([&] { return Shown("UI/Main/Range"); }, Frames(3.0f)));

        Tap("UI/Main/Range");
        // The loading panel shows at least its minimum time before the range takes over.
        host->RunFrames(Frames(0.5f));
        // The load must not take over at once: half a second after the tap the workshop is still
        // the active scene.
        EXPECT_EQ(host->GetWorld().ActiveScene().name, "Gun Activity");
        ASSERT_TRUE(WaitForScene("ShootingRange", 3.0f));
        ASSERT_TRUE(WaitForStage(2.0f));
        const GamePlay::LevelManager* m = GamePlay::LevelManager::Instance();
        EXPECT_EQ(m->ShootingRangeDetails().gunId, id);
        ASSERT_NE(m->Gun(), nullptr);
        // The name joins gun id and build slot; OpenWorkshop used its default slot 0.
        EXPECT_EQ(m->Gun()->Owner().Name(), "Gun_" + id + "_0");
        EXPECT_NE(m->GunHand(), nullptr) << "held in the record's rig";
        // Time must run at normal speed on arrival, whatever the workshop or the loading panel did
        // to it.
        EXPECT_FLOAT_EQ(host->GetWorld().GetTime().timeScale, 1.0f);
    }
}

TEST_P(WorkshopToRange, TheRangesGunWearsTheSlotsSavedBuildAndNeverWritesIt) {
    // The sniper's slot 1 saved with iron sights instead of the scope.
    OpenWorkshop("3", 1);
    // This gun belongs to the workshop scene, so the pointer is used only before the tap that
    // leaves it.
    SceneObject* gun = &LevelManagerSim::Instance()->gun()->Owner();
    ASSERT_EQ(gun->Name(), "Gun_3_1");
    gun->Find("SR/Sight/Scope")->SetActive(false);
    gun->Find("SR/Sight/Iron")->SetActive(true);
    Database::SaveBuildGun(*gun);
    host->RunFrames(1);
    const std::string saved = engine::PreferenceStore::Current().GetString("save_objectGun_3_1", "");
    // A missing key reads as an empty string, and two empty strings would let the comparison at
    // the end pass without a save.
    ASSERT_FALSE(saved.empty());

    Tap("UI/Main/Range");
    ASSERT_TRUE(WaitForScene("ShootingRange", 3.0f));
    ASSERT_TRUE(WaitForStage(2.0f));
    GamePlay::LevelManager* m = GamePlay::LevelManager::Instance();
    ASSERT_NE(m->Gun(), nullptr);
    SceneObject& held = m->Gun()->Owner();
    EXPECT_EQ(held.Name(), "Gun_3_1");
    EXPECT_FALSE(held.Find("SR/Sight/Scope")->ActiveSelf());
    EXPECT_TRUE(held.Find("SR/Sight/Iron")->ActiveSelf());
    // The iron sights aim with the rig's default view, not the scope's.
    ASSERT_TRUE(m->GunHand()->TryStartAiming());
    host->RunFrames(Frames(1.0f));
    // The sniper's scope narrows the view to 12 in the range's own tests, so 45 shows that the
    // fitted sight decides and not the gun.
    EXPECT_NEAR(engine::Camera::Main()->FieldOfView(), 45.0f, 0.5f);
    EXPECT_FALSE(host->GetWorld().FindObject("UI/Scope/View")->ActiveSelf()) << "iron sights keep the plain aim";

    // Whatever happens to the range's copy, the slot keeps what the workshop saved.
    held.Find("SR/Sight/Iron")->SetActive(false);
    // Saves the changed copy on purpose, through the component that stores builds. The frame after
    // it gives a delayed write time to land before the stored text is compared.
    Database::AttachSaveAndRestore(held).Save();
    host->RunFrames(1);
    EXPECT_EQ(engine::PreferenceStore::Current().GetString("save_objectGun_3_1", ""), saved);
}

TEST_P(WorkshopToRange, TheRangesMenuLeadsBackToTheGunSelection) {
    OpenWorkshop("0");
    Tap("UI/Main/Range");
    ASSERT_TRUE(WaitForScene("ShootingRange", 3.0f));
    ASSERT_TRUE(WaitForStage(2.0f));
    // Ends the stage as a loss at once, which brings up the panel without playing out its time.
    GamePlay::LevelManager::Instance()->OverTheGame(false);
    ASSERT_TRUE(host->RunUntil([&] { return Shown("UI/GameOverPanel/Box/Menu"); }, Frames(3.0f)));
    host->RunFrames(Frames(1.0f));
    Find("UI/GameOverPanel/Box/Menu")->GetComponent<engine::Button>()->Press();
    ASSERT_TRUE(WaitForScene("SelectionScene", 3.0f));
}

TEST_P(WorkshopToRange, AGunTheRecordCannotHoldKeepsTheRangeButtonHidden) {
    // Taken by reference, so that the assignment below replaces the check the workshop asks and
    // not a copy.
    auto& check = RangeHandRigCheck();
    const auto shipped = check;
    // Gun 2 normally has a rig, as the first test shows, so a hidden button can come only from
    // this replacement. It is set before the workshop opens because the button is decided there.
    check = [](const std::string& id) { return id != "2"; };
    OpenWorkshop("2");
    EXPECT_FALSE(Shown("UI/Main/Range"));
    // The check outlives the test, so the shipped one is put back for the cases that follow.
    check = shipped;
}

INSTANTIATE_TEST_SUITE_P(FrameSteps, WorkshopToRange, ::testing::Values(1.0f / 30.0f, 1.0f / 60.0f), FrameStepName);

// The record on its own: entries by gun id with the empty id as the fallback, and its faults
// named by file, entry and field.
TEST(RangeRigsRecord, EntriesAreFoundByGunIdWithTheEmptyIdServingTheRest) {
    engine::LoadReport report;
    const RangeRigs rigs = RangeRigs::Read(nlohmann::json::parse(R"({"_rangeRigs": [
        {"gunId": "0", "hand": "HandRig_Pistol"},
        {"gunId": "", "hand": "HandRig_Long"}]})"), report, "rigs.json");
    ASSERT_NE(rigs.For("0"), nullptr);
    EXPECT_EQ(rigs.For("0")->hand.name, "HandRig_Pistol");
    // No entry names gun 9, so the one with the empty id answers; gun 0 above got its own entry
    // although the fallback was there too.
    ASSERT_NE(rigs.For("9"), nullptr);
    EXPECT_EQ(rigs.For("9")->hand.name, "HandRig_Long");

    const RangeRigs only = RangeRigs::Read(nlohmann::json::parse(R"({"_rangeRigs": [{"gunId": "0", "hand": "HandRig_Pistol"}]})"),
                                           report, "rigs.json");
    // Without an empty-id entry an unknown gun gives null, so callers have to test the result.
    EXPECT_EQ(only.For("1"), nullptr);
}

TEST(RangeRigsRecord, FaultsAreNamedByFileEntryAndField) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {R"([1])", "rigs.json: expected an object with \"_rangeRigs\""},
        {R"({"_rangeRigs": 3})", "rigs.json: _rangeRigs: expected a list of hand rigs"},
        {R"({"_rangeRigs": [], "extra": 1})", "rigs.json: extra: unknown field"},
        {R"({"_rangeRigs": [{"gunId": "0"}]})", "rigs.json: _rangeRigs[0]: hand: names no hand rig template"},
        {R"({"_rangeRigs": [{"gunId": "0", "hand": "A"}, {"gunId": "0", "hand": "B"}]})",
         "rigs.json: _rangeRigs[1]: gunId: gun \"0\" has an earlier entry; this one is never used"},
    };
    for (const Case& c : cases) {
        // A fresh report for each case, so that a fault found in one text can't satisfy the next.
        engine::LoadReport report;
        RangeRigs::Read(nlohmann::json::parse(c.text), report, "rigs.json");
        ASSERT_FALSE(report.Ok()) << c.text;
        bool found = false;
        // The expected text need only be part of one issue, so wording around it and further
        // issues are allowed.
        for (const auto& issue : report.Issues()) found = found || issue.ToString().find(c.expected) != std::string::npos;
        EXPECT_TRUE(found) << c.text << ": " << report.Issues().front().ToString();
    }
}

} // namespace
