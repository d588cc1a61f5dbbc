// Scenarios on the shipped scenes: the headless host boots "Main" in a fresh persistent-data
// folder and a scripted finger taps where the scaled layout put each button. Restart() is a
// quit and relaunch.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/host/HeadlessHost.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/persist/PreferenceStore.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/services/Services.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/Register.h"
#include "game/shell/AdsManager.h"
#include "game/shell/ConfirmationPopUp.h"
#include "game/shell/DataManager.h"
#include "game/shell/GameManager.h"
#include "game/shell/GunSelection.h"
#include "game/shell/MainSceneManager.h"
#include "game/shell/MusicManager.h"
#include "game/shell/NativeShare.h"
#include "game/shell/PrefManagerSim.h"
#include "game/shell/ResourceManager.h"
#include "game/shell/SceneLoader.h"
#include "game/shell/SharedUIManager.h"
#include "game/shell/ShellRandom.h"
#include "game/gun/Gun.h"
#include "game/workshop/LevelManagerSim.h"
#include "support/SourceDir.h"
#include "support/TempFolder.h"

namespace {

using engine::SceneObject;

// Drives the headless host as a player would: Tap and Back feed `finger`, and frames have to run
// before the game reacts. The host holds the world, so Restart() kills any object pointer taken
// before it. `finger` is declared before `host` and therefore outlives the input system that
// points to it.
struct ShellScenario : ::testing::Test {
    testing_support::TempFolder dir;
    engine::ScriptedInputSource finger;
    std::unique_ptr<engine::HeadlessHost> host;

