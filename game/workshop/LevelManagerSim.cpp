/*
 * Runs the workshop scene for one gun, from choosing its build to leaving the scene. OnCreated
 * settles the gun id, slot and saved states, then CreateGun spawns the gun once the catalogue is
 * ready. InitCor waits for that gun, initialises it and the UI, restores the saved states, and
 * applies the mode and stored settings. Mode changes go through SetCurrentMode, which drives the
 * gun, the camera and the listeners together. Exit settles pending resolvers one by one, then
 * keeps the states in lastVisit_, where the next OnCreated can find them. The end of the code
 * holds the host for the build slots and the StateSaveManager singleton.
 */
#include "game/workshop/LevelManagerSim.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

#include <glm/geometric.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/DataLibrary.h"
#include "engine/data/Instantiate.h"
#include "engine/host/Trace.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/foundation/LateCall.h"
#include "game/customisation/ShownBuild.h"
#include "game/gun/Gun.h"
#include "game/gun/GunSettings.h"
#include "game/interaction/InputController.h"
#include "game/shell/AdsManager.h"
#include "game/shell/DataManager.h"
#include "game/shell/PersistentKeys.h"
#include "game/shell/PrefManagerSim.h"
#include "game/shell/ResourceManager.h"
#include "game/shell/SceneLoader.h"
#include "game/storage/BuildGuns.h"
#include "game/storage/SavedStateBroadcast.h"
#include "game/workshop/CameraController.h"
#include "game/workshop/GunActivityUIManager.h"
#include "game/workshop/GunFraming.h"
#include "game/workshop/MyCamera.h"

namespace {
namespace keys = PersistentKeys;

// Compares with a small tolerance, because a camera that was moved to a point may differ from it
// by rounding.
bool SamePosition(const glm::vec3& a, const glm::vec3& b) { return glm::length(a - b) <= 0.00001f; }
} // namespace

void LevelManagerSim::DeclareFields(engine::FieldSet<LevelManagerSim>& f) {
    f.Add("_stateSettableList", &LevelManagerSim::_stateSettableList);
    f.Add("_initializablesList", &LevelManagerSim::_initializablesList);
    f.Add("_camera", &LevelManagerSim::_camera);
    f.Add("startGunPoint", &LevelManagerSim::startGunPoint);
    f.AddCustom("autoResetTime", [](LevelManagerSim& self, const engine::Json& j, engine::FieldReader& r) {
        float v = 0.0f;
        if (!engine::FieldTraits<float>::Read(j, v, r)) return false;
        // Refuses zero, negative numbers and NaN, and leaves the previous value in place. OnFrame
        // can therefore rely on a positive wait.
        if (!(v > 0.0f)) {
            r.Error("must be above 0 seconds, got " + j.dump());
            return false;
        }
        self.autoResetTime = v;
        return true;
    });
    f.Add("timeScaleSlider", &LevelManagerSim::timeScaleSlider);
    f.Add("unlimitedToggle", &LevelManagerSim::unlimitedToggle);
    f.Add("smokeFxToggle", &LevelManagerSim::smokeFxToggle);
    f.Add("buttonAnimator", &LevelManagerSim::buttonAnimator);
    f.Add("_framing", &LevelManagerSim::_framing);
    f.Add("_standInPrefab", &LevelManagerSim::_standInPrefab);
    f.Add("_gunLabel", &LevelManagerSim::_gunLabel);
    f.Add("_restOnBench", &LevelManagerSim::_restOnBench);
    f.Add("_benchTop", &LevelManagerSim::_benchTop);
    f.AddMethod("SetTimeScale", &LevelManagerSim::SetTimeScale);
    f.AddMethod("SetUnlimitedAmmo", &LevelManagerSim::SetUnlimitedAmmo);
    f.AddMethod("SetSmokeEffects", &LevelManagerSim::SetSmokeEffects);
    f.AddMethod("ExitToSelectionScene", &LevelManagerSim::ExitToSelectionScene);
    f.AddMethod("ExitToShootingRange", &LevelManagerSim::ExitToShootingRange);
    f.AddProperty("currentMode", [](const LevelManagerSim& s) {
        return engine::Json(std::string(engine::EnumToString(s._currentMode)));
    });
    f.AddProperty("Initialized", [](const LevelManagerSim& s) { return engine::Json(s.initialized_); });
    f.AddProperty("unlimitedAmmo", [](const LevelManagerSim& s) { return engine::Json(s.unlimitedAmmo()); });
    f.AddProperty("smokeFx", [](const LevelManagerSim& s) { return engine::Json(s.smokeFx()); });
    f.AddProperty("gunId", [](const LevelManagerSim& s) { return engine::Json(s.gunId()); });
    // The name is empty until CreateGun has succeeded, and again once the gun is destroyed.
    f.AddProperty("gunName", [](const LevelManagerSim& s) {
        return engine::Json(s.gun_ ? s.gun_->Owner().Name() : std::string());
    });
    f.AddProperty("gunItems", [](const LevelManagerSim& s) {
        return s.gun_ ? ShownBuildItems(s.gun_->Owner()) : engine::Json::object();
    });
    f.AddProperty("IsInRest", [](const LevelManagerSim& s) { return engine::Json(s.IsInRest()); });
    f.AddProperty("timeScale", [](const LevelManagerSim& s) { return engine::Json(s.GetWorld().GetTime().timeScale); });
}

