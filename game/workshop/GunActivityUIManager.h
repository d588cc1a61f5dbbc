// The workshop screen: a bar of mode buttons (inspect, simulate, build, and the range, shown
// only in simulation for a gun that can go there), one panel per mode, a back button (and the
// back key), and a temporary panel with a single "Cancel" while the camera flies an
// automatic inspection.
//
//   GunActivityUIManager      switches the panels when the controller announces a mode,
//                             turns mode-button presses into requests (OnModeChangeClicked),
//                             keeps the back stack of build-mode commands and shares the
//                             bottom strip between the build panel and panels that need it.
//   SimulateModePanelScript   Fire (held), Load, Reload, Fire mode, through the gun's scripted
//                             fingers; the buttons follow what the gun can do now.
//   InspectorModePanelScript  Aim (in and out) and the automatic inspection.
//   TempInteractionPanel      the Cancel panel.
//   BuildModePanel            the build mode's place on the screen until the customisation
//                             panel fills it (any IBuildPanel in `_buildPanelScript` will do).
//
// Presses of mode, range and back buttons before the controller has started are ignored. A
// fire button held while the simulate panel goes away is released (the gun stops firing).
//
// Designer fields: GunActivityUIManager "mainIterationGroup", "_tempInteractionPanel",
// "_inspectorModePanel", "_buildPanelScript", "_simulateModePanelScript", "_confirmationPopUp",
// "inspectModeBtn", "simulatorBtn", "buildModeBtn", "shootingRangeBtn", "_slotsPanel" (optional: the
// build slots panel, which the back key closes while it shows); SimulateModePanelScript
// "reloadBtn", "fireBtn", "loadBtn", "fireModeSwitchBtn"; InspectorModePanelScript
// "autoInspectBtn", "_aimLabel" (optional Text of the aim button); TempInteractionPanel "cancelBtn".
#pragma once

#include <functional>
#include <stack>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/data/Fields.h"
#include "game/foundation/SharedContracts.h"
#include "game/gun/ITaskCompleted.h"
#include "game/workshop/WorkshopContracts.h"
#include "game/workshop/WorkshopMode.h"

namespace engine {
class Button;
class SceneObject;
class Text;
} // namespace engine
class AutoInspector;
class ConfirmationPopUp;
class Gun;
class IGunOwned;
class LevelManagerSim;
class MyCamera;
class PressButton;
class SelectableButton;
class TempInteractionPanel;
class SimulateModePanelScript;
class InspectorModePanelScript;
namespace Database {
class SaveBuildTileUI;
}


// The workshop is the build mode's host (BuildModeHost): its pop-up, back stack and bottom
// strip, and the controller's exit resolvers. While it exists it is BuildModeHost::Current().
class GunActivityUIManager : public engine::Component, public BuildModeHost {
public:
    struct InitParams {
        IGunOwned* gunBuilder = nullptr;
    };
    using Condition = std::function<bool()>;

    static void DeclareFields(engine::FieldSet<GunActivityUIManager>& f);
    static GunActivityUIManager* instance() { return instance_.Get(); }

    inline static engine::Event<Mode> OnModeChangeClicked;
    inline static engine::Event<> BuildDone;

    void Init(InitParams params);
    bool inilized() const { return inilized_; }
    Mode currentMode() const { return _currentMode; }
    void SetCurrentMode(Mode mode);

    TempInteractionPanel* tempInteractionPanel() const { return _tempInteractionPanel.Get(); }
    InspectorModePanelScript* inspectorModePanelScript() const { return _inspectorModePanel.Get(); }
    IBuildPanel* buildPanelScript() const { return _buildPanelScript.Get(); }
    SimulateModePanelScript* simulateModePanelScript() const { return _simulateModePanelScript.Get(); }
    ConfirmationPopUp* confirmationPopUp() const override;

    void AddToBottomFillers(IBottomFiller* filler) override;
    void RemoveFromBottomFillers(IBottomFiller* filler) override;
    bool bottomCleared() const;
    bool IsBottomOccupied() const override { return !bottomCleared(); }
    void RequestToClearBottom(IBottomClearable* clearable) override;
    // Exit resolvers go to the controller, which asks them before the workshop is left.
    void AddToResolveBeforeExit(IResolve* resolver) override;
    void RemoveFromResolveBeforeExit(IResolve* resolver) override;
    // Builds saved into a slot during this visit (each counts towards the interstitial cadence).
    int BuildsSaved() const { return buildsSaved_; }
    std::size_t BottomFillerCount() const { return bottomFillers_.size(); }

    void HideMainAndShowTempInteractionPanel(Condition breakCondition, std::function<void()> onCancel);
    void AddToBackStack(std::shared_ptr<ICommand> command) override;
    bool Back(std::function<void()> onFinished);
    std::size_t BackStackSize() const { return undoCommandStack_.size(); }
    void HideCurrentPanel(std::function<void()> onFinished);
    void SetModeButtonInteraction(bool interactable);