    void SetUp() override {
        // Set before the host boots, so that the stores open in this test's own folder.
        setenv("BOLTWORKS_DATA_DIR", dir.Path().c_str(), 1);
        // The swipe coordinates and the expected screenshot size below rely on this size.
        engine::Screen::SetSize(1280, 720);
        game::RegisterGameComponents();
        // A fixed seed makes the shell's random draws the same on every run.
        ShellRandom::Seed(7);
        Launch();
    }
    void TearDown() override {
        // The host goes first, while the store and services its objects use still exist. What
        // follows is static state that would otherwise carry over into the next test.
        host.reset();
        engine::PreferenceStore::CloseCurrent();
        engine::Services::Reset();
        GameManager::loadedGunDetails = {};
        unsetenv("BOLTWORKS_DATA_DIR");
    }
    void Launch(const std::string& scene = "Main") {
        // Services are shared by the whole process; resetting them drops the scripted ad results
        // and opened links of an earlier launch.
        engine::Services::Reset();
        host = std::make_unique<engine::HeadlessHost>((testing_support::SourceDir() / "data").string());
        ASSERT_TRUE(host->Boot());
        engine::InputSystem::Of(host->GetWorld()).SetSource(&finger);
        ASSERT_TRUE(host->LoadScene(scene));
        // Gives the new scene a few frames to settle, since Tap needs the buttons at their
        // laid-out places.
        host->RunFrames(3);
    }
    void Restart(const std::string& scene = "Main") {
        host.reset();
        // With the old store closed, the new host has to read everything from disk.
        engine::PreferenceStore::CloseCurrent();
        Launch(scene);
    }
    engine::World& World() { return host->GetWorld(); }
    SceneObject* Find(const std::string& path) { return World().FindObject(path); }
    template <typename T>
    T* Get(const std::string& path) {
        // Null both when the path names nothing and when the object lacks the component.
        SceneObject* o = Find(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    // A missing object counts as not shown, so a path used with EXPECT_FALSE has to be spelled
    // with care.
    bool Shown(const std::string& path) {
        SceneObject* o = Find(path);
        return o && o->ActiveInHierarchy();
    }
    void Tap(const std::string& path) {
        SceneObject* o = Find(path);
        // A failed ASSERT leaves this helper but not the calling test, which goes on without the
        // tap.
        ASSERT_TRUE(o) << path;
        ASSERT_TRUE(o->ActiveInHierarchy()) << path << " is hidden";
        glm::vec3 corners[4];
        engine::RectTransform::Of(*o).GetWorldCorners(corners);
        // Corners 0 and 2 lie opposite each other, so their average is the middle: (100, 50) and
        // (300, 110) give (200, 80).
        const glm::vec2 centre = (glm::vec2(corners[0]) + glm::vec2(corners[2])) * 0.5f;
        // Press and release get a frame each, so that the interface sees first one and then the
        // other.
        finger.TouchDown(0, centre);
        host->RunFrames(1);
        finger.TouchUp(0);
        host->RunFrames(1);
    }
    // The key is held for one frame and released in the next, as with Tap.
    void Back() {
        finger.KeyDown(engine::KeyCode::Escape);
        host->RunFrames(1);
        finger.KeyUp(engine::KeyCode::Escape);
        host->RunFrames(1);
    }
    // Runs frames until the scene is `name` and its loading panel has gone.
    void WaitForScene(const std::string& name) {
        ASSERT_TRUE(host->RunUntil(
            [&] {
                // The name alone is not enough: the loader may still be busy when the new scene is
                // already active.
                SceneLoader* loader = SceneLoader::instance();
                return World().ActiveScene().name == name && loader && !loader->Loading();
            },
            300))
            << "still in " << World().ActiveScene().name;
        // Extra frames after the load, so that the loading panel is no longer in the way of the
        // next tap.
        host->RunFrames(20);
    }
    ConfirmationPopUp* SharedPopUp() { return SharedUIManager::Instance()->ConfirmantionPopUp(); }
    GunSelectionController* Selection() { return Get<GunSelectionController>("Selection"); }
};

TEST_F(ShellScenario, FirstStartGrantsCoinsAndTheDailyRewardIsPaidOnceADay) {
    EXPECT_EQ(ResourceManager::Coins(), 1500);
    Tap("Menu/Play");
    WaitForScene("SelectionScene");
    DaillyReward* panel = SharedUIManager::DailyRewardPanel();
    ASSERT_TRUE(panel && panel->Showing()) << "a fresh install has a reward waiting";
    const int reward = panel->Coins();
    // Any of the three amounts may come up, so the balance is checked against the amount the panel
    // shows.
    EXPECT_TRUE(reward == 500 || reward == 750 || reward == 1000) << reward;
    Tap("Managers/SharedUI/DailyReward/Box/Collect");
    EXPECT_FALSE(panel->Showing());
    EXPECT_EQ(ResourceManager::Coins(), 1500 + reward);
    EXPECT_FALSE(GameManager::GetReward(false)) << "a second collect the same day";

    // Starts in the selection scene, where the reward was offered before, to see that it is not
    // offered twice in a day.
    Restart("SelectionScene");
    EXPECT_EQ(ResourceManager::Coins(), 1500 + reward) << "no second grant of the starting coins";
    EXPECT_FALSE(SharedUIManager::DailyRewardPanel()->Showing());
    // A day later it is offered again.
    GameManager::SetLastRewardTime(GameManager::NowTicks() - GameManager::TICKS_PER_DAY);
    EXPECT_TRUE(GameManager::HasPendingDailyReward());
    // Adding 60 seconds makes the last reward later, so one minute is missing from the full day.
    GameManager::SetLastRewardTime(GameManager::NowTicks() - GameManager::TICKS_PER_DAY + 60 * GameManager::TICKS_PER_SECOND);
    EXPECT_FALSE(GameManager::HasPendingDailyReward()) << "23 h 59 min is not a day";
}

TEST_F(ShellScenario, BuyALockedGunWithTheConfirmationThenPlayIt) {
    Tap("Menu/Play");
    WaitForScene("SelectionScene");
    // Collecting closes the panel before the buttons below it are used. The balance is read only
    // afterwards, because the amount varies.
    if (SharedUIManager::DailyRewardPanel()->Showing()) Tap("Managers/SharedUI/DailyReward/Box/Collect");
    // Even the smallest reward is enough for the AK: 1500 + 500 = 2000, exactly its price.
    const int coins = ResourceManager::Coins();
    ASSERT_EQ(Selection()->currentSelectedPosition(), 0) << "stored gun \"0\" is the first";
    EXPECT_TRUE(Shown("UI/Panel/Play"));
    EXPECT_FALSE(Shown("UI/Panel/Buy"));

    // Swipe left by most of a screen: the row snaps to the next gun, the locked "AK".
    finger.TouchDown(0, {1000, 400});
    host->RunFrames(1);
    // Eight moves of 80 take the finger from x = 1000 to 360, one frame for each, so that the row
    // sees a drag and not a jump.
    for (int i = 1; i <= 8; ++i) {
        finger.TouchMove(0, {1000.0f - 80.0f * i, 400});
        host->RunFrames(1);
    }
    finger.TouchUp(0);
    // Time for the row to come to rest on a gun before its position is read.
    host->RunFrames(40);
    ASSERT_EQ(Selection()->currentSelectedPosition(), 1);
    EXPECT_TRUE(Shown("UI/Panel/Buy"));
    EXPECT_TRUE(Shown("UI/Panel/Price"));
    EXPECT_FALSE(Shown("UI/Panel/Play"));
    EXPECT_NE(Get<engine::Text>("UI/Panel/Name")->GetText().find("AK"), std::string::npos);

    Tap("UI/Panel/Buy");
    ConfirmationPopUp* popUp = SharedPopUp();
    ASSERT_TRUE(popUp->active());
    EXPECT_EQ(popUp->tile().topHeader, "Locked?");
    EXPECT_EQ(popUp->tile().message, BuyConfirmationPanel::Message("AK", 2000));
    Tap("Managers/SharedUI/PopUp/Box/Yes");
    EXPECT_FALSE(popUp->active());
    EXPECT_EQ(ResourceManager::Coins(), coins - 2000);
    EXPECT_TRUE(Shown("UI/Panel/Play"));

    Restart("SelectionScene");
    EXPECT_EQ(ResourceManager::Coins(), coins - 2000);
    EXPECT_FALSE(ResourceManager::GetGunForId("1")->Locked()) << "unlocked after a restart";

    // Moves the row to the AK by code, since the swipe has been covered above.
    Selection()->SetPosition(1, false, nullptr);
    host->RunFrames(2);
    Tap("UI/Panel/Play");
    WaitForScene("Gun Activity");
    EXPECT_EQ(PrefManagerSim::GetSelectedGun(), "1");
    host->RunFrames(3);
    auto* workshop = Get<LevelManagerSim>("Workshop");
    ASSERT_TRUE(workshop && workshop->gun());
    EXPECT_EQ(workshop->gun()->Owner().Name(), "Gun_1_0");
    EXPECT_NE(Get<engine::Text>("UI/Main/GunTitle")->GetText().find("AK"), std::string::npos);

    // The log holds one JSON object per line. The loop keeps the last line, so the event checked
    // is the most recent one.
    std::ifstream analytics(dir.Path() / "analytics.jsonl");
    std::string line, last;
    while (std::getline(analytics, line)) last = line;
    const auto event = nlohmann::json::parse(last);
    EXPECT_EQ(event["event"], "UserSelectGun");
    EXPECT_EQ(event["data"], (nlohmann::json{{"GunId", "1"}}));
}

TEST_F(ShellScenario, TooFewCoinsRefusesThePurchase) {
    ResourceManager::SetCoins(100);
    Tap("Menu/Play");
    WaitForScene("SelectionScene");
    if (SharedUIManager::DailyRewardPanel()->Showing()) Tap("Managers/SharedUI/DailyReward/Box/Collect");
    // Set again because the collected reward has raised the balance, by enough to matter for the
    // price.
    ResourceManager::SetCoins(100);
    Tap("UI/Next");
    host->RunFrames(40);
    ASSERT_EQ(Selection()->currentSelectedPosition(), 1);
    Tap("UI/Panel/Buy");
    EXPECT_FALSE(SharedPopUp()->active()) << "no price question without the coins";
    EXPECT_EQ(ResourceManager::Coins(), 100);
    EXPECT_TRUE(ResourceManager::GetGunForId("1")->Locked());
}

TEST_F(ShellScenario, BackKeyOpensTheQuitPromptAndNoClosesIt) {
    // The menu has a pop-up of its own, separate from the one SharedPopUp() returns.
    auto* popUp = Get<ConfirmationPopUp>("Menu/PopUp");
    Back();
    ASSERT_TRUE(popUp->active());
    EXPECT_EQ(popUp->tile().topHeader, "Quit");
    EXPECT_EQ(popUp->tile().message, "Do you really want to quit?");
    Back(); // while shown, back answers no
    EXPECT_FALSE(popUp->active());
    Back();
    Tap("Menu/PopUp/Box/No");
    EXPECT_FALSE(popUp->active());
    // Both prompts were answered no, once by the back key and once by the button, so nothing may
    // have asked the platform to quit.
    EXPECT_FALSE(engine::Services::LocalPlatformService()->quitRequested);

    Tap("Menu/Info"); // with the info panel open, back closes it instead
    ASSERT_TRUE(Shown("Menu/InfoPanel"));
    Back();
    EXPECT_FALSE(Shown("Menu/InfoPanel"));
    EXPECT_FALSE(popUp->active());
}

TEST_F(ShellScenario, BackOnASharedMessageClosesOnlyTheMessage) {
    // The text share's answer shows in the menu's pop-up, the screenshot's in the shared one:
    // one back press closes either and does not also ask to quit.
    auto* popUp = Get<ConfirmationPopUp>("Menu/PopUp");
    // The same steps run for both pop-ups, since each can be the one that is open when back is
    // pressed.
    for (ConfirmationPopUp* message : {SharedPopUp(), popUp}) {
        message->ShowMessage("Share", "Saved for sharing");
        host->RunFrames(1);
        ASSERT_TRUE(message->active());
        Back();
        EXPECT_FALSE(message->active());
        // In the second round `message` is `popUp` itself, so this would catch the message being
        // replaced by the quit prompt in the same press.
        EXPECT_FALSE(popUp->active()) << "the back press also opened the quit prompt";
        // Lets the back press of this round pass before the next message opens.
        host->RunFrames(5);
    }
    Back(); // with nothing open, back asks
    EXPECT_TRUE(popUp->active());
    EXPECT_EQ(popUp->tile().topHeader, "Quit");
}

TEST(MainMenuLinks, QueryValuesArePercentEncoded) {
    // Letters, digits and the marks - _ . ~ stay as they are; the other characters here become %
    // and two upper-case hex digits. A space gives %20 and not a plus sign. Encoding goes byte by
    // byte, so the é, two bytes in UTF-8, gives two escapes.
    const struct {
        std::string value, encoded;
    } cases[] = {
        {"org.boltworks.game", "org.boltworks.game"},
        {"Boltworks Team", "Boltworks%20Team"},
        {"A&B=C?d/e#f", "A%26B%3DC%3Fd%2Fe%23f"},
        {"caf\xc3\xa9", "caf%C3%A9"},
        {"-_.~", "-_.~"},
    };
    for (const auto& c : cases) EXPECT_EQ(EncodeQueryValue(c.value), c.encoded);
}

// Rate and more games ask first and open the store only on yes; rating is remembered.
TEST_F(ShellScenario, RateAndMoreGamesOpenTheStoreOnYes) {
    // A reference into the local service, so links opened later show up in it. It must not be used
    // after the services are reset.
    auto& opened = engine::Services::LocalPlatformService()->openedUrls;
    auto* popUp = Get<ConfirmationPopUp>("Menu/PopUp");
    Tap("Menu/Rate");
    ASSERT_TRUE(popUp->active());
    EXPECT_EQ(popUp->tile().topHeader, "Enjoying the game?");
    Tap("Menu/PopUp/Box/No");
    EXPECT_TRUE(opened.empty());
    // Saying no stores nothing, so the answer is not taken as a rating.
    EXPECT_FALSE(DataManager::HasKey("dontShowAgain"));
    Tap("Menu/Rate");
    Tap("Menu/PopUp/Box/Yes");
    Tap("Menu/MoreGames");
    EXPECT_EQ(popUp->tile().topHeader, "More games");
    Tap("Menu/PopUp/Box/Yes");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://store.boltworks.example/details?id=org.boltworks.game",
                                                "https://store.boltworks.example/search?q=Boltworks%20Team"}));
    EXPECT_EQ(DataManager::GetInt("dontShowAgain", 0), 1);
    EXPECT_FALSE(popUp->active());
}