LevelManagerSim::~LevelManagerSim() = default;

bool LevelManagerSim::unlimitedAmmo() const { return GunSettings::unlimitedAmmo; }
bool LevelManagerSim::smokeFx() const { return GunSettings::smokeFx; }

// ---------------------------------------------------------------- creation

void LevelManagerSim::OnCreated() {
    instance_ = this;
    IWorkshopController::SetCurrent(this);
    // Copied, so the fallbacks below change this workshop's selection and not the one held by
    // GameManager.
    _loadedGunDetails = GameManager::loadedGunDetails;
    if (_loadedGunDetails.gunId.empty()) {
        // Opened directly (a test, a replay): the stored selection.
        _loadedGunDetails.gunId = PrefManagerSim::GetSelectedGun();
        _loadedGunDetails.loadIndex = PrefManagerSim::GetLoadedGunIndex(_loadedGunDetails.gunId);
    }
    preStateSaves_ = _loadedGunDetails.preStateSaves;
    // Saves handed over with the selection win. Those of the last visit are used only for the same
    // gun name, and the empty check stops a visit that never happened from matching an unnamed
    // gun.
    if (preStateSaves_.empty() && !lastVisit_.gunName.empty() && lastVisit_.gunName == _loadedGunDetails.GunName())
        preStateSaves_ = lastVisit_.saves;
    // The catalogue is read when the resource manager has initialised (at once when it already has).
    const engine::Handle<LevelManagerSim> self(this);
    LateCall::Create(&Owner())->Call(
        [] { return ResourceManager::Instance() && ResourceManager::Instance()->Initialized(); },
        [self] {
            // The wait can outlast this component; the handle is then empty and nothing is
            // created.
            if (self) self->CreateGun();
        });
}

