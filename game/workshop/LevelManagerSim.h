// LevelManagerSim: the workshop scene's controller ("Gun Activity"). It creates the gun chosen
// before the scene was loaded (GameManager's load details, or the stored selection when the
// scene is opened directly), initialises the gun, the workshop UI and the listed components
// in a fixed order, owns the workshop mode and announces its changes (OnModeChanged), keeps
// the three simulation settings (time scale, unlimited ammunition, smoke), glides an idle
// camera back to its base position, and leaves the scene after asking the registered
// resolvers, most recent first, to settle their work.
//
// Start-up (InitCor, from the first frame): gun Init, wait for it; the UI manager's Init with
// the gun's builder, wait for it; restore the state saves; Init every entry of
// _initializablesList in order; Initialized; then, when no mode was restored, SIMULATION_MODE
// and the stored time scale; then the stored toggles.
//
// A gun id the catalogue does not know goes back to "SelectionScene"; a catalogue gun whose
// template is missing is shown with `_standInPrefab` (and a warning). The state saves of the
// last workshop visit are kept in memory and given back when the same gun and build comes
// back without saves of its own, so the camera and the mode are where the player left them.
//
// Designer fields: "_stateSettableList", "_initializablesList", "_camera", "startGunPoint",
// "autoResetTime" (seconds, > 0), "timeScaleSlider", "unlimitedToggle", "smokeFxToggle",
// "buttonAnimator" (int "mode": 1 inspect, 2 simulation, 3 build), "_framing" (optional
// GunFraming that fits the orbit to the gun), "_standInPrefab", "_gunLabel" (optional Text: the
// gun's name, kind and build), "_restOnBench" and "_benchTop" (world y: a gun that would reach
// below it is lifted to stand on it).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/data/Fields.h"
#include <span>

#include "game/foundation/IInitializable.h"
#include "game/workshop/StateSave.h"
#include "game/shell/GameManager.h"
#include "game/storage/BuildSlotsHost.h"
#include "game/storage/SavePartFactory.h"
#include "game/workshop/WorkshopContracts.h"
#include "game/workshop/WorkshopMode.h"

namespace engine {
class Animator;
class Slider;
class Text;
class Toggle;
class Transform;
} // namespace engine
class Gun;
class GunFraming;
class MyCamera;

