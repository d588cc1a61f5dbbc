// The build slots panel in the workshop ("Gun Activity", the P9), played with a finger at 1/30
// and 1/60 frame steps: leaving the build mode with a changed build, "yes" to the save
// question, a save into a slot and the panel closed finish the switch to simulation; while the
// panel shows, its title, tiles and close button are what a tap at them reaches, not the
// workshop's own buttons drawn over every camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/host/HeadlessHost.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/persist/PreferenceStore.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/services/Services.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/Register.h"
#include "game/customisation/GunBuilder.h"
#include "game/customisation/MaterialExplorer.h"
#include "game/shell/ConfirmationPopUp.h"
#include "game/shell/GameManager.h"
#include "game/shell/ResourceManager.h"
#include "game/shell/SharedUIManager.h"
#include "game/storage/LoadSavePanel.h"
#include "game/workshop/GunActivityUIManager.h"
#include "game/workshop/GunFraming.h"
#include "game/workshop/LevelManagerSim.h"
#include "support/SourceDir.h"
#include "support/TempFolder.h"

namespace {

using engine::SceneObject;

constexpr const char* kSlots = "LoadSavePanel/Canvas";

// The parameter is the frame step in seconds. The host runs at it and FramesFor divides by it, so
// a wait written in seconds lasts the same game time in both runs.
struct BuildSlots : ::testing::TestWithParam<float> {
    testing_support::TempFolder dir;
    engine::ScriptedInputSource finger;
    std::unique_ptr<engine::HeadlessHost> host;