// Spawns, places and registers the gun. It has to end with either gun_ or gunMissing_ set, because
// InitCor waits for one of the two. On failure it sets gunMissing_ and returns to the selection
// scene.
void LevelManagerSim::CreateGun() {
    if (gunCreated_) return;
    // Set before any step that can fail, so a failed attempt is not repeated.
    gunCreated_ = true;
    const auto entry = ResourceManager::GetGunForId(_loadedGunDetails.gunId);
    if (!entry) {
        engine::Log::Warning("Gun Activity: gun \"" + _loadedGunDetails.gunId +
                             "\" is not in the catalogue; back to the selection");
        gunMissing_ = true;
        SceneLoader::LoadScene("SelectionScene", "Loading");
        return;
    }
    gunType_ = entry->gunType();
    engine::TemplateRef prefab = entry->gunPrefab();
    const engine::DataLibrary* library = engine::DataLibrary::Current();
    const bool standIn = !library || !library->HasTemplate(prefab.name);
    // Slots count from 0 but are shown from 1: loadIndex 0 reads "build 1".
    if (engine::Text* label = _gunLabel.Get())
        label->SetText(entry->Name() + " — " + entry->gunType() + ", build " +
                       std::to_string(_loadedGunDetails.loadIndex + 1) + (standIn ? "  (stand-in model)" : ""));
    if (standIn) {
        engine::Log::Warning("Gun Activity: gun \"" + entry->Name() + "\" has no template \"" + prefab.name +
                             "\"; showing the stand-in \"" + _standInPrefab.name + "\"");
        prefab = _standInPrefab;
    }
    // The build of the chosen slot goes onto the gun before the gun initialises.
    engine::SceneObject* object =
        library && library->HasTemplate(prefab.name)
            ? Database::SpawnBuildGun(prefab, nullptr, _loadedGunDetails.gunId, _loadedGunDetails.loadIndex,
                                      Database::BuildGunUse::Live)
            : nullptr;
    if (object) {
        const engine::Transform* point = startGunPoint.Get();
        // With no start point the gun goes to the world origin, unrotated; glm's quaternion
        // constructor takes w first, so (1, 0, 0, 0) is the identity.
        object->GetTransform().SetPosition(point ? point->Position() : glm::vec3(0.0f));
        object->GetTransform().SetRotation(point ? point->Rotation() : glm::quat(1, 0, 0, 0));
        // Guns lie at the same point; one that reaches lower (a magazine under the receiver)
        // stands on the bench instead of sinking into it.
        const engine::Bounds box = GunFraming::MeshBounds(object->GetTransform());
        // The box is in world space, so it is measured after the gun has been placed. With the
        // bench top at 1.0 and the lowest point at 0.9, the gun rises by 0.1. A gun that already
        // clears the bench is not lowered, and one without meshes has zero height and stays put.
        if (_restOnBench && box.Size().y > 0.0f && box.Min().y < _benchTop)
            object->GetTransform().SetPosition(object->GetTransform().Position() +
                                               glm::vec3(0.0f, _benchTop - box.Min().y, 0.0f));
    }
    Gun* gun = object ? object->GetComponent<Gun>() : nullptr;
    if (!gun) {
        engine::Log::Error("Gun Activity: template \"" + prefab.name + "\" gives no Gun; back to the selection");
        // An object without a Gun component is of no use here and would otherwise stay in the
        // scene until it unloads.
        if (object) GetWorld().Destroy(*object);
        gunMissing_ = true;
        SceneLoader::LoadScene("SelectionScene", "Loading");
        return;
    }
    object->SetName(_loadedGunDetails.GunName());
    // The gun's catalogue entry: its per-gun locks (colours, patterns) are stored by its id.
    if (const GunDetails* details = ResourceManager::GunDetailsForTemplate(entry->gunPrefab()))
        gun->SetGunDetails(*details);
    // This ends the wait in InitCor, so the build, name and details have to be on the gun by now.
    gun_ = gun;
    if (engine::Trace::IsOpen())
        engine::Trace::Emit("workshopGun", {{"gunId", _loadedGunDetails.gunId},
                                            {"name", object->Name()},
                                            {"items", ShownBuildItems(*object)}});
    if (MyCamera* camera = _camera.Get()) {
        if (CameraController* controller = camera->controller()) {
            // A first orbit from the gun's position and its default distance. It remains in force
            // when there is no framing component or its fit cannot run.
            controller->SetCenter(object->GetTransform().Position());
            controller->SetRadius(gun->DefaultCameraDistance());
            controller->SetActive(true);
        }
    }
    // Comes after the default orbit because a fit replaces both centre and radius with values
    // taken from the meshes.
    if (GunFraming* framing = _framing.Get()) {
        framing->SetTarget(&object->GetTransform());
        framing->Fit();
    }
    // OnEnabled may have run before the gun existed, in which case its SubscribeGun call did
    // nothing. If the component is disabled now, the next OnEnabled subscribes instead.
    if (IsActiveAndEnabled()) SubscribeGun(true);
}

// ---------------------------------------------------------------- subscriptions

void LevelManagerSim::OnEnabled() {
    SubscribeGun(true);
    GunActivityUIManager::OnModeChangeClicked.Add(this, &LevelManagerSim::OnModeChangeClicked);
}

void LevelManagerSim::OnDisabled() {
    SubscribeGun(false);
    GunActivityUIManager::OnModeChangeClicked.Remove(this, &LevelManagerSim::OnModeChangeClicked);
}