// Deleting everything resets both stores together, and what is stored afterwards lasts.
TEST_F(ShellScenario, DeleteAllResetsBothStoresTogether) {
    // Puts a lock, a setting and a balance in place, so that there is something to lose in both
    // stores.
    PrefManagerSim::SetLocked("1", false);
    DataManager::SetInt("vibration", 1);
    ResourceManager::SetCoins(4321);
    Get<MainSceneManager>("Menu")->DeleteAll();
    EXPECT_TRUE(PrefManagerSim::IsLocked("1"));
    EXPECT_FALSE(DataManager::HasKey("vibration"));
    // The running game drops to 0. The starting 1500 come with the next launch, when the player
    // counts as new again.
    EXPECT_EQ(ResourceManager::Coins(), 0);
    // Stored as 0 and read back below with a fallback of 1, so a lost value could not pass for a
    // stored one.
    DataManager::SetInt("music", 0);
    Restart();
    EXPECT_TRUE(PrefManagerSim::IsLocked("1")) << "no unlock comes back from the old files";
    EXPECT_FALSE(DataManager::HasKey("vibration"));
    EXPECT_EQ(DataManager::GetInt("music", 1), 0) << "a setting stored after the reset lasts";
    EXPECT_EQ(ResourceManager::Coins(), 1500) << "a new player again";
}

