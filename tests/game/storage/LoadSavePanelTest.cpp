// The build slots panel on its bench scene (the sniper, gun "3", slots "Default", "", and a
// locked third): saving into a slot while live previews of the same slots exist, loading,
// deleting, the rate question, unlocking by video with every outcome, damaged stored slots,
// and the previews following their tiles at 1/30 s and 1/60 s frames.
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/host/HeadlessHost.h"
#include "engine/persist/PreferenceStore.h"
#include "engine/render/Screen.h"
#include "engine/services/Platform.h"
#include "engine/services/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/Register.h"
#include "game/shell/ConfirmationPopUp.h"
#include "game/shell/DataManager.h"
#include "game/shell/GameManager.h"
#include "game/shell/PrefManagerSim.h"
#include "game/shell/ResourceManager.h"
#include "game/shell/SceneLoader.h"
#include "game/shell/SharedUIManager.h"
#include "game/shell/ShellRandom.h"
#include "game/storage/BuildSlotsBench.h"
#include "game/storage/LoadSavePanel.h"
#include "game/storage/SaveAndRestore.h"
#include "game/storage/SaveBuildTileUI.h"
#include "game/storage/SavedStateBroadcast.h"
#include "game/foundation/TileUIFollower.h"
#include "game/workshop/GunFraming.h"
#include "support/DesignerFields.h"
#include "support/SourceDir.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Database::BuildSlotsBench;
using Database::LoadSavePanel;
using Database::SaveBuildTileUI;

struct SlotsBench : ::testing::TestWithParam<float> {
    testing_support::TempFolder dir;
    std::unique_ptr<engine::HeadlessHost> host;
    std::vector<std::string> warnings;

    void SetUp() override {
        setenv("BOLTWORKS_DATA_DIR", dir.Path().c_str(), 1);
        engine::Screen::SetSize(1280, 720);
        game::RegisterGameComponents();
        ShellRandom::Seed(7);
        engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
            if (level != engine::LogLevel::Info) warnings.emplace_back(line);
        });
        Launch();
    }
    void TearDown() override {
        host.reset();
        engine::Log::SetSink({});
        engine::PreferenceStore::CloseCurrent();
        engine::Services::Reset();
        GameManager::loadedGunDetails = {};
        unsetenv("BOLTWORKS_DATA_DIR");
    }
    float FrameStep() const { return GetParam() > 0.0f ? GetParam() : 1.0f / 30.0f; }
    void Launch() {
        engine::Services::Reset();
        host = std::make_unique<engine::HeadlessHost>((testing_support::SourceDir() / "data").string(), FrameStep());
        ASSERT_TRUE(host->Boot());
        ASSERT_TRUE(host->LoadScene("slots_bench"));
        host->RunFrames(3);
        ASSERT_TRUE(Bench().gun());
    }
    void Restart() {
        host.reset();
        engine::PreferenceStore::CloseCurrent();
        Launch();
    }
    engine::World& World() { return host->GetWorld(); }
    BuildSlotsBench& Bench() { return *World().FindObject("Bench")->GetComponent<BuildSlotsBench>(); }
    LoadSavePanel& Panel() { return *World().FindObject("LoadSavePanel")->GetComponent<LoadSavePanel>(); }
    void Open() {
        Bench().OpenSlots();
        host->RunFrames(3);
        ASSERT_EQ(Panel().saveBuildTileUis().size(), 3u);
    }
    SaveBuildTileUI& Tile(int i) { return *Panel().saveBuildTileUis()[static_cast<std::size_t>(i)]; }
    engine::InputField& NameField(int i) {
        return *Tile(i).Owner().FindChild("Name")->GetComponent<engine::InputField>();
    }
    void Name(int i, const std::string& name) {
        NameField(i).SetText(name);
        host->RunFrames(1);
    }
    std::string Look(engine::SceneObject* gun) { return gun ? Bench().LookOf(*gun) : "(none)"; }
    std::string WorkshopLook() { return Look(Bench().gun()); }
    std::string PreviewLook(int i) { return Look(Panel().previews()[static_cast<std::size_t>(i)]); }
    static std::string Stored(const std::string& key) {
        return engine::PreferenceStore::Current().GetString(key, "(absent)");
    }
    ConfirmationPopUp& PopUp() { return *SharedUIManager::Instance()->ConfirmantionPopUp(); }
    void Answer(bool yes) {
        ASSERT_TRUE(PopUp().active());
        if (yes)
            PopUp().OnClickPositive();
        else
            PopUp().OnClickNegative();
        host->RunFrames(2);
    }
    engine::LocalAdvertising& Ads() { return *engine::Services::LocalAds(); }
};