// Adds or removes the reload handlers. gunSubscribed_ makes repeated calls harmless, which matters
// because CreateGun, OnEnabled, OnDisabled and OnDestroyed all call it without checking the state.
// Without a gun nothing happens and the flag keeps its value.
void LevelManagerSim::SubscribeGun(bool on) {
    Gun* gun = gun_.Get();
    if (!gun || on == gunSubscribed_) return;
    gunSubscribed_ = on;
    if (on) {
        gun->OnReloadStart.Add(this, &LevelManagerSim::OnReloadStart);
    } else {
        gun->OnReloadStart.Remove(this, &LevelManagerSim::OnReloadStart);
        // The finish handler is attached only while a reload is being watched, so it is removed
        // only then.
        if (reloadWatched_) gun->OnReloadFinished.Remove(this, &LevelManagerSim::OnReloadFinished);
        reloadWatched_ = false;
    }
}

void LevelManagerSim::OnReloadStart() {
    Gun* gun = gun_.Get();
    if (!gun) return;
    // A second start before the first reload has finished must not add the handler twice, or one
    // finish would call it twice.
    if (!reloadWatched_) gun->OnReloadFinished.Add(this, &LevelManagerSim::OnReloadFinished);
    reloadWatched_ = true;
    SetCameraControllerActive(false); // the camera stays put while the reload clip runs
}

void LevelManagerSim::OnReloadFinished() {
    // The finish handler serves one reload; OnReloadStart attaches it again for the next.
    if (Gun* gun = gun_.Get(); gun && reloadWatched_) gun->OnReloadFinished.Remove(this, &LevelManagerSim::OnReloadFinished);
    reloadWatched_ = false;
    SetCameraControllerActive(true);
}

void LevelManagerSim::SetCameraControllerActive(bool active) {
    if (MyCamera* camera = _camera.Get())
        if (CameraController* controller = camera->controller()) controller->SetActive(active);
}

void LevelManagerSim::OnModeChangeClicked(Mode mode) { SetCurrentMode(mode); }

// ---------------------------------------------------------------- start-up

void LevelManagerSim::OnFirstFrame() {
    // Counts the idle time from the first frame instead of from time zero.
    _lastInteractionTime = GetWorld().GetTime().time;
    Init();
}

void LevelManagerSim::Init() {
    // InitCor clears initRunning_ only when it reaches its end. A run that stops early for want of
    // a gun leaves it set, so later calls do not start another.
    if (initRunning_ || initialized_) return; // each workshop starts once
    initRunning_ = true;
    initRoutine_ = StartRoutine(InitCor(nullptr));
}

// Start-up as a coroutine whose steps depend on each other: gun, stored build, gun initialisation,
// UI, saved states, then mode and settings. The callback is optional and runs only when all steps
// were reached.
engine::Task LevelManagerSim::InitCor(std::function<void()> onComplete) {
    // The gun is created once the catalogue is ready; an unknown id never gives one.
    co_await engine::WaitUntil([this] { return gun_.Get() || gunMissing_; });
    Gun* gun = gun_.Get();
    if (!gun) co_return;
    // The gun can be destroyed while the coroutine is suspended. After each wait only the handle
    // may be used, not the raw pointer.
    const engine::Handle<Gun> gunHandle(gun);
    Database::InitBuildGun(gun->Owner()); // the stored build first, then the gun
    // A vanished gun also ends the wait; otherwise the coroutine would hang on it. The UI wait
    // below follows the same rule.
    co_await engine::WaitUntil([gunHandle] { return !gunHandle || gunHandle->Initialized(); });
    if (!gunHandle) co_return;

    if (GunActivityUIManager* ui = GunActivityUIManager::instance()) {
        const engine::Handle<GunActivityUIManager> uiHandle(ui);
        ui->Init(GunActivityUIManager::InitParams{gunHandle->Builder()});
        co_await engine::WaitUntil([uiHandle] { return !uiHandle || uiHandle->inilized(); });
    }

    // Has to come before the default mode is chosen, since a saved record may set the mode. It
    // also runs while initialized_ is false, so a restored simulation mode is announced at once,
    // without a camera move.
    RestoreStateSaves();
    for (const engine::Handle<IInitializable<>>& entry : _initializablesList)
        if (IInitializable<>* initializable = entry.Get()) initializable->Init();

    // Set before SetCurrentMode below, so entering simulation mode by default moves the camera to
    // its base position, and listeners hear of the mode when that move ends.
    initialized_ = true;
    initRunning_ = false;
    _lastInteractionTime = GetWorld().GetTime().time;

    // True only when no saved state has chosen a mode.
    if (_currentMode == Mode::NONE) {
        SetCurrentMode(Mode::SIMULATION_MODE);
        const float stored = DataManager::GetFloat(keys::Timescale.name, keys::Timescale.defaultValue);
        if (engine::Slider* slider = timeScaleSlider.Get()) {
            slider->SetValue(stored);
            SetTimeScale(); // also when the slider already showed the stored value
        }
    }
    const bool unlimited = DataManager::GetInt(keys::Unlimited.name, keys::Unlimited.defaultValue) != 0;
    const bool smoke = DataManager::GetInt(keys::Smoke.name, keys::Smoke.defaultValue) != 0;
    if (engine::Toggle* toggle = unlimitedToggle.Get()) {
        // The toggle must show the stored value before the setter runs, because the setter reads
        // the toggle and writes its state back to storage. In the opposite order the toggle's
        // initial state would overwrite the player's choice. The same holds for the smoke toggle.
        toggle->SetIsOn(unlimited);
        SetUnlimitedAmmo();
    }
    if (engine::Toggle* toggle = smokeFxToggle.Get()) {
        toggle->SetIsOn(smoke);
        SetSmokeEffects();
    }
    if (onComplete) onComplete();
}