TEST_F(ShellScenario, SettingsSurviveARestart) {
    Tap("Menu/Settings");
    ASSERT_TRUE(Shown("Menu/SettingsPanel"));
    EXPECT_FALSE(Shown("Menu/X")) << "the corner button hides while the settings are open";
    auto* music = Get<engine::Toggle>("Menu/SettingsPanel/Box/Music");
    auto* vibration = Get<engine::Toggle>("Menu/SettingsPanel/Box/Vibration");
    // The defaults are music on and vibration off. Both are flipped below, so settings lost in the
    // restart would show.
    EXPECT_TRUE(music->IsOn());
    EXPECT_FALSE(vibration->IsOn());
    Tap("Menu/SettingsPanel/Box/Music/Box");
    Tap("Menu/SettingsPanel/Box/Vibration/Box");
    Get<engine::Slider>("Menu/SettingsPanel/Box/Sensitivity")->SetValue(0.75f);
    Tap("Menu/SettingsPanel/Box/Close");
    EXPECT_FALSE(Shown("Menu/SettingsPanel"));

    // The restart destroys the scene, so `music` and `vibration` are dead from here on and the
    // widgets are looked up again.
    Restart();
    EXPECT_FALSE(Get<engine::Toggle>("Menu/SettingsPanel/Box/Music")->IsOn());
    EXPECT_TRUE(Get<engine::Toggle>("Menu/SettingsPanel/Box/Vibration")->IsOn());
    // Never touched above, so it has to keep its default while its neighbours change.
    EXPECT_TRUE(Get<engine::Toggle>("Menu/SettingsPanel/Box/AutoReload")->IsOn());
    EXPECT_FLOAT_EQ(Get<engine::Slider>("Menu/SettingsPanel/Box/Sensitivity")->Value(), 0.75f);
    EXPECT_EQ(DataManager::GetInt("music", 1), 0);
}

