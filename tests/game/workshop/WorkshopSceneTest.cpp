// The workshop scene ("Gun Activity") as the player meets it: start-up, modes, the simulate
// and inspect panels, leaving and coming back, and the aids. Each test boots the shipped data
// with a fresh persistent-data folder and the gun it names, at 1/30 s frames unless it says.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/host/HeadlessHost.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/persist/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "engine/services/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/Register.h"
#include "game/gun/Bullet.h"
#include "game/gun/BulletProviderHolder.h"
#include "game/gun/Gun.h"
#include "game/gun/GunSettings.h"
#include "game/shell/DataManager.h"
#include "game/shell/GameManager.h"
#include "game/shell/SceneLoader.h"
#include "game/storage/SavedStateBroadcast.h"
#include "game/workshop/CameraController.h"
#include "game/workshop/GunActivityUIManager.h"
#include "game/workshop/LevelManagerSim.h"
#include "game/workshop/MyCamera.h"
#include "game/workshop/UiWidgets.h"
#include "game/workshop/WorkshopExtras.h"
#include "support/SourceDir.h"
#include "support/TempFolder.h"

namespace {

using engine::SceneObject;

// Fixture that runs the real scene in a headless host. Member order matters: the host keeps a
// pointer to `finger`, and members are destroyed in reverse, so the input source and the data
// folder outlive it. The host is created by the first Open and not in SetUp, which lets a derived
// fixture choose `frameStep` beforehand.
struct Workshop : ::testing::Test {
    testing_support::TempFolder dir;
    engine::ScriptedInputSource finger;
    std::unique_ptr<engine::HeadlessHost> host;
    float frameStep = 1.0f / 30.0f;