// Gives each saved record to the component with the same objectId. Records are handled one by one,
// so a damaged one is logged and passed over while the rest still apply.
void LevelManagerSim::RestoreStateSaves() {
    int index = 0;
    for (const nlohmann::json& record : preStateSaves_) {
        // The index moves on for skipped records too, so the logged number is the record's
        // position, counted from 0.
        const std::string where = "Gun Activity: saved state " + std::to_string(index++) + ": ";
        const auto id = record.is_object() ? record.find("objectId") : record.end();
        // Only a JSON integer counts as an id: 3 is accepted, while 3.0 and "3" are refused. The
        // order of the tests matters, as id may be read only when it was found.
        if (!record.is_object() || id == record.end() || !id->is_number_integer()) {
            engine::Log::Error(where + "no whole \"objectId\"; left out");
            continue;
        }
        IStateSettable* settable = GetStateSettableById(id->get<int>());
        if (!settable) continue; // nothing of that id in this scene
        std::string error;
        const std::shared_ptr<IStateSave> save = settable->ReadStateSave(record, error);
        if (!save) {
            engine::Log::Error(where + error + "; left out");
            continue;
        }
        // A component may refuse a save by throwing, as SetCurrentStateSave of this class does;
        // the exception must not stop the remaining records or the start-up.
        try {
            settable->SetCurrentStateSave(save);
        } catch (const std::exception& e) {
            engine::Log::Error(where + e.what());
        }
    }
}

// ---------------------------------------------------------------- modes

void LevelManagerSim::SetCurrentMode(Mode mode) {
    // Choosing the current mode again neither restarts the camera move nor raises the event.
    if (mode == _currentMode) return;
    // Stored before the reaction, so listeners and the callback after the camera move compare
    // against the new mode.
    _currentMode = mode;
    OnModeChangedLoc(mode);
}

// Carries a mode change through to gun, camera, listeners and builder. Entering simulation after
// start-up first moves the camera to its base position and raises OnModeChanged on arrival. In the
// other cases the event is raised at once.
void LevelManagerSim::OnModeChangedLoc(Mode mode) {
    const bool simulation = mode == Mode::SIMULATION_MODE;
    Gun* gun = gun_.Get();
    if (gun) gun->SetInteraction(simulation);
    MyCamera* camera = _camera.Get();
    CameraController* controller = camera ? camera->controller() : nullptr;
    if (controller) controller->SetIgnoreObjects(!simulation);
    if (simulation && initialized_ && controller) {
        // Ends the movement in progress, so that the move to the base position starts from a
        // resting camera.
        controller->StopMovement();
        const engine::Handle<LevelManagerSim> self(this);
        const engine::Handle<CameraController> controllerHandle(controller);
        controller->MoveCameraTo(
            controller->BasePosition(),
            [self, controllerHandle, mode] {
                // The callback runs when the move is over, and by then the workshop or the
                // controller may be gone; both are therefore held by handle.
                if (!self) return;
                if (CameraController* c = controllerHandle.Get()) c->SetMDirection(CameraController::Direction::Y_ONLY);
                // A later change already told its own story.
                if (self->_currentMode == mode) OnModeChanged.Raise(mode);
            },
            1.0f);
    } else {
        // Lifts the vertical-only limit that the simulation branch sets on arrival.
        if (controller && controller->MDirection() != CameraController::Direction::BOTH)
            controller->SetMDirection(CameraController::Direction::BOTH);
        OnModeChanged.Raise(mode);
    }
    if (gun)
        if (auto* builder = dynamic_cast<IActivable*>(gun->Builder())) builder->SetActive(simulation);
}