TEST_F(ShellScenario, TheLoadingBarFollowsTheRealLoadAndFillsBeforeThePanelGoes) {
    SceneLoader::LoadScene("SelectionScene", "Loading");
    SceneLoader::LoadScene("Gun Activity", "Loading"); // a double tap: the first load wins
    SceneLoader* loader = SceneLoader::instance();
    auto* panel = Find("LoadingCanvas")->GetComponent<LoadingPannelScriptSim>();
    ASSERT_TRUE(panel->Showing());
    float last = 0.0f;
    // Remembers whether any frame showed a full bar, since the value read after the panel has gone
    // need not tell.
    bool full = false;
    int frames = 0;
    // The limit of 200 frames turns a panel that never closes into a failed check instead of an
    // endless loop.
    while (panel->Showing() && frames++ < 200) {
        host->RunFrames(1);
        const float shown = panel->Value();
        // The rule holds for the load itself; what the bar shows afterwards is not compared. The
        // small margin allows for rounding.
        if (loader->Loading()) {
            EXPECT_GE(shown + 1e-6f, last) << "the bar never goes back";
        }
        last = shown;
        full = full || shown >= 1.0f;
        // The bar may reach 1 only when the new scene is active, so it never claims a finished
        // load too early.
        if (World().ActiveScene().name != "SelectionScene") {
            EXPECT_LT(shown, 1.0f);
        }
    }
    EXPECT_TRUE(full);
    EXPECT_FALSE(panel->Showing());
    EXPECT_EQ(World().ActiveScene().name, "SelectionScene");
    EXPECT_GE(frames * host->FrameStep(), 0.93f * 0.7f) << "the panel stays for the minimum time";
}