    void OnClickInspectBtn();
    void OnClickSimulatorBtn();
    void OnClickBuildBtn();
    void OnClickShootingRange();
    void OnClickBackButton();

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    IShowHideable* GetPanelForMode(Mode mode);
    void OnChangeMode(Mode lastMode, Mode currentMode);
    void OnControllerModeChanged(Mode mode);
    void OnSubMenuStateChanged(ISubMenuContainer* container, bool showing);
    void OnBuildPanelInilized();
    void OnBuildSaveUpdated(Database::SaveBuildTileUI& tile);
    void ClickMode(Mode mode);
    void ShowMain();
    bool ControllerReady() const;
    engine::Task WaitForBreak(Condition breakCondition);

    engine::Handle<engine::SceneObject> mainIterationGroup;
    engine::Handle<TempInteractionPanel> _tempInteractionPanel;
    engine::Handle<InspectorModePanelScript> _inspectorModePanel;
    engine::Handle<IBuildPanel> _buildPanelScript;
    engine::Handle<SimulateModePanelScript> _simulateModePanelScript;
    engine::Handle<engine::Component> _slotsPanel; // an IActivable
    engine::Handle<ConfirmationPopUp> _confirmationPopUp;
    engine::Handle<SelectableButton> inspectModeBtn, simulatorBtn, buildModeBtn, shootingRangeBtn;

    bool inilized_ = false;
    bool buildPanelWatched_ = false;
    int buildsSaved_ = 0;
    std::stack<std::shared_ptr<ICommand>> undoCommandStack_;
    std::vector<engine::Handle<IBottomFiller>> bottomFillers_;
    Mode _currentMode = Mode::NONE;
    inline static engine::Handle<GunActivityUIManager> instance_;
};

class SimulateModePanelScript : public engine::Component, public IShowHideable, public ITaskCompleted {
public:
    static void DeclareFields(engine::FieldSet<SimulateModePanelScript>& f);

    Gun* gun() const { return _gun.Get(); }
    void SetGun(Gun* gun);
    bool FireButtonIntractable() const;
    void SetFireButtonIntractable(bool value);
    bool triggering() const { return _triggering; }

    bool Showing() const override { return showing_; }
    void Show(bool animate, std::function<void()> onFinished) override;
    void Hide(bool animate, std::function<void()> onFinished) override;

    void Reload();
    void Load();
    void SwitchFireMode();
    void ShootStart();
    void ShootEnd();
    // The buttons' interactivity for what the gun can do now (every physics step, and on demand).
    void RefreshButtons();

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnPhysicsStep() override;

private:
    void CompleteFiring();

    engine::Handle<engine::Button> reloadBtn, fireBtn, loadBtn, fireModeSwitchBtn;
    bool showing_ = false;
    engine::Handle<Gun> _gun;
    bool _triggering = false;
};

class InspectorModePanelScript : public engine::Component, public IShowHideable {
public:
    enum class Mode { NORMAL = 0, AIMING = 1 };
    static void DeclareFields(engine::FieldSet<InspectorModePanelScript>& f);

    Mode mode() const { return _mode; }
    void SetMode(Mode mode);
    bool isAnimating() const { return isAnimating_; }
    AutoInspector* autoInspector() const { return autoInspector_.Get(); }

    bool Showing() const override;
    void Show(bool animate, std::function<void()> onFinished) override;
    void Hide(bool animate, std::function<void()> onFinished) override;

    void OnClickAimButton();
    void OnClickAutoInspectButton();
    // The cancel of a running inspection (the temporary panel's button).
    void CancelAutoInspect();

    LevelManagerSim* levelManager() const;
    MyCamera* myCamera() const;

private:
    void StartAutoInspect();

    engine::Handle<engine::Button> autoInspectBtn;
    engine::Handle<engine::Text> _aimLabel; // optional: "Aim", or "Stop aiming" while aiming
    engine::Handle<AutoInspector> autoInspector_;
    bool isAnimating_ = false;
    Mode _mode = Mode::NORMAL;
};

class TempInteractionPanel : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<TempInteractionPanel>& f);
    void Init(const std::string& buttonTitle, std::function<void()> callback);
    engine::Button* cancelBtn() const { return cancelBtn_.Get(); }

private:
    engine::Handle<engine::Button> cancelBtn_;
};

class BuildModePanel : public engine::Component, public IBuildPanel {
public:
    static void DeclareFields(engine::FieldSet<BuildModePanel>& f);
    bool inilized() const override { return inilized_; }
    void Init(IGunOwned* gunBuilder) override;
    bool Showing() const override;
    void Show(bool animate, std::function<void()> onFinished) override;
    void Hide(bool animate, std::function<void()> onFinished) override;

private:
    bool inilized_ = false;
};

BW_ENUM_NAMES(InspectorModePanelScript::Mode, {"NORMAL", InspectorModePanelScript::Mode::NORMAL},
              {"AIMING", InspectorModePanelScript::Mode::AIMING});