// ---------------------------------------------------------------- every frame

void LevelManagerSim::OnFrame() {
    const double now = GetWorld().GetTime().time;
    if (engine::InputSystem::Of(GetWorld()).GetMouseButtonDown(0)) _lastInteractionTime = now;
    // With autoResetTime 10 and the last press at 100, nothing happens at exactly 110, but 110.5
    // passes. Only a press of button 0 restarts the count here; holding or dragging does not.
    if (!(now - _lastInteractionTime > autoResetTime)) return;
    if (InputController::GetCurrentState() != InputController::State::NONE || !IsInRest()) return;
    MyCamera* camera = _camera.Get();
    CameraController* controller = camera ? camera->controller() : nullptr;
    if (!controller || !controller->Active()) return;
    // The idle time is not restarted by a return, so this test is what keeps a camera already at
    // its base from being sent there again on every frame.
    if (SamePosition(camera->GetTransform().Position(), controller->BasePosition())) return;
    camera->ReturnToBasePosition([] {}, 0.5f);
}

// Tells whether the camera may be moved without disturbing the player. An automatic or queued
// camera move rules it out in each mode; after that the current mode decides. A missing camera,
// UI, panel or gun counts as being at rest.
bool LevelManagerSim::IsInRest() const {
    const MyCamera* camera = _camera.Get();
    const CameraController* controller = camera ? camera->controller() : nullptr;
    if (controller && controller->CurrentMode() == CameraController::Mode::Auto) return false;
    if (controller && controller->QueuedMoveCount() > 0) return false;
    switch (_currentMode) {
    case Mode::INSPECT_MODE: {
        const GunActivityUIManager* ui = GunActivityUIManager::instance();
        const InspectorModePanelScript* panel = ui ? ui->inspectorModePanelScript() : nullptr;
        // Aiming counts as activity even when the panel itself is not animating.
        return !panel || (!panel->isAnimating() && panel->mode() != InspectorModePanelScript::Mode::AIMING);
    }
    case Mode::SIMULATION_MODE: {
        const Gun* gun = gun_.Get();
        return !gun || gun->CurrentMode() == Gun::Mode::NONE;
    }
    default:
        return true;
    }
}

// ---------------------------------------------------------------- exit

void LevelManagerSim::Exit(std::function<void()> nextSceneLoader) {
    if (!nextSceneLoader) throw std::invalid_argument("LevelManagerSim.Exit needs a scene loader");
    while (!_resolveBeforeExitList.empty()) {
        IResolve* resolve = _resolveBeforeExitList.back().Get();
        // Removed before Resolve runs, because its callback may call Exit at once and must find
        // the next entry, not this one.
        _resolveBeforeExitList.pop_back();
        if (!resolve) continue; // its component is gone
        const engine::Handle<LevelManagerSim> self(this);
        resolve->Resolve([self, nextSceneLoader] {
            if (self) self->Exit(nextSceneLoader);
        });
        // The rest of the exit belongs to the callback; going on here would load the scene before
        // the resolver is done.
        return;
    }
    // Taken before OnExit and the scene change, while the components that supply the states are
    // still present.
    lastVisit_ = Visit{_loadedGunDetails.GunName(), GetCurrentGameStateSaves()};
    OnExit.Raise();
    nextSceneLoader();
}

void LevelManagerSim::ExitToShootingRange() {
    const std::string id = gunId();
    // Id and slot are copied before Exit, so the values passed on stay the same however long the
    // resolvers take.
    const int index = PrefManagerSim::GetLoadedGunIndex(id);
    Exit([id, index] { GameManager::LoadTheShootingRange(id, index); });
    AnalyticManager::CustomEvent("ShooringRangeStart", AnalyticManager::GunIdData(id));
}

void LevelManagerSim::ExitToSelectionScene() {
    Exit([] { SceneLoader::LoadScene("SelectionScene", "Loading"); });
}