TEST_F(ShellScenario, InterstitialsFollowTheCadenceOfFinishedBuilds) {
    AdsManager* ads = AdsManager::Instance();
    ASSERT_TRUE(ads && ads->Inilized());
    auto* local = engine::Services::LocalAds();
    // Two results are queued, one for each of the two showings the test looks at.
    local->ScriptResult("video", engine::AdResult::Finished);
    local->ScriptResult("video", engine::AdResult::Finished);
    // Read before any build is finished, so it names the build that has to bring the first video.
    const int first = AdsManager::BuildDoneLeftToShowAds();
    std::vector<int> shownAfter;
    for (int build = 1; build <= 7; ++build) {
        // Comparing the count before and after each build tells which builds brought a video.
        const int before = local->ShownCount("video");
        ads->LevelManagerOnBuildFinish();
        host->RunFrames(40); // the overlay fades in over 0.9 s
        if (local->ShownCount("video") > before) shownAfter.push_back(build);
    }
    ASSERT_GE(shownAfter.size(), 2u);
    EXPECT_EQ(shownAfter[0], first);
    // Two to four builds may lie between videos: after a first one at build 3, the second comes at
    // 5, 6 or 7.
    EXPECT_GE(shownAfter[1] - shownAfter[0], 2);
    EXPECT_LE(shownAfter[1] - shownAfter[0], 4);
    EXPECT_FALSE(SharedUIManager::Instance()->ShowingAdsPanel()->ActiveSelf()) << "the overlay goes with the video";
}

TEST_F(ShellScenario, AnInterstitialThatStopsBeingReadyDuringItsFadeTakesTheOverlayDown) {
    SceneObject* overlay = SharedUIManager::Instance()->ShowingAdsPanel();
    AdsManager::ShowInterstitial();
    // Five frames lie well inside the fade, so the video is withdrawn before its turn to be shown.
    host->RunFrames(5);
    ASSERT_TRUE(overlay->ActiveSelf()) << "the overlay fades in first";
    engine::Services::LocalAds()->SetReady("video", false);
    host->RunFrames(40);
    EXPECT_FALSE(overlay->ActiveSelf());
    // The service never put up its panel, so no video began.
    EXPECT_FALSE(Find("AdPlacement"));
}

TEST_F(ShellScenario, ARewardedVideoUnlocksOnlyWhenWatchedToTheEnd) {
    auto unlockOnFinish = [](const std::string& id, std::vector<bool>& heard) {
        // `id` is copied because the callback can run after this helper has returned. `heard` is
        // held by reference, so the list has to outlive the callback.
        return [id, &heard](bool ok) {
            heard.push_back(ok);
            if (ok) PrefManagerSim::SetLocked(id, false);
        };
    };
    std::vector<bool> heard;
    const int watched = AdsManager::GetShowVideoAdsCount(VideoType::Full); // counts for the whole run
    AdsManager::ShowVideoAds(VideoType::Full, unlockOnFinish("partA", heard));
    host->RunFrames(2);
    ASSERT_TRUE(Find("AdPlacement")) << "the rewarded placement is on screen";
    EXPECT_FALSE(Shown("AdPlacement/Panel/Skip")) << "a rewarded video cannot be skipped";
    host->RunFrames(100); // 3 s countdown
    Tap("AdPlacement/Panel/Close");
    EXPECT_EQ(heard, (std::vector<bool>{true}));
    EXPECT_FALSE(PrefManagerSim::IsLocked("partA"));
    EXPECT_EQ(AdsManager::GetShowVideoAdsCount(VideoType::Full), watched + 1);
    // A video watched to the end also leaves 3 or 4 builds before the next interstitial.
    EXPECT_TRUE(AdsManager::BuildDoneLeftToShowAds() == 3 || AdsManager::BuildDoneLeftToShowAds() == 4);

    auto* local = engine::Services::LocalAds();
    // Each scripted result is used up by the ShowVideoAds call after it. These answers come
    // without a frame being run: three calls add two entries to `heard`, because a skipped video
    // does not call back.
    local->ScriptResult("rewardedVideo", engine::AdResult::Skipped);
    AdsManager::ShowVideoAds(VideoType::Full, unlockOnFinish("partB", heard));
    local->ScriptResult("rewardedVideo", engine::AdResult::Failed);
    AdsManager::ShowVideoAds(VideoType::Full, unlockOnFinish("partB", heard));
    local->SetReady("rewardedVideo", false);
    AdsManager::ShowVideoAds(VideoType::Full, unlockOnFinish("partB", heard));
    EXPECT_EQ(heard, (std::vector<bool>{true, false, false})) << "skipped: nothing; failed and not ready: false";
    EXPECT_TRUE(PrefManagerSim::IsLocked("partB"));
}