    void SetUp() override {
        // The variable is set before the host is made, so anything that reads it while booting or
        // loading gets this test's own folder.
        setenv("BOLTWORKS_DATA_DIR", dir.Path().c_str(), 1);
        engine::Screen::SetSize(1280, 720);
        game::RegisterGameComponents();
        // These calls and the gun details below are static, so what an earlier test left in them
        // would otherwise carry over into this scene.
        LevelManagerSim::ForgetLastVisit();
        engine::Services::Reset();
        host = std::make_unique<engine::HeadlessHost>((testing_support::SourceDir() / "data").string(), GetParam());
        ASSERT_TRUE(host->Boot());
        engine::InputSystem::Of(host->GetWorld()).SetSource(&finger);
        GameManager::loadedGunDetails = BuildLoadGunDetails{"0", 0, {}};
        ASSERT_TRUE(host->LoadScene("Gun Activity"));
        Frames(0.7f);
    }
    void TearDown() override {
        // The host goes first, while the store, the services and the finger it was given still
        // exist. The statics are cleared after it, so nothing in the dying scene can fill them
        // again.
        host.reset();
        engine::PreferenceStore::CloseCurrent();
        engine::Services::Reset();
        GameManager::loadedGunDetails = {};
        LevelManagerSim::ForgetLastVisit();
        unsetenv("BOLTWORKS_DATA_DIR");
    }
    // Adding a half before the cut to int rounds to the nearest frame: 0.2 s is 6 frames at 1/30
    // and 12 at 1/60, even when the float division lands just under the whole number.
    int FramesFor(float seconds) const { return static_cast<int>(seconds / GetParam() + 0.5f); }
    void Frames(float seconds) { host->RunFrames(std::max(1, FramesFor(seconds))); }
    engine::World& World() { return host->GetWorld(); }
    SceneObject* Find(const std::string& path) { return World().FindObject(path); }
    template <typename T>
    T* Get(const std::string& path) {
        SceneObject* o = Find(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    // Being active itself is not enough: an object under an inactive parent counts as hidden, and
    // so does a path that finds nothing.
    bool Shown(const std::string& path) {
        SceneObject* o = Find(path);
        return o && o->ActiveInHierarchy();
    }
    LevelManagerSim* Controller() { return LevelManagerSim::Instance(); }
    GunBuilder* Builder() { return Get<GunBuilder>("Gun_0_0"); }
    ConfirmationPopUp* PopUp() { return Get<ConfirmationPopUp>("UI/PopUp"); }
    // A missing object is reported and gives the zero point. EXPECT is used because gtest's ASSERT
    // macros return without a value and so do not compile in a function that returns one.
    glm::vec2 Centre(const std::string& path) {
        SceneObject* o = Find(path);
        EXPECT_TRUE(o) << path;
        glm::vec2 centre{};
        if (o) {
            EXPECT_TRUE(engine::RectTransform::Of(*o).ScreenPointOf({0.5f, 0.5f}, centre)) << path;
        }
        return centre;
    }
    // What a finger at the centre of `path` reaches: that element (or a part of it), or what covers it.
    ::testing::AssertionResult Reachable(const std::string& path) {
        SceneObject* target = Find(path);
        if (!target) return ::testing::AssertionFailure() << path << " is missing";
        SceneObject* hit = engine::UiSystem::Of(World())->Raycast(World(), Centre(path));
        // Climbing from the hit towards the root lets a label or image inside the target pass,
        // while a hit on the target's parent or on a neighbour never meets it and fails.
        for (SceneObject* o = hit; o; o = o->Parent())
            if (o == target) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "a tap on " << path << " reaches "
                                             << (hit ? hit->Name() : std::string("nothing"));
    }
    // A failed ASSERT leaves only this helper, not the calling test, so a hidden target gets no
    // touch and the test goes on to its next statement. The press and the release each get a frame
    // of their own, so the finger is seen down before it is seen lifted.
    void Tap(const std::string& path) {
        ASSERT_TRUE(Shown(path)) << path << " is hidden";
        finger.TouchDown(0, Centre(path));
        host->RunFrames(1);
        finger.TouchUp(0);
        host->RunFrames(1);
    }
    void Answer(bool yes) {
        ASSERT_TRUE(PopUp()->active());
        Tap(yes ? "UI/PopUp/Box/Yes" : "UI/PopUp/Box/No");
        Frames(0.2f);
    }
    // Build mode with a finish equipped but not saved.
    void ChangeTheFinish() {
        Tap("UI/Main/ModeBar/Build");
        // The limit is in frames, not seconds: 120 is 4 s at 1/30 and 2 s at 1/60. Where FramesFor
        // gives the limit, the time is the same in both runs.
        ASSERT_TRUE(host->RunUntil([&] { return Controller()->currentMode() == Mode::BUILD_MODE; }, 120));
        Frames(1.0f);
        Tap("UI/Main/BuildPanel/Buttons/BuildButton_Finish");
        Frames(0.8f);
        const std::string tile = "UI/Main/BuildPanel/Strips/Strip_Finish/Viewport/Content/Tile1";
        Tap(tile); // scrolls it to the middle
        // Tap works out the tile's centre anew each time, so the scroll has to come to rest before
        // the second tap aims at it.
        Frames(1.5f);
        Tap(tile); // equips it
        Frames(0.3f);
        ASSERT_TRUE(Builder()->dirty());
        Tap("UI/Main/Back"); // closes the strip
        Frames(0.8f);
    }
    void OpenTheSlotsFromTheSaveQuestion() {
        // This is the button that closed the strip in ChangeTheFinish. With no strip open it asks
        // to leave the build mode, and the unsaved finish brings up the question.
        Tap("UI/Main/Back");
        ASSERT_TRUE(PopUp()->active());
        ASSERT_EQ(PopUp()->tile().message, "Do you want to save build?");
        Answer(true);
        ASSERT_TRUE(host->RunUntil([&] { return Shown(std::string(kSlots) + "/Scroll/Viewport/Content/Slot_0/Save"); }, 60));
        Frames(0.2f);
    }
};

// Saving cleans the build but leaves the mode alone; only the closing of the panel lets the
// pending switch go through. The mode is therefore checked after each stage.
TEST_P(BuildSlots, SavingFromTheLeaveQuestionFinishesTheSwitchOnceThePanelCloses) {
    ChangeTheFinish();
    OpenTheSlotsFromTheSaveQuestion();
    EXPECT_EQ(Controller()->currentMode(), Mode::BUILD_MODE) << "the switch waits for the panel";

    Tap(std::string(kSlots) + "/Scroll/Viewport/Content/Slot_0/Save");
    Frames(0.2f);
    EXPECT_FALSE(Builder()->dirty()) << "saved into slot 0";
    if (PopUp()->active()) Answer(false); // the one-time rate question
    EXPECT_EQ(Controller()->currentMode(), Mode::BUILD_MODE) << "still in the panel";

    Tap(std::string(kSlots) + "/Close");
    ASSERT_TRUE(host->RunUntil([&] { return Controller()->currentMode() == Mode::SIMULATION_MODE; }, FramesFor(3.0f)))
        << "closing the panel with the build saved leaves the build mode";
    EXPECT_FALSE(Shown("LoadSavePanel"));
    EXPECT_FALSE(Shown("UI/Main/BuildPanel"));
    EXPECT_FALSE(PopUp()->active()) << "a clean build is not asked about again";
    Frames(1.0f);
    EXPECT_TRUE(Shown("UI/Main/SimulatePanel"));
    EXPECT_EQ(GunActivityUIManager::instance()->currentMode(), Mode::SIMULATION_MODE);
}

// The counterpart of saving: "no" gives up the changed finish, so the build ends clean although
// nothing was saved into a slot, and the pending switch goes through.
TEST_P(BuildSlots, ClosingWithoutSavingAsksAgainAndNoThenLeaves) {
    ChangeTheFinish();
    OpenTheSlotsFromTheSaveQuestion();
    Tap(std::string(kSlots) + "/Close");
    Frames(0.3f);
    ASSERT_TRUE(PopUp()->active()) << "the build is still changed: the question again";
    Answer(false);
    ASSERT_TRUE(host->RunUntil([&] { return Controller()->currentMode() == Mode::SIMULATION_MODE; }, FramesFor(3.0f)));
    EXPECT_FALSE(Builder()->dirty());
}

// The back key on the open panel closes it as its Close button does: the changed build is
// asked about again, rather than the workshop stepping back behind the panel.
TEST_P(BuildSlots, TheBackKeyClosesThePanelAsItsCloseButtonDoes) {
    ChangeTheFinish();
    OpenTheSlotsFromTheSaveQuestion();
    finger.KeyDown(engine::KeyCode::Escape);
    host->RunFrames(1);
    finger.KeyUp(engine::KeyCode::Escape);
    Frames(0.3f);
    EXPECT_FALSE(Shown("LoadSavePanel"));
    ASSERT_TRUE(PopUp()->active()) << "the build is still changed: the question again";
    EXPECT_EQ(PopUp()->tile().message, "Do you want to save build?");
    Answer(false);
    ASSERT_TRUE(host->RunUntil([&] { return Controller()->currentMode() == Mode::SIMULATION_MODE; }, FramesFor(3.0f)));
    EXPECT_FALSE(Builder()->dirty());
}

// Here the panel is opened by the SaveBuild button instead of the leave question, so no switch is
// pending and closing it leads back to the build mode.
TEST_P(BuildSlots, TheOpenPanelTakesTheTapsOverTheWorkshopsButtons) {
    Tap("UI/Main/ModeBar/Build");
    ASSERT_TRUE(host->RunUntil([&] { return Controller()->currentMode() == Mode::BUILD_MODE; }, 120));
    Frames(1.0f);
    ASSERT_TRUE(Shown("UI/Main/BuildPanel/Buttons/BuildButton_Finish"));
    Tap("UI/Main/BuildPanel/SaveBuild");
    ASSERT_TRUE(host->RunUntil([&] { return Shown(std::string(kSlots) + "/Scroll/Viewport/Content/Slot_0/Save"); }, 60));
    Frames(0.2f);
    EXPECT_FALSE(Shown("UI/Main/ModeBar")) << "the workshop's buttons are put away";
    EXPECT_FALSE(Shown("UI/Main/BuildPanel/Buttons/BuildButton_Finish"));
    // Reads as: if a pop-up is active, its box must be visible. With none active the check passes.
    EXPECT_TRUE(Shown("UI/PopUp/Box") || !PopUp()->active()) << "the pop-ups stay above";
    EXPECT_TRUE(Reachable(std::string(kSlots) + "/Close"));
    for (int slot = 0; slot < 3; ++slot)
        for (const std::string button : {"LoadOrLocked", "Save", "Delete", "Name"})
            EXPECT_TRUE(Reachable(std::string(kSlots) + "/Scroll/Viewport/Content/Slot_" + std::to_string(slot) + "/" + button));

    Tap(std::string(kSlots) + "/Close");
    Frames(0.3f);
    EXPECT_FALSE(Shown("LoadSavePanel"));
    EXPECT_TRUE(Shown("UI/Main/ModeBar")) << "back with the panel closed";
    EXPECT_TRUE(Shown("UI/Main/BuildPanel/Buttons/BuildButton_Finish"));
    EXPECT_EQ(Controller()->currentMode(), Mode::BUILD_MODE);
}

TEST_P(BuildSlots, ThePistolsPreviewFillsItsTileAsARiflesWould) {
    Tap("UI/Main/ModeBar/Build");
    ASSERT_TRUE(host->RunUntil([&] { return Controller()->currentMode() == Mode::BUILD_MODE; }, 120));
    Frames(1.0f);
    Tap("UI/Main/BuildPanel/SaveBuild");
    auto* panel = Get<Database::LoadSavePanel>("LoadSavePanel");
    ASSERT_TRUE(host->RunUntil([&] { return panel->Initialized(); }, 60));
    Frames(0.3f);
    SceneObject* preview = panel->previews().at(0);
    ASSERT_TRUE(preview && preview->ActiveSelf()) << "the default slot shows its build";
    // In canvas units, as the slots' camera sees it (along +z): the box is met by width or height.
    const glm::vec3 size = GunFraming::MeshBounds(preview->GetTransform()).Size() * panel->canvasUnitsPerMetre();
    const glm::vec2 box = panel->previewBox();
    // The larger ratio belongs to the side that meets the box. A size of 200 x 80 in a box of 200
    // x 100 gives 1.0 and 0.8, so the result is 1; a preview too small both ways gives less, one
    // sticking out either way gives more.
    EXPECT_NEAR(std::max(size.x / box.x, size.y / box.y), 1.0f, 0.03f) << size.x << " x " << size.y;
    // And it stays within its tile.
    glm::vec3 corners[4];
    // Corners 0 and 2 are opposite: the first serves as the lower left, the other as the upper
    // right. They are compared with the mesh bounds in world units, so canvasUnitsPerMetre is not
    // applied here.
    engine::RectTransform::Of(*Find(std::string(kSlots) + "/Scroll/Viewport/Content/Slot_0")).GetWorldCorners(corners);
    const engine::Bounds seen = GunFraming::MeshBounds(preview->GetTransform());
    EXPECT_GT(seen.Min().x, corners[0].x);
    EXPECT_LT(seen.Max().x, corners[2].x);
    EXPECT_GT(seen.Min().y, corners[0].y);
    EXPECT_LT(seen.Max().y, corners[2].y);
}

// The P9 is framed from close by: the explorer must still be in view, and a tap on each of its
// discs must reach that disc (not a neighbour, not a button over it).
TEST_P(BuildSlots, EveryColourDiscOfTheExplorerIsOnScreenAndTakesItsOwnTap) {
    ResourceManager::SetCoins(1000);
    Tap("UI/Main/ModeBar/Build");
    ASSERT_TRUE(host->RunUntil([&] { return Controller()->currentMode() == Mode::BUILD_MODE; }, 120));
    Frames(1.0f);
    Tap("UI/Main/BuildPanel/Buttons/BuildButton_Finish");
    Frames(0.8f);
    const std::string camo = "UI/Main/BuildPanel/Strips/Strip_Finish/Viewport/Content/Tile2";
    Tap(camo); // to the middle
    Frames(1.5f);
    Tap(camo); // buy it
    ASSERT_TRUE(SharedUIManager::Instance()->ConfirmantionPopUp()->active());
    SharedUIManager::Instance()->ConfirmantionPopUp()->OnClickPositive();
    Frames(0.2f);
    Tap(camo); // and equip it
    Frames(0.5f);
    auto* explorer = Get<MaterialExplorer::MaterialExplorerPanel>("Explorer");
    ASSERT_TRUE(explorer && explorer->Showing());
    ASSERT_EQ(explorer->tiles().size(), 4u);
    const engine::Camera* camera = engine::Camera::Main();
    for (std::size_t i = 0; i < explorer->tiles().size(); ++i) {
        SCOPED_TRACE("Disc" + std::to_string(i));
        SceneObject& disc = explorer->tiles()[i]->Owner();
        const glm::vec3 screen = camera->WorldToScreenPoint(disc.GetTransform().Position());
        EXPECT_GT(screen.x, 0.0f);
        EXPECT_LT(screen.x, 1280.0f);
        EXPECT_GT(screen.y, 0.0f);
        EXPECT_LT(screen.y, 720.0f);
        // A point behind the camera can still project to x and y inside the window, so the depth
        // is checked as well.
        EXPECT_GT(screen.z, 0.0f) << "in front of the camera";
        // The discs are hit through their colliders, not through the UI, so the UI raycast must
        // find nothing here.
        EXPECT_EQ(engine::UiSystem::Of(World())->Raycast(World(), glm::vec2(screen)), nullptr) << "no UI over it";
        engine::RaycastHit hit;
        // ASSERT stops the test on a miss, since hit.collider is dereferenced right after.
        ASSERT_TRUE(engine::Physics::Raycast(camera->ScreenPointToRay({screen.x, screen.y, 0.0f}), hit));
        EXPECT_EQ(&hit.collider->Owner(), &disc) << "the ray meets " << hit.collider->Owner().Name();
        finger.TouchDown(0, glm::vec2(screen));
        host->RunFrames(1);
        finger.TouchUp(0);
        host->RunFrames(1);
        Frames(0.4f);
        EXPECT_EQ(explorer->Selected(), std::optional<int>(static_cast<int>(i)));
    }
}

// gtest allows only letters, digits and underscores in the name suffix, so the step itself cannot
// be printed. The limit of 1/45 s (about 0.022) lies between 1/60 (0.017) and 1/30 (0.033) and
// tells the two apart without comparing floats for equality.
INSTANTIATE_TEST_SUITE_P(FrameSteps, BuildSlots, ::testing::Values(1.0f / 30.0f, 1.0f / 60.0f),
                         [](const ::testing::TestParamInfo<float>& info) {
                             return info.param < 1.0f / 45.0f ? std::string("At60") : std::string("At30");
                         });

} // namespace