// Entries are not checked for duplicates: a resolver added twice is resolved twice, and
// RemoveFromResolveBeforeExit takes out one entry per call.
void LevelManagerSim::AddToResolveBeforeExit(IResolve* resolve) { _resolveBeforeExitList.emplace_back(resolve); }

void LevelManagerSim::RemoveFromResolveBeforeExit(IResolve* resolve) {
    const auto it = std::find_if(_resolveBeforeExitList.begin(), _resolveBeforeExitList.end(),
                                 [resolve](const engine::Handle<IResolve>& h) { return h.Get() == resolve; });
    if (it != _resolveBeforeExitList.end()) _resolveBeforeExitList.erase(it);
}

// ---------------------------------------------------------------- state saves

IStateSettable* LevelManagerSim::GetStateSettableById(int id) const {
    for (const engine::Handle<IStateSettable>& entry : _stateSettableList)
        if (IStateSettable* settable = entry.Get(); settable && settable->objectId() == id) return settable;
    return nullptr;
}

std::vector<std::shared_ptr<IStateSave>> LevelManagerSim::GetCurrentStateRecords() const {
    std::vector<std::shared_ptr<IStateSave>> saves;
    // A component may return a null save, which is kept here; GetCurrentGameStateSaves drops it
    // before conversion to JSON.
    for (const engine::Handle<IStateSettable>& entry : _stateSettableList)
        if (IStateSettable* settable = entry.Get()) saves.push_back(settable->GetCurrentStateSave());
    return saves;
}

std::vector<nlohmann::json> LevelManagerSim::GetCurrentGameStateSaves() const {
    std::vector<nlohmann::json> saves;
    for (const std::shared_ptr<IStateSave>& save : GetCurrentStateRecords())
        if (save) saves.push_back(save->ToJson());
    return saves;
}

nlohmann::json LevelManagerSim::StateSave::ToJson() const {
    // These keys form the stored format: RestoreStateSaves finds the component by "objectId" and
    // ReadStateSave reads "currentMode". Renaming one here breaks the reading of records.
    return {{"objectId", objectId()}, {"currentMode", std::string(engine::EnumToString(currentMode))}};
}

// Turns the stored mode name back into its value by comparing it with the enum's names, exactly
// and with regard to case. On failure it returns null and fills error, which RestoreStateSaves
// logs.
std::shared_ptr<IStateSave> LevelManagerSim::ReadStateSave(const nlohmann::json& record, std::string& error) const {
    const auto mode = record.is_object() ? record.find("currentMode") : record.end();
    if (mode != record.end() && mode->is_string())
        for (const auto& [name, value] : engine::EnumNames<Mode>::entries)
            if (name == mode->get<std::string>()) {
                auto save = std::make_shared<StateSave>();
                save->currentMode = value;
                return save;
            }
    error = "\"currentMode\" must name a workshop mode";
    return nullptr;
}

std::shared_ptr<IStateSave> LevelManagerSim::GetCurrentStateSave() {
    auto save = std::make_shared<StateSave>();
    save->currentMode = _currentMode;
    return save;
}

void LevelManagerSim::SetCurrentStateSave(const std::shared_ptr<IStateSave>& save) {
    // The cast gives null both for an empty pointer and for another component's save, so one test
    // refuses both.
    auto* mine = dynamic_cast<StateSave*>(save.get());
    if (!mine) throw std::invalid_argument("LevelManagerSim.SetCurrentStateSave needs a LevelManagerSim.StateSave");
    if (mine->currentMode == Mode::NONE) return; // nothing was chosen then
    SetCurrentMode(mine->currentMode);
}

// ---------------------------------------------------------------- settings

void LevelManagerSim::SetTimeScale() {
    const engine::Slider* slider = timeScaleSlider.Get();
    if (!slider) return;
    const float value = slider->Value();
    GetWorld().SetTimeScale(value);
    DataManager::SetFloat(keys::Timescale.name, value);
}

void LevelManagerSim::SetUnlimitedAmmo() {
    const engine::Toggle* toggle = unlimitedToggle.Get();
    if (!toggle) return;
    // GunSettings is shared by guns and outlives this component, which is why OnDestroyed has to
    // clear the ammunition flag.
    GunSettings::unlimitedAmmo = toggle->IsOn();
    DataManager::SetInt(keys::Unlimited.name, toggle->IsOn() ? 1 : 0);
}