// The placement panel lives across scene loads; the service that put it up may be replaced
// before the player closes it (a host or test installing its own). The answer still reaches
// the game, and nothing touches the old service.
TEST_F(ShellScenario, AVideoStillOnScreenWhenItsServiceIsReplacedReportsToTheGame) {
    std::vector<bool> heard;
    const int watched = AdsManager::GetShowVideoAdsCount(VideoType::Full); // counts for the whole run
    AdsManager::ShowVideoAds(VideoType::Full, [&heard](bool ok) { heard.push_back(ok); });
    host->RunFrames(2);
    ASSERT_TRUE(Find("AdPlacement"));
    // Replaces and destroys the service that put up the panel, so a pointer the panel kept to it
    // would be dead from here on.
    engine::Services::SetAds(std::make_unique<engine::LocalAdvertising>());
    SceneLoader::LoadScene("SelectionScene", "Loading");
    WaitForScene("SelectionScene");
    // Lets the countdown on the panel run out, so that Close can be tapped.
    host->RunFrames(100);
    Tap("AdPlacement/Panel/Close");
    EXPECT_EQ(heard, (std::vector<bool>{true}));
    EXPECT_EQ(AdsManager::GetShowVideoAdsCount(VideoType::Full), watched + 1);
}

// One fade at a time: a pause during the fade-in takes over (the volume only falls until the
// music pauses), and the fade-in ends at full volume. The settings toggle stops and starts it.
TEST_F(ShellScenario, TheMusicFadesOneAtATimeAndComesBackToFullVolume) {
    MusicManager* music = MusicManager::Instance();
    ASSERT_TRUE(music && music->isInit());
    engine::AudioSource* source = music->backgroundMusic();
    ASSERT_TRUE(source->IsPlaying()) << "music is on by default";
    // Runs until the source is paused and checks in each frame that the volume has not risen. It
    // starts from the current volume, so it also works when a pause cuts into a fade-in. Returns
    // false if no pause comes within 300 frames.
    auto fadesOutToAPause = [&] {
        float last = source->Volume();
        return host->RunUntil(
            [&] {
                EXPECT_LE(source->Volume(), last) << "a fade-out never turns the volume up";
                last = source->Volume();
                return source->IsPaused();
            },
            300);
    };
    music->PauseMusic();
    ASSERT_TRUE(fadesOutToAPause());
    EXPECT_EQ(source->Volume(), 0.0f);

    music->ResumeMusic();
    // Ten frames end inside the fade-in, with the volume on its way up but short of 1, which is
    // where the next pause has to take over.
    host->RunFrames(10);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_GT(source->Volume(), 0.1f);
    EXPECT_LT(source->Volume(), 1.0f);
    music->PauseMusic(); // during the fade-in
    ASSERT_TRUE(fadesOutToAPause());
    EXPECT_EQ(source->Volume(), 0.0f);

    music->ResumeMusic();
    // Compared with exactly 1, so a fade that stops just short of full volume fails here.
    ASSERT_TRUE(host->RunUntil([&] { return source->Volume() == 1.0f; }, 300)) << "the fade-in settles on 1";
    // A leftover fade would move the volume again in these frames.
    host->RunFrames(3);
    EXPECT_EQ(source->Volume(), 1.0f);
    music->ResumeMusic(); // not faded out: nothing to resume
    host->RunFrames(3);
    EXPECT_EQ(source->Volume(), 1.0f);

    Tap("Menu/Settings");
    Tap("Menu/SettingsPanel/Box/Music/Box");
    EXPECT_FALSE(source->IsPlaying()) << "turning music off stops it at once";
    Tap("Menu/SettingsPanel/Box/Music/Box");
    EXPECT_TRUE(source->IsPlaying());
}