    void SetUp() override {
        // Points the stored data at this test's own folder, so it has to be set before Open
        // creates a host.
        setenv("BOLTWORKS_DATA_DIR", dir.Path().c_str(), 1);
        engine::Screen::SetSize(1280, 720);
        game::RegisterGameComponents();
        LevelManagerSim::ForgetLastVisit();
    }
    void TearDown() override {
        // The host goes first, so the scene is taken down while the preference store and the
        // services still exist. The store is closed after that and before the folder itself is
        // removed.
        host.reset();
        engine::PreferenceStore::CloseCurrent();
        engine::Services::Reset();
        // These are static and outlive the host. They go back to the values a fresh start expects,
        // unlimited ammunition off and smoke on, so that no test depends on the one before it.
        GameManager::loadedGunDetails = {};
        LevelManagerSim::ForgetLastVisit();
        GunSettings::unlimitedAmmo = false;
        GunSettings::smokeFx = true;
        unsetenv("BOLTWORKS_DATA_DIR");
    }
    // Boots and opens the workshop with gun `id`; `frames` frames run after the load.
    void Open(const std::string& id, int frames = 20, std::vector<nlohmann::json> saves = {}) {
        // Only the first call boots. A later Open in the same test loads the scene again in the
        // running host, which is how the tests play a return visit. A failed ASSERT in here leaves
        // only this helper, not the test that called it.
        if (!host) {
            engine::Services::Reset();
            host = std::make_unique<engine::HeadlessHost>((testing_support::SourceDir() / "data").string(), frameStep);
            ASSERT_TRUE(host->Boot());
            engine::InputSystem::Of(host->GetWorld()).SetSource(&finger);
        }
        // Has to be set before the scene is loaded, since the scene takes its gun and saved
        // records from here while it starts up.
        GameManager::loadedGunDetails = BuildLoadGunDetails{id, 0, std::move(saves)};
        ASSERT_TRUE(host->LoadScene("Gun Activity"));
        host->RunFrames(frames);
    }
    engine::World& World() { return host->GetWorld(); }
    SceneObject* Find(const std::string& path) { return World().FindObject(path); }
    template <typename T>
    T* Get(const std::string& path) {
        // Null when nothing stands at the path, so a test that dereferences the result relies on
        // the scene's names staying as they are.
        SceneObject* o = Find(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    bool Shown(const std::string& path) {
        SceneObject* o = Find(path);
        // A path that does not exist also counts as not shown, so after renaming an object check
        // the tests that expect false here too.
        return o && o->ActiveInHierarchy();
    }
    LevelManagerSim* Controller() { return LevelManagerSim::Instance(); }
    GunActivityUIManager* Ui() { return GunActivityUIManager::instance(); }
    CameraController* Orbit() { return Controller()->mCamera()->controller(); }
    glm::vec2 Centre(const std::string& path) {
        // Corners 0 and 2 lie diagonally opposite, so their mean is the middle of the rectangle.
        // The result is used directly as a touch position, and the path must exist.
        glm::vec3 corners[4];
        engine::RectTransform::Of(*Find(path)).GetWorldCorners(corners);
        return (glm::vec2(corners[0]) + glm::vec2(corners[2])) * 0.5f;
    }
    void Press(const std::string& path) {
        // An object that is hidden, itself or through a parent, cannot be pressed by a player, so
        // the helper fails instead of touching the place where it would be.
        SceneObject* o = Find(path);
        ASSERT_TRUE(o && o->ActiveInHierarchy()) << path;
        finger.TouchDown(0, Centre(path));
        host->RunFrames(1);
    }
    void Release() {
        finger.TouchUp(0);
        host->RunFrames(1);
    }
    // Takes two frames, one with the finger down and one with it up, so that the UI sees both
    // changes. Tests that count frames have to allow for them.
    void Tap(const std::string& path) {
        Press(path);
        Release();
    }
    void Back() {
        finger.KeyDown(engine::KeyCode::Escape);
        host->RunFrames(1);
        finger.KeyUp(engine::KeyCode::Escape);
        host->RunFrames(1);
    }
    // Frames until the controller and its UI show `mode` (the switch into simulation waits for the camera).
    bool WaitForMode(Mode mode, int frames = 120) {
        // Both have to agree because they change at different times: on the way back to simulation
        // the controller switches at once and the UI only when the camera is home. Returns false
        // if that takes more than `frames`.
        return host->RunUntil([&] { return Controller()->currentMode() == mode && Ui()->currentMode() == mode; }, frames);
    }
    int Bullets() {
        const IBulletProvider* p = Controller()->gun()->BulletProvideHolder()->bulletProvider();
        // -1 stands for no provider in the holder, which keeps it apart from an empty one with 0.
        return p ? p->currentBullets() : -1;
    }
};

constexpr const char* kSim = "UI/Main/SimulatePanel";
constexpr const char* kInspect = "UI/Main/InspectPanel";

TEST_F(Workshop, AFreshStartEndsInSimulationWithTheStoredDefaults) {
    Open("3");
    LevelManagerSim* c = Controller();
    ASSERT_TRUE(c && c->gun());
    EXPECT_TRUE(c->Initialized());
    EXPECT_EQ(c->gun()->Owner().Name(), "Gun_3_0");
    EXPECT_EQ(IWorkshopController::Current(), c) << "parts that ask the workshop for its mode find it";
    EXPECT_EQ(c->currentMode(), Mode::SIMULATION_MODE);
    EXPECT_EQ(Ui()->currentMode(), Mode::SIMULATION_MODE);
    EXPECT_TRUE(Shown(kSim));
    EXPECT_FALSE(Shown(kInspect));
    EXPECT_FLOAT_EQ(World().GetTime().timeScale, 1.0f);
    EXPECT_FALSE(c->unlimitedAmmo());
    EXPECT_TRUE(c->smokeFx());
    EXPECT_TRUE(c->gun()->Interaction());
    EXPECT_EQ(Orbit()->MDirection(), CameraController::Direction::Y_ONLY);
    EXPECT_TRUE(Shown("UI/Main/Range")) << "the range holds the sniper in the hand rig of its record";
    // The highlight's "mode" number is 2 for simulation and 1 for inspection, and the animator in
    // the scene data has to use the same numbers.
    EXPECT_EQ(Get<engine::Animator>("UI/Main/ModeBar/Highlight")->GetInteger("mode"), 2);
    // A second Init starts nothing again.
    int announced = 0;
    // The event is static and the listener refers to a local variable, so the token must be
    // removed before the test returns. The same goes for the other listeners in these tests.
    const auto token = LevelManagerSim::OnModeChanged.Add([&](Mode) { ++announced; });
    Tap("UI/Main/ModeBar/Inspect");
    c->Init();
    host->RunFrames(30);
    LevelManagerSim::OnModeChanged.Remove(token);
    // The one announcement is the tap on Inspect. Had Init run its start-up again, it would have
    // announced a mode of its own and taken the workshop out of inspection.
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(c->currentMode(), Mode::INSPECT_MODE);
}

TEST_F(Workshop, StoredSettingsComeBackOnTheNextVisit) {
    Open("4");
    // Setting the widget's value takes the same way as a player's drag: it changes the running
    // game at once and also writes the stored setting, as the checks below show.
    Get<engine::Slider>(std::string(kSim) + "/Settings/SlowMotion")->SetValue(0.25f);
    Get<engine::Toggle>(std::string(kSim) + "/Settings/Unlimited")->SetIsOn(true);
    Get<engine::Toggle>(std::string(kSim) + "/Settings/Smoke")->SetIsOn(false);
    EXPECT_FLOAT_EQ(World().GetTime().timeScale, 0.25f);
    EXPECT_TRUE(GunSettings::unlimitedAmmo);
    EXPECT_FALSE(GunSettings::smokeFx);
    EXPECT_FLOAT_EQ(DataManager::GetFloat("timescale", 1.0f), 0.25f);
    // Without this the second Open would count as a return to the same gun and restore the last
    // visit, and the stored settings would not be what is tested.
    LevelManagerSim::ForgetLastVisit();
    // Back to 1 by hand, so that the 0.25 read after the second Open can only have come from the
    // store.
    World().SetTimeScale(1.0f);
    Open("4");
    EXPECT_FLOAT_EQ(World().GetTime().timeScale, 0.25f);
    EXPECT_TRUE(Controller()->unlimitedAmmo());
    EXPECT_FALSE(Controller()->smokeFx());
    EXPECT_FLOAT_EQ(Get<engine::Slider>(std::string(kSim) + "/Settings/SlowMotion")->Value(), 0.25f);
}

TEST_F(Workshop, AReloadIntoBuildModeAnnouncesItBeforeTheListIsInitialisedAndKeepsTimeAtOne) {
    // Two frames are enough to have the stores running before the setting is written. The load
    // under test is the second Open.
    Open("3", 2);
    DataManager::SetFloat("timescale", 0.5f); // would be applied on a fresh start
    World().SetTimeScale(1.0f);
    auto save = std::make_shared<LevelManagerSim::StateSave>();
    save->currentMode = Mode::BUILD_MODE;
    std::vector<bool> cameraReadyAtEvent;
    // Added before the reload so that it hears the announcement made during start-up. Each entry
    // notes whether the camera was already initialised at that moment.
    const auto token = LevelManagerSim::OnModeChanged.Add([&](Mode mode) {
        if (mode == Mode::BUILD_MODE) cameraReadyAtEvent.push_back(Controller()->mCamera()->Initialized());
    });
    Open("3", 20, {save->ToJson()});
    LevelManagerSim::OnModeChanged.Remove(token);
    // Comparing the whole vector checks two things at once: exactly one announcement, and the
    // camera not yet initialised when it came.
    ASSERT_EQ(cameraReadyAtEvent, std::vector<bool>{false}) << "announced once, before MyCamera.Init";
    EXPECT_EQ(Controller()->currentMode(), Mode::BUILD_MODE);
    EXPECT_TRUE(Shown("UI/Main/BuildPanel"));
    EXPECT_FLOAT_EQ(World().GetTime().timeScale, 1.0f);
    EXPECT_FALSE(Controller()->gun()->Interaction());
}

TEST_F(Workshop, AReloadIntoSimulationPutsTheCameraBackWithoutMovingIt) {
    auto mode = std::make_shared<LevelManagerSim::StateSave>();
    mode->currentMode = Mode::SIMULATION_MODE;
    auto camera = std::make_shared<MyCamera::StateSave>();
    // A pose and field of view unlike the scene's own, so that a camera put at its base would be
    // noticed.
    camera->position = {0.4f, 0.3f, -0.8f};
    camera->rotation = glm::quat(glm::vec3(0.2f, -0.4f, 0.0f));
    camera->fieldOfView = 33.0f;
    // Records travel as JSON; one that names nothing here is left out.
    Open("4", 20, {mode->ToJson(), camera->ToJson(), nlohmann::json{{"objectId", 55}}});
    EXPECT_EQ(Controller()->currentMode(), Mode::SIMULATION_MODE);
    EXPECT_TRUE(Shown(kSim));
    const glm::vec3 at = Controller()->mCamera()->GetTransform().Position();
    EXPECT_LT(glm::length(at - camera->position), 1e-4f) << "restored, and MyCamera.Init did not move it";
    EXPECT_FLOAT_EQ(engine::Camera::Main()->FieldOfView(), 33.0f);
    // Entering simulation in the usual way leaves the orbit at Y_ONLY. With a restored camera it
    // stays free in both directions.
    EXPECT_EQ(Orbit()->MDirection(), CameraController::Direction::BOTH);
}

TEST_F(Workshop, BrokenStateRecordsAreLeftOutAndTheRestIsRestored) {
    auto mode = std::make_shared<LevelManagerSim::StateSave>();
    mode->currentMode = Mode::INSPECT_MODE;
    // Seven unusable records, each broken in one way: an array for an object, an id given as text,
    // a quaternion of length 0, a coordinate beyond the range of a float, a position with two
    // numbers, a field of view of 0, and an unknown mode name. The good mode record comes last and
    // has the same id 0 as the unknown one, so a bad record must not use up the place of a good
    // one.
    const std::vector<nlohmann::json> records{
        nlohmann::json::array(),
        {{"objectId", "0"}},
        {{"objectId", 10}, {"position", {0, 0, 0}}, {"rotation", {0, 0, 0, 0}}, {"fieldOfView", 40}},
        {{"objectId", 10}, {"position", {1e300, 0, 0}}, {"rotation", {1, 0, 0, 0}}, {"fieldOfView", 40}},
        {{"objectId", 10}, {"position", {0, 0}}, {"rotation", {1, 0, 0, 0}}, {"fieldOfView", 40}},
        {{"objectId", 10}, {"position", {0, 0, 0}}, {"rotation", {1, 0, 0, 0}}, {"fieldOfView", 0}},
        {{"objectId", 0}, {"currentMode", "FLYING"}},
        mode->ToJson(),
    };
    Open("3", 20, records);
    EXPECT_EQ(Controller()->currentMode(), Mode::INSPECT_MODE);
    EXPECT_TRUE(Shown(kInspect));
    EXPECT_LT(glm::length(Controller()->mCamera()->GetTransform().Position() - Orbit()->BasePosition()), 1e-4f)
        << "no camera record was usable: the camera starts at its base";
    // 50 is the field of view the camera has in the scene, so the 40 in the refused records has
    // not leaked through.
    EXPECT_FLOAT_EQ(engine::Camera::Main()->FieldOfView(), 50.0f);
}

TEST_F(Workshop, ModesAndTheBackKeyWalkBackToTheSelection) {
    Open("3");
    int announced = 0;
    const auto token = GunActivityUIManager::OnModeChangeClicked.Add([&](Mode) { ++announced; });
    Tap("UI/Main/ModeBar/Simulate");
    EXPECT_EQ(announced, 0) << "the mode already shown";
    // Slow motion is set while in simulation so that there is a value to suspend in the other
    // modes and bring back later.
    Get<engine::Slider>(std::string(kSim) + "/Settings/SlowMotion")->SetValue(0.5f);
    Tap("UI/Main/ModeBar/Inspect");
    EXPECT_EQ(announced, 1);
    ASSERT_TRUE(WaitForMode(Mode::INSPECT_MODE));
    EXPECT_TRUE(Shown(kInspect));
    EXPECT_FALSE(Shown(kSim));
    EXPECT_FLOAT_EQ(World().GetTime().timeScale, 1.0f) << "slow motion is for simulation only";
    EXPECT_FALSE(Controller()->gun()->Interaction());
    EXPECT_TRUE(Orbit()->IgnoreObjects());
    EXPECT_EQ(Get<engine::Animator>("UI/Main/ModeBar/Highlight")->GetInteger("mode"), 1);
    host->RunFrames(10); // the highlight slides under Inspect
    EXPECT_NEAR(engine::RectTransform::Of(*Find("UI/Main/ModeBar/Highlight")).AnchorMin().x, 0.0f, 1e-3f);
    // Three equal tabs: the first one, Inspect, spans the anchors 0 to 1/3. The highlight slides
    // there, hence the ten frames before the check.
    EXPECT_NEAR(engine::RectTransform::Of(*Find("UI/Main/ModeBar/Highlight")).AnchorMax().x, 1.0f / 3.0f, 1e-3f);
    EXPECT_TRUE(Get<SelectableButton>("UI/Main/ModeBar/Inspect")->selected());

    Tap("UI/Main/ModeBar/Build");
    ASSERT_TRUE(WaitForMode(Mode::BUILD_MODE));
    EXPECT_TRUE(Shown("UI/Main/BuildPanel"));
    int builds = 0;
    const auto done = GunActivityUIManager::BuildDone.Add([&] { ++builds; });
    // Build was entered from inspection, yet the back key leads to simulation and not to the mode
    // before. Leaving build mode also raises BuildDone, once.
    Back();
    ASSERT_TRUE(WaitForMode(Mode::SIMULATION_MODE));
    EXPECT_EQ(builds, 1);
    GunActivityUIManager::BuildDone.Remove(done);
    EXPECT_FLOAT_EQ(World().GetTime().timeScale, 0.5f) << "the stored slow motion is back";
    EXPECT_TRUE(Controller()->gun()->Interaction());

    Tap("UI/Main/ModeBar/Inspect");
    ASSERT_TRUE(WaitForMode(Mode::INSPECT_MODE));
    Back();
    ASSERT_TRUE(WaitForMode(Mode::SIMULATION_MODE));
    GunActivityUIManager::OnModeChangeClicked.Remove(token);
    // From simulation there is no mode left to go back to, so the same key leaves the scene.
    Back();
    ASSERT_TRUE(host->RunUntil([&] { return World().ActiveScene().name == "SelectionScene"; }, 300));
}

TEST_F(Workshop, BackToSimulationIsShownOnceTheCameraIsHome) {
    Open("4");
    Tap("UI/Main/ModeBar/Inspect");
    ASSERT_TRUE(WaitForMode(Mode::INSPECT_MODE));
    // Moves the camera away from its base so that there is a way home to wait for. With the camera
    // already there, the panel would have nothing to wait for.
    Orbit()->MoveCameraDelta({70.0f, 20.0f});
    std::vector<float> distanceAtEvent;
    const auto token = LevelManagerSim::OnModeChanged.Add([&](Mode) {
        // Notes how far the camera still is from its base at the very moment the mode is
        // announced. Checking after the wait would not show whether the announcement came too
        // early.
        distanceAtEvent.push_back(glm::length(Controller()->mCamera()->GetTransform().Position() - Orbit()->BasePosition()));
    });
    Tap("UI/Main/ModeBar/Simulate");
    EXPECT_EQ(Controller()->currentMode(), Mode::SIMULATION_MODE);
    EXPECT_EQ(Ui()->currentMode(), Mode::INSPECT_MODE) << "the panel waits for the camera";
    EXPECT_TRUE(Controller()->gun()->Interaction()) << "the gun is live at once";
    ASSERT_TRUE(WaitForMode(Mode::SIMULATION_MODE));
    LevelManagerSim::OnModeChanged.Remove(token);
    ASSERT_EQ(distanceAtEvent.size(), 1u);
    EXPECT_LT(distanceAtEvent[0], 1e-4f);
    EXPECT_EQ(Orbit()->MDirection(), CameraController::Direction::Y_ONLY);
    // The mode already current: nothing is announced again.
    int again = 0;
    const auto token2 = LevelManagerSim::OnModeChanged.Add([&](Mode) { ++again; });
    Controller()->SetCurrentMode(Mode::SIMULATION_MODE);
    LevelManagerSim::OnModeChanged.Remove(token2);
    EXPECT_EQ(again, 0);
}

TEST_F(Workshop, ButtonsPressedBeforeStartUpAreIgnored) {
    // With no frames after the load, the scene and its UI exist but the controller has not been
    // initialised, which is the state the buttons must cope with.
    Open("3", 0);
    ASSERT_TRUE(Ui());
    ASSERT_FALSE(Controller()->Initialized());
    int announced = 0;
    const auto token = GunActivityUIManager::OnModeChangeClicked.Add([&](Mode) { ++announced; });
    Ui()->OnClickInspectBtn();
    Ui()->OnClickBuildBtn();
    Ui()->OnClickBackButton();
    Ui()->OnClickShootingRange();
    GunActivityUIManager::OnModeChangeClicked.Remove(token);
    EXPECT_EQ(announced, 0);
    // Gives a wrongly accepted press time to show: a back or range button that had been heard
    // would have taken the player to another scene by now.
    host->RunFrames(20);
    EXPECT_EQ(World().ActiveScene().name, "Gun Activity");
    EXPECT_EQ(Controller()->currentMode(), Mode::SIMULATION_MODE);
}

TEST_F(Workshop, AnUnknownGunGoesBackToTheSelection) {
    // Few frames, so that the workshop is still there to be asked about the missing gun before the
    // selection scene replaces it.
    Open("99", 3);
    ASSERT_TRUE(Controller());
    EXPECT_TRUE(Controller()->gunMissing());
    EXPECT_EQ(Controller()->gun(), nullptr);
    ASSERT_TRUE(host->RunUntil([&] { return World().ActiveScene().name == "SelectionScene"; }, 300));
}

TEST_F(Workshop, TheCameraAndModeComeBackAfterLeavingAndReturning) {
    Open("4");
    Tap("UI/Main/ModeBar/Inspect");
    ASSERT_TRUE(WaitForMode(Mode::INSPECT_MODE));
    // A pose that a fresh start would not produce, so that finding it again proves that it was
    // kept.
    Orbit()->MoveCameraDelta({40.0f, 15.0f});
    const glm::vec3 left = Controller()->mCamera()->GetTransform().Position();
    Controller()->ExitToSelectionScene();
    ASSERT_TRUE(host->RunUntil([&] { return World().ActiveScene().name == "SelectionScene"; }, 300));
    // The visit is remembered under the name of the gun's object. That name decides below whether
    // an Open resumes the visit, as for gun 4, or starts afresh, as for gun 3.
    EXPECT_EQ(LevelManagerSim::LastVisitGunName(), "Gun_4_0");
    Open("4");
    EXPECT_EQ(Controller()->currentMode(), Mode::INSPECT_MODE);
    EXPECT_TRUE(Shown(kInspect));
    EXPECT_LT(glm::length(Controller()->mCamera()->GetTransform().Position() - left), 1e-3f);
    // Another gun starts afresh.
    Open("3");
    EXPECT_EQ(Controller()->currentMode(), Mode::SIMULATION_MODE);
}

// A resolver that records its turn and lets the exit go on at once (or holds it).
class RecordingResolver : public engine::Component, public IResolve {
public:
    std::vector<std::string>* log = nullptr;
    std::string name;
    // The continuation of the exit, kept while `hold` is set. The exit stands still until the test
    // calls it, as it would while the player is being asked a question.
    std::function<void()> held;
    bool hold = false;
    void Resolve(std::function<void()> onComplete) override {
        // Written before the exit is continued: onComplete runs the next resolver inside this
        // call, so logging afterwards would reverse the order.
        log->push_back(name);
        if (hold)
            held = std::move(onComplete);
        else
            onComplete();
    }
};

TEST_F(Workshop, ExitAsksTheResolversMostRecentFirstThenLeaves) {
    Open("3");
    std::vector<std::string> log;
    auto& o = World().CreateObject("Resolvers");
    auto* a = o.AddComponent<RecordingResolver>();
    auto* b = o.AddComponent<RecordingResolver>();
    a->log = b->log = &log;
    a->name = "A";
    b->name = "B";
    b->hold = true;
    Controller()->AddToResolveBeforeExit(a);
    Controller()->AddToResolveBeforeExit(b);
    const auto token = LevelManagerSim::OnExit.Add([&] { log.push_back("OnExit"); });
    // An empty callback is refused before a resolver is asked. Otherwise "B" would stand in the
    // log twice at the next check.
    EXPECT_THROW(Controller()->Exit(nullptr), std::invalid_argument);
    Controller()->Exit([&] { log.push_back("load"); });
    EXPECT_EQ(log, (std::vector<std::string>{"B"})) << "held by B's question";
    // Everything left happens inside this call: A is asked and answers at once, then OnExit is
    // raised, and the caller's callback comes last.
    b->held();
    LevelManagerSim::OnExit.Remove(token);
    EXPECT_EQ(log, (std::vector<std::string>{"B", "A", "OnExit", "load"}));
    // Resolvers are used up by an exit, so they have to be added again for the next one.
    EXPECT_EQ(Controller()->ResolveBeforeExitCount(), 0u);
    Controller()->AddToResolveBeforeExit(a);
    Controller()->RemoveFromResolveBeforeExit(a);
    EXPECT_EQ(Controller()->ResolveBeforeExitCount(), 0u);
}

TEST_F(Workshop, TheRangeStartIsReportedEvenWhileAResolverHoldsTheExit) {
    Open("3");
    std::vector<std::string> log;
    auto* held = World().CreateObject("Resolver").AddComponent<RecordingResolver>();
    held->log = &log;
    held->name = "save?";
    held->hold = true;
    Controller()->AddToResolveBeforeExit(held);
    // The resolver holds the exit, so the shooting range is never loaded, but the event must have
    // been written regardless.
    Controller()->ExitToShootingRange();
    EXPECT_EQ(log, std::vector<std::string>{"save?"});
    host->RunFrames(2);
    std::ifstream analytics(dir.Path() / "analytics.jsonl");
    // The file holds one JSON object per line, and start-up may have written some of its own, so
    // only the last line is looked at.
    std::string line, last;
    while (std::getline(analytics, line)) last = line;
    ASSERT_FALSE(last.empty());
    const auto event = nlohmann::json::parse(last);
    EXPECT_EQ(event["event"], "ShooringRangeStart");
    EXPECT_EQ(event["data"], (nlohmann::json{{"GunId", "3"}}));
    EXPECT_EQ(World().ActiveScene().name, "Gun Activity");
}

TEST_F(Workshop, OneStateSaveManagerLivesAcrossScenesAndPassesTheNewsOn) {
    Open("3", 2);
    StateSaveManager* first = StateSaveManager::instance();
    ASSERT_TRUE(first);
    EXPECT_EQ(StateSaveManager::instance(), first);
    auto* second = World().CreateObject("Another").AddComponent<StateSaveManager>();
    // The manager that finds another one already there removes itself. The handle goes empty then,
    // while the raw pointer must not be used again.
    const engine::Handle<StateSaveManager> secondHandle(second);
    host->RunFrames(1);
    EXPECT_FALSE(secondHandle) << "a second one goes";
    int heard = 0;
    const auto token = Database::SavedStateBroadcast::StateChanged.Add(
        [&](Database::SavedStateBroadcast::GameObjects objects, const Database::SavePartFactoryList* factories) {
            ++heard;
            EXPECT_TRUE(objects.empty());
            EXPECT_TRUE(factories && factories->empty());
        });
    // Passed by address and read by the listener during the call, so it has to live until
    // NotifyStateChanged returns.
    const Database::SavePartFactoryList none;
    StateSaveManager::NotifyStateChanged({}, &none);
    Database::SavedStateBroadcast::StateChanged.Remove(token);
    EXPECT_EQ(heard, 1);
    // Taken before the scene changes. Comparing pointers alone could be fooled by a new manager at
    // the same address; the handle stays valid only for the same one.
    const engine::Handle<StateSaveManager> kept(first);
    Open("4", 2);
    EXPECT_TRUE(kept) << "kept across scene loads";
    EXPECT_EQ(StateSaveManager::instance(), first);
}

TEST_F(Workshop, StateSavesOfAnotherTypeAreRefused) {
    Open("3");
    // The controller accepts only its own kind of record. The throw comes before anything is
    // applied, so the mode below is unchanged.
    EXPECT_THROW(Controller()->SetCurrentStateSave(std::make_shared<MyCamera::StateSave>()), std::invalid_argument);
    EXPECT_EQ(Controller()->currentMode(), Mode::SIMULATION_MODE);
    const auto saves = Controller()->GetCurrentGameStateSaves();
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[0]["objectId"], 0);
    EXPECT_EQ(saves[0]["currentMode"], "SIMULATION_MODE");
    EXPECT_EQ(saves[1]["objectId"], 10);
    // Each record reads back as it was written.
    std::string error;
    const auto camera = Controller()->mCamera()->ReadStateSave(saves[1], error);
    ASSERT_TRUE(camera) << error;
    // Read and written again, the record must be the same JSON, so a field that is written but not
    // read, or rounded on the way, would show here.
    EXPECT_EQ(camera->ToJson(), saves[1]);
    EXPECT_EQ(Controller()->GetStateSettableById(10), Controller()->mCamera());
    // An id that belongs to nobody gives null and no exception, so callers have to check.
    EXPECT_EQ(Controller()->GetStateSettableById(7), nullptr);
}

TEST_F(Workshop, AimingTakesTheCameraToTheSightsAndTheBackKeyBringsItBack) {
    Open("3");
    Tap("UI/Main/ModeBar/Inspect");
    ASSERT_TRUE(WaitForMode(Mode::INSPECT_MODE));
    auto* panel = Get<InspectorModePanelScript>(kInspect);
    Tap(std::string(kInspect) + "/Aim");
    EXPECT_TRUE(panel->isAnimating());
    // Called on the panel directly, past the buttons, so the panel itself must refuse while the
    // camera is moving and does not lean on its buttons being off.
    panel->OnClickAimButton(); // a second tap during the move is ignored
    panel->OnClickAutoInspectButton();
    EXPECT_EQ(panel->autoInspector(), nullptr);
    ASSERT_TRUE(host->RunUntil([&] { return !panel->isAnimating(); }, 90));
    EXPECT_EQ(panel->mode(), InspectorModePanelScript::Mode::AIMING);
    EXPECT_EQ(Get<engine::Text>(std::string(kInspect) + "/Aim/Label")->GetText(), "Stop aiming");
    EXPECT_EQ(Controller()->mCamera()->mode(), MyCamera::Mode::ANINATION);
    EXPECT_FALSE(Orbit()->Active());
    // Modes cannot be changed from the sights; the back key or the aim button has to end the
    // aiming first.
    EXPECT_FALSE(Get<SelectableButton>("UI/Main/ModeBar/Build")->Interactable());
    EXPECT_FALSE(Get<engine::Button>(std::string(kInspect) + "/AutoInspect")->Interactable());
    EXPECT_FALSE(Controller()->IsInRest()) << "no idle return while aiming";
    Back();
    ASSERT_TRUE(host->RunUntil([&] { return !panel->isAnimating(); }, 90));
    EXPECT_EQ(panel->mode(), InspectorModePanelScript::Mode::NORMAL);
    EXPECT_EQ(Controller()->currentMode(), Mode::INSPECT_MODE) << "the back key only left the sights";
    EXPECT_EQ(Controller()->mCamera()->mode(), MyCamera::Mode::NORMAL);
    EXPECT_TRUE(Orbit()->Active());
    EXPECT_TRUE(Get<SelectableButton>("UI/Main/ModeBar/Build")->Interactable());
}

TEST_F(Workshop, AnIdleCameraGlidesBackToItsBase) {
    Open("3");
    Tap("UI/Main/ModeBar/Inspect");
    ASSERT_TRUE(WaitForMode(Mode::INSPECT_MODE));
    Orbit()->MoveCameraDelta({60.0f, 0.0f});
    const auto atBase = [&] {
        return glm::length(Controller()->mCamera()->GetTransform().Position() - Orbit()->BasePosition()) < 1e-4f;
    };
    ASSERT_FALSE(atBase());
    // 9 x 30 = 270 frames are 9 s, just short of the ten idle seconds. The 180 frames allowed next
    // reach 15 s, which leaves about 5 s for the glide.
    host->RunFrames(9 * 30);
    EXPECT_FALSE(atBase()) << "not before ten idle seconds";
    EXPECT_TRUE(host->RunUntil(atBase, 6 * 30));
}

// ---------------------------------------------------------------- simulate panel, at two frame steps

struct WorkshopAtStep : Workshop, ::testing::WithParamInterface<float> {
    void SetUp() override {
        Workshop::SetUp();
        // The host takes its step when it is created, so this must be set before the first Open.
        frameStep = GetParam();
    }
    // Adds a half to round to the nearest frame. Without it a product that comes out slightly low,
    // such as 89.99998 for 3 s at 1/30, would be cut to 89.
    int Frames(float seconds) const { return static_cast<int>(seconds / frameStep + 0.5f); }
    // The buttons follow the gun at the next physics step (0.02 s), which a 1/60 s frame may lack.
    void SettleButtons() { host->RunFrames(2); }
    // Load: the bolt is racked and a round chambered.
    void LoadAndWait() {
        Tap(std::string(kSim) + "/Actions/Load");
        Gun* gun = Controller()->gun();
        // Racking takes game time, so the wait is given in seconds and turned into frames. That
        // way the limit is the same at both steps.
        ASSERT_TRUE(host->RunUntil([&] { return gun->CanShoot(); }, Frames(3.0f))) << "the bolt chambered a round";
        SettleButtons();
    }
};

TEST_P(WorkshopAtStep, TheSimulateButtonsWorkTheGunAsAFingerWould) {
    Open("3");
    Gun* gun = Controller()->gun();
    const std::string sim = kSim;
    ASSERT_FALSE(Get<PressButton>(sim + "/Actions/Fire")->IsInteractable()) << "nothing chambered yet";
    LoadAndWait();
    // The magazine held 5; one round has moved to the chamber, and only the magazine is counted.
    EXPECT_EQ(Bullets(), 4);
    Press(sim + "/Actions/Fire");
    EXPECT_TRUE(Get<SimulateModePanelScript>(sim)->triggering());
    // Firing is read from the chamber: the bolt carrier no longer holds a live round. The magazine
    // count does not change with the shot.
    ASSERT_TRUE(host->RunUntil([&] { return !gun->BoltCarrier()->loaded(); }, Frames(2.0f))) << "it fired";
    EXPECT_TRUE(Get<PressButton>(sim + "/Actions/Fire")->IsInteractable()) << "held: still live while the gun cannot fire";
    Release();
    EXPECT_FALSE(Get<SimulateModePanelScript>(sim)->triggering());
    // The gun has to be idle before the next action, since Load would otherwise meet it in the
    // middle of the last one.
    ASSERT_TRUE(host->RunUntil([&] { return gun->CurrentMode() == Gun::Mode::NONE; }, Frames(2.0f)));
    SettleButtons();
    // Reload: the magazine goes and a full one comes back.
    LoadAndWait();
    // The shot emptied the chamber, so the second Load takes another round: 5, then 4, now 3. The
    // reload below brings the count back to 5, which shows a full magazine and not a topped-up
    // one.
    EXPECT_EQ(Bullets(), 3);
    Tap(sim + "/Actions/Reload");
    ASSERT_TRUE(host->RunUntil([&] { return gun->CurrentMode() == Gun::Mode::RELOADING; }, Frames(1.0f)));
    // The new magazine goes in, then the reload clip runs: the camera holds still through it.
    EXPECT_TRUE(host->RunUntil([&] { return !Orbit()->Active(); }, Frames(4.0f)));
    ASSERT_TRUE(host->RunUntil([&] { return gun->CurrentMode() == Gun::Mode::NONE; }, Frames(6.0f)));
    EXPECT_TRUE(Orbit()->Active());
    EXPECT_EQ(Bullets(), 5);
}

TEST_P(WorkshopAtStep, HidingThePanelUnderAHeldFireButtonLetsTheTriggerGo) {
    Open("4");
    Gun* gun = Controller()->gun();
    const std::string sim = kSim;
    LoadAndWait();
    Press(sim + "/Actions/Fire");
    ASSERT_TRUE(Get<SimulateModePanelScript>(sim)->triggering());
    host->RunFrames(Frames(0.1f));
    // A second finger on Inspect: the simulate panel goes while the first is still down.
    Ui()->OnClickInspectBtn();
    // Checked with no frame in between: hiding the panel must let go of the trigger by itself,
    // without waiting for a lift that may never reach the hidden button.
    EXPECT_FALSE(Get<SimulateModePanelScript>(sim)->triggering());
    ASSERT_TRUE(WaitForMode(Mode::INSPECT_MODE));
    ASSERT_TRUE(host->RunUntil([&] { return gun->CurrentMode() == Gun::Mode::NONE; }, Frames(2.0f)));
    // The finger lifts only after the panel is gone. This late release must not upset the shot
    // fired further down.
    Release();
    Ui()->OnClickSimulatorBtn();
    ASSERT_TRUE(WaitForMode(Mode::SIMULATION_MODE, Frames(4.0f)));
    SettleButtons();
    LoadAndWait();
    Press(sim + "/Actions/Fire"); // the trigger is free again for the scripted finger
    ASSERT_TRUE(host->RunUntil([&] { return !gun->BoltCarrier()->loaded(); }, Frames(2.0f)));
    Release();
}

TEST_P(WorkshopAtStep, SlowMotionStretchesTheSameWorkByTheScale) {
    // Frames from the Reload tap until the gun is idle again, at a slider value.
    const auto framesToReload = [&](float scale) {
        // Both runs start afresh, so the second does not resume the first one's visit. Each sets
        // the slider itself, so the value stored by the other run does not matter.
        LevelManagerSim::ForgetLastVisit();
        Open("3");
        Get<engine::Slider>(std::string(kSim) + "/Settings/SlowMotion")->SetValue(scale);
        Gun* gun = Controller()->gun();
        Tap(std::string(kSim) + "/Actions/Reload");
        int frames = 1;
        // Two waits: first for the gun to take up the reload, then for it to finish. Both are
        // bounded, so a gun that never starts or never ends gives a wrong ratio and not an endless
        // loop.
        while (gun->CurrentMode() == Gun::Mode::NONE && frames < 100) {
            host->RunFrames(1);
            ++frames;
        }
        while (gun->CurrentMode() != Gun::Mode::NONE && frames < 4000) {
            host->RunFrames(1);
            ++frames;
        }
        return frames;
    };
    const int normal = framesToReload(1.0f);
    const int slow = framesToReload(0.25f);
    // Guards the ratio: if the reload had hardly run, two tiny counts could come out near 4 by
    // chance.
    ASSERT_GT(normal, Frames(0.5f));
    // At a scale of 0.25 each frame advances the game a quarter as far, so the same work needs 1 /
    // 0.25 = 4 times the frames. The tolerance leaves room for the taps and the rounding to whole
    // steps.
    EXPECT_NEAR(static_cast<float>(slow) / static_cast<float>(normal), 4.0f, 0.4f) << normal << " vs " << slow;
}

TEST_P(WorkshopAtStep, UnlimitedAmmunitionKeepsTheCount) {
    Open("4");
    Get<engine::Toggle>(std::string(kSim) + "/Settings/Unlimited")->SetIsOn(true);
    const int before = Bullets();
    // Without the setting each Load takes a round from the tube, so three of them would leave the
    // count three lower.
    for (int i = 0; i < 3; ++i) LoadAndWait();
    EXPECT_EQ(Bullets(), before);
}

TEST_P(WorkshopAtStep, TheAutoInspectionTourEndsAtTheBaseAndHandsControlBack) {
    Open("3");
    Tap("UI/Main/ModeBar/Inspect");
    ASSERT_TRUE(WaitForMode(Mode::INSPECT_MODE));
    auto* panel = Get<InspectorModePanelScript>(kInspect);
    Tap(std::string(kInspect) + "/AutoInspect");
    // The tour object does not exist right after the tap, so the test waits for it before it looks
    // at the hidden UI.
    ASSERT_TRUE(host->RunUntil([&] { return panel->autoInspector() != nullptr; }, Frames(3.0f)));
    EXPECT_TRUE(Shown("UI/TempPanel/Cancel"));
    EXPECT_FALSE(Shown("UI/Main"));
    EXPECT_FALSE(Orbit()->Active());
    ASSERT_TRUE(host->RunUntil([&] { return !panel->isAnimating(); }, Frames(40.0f)));
    host->RunFrames(2);
    EXPECT_TRUE(Orbit()->Active());
    EXPECT_TRUE(Shown("UI/Main"));
    EXPECT_FALSE(Shown("UI/TempPanel"));
    EXPECT_LT(glm::length(Controller()->mCamera()->GetTransform().Position() - Orbit()->BasePosition()), 1e-4f);
    // A second tour, cancelled with the back key halfway.
    Tap(std::string(kInspect) + "/AutoInspect");
    ASSERT_TRUE(host->RunUntil([&] { return panel->autoInspector() != nullptr; }, Frames(3.0f)));
    host->RunFrames(Frames(1.0f));
    Back();
    // No waiting here: the cancel takes effect within the frames of the key press, and the camera
    // stands at its base again at once instead of flying back.
    EXPECT_FALSE(panel->isAnimating());
    EXPECT_TRUE(Orbit()->Active());
    EXPECT_TRUE(Shown("UI/Main"));
    EXPECT_EQ(Get<engine::Animator>("UI/Main/ModeBar/Highlight")->GetInteger("mode"), 1);
    EXPECT_LT(glm::length(Controller()->mCamera()->GetTransform().Position() - Orbit()->BasePosition()), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(FrameSteps, WorkshopAtStep, ::testing::Values(1.0f / 30.0f, 1.0f / 60.0f));

// ---------------------------------------------------------------- aids

TEST_F(Workshop, XRayGhostsTheShellAndKeepsTheWorkingPartsSolid) {
    Open("3");
    auto* xray = Get<XRayView>("Workshop");
    Gun* gun = Controller()->gun();
    auto* receiver = gun->Owner().Find("SR/Receiver")->GetComponent<engine::MeshRenderer>();
    auto* bolt = gun->Owner().Find("SR/BoltCarrier/BoltHandle/Bolt")->GetComponent<engine::MeshRenderer>();
    auto* follower = gun->Owner().Find("SR/MagazineHolder/MagHandle/Magazine/Follower")->GetComponent<engine::MeshRenderer>();
    // Copies of the material lists, taken before the view is switched, because the check at the
    // end asks for the very same materials and not for similar ones.
    const auto receiverBefore = receiver->SharedMaterials();
    const auto boltBefore = bolt->SharedMaterials();
    Tap(std::string(kSim) + "/Settings/XRay");
    ASSERT_TRUE(xray->xRay());
    // The toggle in the inspect panel is changed although its panel is hidden, so both have to be
    // kept in step by the view and not by what is on screen.
    EXPECT_TRUE(Get<engine::Toggle>(std::string(kInspect) + "/Settings/XRay")->IsOn()) << "both toggles agree";
    ASSERT_EQ(receiver->SharedMaterials().size(), 1u);
    EXPECT_EQ(receiver->SharedMaterials()[0]->GetShader().Blend(), engine::BlendMode::AlphaBlend);
    EXPECT_EQ(bolt->SharedMaterials(), boltBefore);
    EXPECT_TRUE(follower->SharedMaterials().empty() ||
                follower->SharedMaterials()[0]->GetShader().Blend() == engine::BlendMode::Opaque);
    // Slowed down so that the gun spends many frames in motion while ghosted; the limit of 400
    // frames allows for it.
    World().SetTimeScale(0.25f);
    Tap(std::string(kSim) + "/Actions/Load");
    ASSERT_TRUE(host->RunUntil([&] { return gun->CanShoot(); }, 400)) << "the gun cycles under the x-ray";
    Tap(std::string(kSim) + "/Settings/XRay");
    EXPECT_FALSE(xray->xRay());
    EXPECT_EQ(receiver->SharedMaterials(), receiverBefore);
    // No ghost may be left over after switching off, or repeated use would pile them up.
    EXPECT_EQ(xray->GhostCount(), 0u);
}

TEST_F(Workshop, HintsShowOneAtATimeAndGoOnceEachPartWasWorked) {
    Open("3");
    auto* hints = Get<WorkshopHints>("UI/Main/Hints");
    EXPECT_TRUE(hints->Showing(WorkshopHints::Part::Bolt));
    EXPECT_FALSE(hints->Showing(WorkshopHints::Part::Trigger));
    // The marker sits over the bolt handle on the screen.
    const glm::vec3 grip = Controller()->gun()->BoltCarrier()->Owner().Find("BoltHandle/HintPoint")->GetTransform().Position();
    // The marker is compared in screen pixels, so the grip point in the world is projected first.
    // Two pixels of slack allow for rounding and small movements.
    const glm::vec2 onScreen(engine::Camera::Main()->WorldToScreenPoint(grip));
    EXPECT_LT(glm::length(Centre("UI/Main/Hints/Bolt") - onScreen), 2.0f);
    // The button counts as working the bolt, just as a drag of the handle does. The hint for the
    // next part takes over as soon as this one is done.
    Tap(std::string(kSim) + "/Actions/Load");
    host->RunFrames(2);
    EXPECT_TRUE(WorkshopHints::Done(WorkshopHints::Part::Bolt));
    EXPECT_FALSE(hints->Showing(WorkshopHints::Part::Bolt));
    EXPECT_TRUE(hints->Showing(WorkshopHints::Part::Trigger));
    Tap("UI/Main/ModeBar/Inspect");
    ASSERT_TRUE(WaitForMode(Mode::INSPECT_MODE));
    EXPECT_FALSE(hints->Showing(WorkshopHints::Part::Trigger)) << "hints belong to simulation";
    // Forgetting the visit does not forget the hints: what the player has learned is stored apart
    // from the gun and the visit.
    LevelManagerSim::ForgetLastVisit();
    Open("4");
    EXPECT_FALSE(Get<WorkshopHints>("UI/Main/Hints")->Showing(WorkshopHints::Part::Bolt)) << "remembered for every gun";
    EXPECT_TRUE(Get<WorkshopHints>("UI/Main/Hints")->Showing(WorkshopHints::Part::Trigger));
}

// The hint's grip marker and a chambered round sit under the gun's parts while the player
// works it; a saved build holds neither, and the workshop restores it without a warning.
TEST_F(Workshop, ASavedBuildHoldsNoRunTimeHelpersAndComesBackQuietly) {
    // Collects everything above Info from the first load on. It is cleared before the second one,
    // so that only the restore is judged.
    std::vector<std::string> warnings;
    engine::Log::SetSink([&](engine::LogLevel level, std::string_view line) {
        if (level != engine::LogLevel::Info) warnings.emplace_back(line);
    });
    Open("3");
    Gun* gun = Controller()->gun();
    ASSERT_NE(gun->BoltCarrier()->Owner().Find("BoltHandle/HintPoint"), nullptr);
    Tap(std::string(kSim) + "/Actions/Load");
    ASSERT_TRUE(host->RunUntil([&] { return gun->CanShoot(); }, 120));
    const Bullet* chambered = gun->BoltCarrier()->currentBullet();
    ASSERT_NE(chambered, nullptr);
    // Makes sure the round really hangs under a part that is saved. If it were elsewhere, its
    // absence from the save would prove nothing.
    ASSERT_EQ(chambered->Owner().Parent(), &gun->BoltCarrier()->Owner());
    // Both names are copied, because the gun and the round are gone once the scene is loaded
    // again.
    const std::string name = gun->Owner().Name();
    const std::string round = chambered->Owner().Name();
    Database::SavedStateBroadcast::NotifyStateChanged({}, nullptr);
    const std::string stored = engine::PreferenceStore::Current().GetString("save_object" + name, "");
    // First shows that a build was stored at all. An empty string would pass both of the checks
    // that something is absent.
    ASSERT_NE(stored.find("\"BoltHandle\""), std::string::npos) << stored;
    EXPECT_EQ(stored.find("HintPoint"), std::string::npos);
    // Searched for with its quotation marks, so that a longer name which merely contains this one
    // does not count.
    EXPECT_EQ(stored.find("\"" + round + "\""), std::string::npos) << round;

    LevelManagerSim::ForgetLastVisit();
    warnings.clear();
    Open("3");
    for (const auto& line : warnings) EXPECT_EQ(line.find("saved build"), std::string::npos) << line;
    // The sink refers to the local `warnings`, so it must be taken out before the test returns.
    engine::Log::SetSink({});
}

TEST_F(Workshop, TheAmmunitionReadOutFollowsTheGun) {
    Open("3");
    auto* readout = Get<AmmoReadout>(std::string(kSim) + "/Ammo");
    EXPECT_EQ(readout->Shown(), AmmoReadout::Describe("Magazine", 5, 5, 0));
    Tap(std::string(kSim) + "/Actions/Load");
    ASSERT_TRUE(host->RunUntil([&] { return Controller()->gun()->CanShoot(); }, 120));
    // The text is refreshed by a frame, and the wait above may end in the same frame in which the
    // round was chambered.
    host->RunFrames(1);
    EXPECT_EQ(readout->Shown(), AmmoReadout::Describe("Magazine", 4, 5, 1));
    Open("4");
    EXPECT_EQ(Get<AmmoReadout>(std::string(kSim) + "/Ammo")->Shown(), AmmoReadout::Describe("Tube", 6, 6, 0));
    // A count of -1 means that the magazine is out, and a chamber value of 2 a spent case; 0 and 1
    // above are an empty and a loaded chamber.
    EXPECT_EQ(AmmoReadout::Describe("Magazine", -1, 5, 2), "Magazine out     Chamber  spent case");
}

} // namespace