void LevelManagerSim::SetSmokeEffects() {
    const engine::Toggle* toggle = smokeFxToggle.Get();
    if (!toggle) return;
    GunSettings::smokeFx = toggle->IsOn();
    DataManager::SetInt(keys::Smoke.name, toggle->IsOn() ? 1 : 0);
}

void LevelManagerSim::SetButtonPosAnimator(int number) {
    if (engine::Animator* animator = buttonAnimator.Get()) animator->SetInteger("mode", number);
}

// ---------------------------------------------------------------- end

void LevelManagerSim::OnDestroyed() {
    SubscribeGun(false);
    // Another workshop may already have registered itself before this one is destroyed. Both
    // registrations are cleared only if they still point here, or the newer one would be lost.
    if (instance_.Get() == this) instance_.Reset();
    if (IWorkshopController::Current() == this) IWorkshopController::SetCurrent(nullptr);
    // A gun outside the workshop never has unlimited ammunition; the smoke setting stays.
    GunSettings::unlimitedAmmo = false;
}

// ---------------------------------------------------------------- WorkshopSlotsHost

std::string WorkshopSlotsHost::gunId() const {
    // The host keeps no gun of its own and asks the current workshop on each call. With no
    // workshop the answers are an empty id, a null gun and an empty list.
    const LevelManagerSim* controller = LevelManagerSim::Instance();
    return controller ? controller->gunId() : std::string();
}

engine::SceneObject* WorkshopSlotsHost::gun() const {
    const LevelManagerSim* controller = LevelManagerSim::Instance();
    return controller && controller->gun() ? &controller->gun()->Owner() : nullptr;
}

std::vector<nlohmann::json> WorkshopSlotsHost::GetCurrentGameStateSaves() const {
    const LevelManagerSim* controller = LevelManagerSim::Instance();
    return controller ? controller->GetCurrentGameStateSaves() : std::vector<nlohmann::json>{};
}

ConfirmationPopUp* WorkshopSlotsHost::confirmationPopUp() const {
    const GunActivityUIManager* ui = GunActivityUIManager::instance();
    return ui ? ui->confirmationPopUp() : nullptr;
}

void WorkshopSlotsHost::OnEnabled() { Database::IBuildSlotsHost::SetCurrent(this); }

void WorkshopSlotsHost::OnDisabled() {
    // A host enabled in the meantime keeps its place, because only this host's own registration is
    // withdrawn.
    if (Database::IBuildSlotsHost::Current() == this) Database::IBuildSlotsHost::SetCurrent(nullptr);
}

// ---------------------------------------------------------------- StateSaveManager

namespace {
std::mutex& StateSaveManagerLock() {
    // A local static is built on first use, and the language guarantees that this happens once
    // even when several threads arrive together.
    static std::mutex lock;
    return lock;
}
} // namespace

// Returns the one manager and creates it on demand. Null is possible when no world exists, so
// callers have to check.
StateSaveManager* StateSaveManager::instance() {
    if (StateSaveManager* existing = instance_.Get()) return existing;
    const std::lock_guard<std::mutex> guard(StateSaveManagerLock());
    // Checked again under the lock, since another thread may have created the manager between the
    // first test and the locking.
    if (StateSaveManager* existing = instance_.Get()) return existing;
    engine::World* world = engine::World::Current();
    if (!world) return nullptr;
    engine::SceneObject& object = world->CreateObject("StateSaveManager");
    return object.AddComponent<StateSaveManager>();
}

void StateSaveManager::NotifyStateChanged(std::span<engine::SceneObject* const> gameObjects,
                                          const Database::SavePartFactoryList* saveFactories) {
    Database::SavedStateBroadcast::NotifyStateChanged(gameObjects, saveFactories);
}

void StateSaveManager::OnCreated() {
    // A second manager destroys its own object and stops here, so it neither replaces instance_
    // nor is kept across loads.
    if (StateSaveManager* existing = instance_.Get(); existing && existing != this) {
        GetWorld().Destroy(Owner());
        return;
    }
    instance_ = this;
    // The root is kept, because a child would go away together with its parent when the scene
    // changes.
    GetWorld().KeepAcrossLoads(Owner().Root());
}

void StateSaveManager::OnDestroyed() {
    // A rejected duplicate passes through here as well and must leave the real manager registered.
    if (instance_.Get() == this) instance_.Reset();
}