class LevelManagerSim : public engine::Component,
                        public IStateSettable,
                        public IInitializable<>,
                        public IWorkshopController {
public:
    struct StateSave : IStateSave {
        Mode currentMode = Mode::NONE;
        int objectId() const override { return 0; }
        nlohmann::json ToJson() const override;
    };

    static void DeclareFields(engine::FieldSet<LevelManagerSim>& f);

    static LevelManagerSim* Instance() { return instance_.Get(); }
    inline static engine::Event<Mode> OnModeChanged;
    inline static engine::Event<> OnExit;

    ~LevelManagerSim() override;

    Mode currentMode() const { return _currentMode; }
    // A different mode runs the mode-change reaction; the same mode does nothing.
    void SetCurrentMode(Mode mode);
    Mode CurrentWorkshopMode() const override { return _currentMode; }

    Gun* gun() const { return gun_.Get(); }
    const std::string& gunId() const { return _loadedGunDetails.gunId; }
    // The catalogue's kind of gun ("Sniper rifle"), once the gun is created.
    const std::string& gunType() const { return gunType_; }
    const BuildLoadGunDetails& loadedGunDetails() const { return _loadedGunDetails; }
    MyCamera* mCamera() const { return _camera.Get(); }
    bool Initialized() const override { return initialized_; }
    bool unlimitedAmmo() const;
    bool smokeFx() const;
    // The gun could not be created (unknown id): the scene is on its way back to the selection.
    bool gunMissing() const { return gunMissing_; }

    // Starts the start-up routine; does nothing while it runs or once it has finished.
    void Init() override;

    void ExitToShootingRange();
    void ExitToSelectionScene();
    // Throws std::invalid_argument without a loader.
    void Exit(std::function<void()> nextSceneLoader);
    void AddToResolveBeforeExit(IResolve* resolve);
    void RemoveFromResolveBeforeExit(IResolve* resolve);
    std::size_t ResolveBeforeExitCount() const { return _resolveBeforeExitList.size(); }

    IStateSettable* GetStateSettableById(int id) const;
    // One record per listed settable, in list order, as they travel to the next workshop.
    std::vector<nlohmann::json> GetCurrentGameStateSaves() const;
    std::vector<std::shared_ptr<IStateSave>> GetCurrentStateRecords() const;
    bool IsInRest() const;

    // Bound to the slider's and toggles' value changes.
    void SetTimeScale();
    void SetUnlimitedAmmo();
    void SetSmokeEffects();
    void SetButtonPosAnimator(int number);

    int objectId() const override { return 0; }
    std::shared_ptr<IStateSave> GetCurrentStateSave() override;
    // Throws std::invalid_argument for a record of another type.
    void SetCurrentStateSave(const std::shared_ptr<IStateSave>& save) override;
    std::shared_ptr<IStateSave> ReadStateSave(const nlohmann::json& record, std::string& error) const override;

    // The saves kept from the last visit (gun name and records), for tests.
    static const std::string& LastVisitGunName() { return lastVisit_.gunName; }
    static void ForgetLastVisit() { lastVisit_ = {}; }

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    struct Visit {
        std::string gunName;
        std::vector<nlohmann::json> saves;
    };

    void CreateGun();
    void RestoreStateSaves();
    void SubscribeGun(bool on);
    void OnReloadStart();
    void OnReloadFinished();
    void OnModeChangeClicked(Mode mode);
    void OnModeChangedLoc(Mode mode);
    engine::Task InitCor(std::function<void()> onComplete);
    void SetCameraControllerActive(bool active);

    std::vector<engine::Handle<IStateSettable>> _stateSettableList;
    std::vector<engine::Handle<IInitializable<>>> _initializablesList;
    engine::Handle<MyCamera> _camera;
    engine::Handle<engine::Transform> startGunPoint;
    float autoResetTime = 10.0f;
    engine::Handle<engine::Slider> timeScaleSlider;
    engine::Handle<engine::Toggle> unlimitedToggle, smokeFxToggle;
    engine::Handle<engine::Animator> buttonAnimator;
    engine::Handle<GunFraming> _framing;
    engine::TemplateRef _standInPrefab;
    engine::Handle<engine::Text> _gunLabel;
    bool _restOnBench = false; // lift a gun whose lowest point would sink below `_benchTop`
    float _benchTop = 0.0f;    // world y of the bench's top

    engine::Handle<Gun> gun_;
    std::string gunType_;
    bool gunCreated_ = false;
    bool gunMissing_ = false;
    bool initialized_ = false;
    bool initRunning_ = false;
    bool gunSubscribed_ = false;
    bool reloadWatched_ = false;
    Mode _currentMode = Mode::NONE;
    double _lastInteractionTime = 0.0;
    std::vector<engine::Handle<IResolve>> _resolveBeforeExitList; // components; a destroyed one is skipped
    BuildLoadGunDetails _loadedGunDetails;
    std::vector<nlohmann::json> preStateSaves_;
    engine::Routine initRoutine_;

    inline static engine::Handle<LevelManagerSim> instance_;
    inline static Visit lastVisit_;
};

// The workshop as the build slots panel's host: the gun, its id, the scene states to carry into
// the reloaded workshop and the workshop's pop-up. It sits beside the controller and is the
// current host while it is enabled.
class WorkshopSlotsHost : public engine::Component, public Database::IBuildSlotsHost {
public:
    std::string gunId() const override;
    engine::SceneObject* gun() const override;
    std::vector<nlohmann::json> GetCurrentGameStateSaves() const override;
    ConfirmationPopUp* confirmationPopUp() const override;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
};

// At most one alive, kept across scene loads: the hub through which the gun builder announces
// that saved state changed (build storage listens).
class StateSaveManager : public engine::Component {
public:
    // The instance, created on first use (under a lock, checked again inside it).
    static StateSaveManager* instance();
    static void NotifyStateChanged(std::span<engine::SceneObject* const> gameObjects,
                                   const Database::SavePartFactoryList* saveFactories);

protected:
    void OnCreated() override;
    void OnDestroyed() override;

private:
    inline static engine::Handle<StateSaveManager> instance_;
};