using SlotsPanelTest = SlotsBench;

TEST_P(SlotsPanelTest, ThreeSlotsShowThreePreviewsNamedAfterTheirSlotsAndOnlyNamedUnlockedOnesAreShown) {
    Open();
    std::vector<std::string> names;
    for (engine::SceneObject* preview : Panel().previews()) {
        ASSERT_TRUE(preview);
        names.push_back(preview->Name());
        EXPECT_EQ(preview->Layer(), 5);
        EXPECT_TRUE(preview->GetComponent<Database::SaveAndRestore>()->displayOnly());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Gun_3_0", "Gun_3_1", "Gun_3_2"}));
    {
        // The preview fills the tile's preview box: its longer side (for the rifle, its length) meets the box.
        const glm::vec3 size = GunFraming::MeshBounds(Panel().previews()[0]->GetTransform()).Size() *
                               Panel().canvasUnitsPerMetre();
        const glm::vec2 box = Panel().previewBox();
        ASSERT_GT(box.x, 0.0f);
        EXPECT_NEAR(std::max(size.x / box.x, size.y / box.y), 1.0f, 0.03f) << size.x << " x " << size.y;
    }
    // "Default" is shown; the unnamed and the locked slot are not.
    EXPECT_TRUE(Tile(0).PreviewShown());
    EXPECT_FALSE(Tile(1).PreviewShown());
    EXPECT_FALSE(Tile(2).PreviewShown());
    EXPECT_TRUE(Tile(2).locked());
    // A gun with nothing stored shows the template's look in its preview.
    EXPECT_EQ(PreviewLook(0), WorkshopLook());
    // Closing hides the previews, reopening shows the same tiles again.
    SaveBuildTileUI* first = &Tile(0);
    Panel().SetActive(false);
    host->RunFrames(1);
    EXPECT_FALSE(Panel().previews()[0]->ActiveSelf());
    Open();
    EXPECT_EQ(&Tile(0), first);
    EXPECT_TRUE(Tile(0).PreviewShown());
}

// A preview is a live copy under the slot's own key; it must never write that key, neither
// when the workshop gun is saved over it nor when every saved-state component is told to save.
TEST_P(SlotsPanelTest, SavingOverAShownPreviewStoresTheWorkshopBuildAndThePreviewFollowsIt) {
    Open();
    Bench().NextLook();
    Tile(0).Save();
    host->RunFrames(1);
    Answer(false); // the rate question after the first save
    const std::string first = WorkshopLook();
    EXPECT_EQ(PreviewLook(0), first);

    Panel().SetActive(false);
    Bench().NextLook();
    const std::string second = WorkshopLook();
    ASSERT_NE(second, first);
    Open();
    EXPECT_EQ(PreviewLook(0), first); // the preview still shows what is stored
    Tile(0).Save();
    host->RunFrames(1);
    EXPECT_EQ(PreviewLook(0), second);

    // The builder's whole-gun save while the previews still show the stored build: only the
    // workshop gun writes, so the slot gets the new build and unsaved slots stay unwritten.
    Bench().NextLook();
    const std::string third = WorkshopLook();
    ASSERT_NE(third, second);
    Database::SavedStateBroadcast::StateChanged.Raise({}, nullptr);
    host->RunFrames(1);
    EXPECT_EQ(Stored("save_objectGun_3_1"), "(absent)");
    EXPECT_EQ(Stored("save_objectGun_3_2"), "(absent)");

    Restart();
    EXPECT_EQ(Bench().gun()->Name(), "Gun_3_0");
    EXPECT_EQ(WorkshopLook(), third);
}

TEST_P(SlotsPanelTest, SavingIntoSlotOneWritesOnlyItsKeyAndStoresTheSlotListAndTheLastLoadedSlot) {
    Open();
    Bench().NextLook();
    EXPECT_FALSE(Tile(1).viewModel().gunBuild.locked);
    Name(1, "Iron");
    Tile(1).Save();
    host->RunFrames(1);
    EXPECT_EQ(Bench().gun()->Name(), "Gun_3_1");
    EXPECT_NE(Stored("save_objectGun_3_1"), "(absent)");
    EXPECT_EQ(Stored("save_objectGun_3_0"), "(absent)");
    EXPECT_EQ(Stored("save_gun_builds3"),
              R"({"gunBuilds":[{"name":"Default","locked":false},{"name":"Iron","locked":false},{"name":"","locked":true}]})");
    EXPECT_EQ(PrefManagerSim::GetLoadedGunIndex("3"), 1);
    EXPECT_TRUE(Tile(1).PreviewShown());
    EXPECT_EQ(PreviewLook(1), WorkshopLook());
}

TEST_P(SlotsPanelTest, DeletingClearsTheNameAndHidesThePreviewButKeepsTheStoredBuild) {
    Open();
    Bench().NextLook();
    Name(1, "Iron");
    Tile(1).Save();
    host->RunFrames(1);
    const std::string stored = Stored("save_objectGun_3_1");
    Tile(1).Delete();
    host->RunFrames(1);
    EXPECT_EQ(Tile(1).viewModel().gunBuild.name, "");
    EXPECT_FALSE(Tile(1).PreviewShown());
    EXPECT_EQ(Stored("save_objectGun_3_1"), stored);
    EXPECT_EQ(ResourceManager::GetGunForId("3")->gunBuilds()[1].name, "");
    // An unnamed slot cannot be loaded.
    Tile(1).OnClickLoadOrUnLockButton();
    host->RunFrames(2);
    EXPECT_EQ(SceneLoader::instance() ? SceneLoader::instance()->Loading() : false, false);
}

TEST_P(SlotsPanelTest, LoadingASlotReloadsTheBenchWithThatBuild) {
    Open();
    Bench().NextLook();
    Name(1, "Iron");
    Tile(1).Save();
    host->RunFrames(1);
    const std::string saved = WorkshopLook();
    Panel().SetActive(false);
    Bench().NextLook();
    Bench().OpenSlots();
    host->RunFrames(2);
    Tile(1).OnClickLoadOrUnLockButton();
    ASSERT_TRUE(host->RunUntil([&] { return SceneLoader::instance() && !SceneLoader::instance()->Loading() &&
                                            World().FindObject("Bench") && Bench().gun(); },
                               300));
    host->RunFrames(2);
    EXPECT_EQ(Bench().gun()->Name(), "Gun_3_1");
    EXPECT_EQ(WorkshopLook(), saved);
    EXPECT_EQ(GameManager::loadedGunDetails.loadIndex, 1);
}

// The rate question comes after the first save only; accepting opens the store page with the
// application id encoded as a query value.
TEST_P(SlotsPanelTest, TheRateQuestionComesOnceAndItsLinkIsEncoded) {
    Open();
    Tile(0).Save();
    host->RunFrames(1);
    ASSERT_TRUE(PopUp().active());
    EXPECT_EQ(PopUp().tile().topHeader, "Enjoying the game?");
    Answer(false);
    Tile(0).Save();
    host->RunFrames(1);
    EXPECT_FALSE(PopUp().active());
    EXPECT_EQ(DataManager::GetInt("canShow"), 1);
    EXPECT_FALSE(DataManager::HasKey("dontShowAgain"));

    DataManager::SetInt("canShow", 0);
    EXPECT_TRUE(testing_support::ReadDesignerFields(Tile(0), engine::Json::parse(R"({"packageName": "org.bolt works&x=1#y"})")).empty());
    Tile(0).Save();
    host->RunFrames(1);
    Answer(true);
    const auto& urls = engine::Services::LocalPlatformService()->openedUrls;
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], "https://store.boltworks.example/details?id=org.bolt%20works%26x%3D1%23y");
    EXPECT_EQ(DataManager::GetInt("dontShowAgain"), 1);
    DataManager::SetInt("canShow", 0);
    Tile(0).Save(); // "dontShowAgain" is there: no question at all
    host->RunFrames(1);
    EXPECT_FALSE(PopUp().active());
}

TEST_P(SlotsPanelTest, ALockedSlotCanNeitherBeNamedSavedNorDeleted) {
    Open();
    SaveBuildTileUI& locked = Tile(2);
    EXPECT_FALSE(NameField(2).Interactable());
    for (const char* button : {"Save", "Delete"})
        EXPECT_FALSE(locked.Owner().FindChild(button)->GetComponent<engine::Button>()->Interactable()) << button;
    EXPECT_TRUE(locked.Owner().FindChild("Lock")->ActiveSelf());
    NameField(2).SetText("Sneaky");
    locked.Save();
    locked.Delete();
    host->RunFrames(1);
    EXPECT_EQ(Stored("save_objectGun_3_2"), "(absent)");
    EXPECT_EQ(Stored("save_gun_builds3"), "(absent)");
    EXPECT_EQ(Bench().gun()->Name(), "Gun_3_0");
}

struct UnlockCase {
    const char* name;
    bool ready;           // a rewarded video is available
    bool accept;          // the player takes the offer
    engine::AdResult result;
    bool unlocked;
    const char* header;   // the pop-up shown first
};

TEST_P(SlotsPanelTest, ALockedSlotUnlocksOnlyForAFinishedVideo) {
    const UnlockCase cases[] = {
        {"finished", true, true, engine::AdResult::Finished, true, "Unlock slot"},
        {"skipped", true, true, engine::AdResult::Skipped, false, "Unlock slot"},
        {"failed", true, true, engine::AdResult::Failed, false, "Unlock slot"},
        {"declined", true, false, engine::AdResult::Finished, false, "Unlock slot"},
        {"no video", false, true, engine::AdResult::Finished, false, "No video"},
    };
    for (const UnlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::PreferenceStore::Current().DeleteAll(); // every case from a fresh install
        engine::PreferenceStore::Current().Flush();
        Restart();
        Ads().SetReady("rewardedVideo", c.ready);
        Ads().ScriptResult("rewardedVideo", c.result);
        Open();
        Tile(2).OnClickLoadOrUnLockButton();
        host->RunFrames(1);
        ASSERT_TRUE(PopUp().active());
        EXPECT_EQ(PopUp().tile().topHeader, c.header);
        EXPECT_EQ(PopUp().tile().onlyPositive, !c.ready);
        Answer(c.accept);
        host->RunFrames(2);
        if (c.ready) { // the scripted result was used exactly when the video was shown
            Ads().ScriptResult("rewardedVideo", engine::AdResult::Skipped);
            engine::AdResult next = engine::AdResult::Failed;
            Ads().Show("rewardedVideo", [&next](engine::AdResult r) { next = r; });
            EXPECT_EQ(next, c.accept ? engine::AdResult::Skipped : c.result);
        }
        EXPECT_EQ(Tile(2).locked(), !c.unlocked);
        const auto stored = PrefManagerSim::GetSavedGunBuilds("3");
        EXPECT_EQ(stored.has_value(), c.unlocked);
        if (stored) {
            EXPECT_FALSE((*stored)[2].locked);
        }
        EXPECT_EQ(NameField(2).Interactable(), c.unlocked);
        // Unlocked but unnamed: nothing to load or save yet.
        EXPECT_EQ(Tile(2).Owner().FindChild("LoadOrLocked")->GetComponent<engine::Button>()->Interactable(), !c.unlocked);
    }
}

// Stored slots that cannot be read never stop the panel: a slot list that is not JSON reads
// as the catalogue's slots, a snapshot that is garbage shows the template's look.
TEST_P(SlotsPanelTest, DamagedStoredSlotsStillOpenThePanel) {
    auto& prefs = engine::PreferenceStore::Current();
    prefs.SetString("save_gun_builds3", "{\"gunBuilds\":[{\"name\":\"Kept\"");
    prefs.SetString("save_objectGun_3_0", "\x01garbage");
    prefs.SetString("save_objectGun_3_1", R"({"name":"Gun_3_1","isEnabled":true,"childs":[{"name":"NoSuchPart","isEnabled":false}]})");
    prefs.Flush();
    Restart();
    const std::string templateLook = WorkshopLook();
    Open();
    EXPECT_EQ(Tile(0).viewModel().gunBuild.name, "Default");
    EXPECT_EQ(PreviewLook(0), templateLook);
    Name(1, "Named");
    Tile(1).Save();
    host->RunFrames(1);
    EXPECT_EQ(PreviewLook(1), WorkshopLook());
    EXPECT_EQ(Stored("save_objectGun_3_0"), "\x01garbage") << "an unreadable build stays until the slot is saved";
}

// The preview keeps over its tile's target: placed when shown, on every scroll of the list,
// and again two frames after it is enabled, at either frame step.
TEST_P(SlotsPanelTest, PreviewsFollowTheirTilesWhileTheListScrolls) {
    Open();
    TileUIFollower& follower = *Panel().previews()[0]->GetComponent<TileUIFollower>();
    engine::SceneObject* target = Tile(0).gunTarget();
    ASSERT_TRUE(target);
    auto placed = [&] {
        const glm::vec3 want = target->GetTransform().Position() - glm::vec3(0, 0, TileUIFollower::Z_OFFSET);
        return glm::length(follower.Owner().GetTransform().Position() - want) < 1e-3f;
    };
    EXPECT_TRUE(placed());
    engine::ScrollRect& list = *World().FindObject("LoadSavePanel/Canvas/Scroll")->GetComponent<engine::ScrollRect>();
    target->GetTransform().SetPosition(target->GetTransform().Position() + glm::vec3(0.5f, 0, 0));
    EXPECT_FALSE(placed());
    list.OnValueChanged.Raise(glm::vec2(0.3f, 0.0f));
    EXPECT_TRUE(placed());

    follower.Owner().SetActive(false);
    target->GetTransform().SetPosition(target->GetTransform().Position() + glm::vec3(0.5f, 0, 0));
    follower.Owner().SetActive(true); // enabled: placed after the layout of two frames
    host->RunFrames(2);
    EXPECT_TRUE(placed());
    // Hiding through `active` places it first, so it reappears where the tile is.
    target->GetTransform().SetPosition(target->GetTransform().Position() + glm::vec3(0.5f, 0, 0));
    follower.SetActive(false);
    EXPECT_TRUE(placed());
    EXPECT_FALSE(follower.active());
}

INSTANTIATE_TEST_SUITE_P(FrameSteps, SlotsPanelTest, ::testing::Values(1.0f / 30.0f, 1.0f / 60.0f),
                         [](const ::testing::TestParamInfo<float>& info) {
                             return info.param > 0.02f ? std::string("At30") : std::string("At60");
                         });

} // namespace