// A renderer that "draws" a plain picture of the size asked for, and counts captures.
struct PictureBackend final : engine::RenderBackend {
    int captures = 0;
    void Draw(const engine::RenderFrame&) override {}
    // Takes the size from the frame, so the size of the saved picture tells what size the share
    // asked for.
    bool Capture(const engine::RenderFrame& frame, engine::Image& out, std::string&) override {
        ++captures;
        out = engine::Image(frame.width, frame.height, engine::Color(0.2f, 0.4f, 0.6f, 1.0f));
        return true;
    }
    std::string Describe() const override { return "test pictures"; }
};

// The screenshot share: one capture at twice the screen size, handed to the share service as a
// PNG with the designer's texts, the player told where it went; the button is dead until the
// game has its focus back.
TEST_F(ShellScenario, TheScreenshotShareCapturesOnceSharesAndWaitsForTheFocus) {
    PictureBackend backend;
    // The capture goes through a render system, so the world is given one that draws with the
    // counting backend.
    World().AddSystem<engine::RenderSystem>(backend);
    auto* share = Get<NativeShare>("Menu");
    Tap("Menu/ShareScreenshot");
    EXPECT_TRUE(share->isProcessing());
    Tap("Menu/ShareScreenshot"); // ignored while the first share runs
    host->RunFrames(15);         // the capture, then 0.3 s

    EXPECT_EQ(backend.captures, 1);
    engine::Image shot;
    std::string error;
    ASSERT_TRUE(engine::Image::LoadPng(dir / "screenshot.png", shot, error)) << error;
    // Twice the 1280 by 720 screen, so the file must measure 2560 by 1440.
    EXPECT_EQ(shot.width, 2 * 1280);
    EXPECT_EQ(shot.height, 2 * 720);
    const std::string record = testing_support::ReadText(dir / "shares" / "screenshot.txt");
    // The record holds the share title, then the file's type and name on the next line.
    EXPECT_NE(record.find("Share via\nimage/png screenshot.png"), std::string::npos) << record;
    EXPECT_NE(record.find("Check out my build!"), std::string::npos) << record;
    EXPECT_TRUE(std::filesystem::exists(dir / "shares" / "screenshot.png"));
    ASSERT_TRUE(SharedPopUp()->active());
    EXPECT_EQ(SharedPopUp()->tile().topHeader, "Share screenshot");
    EXPECT_EQ(SharedPopUp()->tile().message, "Saved for sharing in " + (dir / "shares").string());

    World().SetAppFocused(false); // the share sheet has the screen
    host->RunFrames(60);
    // Time alone does not end the share, however many frames pass; it ends when the focus returns.
    EXPECT_TRUE(share->isProcessing());
    World().SetAppFocused(true);
    host->RunFrames(1);
    EXPECT_FALSE(share->isProcessing());
    // Still one, so neither the second tap nor the return of the focus took another picture.
    EXPECT_EQ(backend.captures, 1);
}

TEST_F(ShellScenario, AStoredGunMissingFromTheCatalogueStartsAtTheFirst) {
    // The shipped ids run from "0" to "4", so "42" matches no gun. It is stored before the restart
    // so that the selection scene meets it while starting.
    PrefManagerSim::SetSelectedGun("42");
    Restart("SelectionScene");
    host->RunFrames(5);
    EXPECT_EQ(Selection()->currentSelectedPosition(), 0);
    // The row still holds the five guns of the catalogue; the unknown id neither adds nor removes
    // one.
    EXPECT_EQ(Selection()->totalCount(), 5);
}

} // namespace
