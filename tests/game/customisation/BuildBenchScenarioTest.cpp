// The build mode played on the bench scene with a finger, at 1/30 and 1/60 frame steps:
// open a slot's strip, swipe to an item (previewed on the gun), equip it, back out, leave
// with unsaved changes (the question: yes saves, no reverts), buy a locked item, edit the
// camouflage in the explorer; each outcome checked again after a restart.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/host/HeadlessHost.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/persist/PreferenceStore.h"
#include "engine/render/Screen.h"
#include "engine/services/Advertising.h"
#include "engine/services/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/Register.h"
#include "game/customisation/BuildBench.h"
#include "game/customisation/BuildPanelScript.h"
#include "game/customisation/MaterialExplorer.h"
#include "game/customisation/PartBuilders.h"
#include "game/gun/Gun.h"
#include "game/shell/ConfirmationPopUp.h"
#include "game/shell/ResourceManager.h"
#include "game/shell/SharedUIManager.h"
#include "game/shell/ShellRandom.h"
#include "support/SourceDir.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <string>

namespace {

using engine::SceneObject;

// The parameter is the frame step in seconds. Tests give waits in seconds and the helpers turn
// them into frames, so one script runs at both rates. The host is declared after the finger it
// reads from, and is therefore destroyed before it.
struct BenchScenario : ::testing::TestWithParam<float> {
    testing_support::TempFolder dir;
    engine::ScriptedInputSource finger;
    std::unique_ptr<engine::HeadlessHost> host;

    // The data directory variable is pointed at the temporary folder before the host boots,
    // replacing any value it had. The fixed seed makes random choices repeat from run to run;
    // Restart does not seed again.
    void SetUp() override {
        setenv("BOLTWORKS_DATA_DIR", dir.Path().c_str(), 1);
        engine::Screen::SetSize(1280, 720);
        game::RegisterGameComponents();
        ShellRandom::Seed(3);
        Launch();
    }
    // The host goes first, while the preference store and the services still exist. The temporary
    // folder is a member, so it outlasts this whole method.
    void TearDown() override {
        host.reset();
        engine::PreferenceStore::CloseCurrent();
        engine::Services::Reset();
        unsetenv("BOLTWORKS_DATA_DIR");
    }
    // Brings up a fresh host and waits until the bench reports ready, then lets another 0.3 s pass
    // so that the first touch meets a settled screen. The asserts return from this method, which
    // is why it and the other helpers that use them return void.
    void Launch() {
        engine::Services::Reset();
        host = std::make_unique<engine::HeadlessHost>((testing_support::SourceDir() / "data").string(), GetParam());
        ASSERT_TRUE(host->Boot());
        // The input system belongs to the host's world, so each new host has to be given the
        // finger again after booting and before the scene is played.
        engine::InputSystem::Of(host->GetWorld()).SetSource(&finger);
        ASSERT_TRUE(host->LoadScene("build_bench"));
        ASSERT_TRUE(host->RunUntil([this] { return Bench()->Ready(); }, 120));
        Frames(0.3f);
    }
    // Ends the host and closes the preference store before launching again. The temporary folder
    // stays, unlike between tests, so the new launch finds what the previous one stored there.
    void Restart() {
        host.reset();
        engine::PreferenceStore::CloseCurrent();
        Launch();
    }
    // Adding 0.5 before the cast rounds to the nearest frame. 0.7 s is 21 frames at 1/30 and 42 at
    // 1/60, and a quotient that falls just below 21 is not cut to 20.
    int FramesFor(float seconds) const { return static_cast<int>(seconds / GetParam() + 0.5f); }
    // At least one frame runs, however short the time.
    void Frames(float seconds) { host->RunFrames(std::max(1, FramesFor(seconds))); }
    SceneObject* Find(const std::string& path) { return host->GetWorld().FindObject(path); }
    // Looks the object up again on every call, so callers need not keep a pointer across a
    // Restart, which replaces the world. Gives null when the object is missing.
    template <typename T>
    T* Get(const std::string& path) {
        SceneObject* o = Find(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    BuildBench* Bench() { return Get<BuildBench>("Bench"); }
    BuildPanelScript* Panel() { return Get<BuildPanelScript>("UI/BuildPanel"); }
    // The slot name is the last part of the path here and in the strip and button paths, so
    // "Muzzle" leads to all three.
    ItemablePartBuilder* Builder(const std::string& slot) { return Get<ItemablePartBuilder>("Gun_7_0/Builders/" + slot); }
    BuildPartScrollPanel* Strip(const std::string& slot) {
        return Get<BuildPartScrollPanel>("UI/BuildPanel/Strips/Strip_" + slot);
    }
    // The bench's own pop-up, used for the save and video questions. The price question appears in
    // the pop-up held by SharedUIManager instead.
    ConfirmationPopUp* PopUp() { return Get<ConfirmationPopUp>("UI/PopUp"); }
    MaterialExplorer::MaterialExplorerPanel* Explorer() { return Get<MaterialExplorer::MaterialExplorerPanel>("Explorer"); }
    // An object under a hidden parent counts as hidden, and so does one that does not exist, so a
    // path used in a "not shown" check must be spelt exactly.
    bool Shown(const std::string& path) {
        SceneObject* o = Find(path);
        return o && o->ActiveInHierarchy();
    }
    // The point is given as a share of the rectangle, so (0.5, 0.5) is its middle whatever the
    // pivot. As the method returns a value it cannot use ASSERT; a missing object is recorded as a
    // failure and the origin comes back.
    glm::vec2 Centre(const std::string& path) {
        SceneObject* o = Find(path);
        EXPECT_TRUE(o) << path;
        if (!o) return {};
        glm::vec2 centre{};
        EXPECT_TRUE(engine::RectTransform::Of(*o).ScreenPointOf({0.5f, 0.5f}, centre)) << path;
        return centre;
    }
    // A frame runs between down and up, so the game sees the press and the release in separate
    // frames.
    void TapAt(glm::vec2 p) {
        finger.TouchDown(0, p);
        host->RunFrames(1);
        finger.TouchUp(0);
        host->RunFrames(1);
    }
    // Visibility is checked first because a hidden object can still have a rectangle, and the
    // touch would then land on whatever is shown there.
    void Tap(const std::string& path) {
        ASSERT_TRUE(Shown(path)) << path << " is hidden";
        TapAt(Centre(path));
    }
    // A slow swipe across the strip by `dx` pixels, then the snap.
    void Swipe(const std::string& slot, float dx) {
        const glm::vec2 start = Centre("UI/BuildPanel/Strips/Strip_" + slot + "/Viewport");
        finger.TouchDown(0, start);
        host->RunFrames(1);
        // 0.6 s is 18 moves at 1/30 and 36 at 1/60. A swipe of -120 pixels thus goes about 6.7 or
        // 3.3 pixels a frame, the same 200 pixels a second either way.
        const int steps = FramesFor(0.6f);
        for (int i = 1; i <= steps; ++i) {
            // Each position is worked out from the start and not from the last one, so the final
            // move ends exactly dx away with no rounding built up.
            finger.TouchMove(0, start + glm::vec2(dx * static_cast<float>(i) / static_cast<float>(steps), 0));
            host->RunFrames(1);
        }
        host->RunFrames(FramesFor(0.2f)); // held still: the release is slow
        finger.TouchUp(0);
        Frames(1.5f);
    }
    // The tile of an item in the open strip.
    std::string Tile(const std::string& slot, int index) {
        // The tile's number is also the item's index in the slot's builder: Tile2 stands for
        // GetItem(2).
        return "UI/BuildPanel/Strips/Strip_" + slot + "/Viewport/Content/Tile" + std::to_string(index);
    }
    // The button must be visible, and the buttons of other slots are hidden while a strip is open,
    // so close an open strip with Back before opening another. The 0.7 s gives the strip time to
    // report that it is showing.
    void OpenStrip(const std::string& slot) {
        Tap("UI/BuildPanel/Buttons/BuildButton_" + slot);
        Frames(0.7f);
        ASSERT_TRUE(Strip(slot)->Showing()) << slot;
    }
    void Answer(bool yes) {
        ASSERT_TRUE(PopUp()->active());
        Tap(yes ? "UI/PopUp/Box/Yes" : "UI/PopUp/Box/No");
        Frames(0.2f);
    }
};

// Follows one item through the two states that a builder keeps apart: CurrentlyActive is what the
// gun shows now, Selected is what has been equipped. Only equipping makes the builder dirty, and
// only saving carries the choice over a restart.
TEST_P(BenchScenario, PreviewEquipBackAndSaveAcrossARestart) {
    EXPECT_TRUE(Shown("UI/BuildPanel/Buttons/BuildButton_Muzzle")) << "the initial builders' buttons";
    EXPECT_TRUE(Shown("UI/BuildPanel/Buttons/BuildButton_Finish"));
    OpenStrip("Muzzle");
    EXPECT_FALSE(Shown("UI/BuildPanel/Buttons/BuildButton_Sight")) << "the other buttons go while a strip is open";
    EXPECT_TRUE(Panel()->showingSubMenu());
    EXPECT_FALSE(Get<engine::Button>("UI/BuildPanel/SaveBuild")->Interactable()) << "no saving while a strip is open";

    // Swipe most of a tile to the left: the brake snaps to the middle and is previewed at once.
    Swipe("Muzzle", -120);
    EXPECT_EQ(Builder("Muzzle")->CurrentlyActive(), std::optional<int>(1));
    EXPECT_TRUE(Shown("Gun_7_0/BenchGun/Muzzle/Brake"));
    EXPECT_FALSE(Shown("Gun_7_0/BenchGun/Muzzle/Bare"));
    EXPECT_EQ(Strip("Muzzle")->actionText(), "Tap To Equip");
    EXPECT_FALSE(Builder("Muzzle")->dirty());

    // Tap the centred tile: equipped.
    Tap(Tile("Muzzle", 1));
    // The centred tile acts when tapped, whereas a tile off to the side first scrolls to the
    // middle, as the next tap shows.
    EXPECT_EQ(Builder("Muzzle")->Selected(), std::optional<int>(1));
    EXPECT_TRUE(Shown("UI/BuildPanel/Strips/Strip_Muzzle/Equipped"));
    EXPECT_TRUE(Builder("Muzzle")->dirty());

    // Tap the third tile: it scrolls to the middle and shows "Tap To Unlock" (the suppressor is locked).
    Tap(Tile("Muzzle", 2));
    Frames(1.5f);
    // Only the preview moves to the suppressor; the brake stays selected, which is why it returns
    // when the strip closes.
    EXPECT_EQ(Builder("Muzzle")->CurrentlyActive(), std::optional<int>(2));
    EXPECT_EQ(Strip("Muzzle")->actionText(), "Tap To Unlock");

    // Back closes the strip, drops the preview and brings the buttons back.
    Tap("UI/Back");
    Frames(0.7f);
    EXPECT_FALSE(Strip("Muzzle")->Showing());
    EXPECT_FALSE(Panel()->showingSubMenu());
    EXPECT_TRUE(Shown("Gun_7_0/BenchGun/Muzzle/Brake")) << "the preview is dropped, the committed brake shown";
    EXPECT_FALSE(Shown("Gun_7_0/BenchGun/Muzzle/Suppressor"));
    EXPECT_TRUE(Shown("UI/BuildPanel/Buttons/BuildButton_Sight"));
    EXPECT_TRUE(Get<engine::Button>("UI/BuildPanel/SaveBuild")->Interactable());

    // Back again leaves the build mode: the save question, yes, then the save panel's Save.
    Tap("UI/Back");
    ASSERT_TRUE(PopUp()->active());
    EXPECT_EQ(PopUp()->tile().message, "Do you want to save build?");
    EXPECT_EQ(PopUp()->tile().topHeader, "Save?");
    // Yes does not save by itself: it opens the save panel, whose own button does the saving.
    Answer(true);
    ASSERT_TRUE(Shown("UI/SavePanel"));
    Tap("UI/SavePanel/Box/Save");
    Frames(0.7f);
    EXPECT_FALSE(Builder("Muzzle")->dirty());

    Restart();
    EXPECT_EQ(Builder("Muzzle")->Selected(), std::optional<int>(1)) << "the saved brake after a restart";
    EXPECT_TRUE(Shown("Gun_7_0/BenchGun/Muzzle/Brake"));
}

TEST_P(BenchScenario, LeavingWithoutSavingRevertsAndClosingTheSavePanelAsksAgain) {
    OpenStrip("Stock");
    // The first tap brings the tile to the middle and the second, after the scroll has had 1.5 s
    // to settle, equips it.
    Tap(Tile("Stock", 1));
    Frames(1.5f);
    Tap(Tile("Stock", 1));
    ASSERT_EQ(Builder("Stock")->Selected(), std::optional<int>(1));
    Tap("UI/Back");
    Frames(0.7f);
    Tap("UI/Back");
    Answer(true);
    Tap("UI/SavePanel/Box/Close");
    Frames(0.3f);
    ASSERT_TRUE(PopUp()->active()) << "leaving the save panel without saving asks again";
    // No throws the change away, so the stock returns to item 0 and the builder is clean again.
    Answer(false);
    Frames(0.5f);
    EXPECT_FALSE(Builder("Stock")->dirty());
    EXPECT_EQ(Builder("Stock")->Selected(), std::optional<int>(0));
    EXPECT_TRUE(Shown("Gun_7_0/BenchGun/Stock/Fixed"));
    Restart();
    // The restart shows that the dropped choice was not stored on the way.
    EXPECT_EQ(Builder("Stock")->Selected(), std::optional<int>(0));
}

TEST_P(BenchScenario, BuyingALockedItemWithEnoughAndWithTooFewCoins) {
    // Exactly the price of the suppressor, so buying it must leave 0 coins.
    ResourceManager::SetCoins(300);
    OpenStrip("Muzzle");
    Tap(Tile("Muzzle", 2));
    Frames(1.5f);
    Tap(Tile("Muzzle", 2)); // the centred locked tile: buy it
    ConfirmationPopUp* shared = nullptr;
    // The price question belongs to the shared pop-up, so it is answered by calling its handler
    // directly; Answer taps the bench's own pop-up and would not reach it.
    if (auto* ui = SharedUIManager::Instance()) shared = ui->ConfirmantionPopUp();
    ASSERT_TRUE(shared && shared->active()) << "the price question";
    shared->OnClickPositive();
    Frames(0.2f);
    EXPECT_EQ(ResourceManager::Coins(), 0);
    EXPECT_FALSE(Builder("Muzzle")->GetItem(2)->Locked());
    EXPECT_EQ(Strip("Muzzle")->actionText(), "Tap To Equip");
    // The suppressor, previewed now, silences the gun's shots.
    Gun* gun = Get<Gun>("Gun_7_0");
    // The preview alone silences the gun, as the suppressor has been bought but not yet equipped.
    EXPECT_TRUE(gun->IsSilencer());
    Tap(Tile("Muzzle", 0));
    Frames(1.5f);
    EXPECT_FALSE(gun->IsSilencer()) << "the bare muzzle again";
    // Two taps again: one to centre the tile, one to equip the item, which needs no purchase this
    // time.
    Tap(Tile("Muzzle", 2));
    Frames(1.5f);
    Tap(Tile("Muzzle", 2));
    EXPECT_EQ(Builder("Muzzle")->Selected(), std::optional<int>(2));
    EXPECT_TRUE(gun->IsSilencer());

    // The scope costs 450: too few coins, so the video is offered; skipping it unlocks nothing.
    Tap("UI/Back");
    Frames(0.7f);
    OpenStrip("Sight");
    Tap(Tile("Sight", 2));
    Frames(1.5f);
    // The advert must be ready and its outcome set before the tap that leads to it. A skipped
    // video keeps the scope locked; the second round scripts a finished one, which unlocks it
    // although there are no coins.
    engine::Services::LocalAds()->SetReady("rewardedVideo", true);
    engine::Services::LocalAds()->ScriptResult("rewardedVideo", engine::AdResult::Skipped);
    Tap(Tile("Sight", 2));
    Answer(true);
    Frames(0.3f);
    EXPECT_TRUE(Builder("Sight")->GetItem(2)->Locked());
    engine::Services::LocalAds()->ScriptResult("rewardedVideo", engine::AdResult::Finished);
    Tap(Tile("Sight", 2));
    Answer(true);
    Frames(0.3f);
    EXPECT_FALSE(Builder("Sight")->GetItem(2)->Locked());

    Restart();
    // Unlocks and the coin balance are kept without saving the build, while the equipped
    // suppressor is not; the silencer check below relies on that difference.
    EXPECT_FALSE(Builder("Muzzle")->GetItem(2)->Locked());
    EXPECT_FALSE(Builder("Sight")->GetItem(2)->Locked());
    EXPECT_EQ(ResourceManager::Coins(), 0);
    EXPECT_FALSE(Get<Gun>("Gun_7_0")->IsSilencer()) << "the suppressor was equipped but never saved";
}

TEST_P(BenchScenario, TheExplorerEditsTheCamouflageAndRevertsOrApplies) {
    // More than enough for the 250 that the finish costs, so the purchase goes through without the
    // video.
    ResourceManager::SetCoins(1000);
    OpenStrip("Finish");
    Tap(Tile("Finish", 2));
    Frames(1.5f);
    Tap(Tile("Finish", 2)); // buy the camo finish (250)
    if (auto* ui = SharedUIManager::Instance()) ui->ConfirmantionPopUp()->OnClickPositive();
    Frames(0.2f);
    Tap(Tile("Finish", 2)); // and equip it
    Frames(0.3f);
    MaterialExplorer::MaterialExplorerPanel* explorer = Explorer();
    ASSERT_TRUE(explorer->Showing()) << "equipping the camo item shows its material builder";
    ASSERT_EQ(explorer->tiles().size(), 4u);

    // Two colours through the swatch panels, and the next pattern.
    auto* disc0 = explorer->tiles()[0].Get();
    // The discs and swatches are clicked through their handlers and not by touch, so this part
    // does not depend on where they are on the screen.
    disc0->OnClickButton();
    Frames(0.4f);
    ASSERT_TRUE(disc0->colorSwatchPanel());
    disc0->colorSwatchPanel()->colorTileUis()[5].Get()->OnClickButton();
    auto* disc1 = explorer->tiles()[1].Get();
    disc1->OnClickButton();
    Frames(0.4f);
    // Opening the second disc's swatches takes the panel away from the first, whose pointer
    // becomes null, so fetch the panel again after each opening.
    EXPECT_EQ(disc0->colorSwatchPanel(), nullptr) << "the first disc gave its panel back";
    ASSERT_TRUE(disc1->colorSwatchPanel());
    disc1->colorSwatchPanel()->colorTileUis()[3].Get()->OnClickButton();
    Tap("Explorer/Controls/Next");
    EXPECT_EQ(explorer->CurrentProgressState(), MaterialExplorer::MaterialExplorerPanel::ProgressState::Modified);
    auto* camo = Get<MaterialBuilder>("Gun_7_0/Builders/Camo");
    // The positions match: disc 0 edits colour build 0 and disc 1 colour build 1, and the value is
    // the index of the swatch clicked.
    EXPECT_EQ(camo->colorBuilds()[0]->selected(), 5);
    EXPECT_EQ(camo->colorBuilds()[1]->selected(), 3);

    // Undoes the colours and the pattern together, back to index 0, and the state counts as saved
    // again because nothing differs any more.
    Tap("Explorer/Controls/Revert");
    EXPECT_EQ(camo->colorBuilds()[0]->selected(), 0);
    EXPECT_EQ(camo->textureBuild()->Selected(), 0);
    EXPECT_EQ(explorer->CurrentProgressState(), MaterialExplorer::MaterialExplorerPanel::ProgressState::Saved);

    // Change again, apply, save the build: kept after a restart.
    Tap("Explorer/Controls/Next");
    Tap("Explorer/Controls/Apply");
    EXPECT_EQ(explorer->CurrentProgressState(), MaterialExplorer::MaterialExplorerPanel::ProgressState::Saved);
    EXPECT_TRUE(Get<GunBuilder>("Gun_7_0")->dirty()) << "applying does not save the build";
    // Back closes one level at a time, and equipping the camo opened the explorer on top of the
    // strip. Once the stack is empty, one more Back leaves the build mode and asks about saving.
    while (Bench()->backStackSize() > 0) {
        Tap("UI/Back");
        Frames(0.7f);
    }
    Tap("UI/Back");
    Answer(true);
    Tap("UI/SavePanel/Box/Save");
    Frames(0.5f);
    Restart();
    EXPECT_EQ(Builder("Finish")->Selected(), std::optional<int>(2));
    // The pattern comes back only because it was both applied in the explorer and saved with the
    // build.
    EXPECT_EQ(Get<MaterialBuilder>("Gun_7_0/Builders/Camo")->textureBuild()->Selected(), 1);
}

// Runs each scenario above at both frame steps, so a wait or an animation that works at just one
// rate shows up.
INSTANTIATE_TEST_SUITE_P(FrameSteps, BenchScenario, ::testing::Values(1.0f / 30.0f, 1.0f / 60.0f),
                         [](const ::testing::TestParamInfo<float>& info) {
                             // 0.02 lies between 1/60 (about 0.017) and 1/30 (about 0.033), which
                             // avoids comparing floats for equality. The names must be unique and
                             // made of letters, digits or underscores.
                             return info.param > 0.02f ? std::string("At30") : std::string("At60");
                         });

} // namespace
