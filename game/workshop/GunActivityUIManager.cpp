/*
 * Runs the workshop screen by turning presses into mode requests and announced modes into visible
 * panels. A mode button goes through ClickMode, which hides the panel on show, calls itself again
 * and then raises OnModeChangeClicked; the panels change when LevelManagerSim announces the mode
 * and OnChangeMode runs. The back key and back button work through pop-up, slots panel, temporary
 * panel, undo stack and aiming before they change the mode or leave. Callbacks that may run late
 * hold engine handles and test them, since a panel, camera or manager can be gone by then. In the
 * inspector, isAnimating_ keeps aiming and the automatic inspection from overlapping.
 */
#include "game/workshop/GunActivityUIManager.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/DataLibrary.h"
#include "engine/host/Trace.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/foundation/LateCall.h"
#include "game/gun/BulletProviderHolder.h"
#include "game/gun/Gun.h"
#include "game/shell/AdsManager.h"
#include "game/shell/ConfirmationPopUp.h"
#include "game/shell/DataManager.h"
#include "game/shell/PersistentKeys.h"
#include "game/shell/ResourceManager.h"
#include "game/shell/SharedUIManager.h"
#include "game/storage/SaveBuildTileUI.h"
#include "game/workshop/AutoInspector.h"
#include "game/workshop/CameraController.h"
#include "game/workshop/LevelManagerSim.h"
#include "game/workshop/MyCamera.h"
#include "game/workshop/UiWidgets.h"

namespace {
namespace keys = PersistentKeys;

// Reads the saved value on each call, so a changed setting takes effect the next time simulation
// mode is looked up in GetPanelForMode.
float StoredTimeScale() { return DataManager::GetFloat(keys::Timescale.name, keys::Timescale.defaultValue); }

void SetWorldTimeScale(engine::Component& c, float scale) { c.GetWorld().SetTimeScale(scale); }
} // namespace

// ================================================================ GunActivityUIManager

void GunActivityUIManager::DeclareFields(engine::FieldSet<GunActivityUIManager>& f) {
    f.Add("mainIterationGroup", &GunActivityUIManager::mainIterationGroup);
    f.Add("_tempInteractionPanel", &GunActivityUIManager::_tempInteractionPanel);
    f.Add("_inspectorModePanel", &GunActivityUIManager::_inspectorModePanel);
    f.Add("_buildPanelScript", &GunActivityUIManager::_buildPanelScript);
    f.Add("_simulateModePanelScript", &GunActivityUIManager::_simulateModePanelScript);
    f.Add("_confirmationPopUp", &GunActivityUIManager::_confirmationPopUp);
    f.Add("inspectModeBtn", &GunActivityUIManager::inspectModeBtn);
    f.Add("simulatorBtn", &GunActivityUIManager::simulatorBtn);
    f.Add("buildModeBtn", &GunActivityUIManager::buildModeBtn);
    f.Add("shootingRangeBtn", &GunActivityUIManager::shootingRangeBtn);
    f.Add("_slotsPanel", &GunActivityUIManager::_slotsPanel);
    f.AddMethod("OnClickInspectBtn", &GunActivityUIManager::OnClickInspectBtn);
    f.AddMethod("OnClickSimulatorBtn", &GunActivityUIManager::OnClickSimulatorBtn);
    f.AddMethod("OnClickBuildBtn", &GunActivityUIManager::OnClickBuildBtn);
    f.AddMethod("OnClickShootingRange", &GunActivityUIManager::OnClickShootingRange);
    f.AddMethod("OnClickBackButton", &GunActivityUIManager::OnClickBackButton);
    // The properties below expose private state as Json values computed when they are read; they
    // have no setter here, unlike the fields above, which are bound by member pointer.
    f.AddProperty("currentMode", [](const GunActivityUIManager& m) {
        return engine::Json(std::string(engine::EnumToString(m._currentMode)));
    });
    f.AddProperty("inilized", [](const GunActivityUIManager& m) { return engine::Json(m.inilized_); });
    f.AddProperty("BuildsSaved", [](const GunActivityUIManager& m) { return engine::Json(m.buildsSaved_); });
    f.AddProperty("BackStackSize", [](const GunActivityUIManager& m) { return engine::Json(m.BackStackSize()); });
}

// The newest manager takes both registrations, even if an older one still exists.
void GunActivityUIManager::OnCreated() {
    instance_ = this;
    SetCurrent(this);
}

void GunActivityUIManager::OnDestroyed() {
    // Resets the handle just when it still points here, so that an old manager destroyed late does
    // not wipe the registration of its successor.
    if (instance_.Get() == this) instance_.Reset();
    ClearCurrent(this);
}

// The screen's own pop-up wins over the shared one. The result is null when neither exists, so
// callers must test it.
ConfirmationPopUp* GunActivityUIManager::confirmationPopUp() const {
    if (ConfirmationPopUp* own = _confirmationPopUp.Get()) return own;
    return SharedUIManager::Instance() ? SharedUIManager::Instance()->ConfirmantionPopUp() : nullptr;
}

// With no controller the resolver is dropped, not queued: a caller that registers before the
// controller exists has to register again.
void GunActivityUIManager::AddToResolveBeforeExit(IResolve* resolver) {
    if (LevelManagerSim* controller = LevelManagerSim::Instance()) controller->AddToResolveBeforeExit(resolver);
}

void GunActivityUIManager::RemoveFromResolveBeforeExit(IResolve* resolver) {
    if (LevelManagerSim* controller = LevelManagerSim::Instance()) controller->RemoveFromResolveBeforeExit(resolver);
}

// A build stored into a slot (not a slot emptied) is a finished build for the interstitial cadence.
void GunActivityUIManager::OnBuildSaveUpdated(Database::SaveBuildTileUI& tile) {
    if (tile.viewModel().gunBuild.name.empty()) return;
    // Counted before the ads lookup, so the number grows even when there is no AdsManager.
    ++buildsSaved_;
    if (AdsManager* ads = AdsManager::Instance()) ads->LevelManagerOnBuildFinish();
}

// The first two events are static and outlast this component, so OnDisabled has to remove exactly
// what is added here; a change to one list needs the same change in the other.
void GunActivityUIManager::OnEnabled() {
    LevelManagerSim::OnModeChanged.Add(this, &GunActivityUIManager::OnControllerModeChanged);
    Database::SaveBuildTileUI::OnBuildSaveUpdated.Add(this, &GunActivityUIManager::OnBuildSaveUpdated);
    // A build panel need not have sub-menus. If the cast fails, nothing is subscribed and the mode
    // buttons are not locked by sub-menus.
    if (auto* container = dynamic_cast<ISubMenuContainer*>(_buildPanelScript.Get()))
        container->OnSubMenuStateChanged.Add(this, &GunActivityUIManager::OnSubMenuStateChanged);
}

void GunActivityUIManager::OnDisabled() {
    LevelManagerSim::OnModeChanged.Remove(this, &GunActivityUIManager::OnControllerModeChanged);
    Database::SaveBuildTileUI::OnBuildSaveUpdated.Remove(this, &GunActivityUIManager::OnBuildSaveUpdated);
    if (auto* container = dynamic_cast<ISubMenuContainer*>(_buildPanelScript.Get()))
        container->OnSubMenuStateChanged.Remove(this, &GunActivityUIManager::OnSubMenuStateChanged);
}

// Catches up with a mode the controller entered before OnEnabled subscribed. Without it the screen
// would stay at NONE, with no panel shown, until the next announcement.
void GunActivityUIManager::OnFirstFrame() {
    if (const LevelManagerSim* controller = LevelManagerSim::Instance())
        if (controller->currentMode() != _currentMode) SetCurrentMode(controller->currentMode());
}

// One Escape press does one thing: each branch returns once it has used the key, so the order of
// the tests is the priority, from the topmost layer down to the plain back button.
void GunActivityUIManager::OnFrame() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
    ConfirmationPopUp* popUp = confirmationPopUp();
    if (!popUp && SharedUIManager::Instance()) popUp = SharedUIManager::Instance()->ConfirmantionPopUp();
    // ChangedThisFrame matters when the pop-up has just closed on this same press: it is no longer
    // active, yet the key is already spent and must not also step back in the workshop.
    if (popUp && (popUp->active() || popUp->ChangedThisFrame())) return; // the pop-up's own back press
    // The back key on the build slots panel is its Close button, not a step back in the workshop.
    if (auto* slots = dynamic_cast<IActivable*>(_slotsPanel.Get()); slots && slots->active()) {
        slots->SetActive(false);
        return;
    }
    // The back key while the camera flies the inspection is the Cancel button.
    if (TempInteractionPanel* temp = _tempInteractionPanel.Get(); temp && temp->Owner().ActiveSelf()) {
        if (engine::Button* cancel = temp->cancelBtn()) cancel->Press();
        return;
    }
    OnClickBackButton();
}

// May be called again while the build panel is still preparing: buildPanelWatched_ prevents a
// second subscription, though the panel's own Init is repeated. Once inilized_ is set, further
// calls do nothing.
void GunActivityUIManager::Init(InitParams params) {
    if (inilized_) return;
    IBuildPanel* panel = _buildPanelScript.Get();
    if (!panel) {
        inilized_ = true; // no build panel to wait for
        return;
    }
    // Subscribes before calling the panel's Init because a panel may raise OnInilized inside that
    // call. BuildModePanel does: the handler runs during Init, then runs again from the inilized()
    // test below, where it finds nothing to remove and just sets the flag once more.
    if (!buildPanelWatched_) panel->OnInilized.Add(this, &GunActivityUIManager::OnBuildPanelInilized);
    buildPanelWatched_ = true;
    panel->Init(params.gunBuilder);
    // Covers a panel that was ready beforehand and might not raise the event again.
    if (panel->inilized()) OnBuildPanelInilized();
}

void GunActivityUIManager::OnBuildPanelInilized() {
    if (buildPanelWatched_)
        if (IBuildPanel* panel = _buildPanelScript.Get()) panel->OnInilized.Remove(this, &GunActivityUIManager::OnBuildPanelInilized);
    buildPanelWatched_ = false;
    inilized_ = true;
}

void GunActivityUIManager::OnControllerModeChanged(Mode mode) {
    // _currentMode is still the old mode here, so this empties the undo stack on leaving build
    // mode. The commands are dropped without being executed. After SetCurrentMode the test would
    // see the new mode and miss the exit.
    if (_currentMode == Mode::BUILD_MODE)
        while (!undoCommandStack_.empty()) undoCommandStack_.pop();
    SetCurrentMode(mode);
}

// Stores the new mode before OnChangeMode runs, so code called from there already reads the new
// value through currentMode(). Setting the same mode again has no effect.
void GunActivityUIManager::SetCurrentMode(Mode mode) {
    if (mode == _currentMode) return;
    const Mode last = _currentMode;
    _currentMode = mode;
    OnChangeMode(last, mode);
}

// Not a pure lookup: it also moves the button animator and, for SIMULATION_MODE, sets the world's
// time scale. ClickMode and HideCurrentPanel use switches of their own, which leave both alone.
IShowHideable* GunActivityUIManager::GetPanelForMode(Mode mode) {
    LevelManagerSim* controller = LevelManagerSim::Instance();
    switch (mode) {
    case Mode::INSPECT_MODE:
        if (controller) controller->SetButtonPosAnimator(1);
        return _inspectorModePanel.Get();
    case Mode::SIMULATION_MODE:
        if (controller) controller->SetButtonPosAnimator(2);
        SetWorldTimeScale(*this, StoredTimeScale());
        return _simulateModePanelScript.Get();
    case Mode::BUILD_MODE:
        if (controller) controller->SetButtonPosAnimator(3);
        return _buildPanelScript.Get();
    default:
        return nullptr;
    }
}

namespace {
// The range is open to a gun it can hold (first-person data of its own, or a hand rig in the
// range's record) and that has a stage, once the range scene exists.
bool CanGoToRange(const LevelManagerSim* controller) {
    const Gun* gun = controller ? controller->gun() : nullptr;
    if (!gun) return false;
    // The check is an optional hook: if none is installed, a gun without first-person data of its
    // own is refused. A gun that has such data passes without the hook being asked.
    const auto& rigCheck = RangeHandRigCheck();
    if (!gun->FpsDataProvider() && !(rigCheck && rigCheck(controller->gunId()))) return false;
    if (!ResourceManager::GetLevelForGun(controller->gunId())) return false;
    const engine::DataLibrary* library = engine::DataLibrary::Current();
    if (!library) return false;
    const auto& scenes = library->Scenes();
    return std::find(scenes.begin(), scenes.end(), "ShootingRange") != scenes.end();
}
} // namespace

void GunActivityUIManager::OnChangeMode(Mode lastMode, Mode newMode) {
    if (SelectableButton* b = inspectModeBtn.Get()) b->SetSelected(newMode == Mode::INSPECT_MODE);
    if (SelectableButton* b = simulatorBtn.Get()) b->SetSelected(newMode == Mode::SIMULATION_MODE);
    if (SelectableButton* b = buildModeBtn.Get()) b->SetSelected(newMode == Mode::BUILD_MODE);
    if (SelectableButton* b = shootingRangeBtn.Get()) {
        b->SetSelected(newMode == Mode::SIMULATION_MODE);
        // The button is hidden, not just disabled, when the range is closed to this gun. This is
        // evaluated on a mode change, so a condition that changes during simulation shows up at
        // the next one.
        b->Owner().SetActive(newMode == Mode::SIMULATION_MODE && CanGoToRange(LevelManagerSim::Instance()));
    }
    // The old mode must be looked up first, as each lookup sets the button animator and the last
    // one wins. Going from INSPECT_MODE to BUILD_MODE sets position 1, then 3; the other way round
    // the buttons would end at 1.
    IShowHideable* lastPanel = GetPanelForMode(lastMode);
    IShowHideable* newPanel = GetPanelForMode(newMode);
    // When both modes resolve to the same panel, it is shown without being hidden first.
    if (lastPanel == newPanel) lastPanel = nullptr;
    const engine::Handle<IShowHideable> next(newPanel);
    // After a button press the old panel is normally hidden already by ClickMode, so the new one
    // is shown at once. The hide-then-show path serves changes that did not start from a press,
    // such as one made by the controller.
    if (lastPanel && lastPanel->Showing()) {
        lastPanel->Hide(true, [next] {
            if (IShowHideable* p = next.Get()) p->Show(true, {});
        });
    } else if (newPanel) {
        newPanel->Show(true, {});
    }
}

// Callers that go on to use LevelManagerSim::Instance() without a null test rely on this having
// returned true, so keep it ahead of those uses.
bool GunActivityUIManager::ControllerReady() const {
    const LevelManagerSim* controller = LevelManagerSim::Instance();
    return controller && controller->Initialized();
}

// Takes two passes when a panel is showing. From INSPECT_MODE to SIMULATION_MODE, the first pass
// hides the inspector panel and returns; its callback calls ClickMode again, which finds the panel
// hidden and raises the request. _currentMode is not touched here; it changes when the controller
// announces the mode.
void GunActivityUIManager::ClickMode(Mode mode) {
    if (!ControllerReady()) return; // nothing to switch before the workshop has started
    IShowHideable* current = nullptr;
    IShowHideable* wanted = nullptr;
    const auto panelOf = [this](Mode m) -> IShowHideable* {
        switch (m) {
        case Mode::INSPECT_MODE: return _inspectorModePanel.Get();
        case Mode::SIMULATION_MODE: return _simulateModePanelScript.Get();
        case Mode::BUILD_MODE: return _buildPanelScript.Get();
        default: return nullptr;
        }
    };
    current = panelOf(_currentMode);
    wanted = panelOf(mode);
    if (_currentMode == mode || (current && current == wanted)) return;
    // A panel must report Showing() as false by the time its Hide callback runs, or the second
    // pass would come through here again and never reach the request.
    if (current && current->Showing()) {
        const engine::Handle<GunActivityUIManager> self(this);
        current->Hide(true, [self, mode] {
            if (self) self->ClickMode(mode);
        });
        return;
    }
    OnModeChangeClicked.Raise(mode);
    // Has to come after the Raise. If the mode is announced during that call, OnChangeMode looks
    // up the simulation panel as the old one, which applies the stored time scale; this line then
    // puts it back to 1.
    if (mode == Mode::INSPECT_MODE || mode == Mode::BUILD_MODE) SetWorldTimeScale(*this, 1.0f);
}

void GunActivityUIManager::OnClickInspectBtn() { ClickMode(Mode::INSPECT_MODE); }
void GunActivityUIManager::OnClickSimulatorBtn() { ClickMode(Mode::SIMULATION_MODE); }
void GunActivityUIManager::OnClickBuildBtn() { ClickMode(Mode::BUILD_MODE); }

void GunActivityUIManager::OnClickShootingRange() {
    if (!ControllerReady()) return;
    LevelManagerSim::Instance()->ExitToShootingRange();
}

// Tries the smallest step first: undo one command, then leave aiming, then return to simulation,
// and from there leave the workshop.
void GunActivityUIManager::OnClickBackButton() {
    if (!ControllerReady()) return;
    if (Back(nullptr)) return;
    if (InspectorModePanelScript* inspect = _inspectorModePanel.Get()) {
        if (inspect->isAnimating()) return; // the camera is between two poses: wait for it
        if (inspect->mode() == InspectorModePanelScript::Mode::AIMING) {
            inspect->OnClickAimButton();
            return;
        }
    }
    switch (_currentMode) {
    case Mode::INSPECT_MODE:
        OnClickSimulatorBtn();
        return;
    case Mode::BUILD_MODE:
        // Raised before the switch is requested, so listeners still find the screen in BUILD_MODE.
        BuildDone.Raise();
        OnClickSimulatorBtn();
        return;
    default:
        // Reached from SIMULATION_MODE, and also from NONE, where no mode has been announced yet.
        LevelManagerSim::Instance()->ExitToSelectionScene();
        return;
    }
}

// ---------------------------------------------------------------- back stack

void GunActivityUIManager::AddToBackStack(std::shared_ptr<ICommand> command) { undoCommandStack_.push(std::move(command)); }

// The result tells whether a stack entry was used up, not whether its work is over: an animated
// undo returns true at once and calls onFinished later. With an empty stack or a null entry,
// onFinished is not called.
bool GunActivityUIManager::Back(std::function<void()> onFinished) {
    if (undoCommandStack_.empty()) return false;
    std::shared_ptr<ICommand> command = undoCommandStack_.top();
    // Popped before it runs, so a command that pushes another, or calls Back itself, does not meet
    // its own entry on top.
    undoCommandStack_.pop();
    if (!command) return true;
    // An undo step says when it has finished (it may animate); any other command is done once run.
    const auto undo = std::dynamic_pointer_cast<UndoCommand>(command);
    if (!undo) {
        command->Execute();
        if (onFinished) onFinished();
        return true;
    }
    // The handler has to remove itself but is built before Add returns its token, so the token
    // sits in shared storage filled in afterwards.
    auto token = std::make_shared<engine::EventToken>();
    // The handler is stored in the command's own event; a shared pointer captured there would make
    // the command own itself and never be freed.
    std::weak_ptr<UndoCommand> weak = undo;
    *token = undo->OnFinished.Add([weak, token, onFinished] {
        if (auto c = weak.lock()) c->OnFinished.Remove(*token);
        if (onFinished) onFinished();
    });
    // Runs after the subscription, since a step without animation may raise OnFinished inside
    // Execute.
    undo->Execute();
    return true;
}

// ---------------------------------------------------------------- bottom strip

void GunActivityUIManager::AddToBottomFillers(IBottomFiller* filler) {
    if (!filler) return;
    // The list order decides who gives way first, so adding a filler again neither duplicates it
    // nor changes its place.
    for (const auto& h : bottomFillers_)
        if (h.Get() == filler) return;
    bottomFillers_.emplace_back(filler);
}

// A null filler matches the handles that no longer resolve, so passing null removes those entries.
void GunActivityUIManager::RemoveFromBottomFillers(IBottomFiller* filler) {
    bottomFillers_.erase(std::remove_if(bottomFillers_.begin(), bottomFillers_.end(),
                                        [filler](const engine::Handle<IBottomFiller>& h) { return h.Get() == filler; }),
                         bottomFillers_.end());
}

// An empty list counts as cleared, and so does an entry whose object is gone or whose state is
// anything other than FILLED.
bool GunActivityUIManager::bottomCleared() const {
    for (const auto& h : bottomFillers_)
        if (const IBottomFiller* f = h.Get(); f && f->bottomFillerState() == BottomFillerState::FILLED) return false;
    return true;
}

// Lends the strip to the clearable: the last FILLED filler in the list is cleared, and a CLEARED
// one is filled again when the clearable reports that it is done. With no fillers registered,
// nothing is subscribed.
void GunActivityUIManager::RequestToClearBottom(IBottomClearable* clearable) {
    if (bottomFillers_.empty() || !clearable) return;
    for (auto it = bottomFillers_.rbegin(); it != bottomFillers_.rend(); ++it) {
        IBottomFiller* f = it->Get();
        if (!f || f->bottomFillerState() != BottomFillerState::FILLED) continue;
        f->Clear();
        // Moves the cleared filler to the end so that the search on completion meets it first. For
        // [A, B, C] with C already CLEARED and B FILLED, std::next(it).base() is the forward
        // iterator to B; the list becomes [A, C, B] and B is refilled before C. The handle is
        // copied before the erase, which invalidates the iterators, hence also the break.
        const engine::Handle<IBottomFiller> moved = *it;
        bottomFillers_.erase(std::next(it).base());
        bottomFillers_.push_back(moved);
        break;
    }
    auto token = std::make_shared<engine::EventToken>();
    const engine::Handle<GunActivityUIManager> self(this);
    // The clearable raises this itself, so it is alive while the handler runs.
    *token = clearable->OnCompleteUseBottomSpace.Add([self, token, clearable] {
        // Removed before anything else, so one request leads to one refill, and the subscription
        // goes away even if the manager no longer exists.
        clearable->OnCompleteUseBottomSpace.Remove(*token);
        if (!self) return;
        for (auto it = self->bottomFillers_.rbegin(); it != self->bottomFillers_.rend(); ++it) {
            if (IBottomFiller* f = it->Get(); f && f->bottomFillerState() == BottomFillerState::CLEARED) {
                f->Fill();
                break;
            }
        }
    });
}

// ---------------------------------------------------------------- temporary panel

void GunActivityUIManager::ShowMain() {
    if (engine::SceneObject* main = mainIterationGroup.Get()) main->SetActive(true);
    if (TempInteractionPanel* temp = _tempInteractionPanel.Get()) temp->Owner().SetActive(false);
    // Position 1 is the one GetPanelForMode uses for INSPECT_MODE.
    if (LevelManagerSim* controller = LevelManagerSim::Instance()) controller->SetButtonPosAnimator(1);
}

// Swaps the main group for the Cancel panel until one of two things happens: the button is
// pressed, or breakCondition becomes true. Without a condition the button is the way back; without
// a temporary panel the condition is.
void GunActivityUIManager::HideMainAndShowTempInteractionPanel(Condition breakCondition, std::function<void()> onCancel) {
    if (engine::SceneObject* main = mainIterationGroup.Get()) main->SetActive(false);
    const engine::Handle<GunActivityUIManager> self(this);
    if (TempInteractionPanel* temp = _tempInteractionPanel.Get()) {
        // onCancel runs even if the manager is gone, so the caller can still clean up. The
        // routines are stopped next because the cancel may itself make breakCondition true, and
        // WaitForBreak would then call ShowMain a second time. This stops all routines of this
        // component, which matters if another is ever started here.
        temp->Init("Cancel", [self, onCancel] {
            if (onCancel) onCancel();
            if (!self) return;
            self->StopAllRoutines();
            self->ShowMain();
        });
        temp->Owner().SetActive(true);
    }
    if (breakCondition) StartRoutine(WaitForBreak(std::move(breakCondition)));
}

// The condition is taken by value so that it lives in the coroutine's frame across the wait; a
// reference would outlive the caller's argument.
engine::Task GunActivityUIManager::WaitForBreak(Condition breakCondition) {
    co_await engine::WaitUntil(breakCondition);
    ShowMain();
}

// With no panel for the current mode, onFinished runs at once; otherwise the panel's Hide decides
// when to call it.
void GunActivityUIManager::HideCurrentPanel(std::function<void()> onFinished) {
    IShowHideable* panel = nullptr;
    switch (_currentMode) {
    case Mode::INSPECT_MODE: panel = _inspectorModePanel.Get(); break;
    case Mode::SIMULATION_MODE: panel = _simulateModePanelScript.Get(); break;
    case Mode::BUILD_MODE: panel = _buildPanelScript.Get(); break;
    default: break;
    }
    if (panel)
        panel->Hide(true, std::move(onFinished));
    else if (onFinished)
        onFinished();
}

void GunActivityUIManager::SetModeButtonInteraction(bool interactable) {
    for (auto* h : {&inspectModeBtn, &simulatorBtn, &buildModeBtn, &shootingRangeBtn})
        if (SelectableButton* b = h->Get()) b->SetInteractable(interactable);
}

void GunActivityUIManager::OnSubMenuStateChanged(ISubMenuContainer*, bool showing) { SetModeButtonInteraction(!showing); }

// ================================================================ SimulateModePanelScript

void SimulateModePanelScript::DeclareFields(engine::FieldSet<SimulateModePanelScript>& f) {
    f.Add("reloadBtn", &SimulateModePanelScript::reloadBtn);
    f.Add("fireBtn", &SimulateModePanelScript::fireBtn);
    f.Add("loadBtn", &SimulateModePanelScript::loadBtn);
    f.Add("fireModeSwitchBtn", &SimulateModePanelScript::fireModeSwitchBtn);
    f.AddMethod("Reload", &SimulateModePanelScript::Reload);
    f.AddMethod("Load", &SimulateModePanelScript::Load);
    f.AddMethod("SwitchFireMode", &SimulateModePanelScript::SwitchFireMode);
    f.AddMethod("ShootStart", &SimulateModePanelScript::ShootStart);
    f.AddMethod("ShootEnd", &SimulateModePanelScript::ShootEnd);
    f.AddProperty("Showing", [](const SimulateModePanelScript& p) { return engine::Json(p.showing_); });
    f.AddProperty("triggering", [](const SimulateModePanelScript& p) { return engine::Json(p._triggering); });
}

// The gun may not be there yet when the panel is enabled. In that case a LateCall on this object
// waits for it, and the gun is fetched anew when the call comes, not captured beforehand.
void SimulateModePanelScript::OnEnabled() {
    if (LevelManagerSim* controller = LevelManagerSim::Instance(); controller && controller->gun()) {
        SetGun(controller->gun());
        return;
    }
    const engine::Handle<SimulateModePanelScript> self(this);
    LateCall::Create(&Owner())->Call([] { return LevelManagerSim::Instance() && LevelManagerSim::Instance()->gun(); },
                                     [self] {
                                         if (self && LevelManagerSim::Instance()) self->SetGun(LevelManagerSim::Instance()->gun());
                                     });
}

void SimulateModePanelScript::OnDisabled() { CompleteFiring(); }

// A null gun hides Reload and Fire mode. Fire mode also needs a gun with a safety switch.
void SimulateModePanelScript::SetGun(Gun* gun) {
    if (gun == _gun.Get()) return;
    _gun = gun;
    if (engine::Button* b = reloadBtn.Get()) b->Owner().SetActive(gun != nullptr);
    if (engine::Button* b = fireModeSwitchBtn.Get())
        b->Owner().SetActive(gun && gun->MSafetySwitchDetails().hasSafetySwitch());
    RefreshButtons();
}

bool SimulateModePanelScript::FireButtonIntractable() const {
    const engine::Button* b = fireBtn.Get();
    return b && b->Interactable();
}

void SimulateModePanelScript::SetFireButtonIntractable(bool value) {
    if (engine::Button* b = fireBtn.Get()) b->SetInteractable(value);
}

void SimulateModePanelScript::OnPhysicsStep() { RefreshButtons(); }

void SimulateModePanelScript::RefreshButtons() {
    const Gun* gun = _gun.Get();
    // Without a gun the buttons keep the interactivity they had.
    if (!gun) return;
    // Fire stays interactable while it is held, even if the gun can no longer shoot. ShootEnd
    // ignores a release on a button that is not interactable, so disabling it after the last round
    // would lose the release and leave _triggering set.
    SetFireButtonIntractable(_triggering || gun->CanShoot());
    if (engine::Button* b = reloadBtn.Get()) b->SetInteractable(gun->CanReload());
    if (engine::Button* b = loadBtn.Get()) {
        const BulletProviderHolder* holder = gun->BulletProvideHolder();
        const IBulletProvider* provider = holder ? holder->bulletProvider() : nullptr;
        // A gun without a holder, or a holder without a provider, disables Load just as an empty
        // provider does.
        b->SetInteractable(provider && provider->currentBullets() != 0 && gun->CanLoad());
    }
    if (engine::Button* b = fireModeSwitchBtn.Get()) b->SetInteractable(gun->CanSwitch());
}

void SimulateModePanelScript::Reload() {
    if (Gun* gun = _gun.Get()) gun->ReloadManually();
}

void SimulateModePanelScript::Load() {
    if (Gun* gun = _gun.Get()) gun->LoadManually();
}

void SimulateModePanelScript::SwitchFireMode() {
    if (Gun* gun = _gun.Get()) gun->SwitchFireModeManually();
}

void SimulateModePanelScript::ShootStart() {
    Gun* gun = _gun.Get();
    // A second press while the first still fires would swap the trigger's finger mid-pull.
    if (!gun || _triggering || !FireButtonIntractable()) return;
    // Set before the call so that a refresh or a release happening inside FireManually already
    // sees the press. The panel passes itself as the task whose OnComplete ends the pull.
    _triggering = true;
    gun->FireManually(this);
}

void SimulateModePanelScript::ShootEnd() {
    if (!_triggering || !FireButtonIntractable()) return;
    CompleteFiring();
}

// Release, disable and hide all end here, and the flag is cleared before the event so that one
// press raises OnComplete once. In Hide, for instance, deactivating the owner may bring OnDisabled
// here again, and that second call finds _triggering false.
void SimulateModePanelScript::CompleteFiring() {
    if (!_triggering) return;
    _triggering = false;
    OnComplete.Raise(this); // the gun lets the trigger go
}

// There is no animation: the flag is ignored and onFinished runs before the call returns.
void SimulateModePanelScript::Show(bool, std::function<void()> onFinished) {
    Owner().SetActive(true);
    showing_ = true;
    if (onFinished) onFinished();
}

void SimulateModePanelScript::Hide(bool, std::function<void()> onFinished) {
    CompleteFiring();
    Owner().SetActive(false);
    // Must be false before onFinished, since ClickMode's callback tests Showing() straight away.
    showing_ = false;
    if (onFinished) onFinished();
}

// ================================================================ InspectorModePanelScript

void InspectorModePanelScript::DeclareFields(engine::FieldSet<InspectorModePanelScript>& f) {
    f.Add("autoInspectBtn", &InspectorModePanelScript::autoInspectBtn);
    f.Add("_aimLabel", &InspectorModePanelScript::_aimLabel);
    f.AddMethod("OnClickAimButton", &InspectorModePanelScript::OnClickAimButton);
    f.AddMethod("OnClickAutoInspectButton", &InspectorModePanelScript::OnClickAutoInspectButton);
    f.AddProperty("mode", [](const InspectorModePanelScript& p) {
        return engine::Json(std::string(engine::EnumToString(p._mode)));
    });
    f.AddProperty("isAnimating", [](const InspectorModePanelScript& p) { return engine::Json(p.isAnimating_); });
    f.AddProperty("Showing", [](const InspectorModePanelScript& p) { return engine::Json(p.Showing()); });
}

LevelManagerSim* InspectorModePanelScript::levelManager() const { return LevelManagerSim::Instance(); }

MyCamera* InspectorModePanelScript::myCamera() const {
    const LevelManagerSim* controller = levelManager();
    return controller ? controller->mCamera() : nullptr;
}

// Updates the buttons to match the mode but does not move the camera; OnClickAimButton calls it
// once the clip has ended.
void InspectorModePanelScript::SetMode(Mode mode) {
    _mode = mode;
    if (engine::Button* b = autoInspectBtn.Get()) b->SetInteractable(mode == Mode::NORMAL);
    if (engine::Text* label = _aimLabel.Get()) label->SetText(mode == Mode::AIMING ? "Stop aiming" : "Aim");
}

bool InspectorModePanelScript::Showing() const { return Owner().ActiveSelf(); }

void InspectorModePanelScript::Show(bool, std::function<void()> onFinished) {
    if (Showing()) return;
    Owner().SetActive(true);
    if (onFinished) onFinished();
}

// On a panel that is already hidden this returns without calling onFinished, and Show does the
// same on a visible one. A caller that depends on the callback has to test Showing() first, as
// ClickMode does.
void InspectorModePanelScript::Hide(bool, std::function<void()> onFinished) {
    if (!Showing()) return;
    Owner().SetActive(false);
    if (onFinished) onFinished();
}

// Aiming in takes the camera to its base position, switches it to animation mode and plays the
// enter clip; aiming out plays the exit clip and ends animation mode. isAnimating_ stays set
// throughout, so a second press, an automatic inspection or the back button cannot cut in.
void InspectorModePanelScript::OnClickAimButton() {
    if (isAnimating_) return;
    MyCamera* camera = myCamera();
    const LevelManagerSim* controller = levelManager();
    const Gun* gun = controller ? controller->gun() : nullptr;
    if (!camera || !gun) return;
    GunActivityUIManager* ui = GunActivityUIManager::instance();
    const engine::Handle<InspectorModePanelScript> self(this);
    const engine::Handle<MyCamera> cam(camera);
    const engine::ClipPtr enter = gun->MAimDetails().aimEnter;
    const engine::ClipPtr exit = gun->MAimDetails().aimExit;
    const engine::Handle<GunActivityUIManager> uiHandle(ui);
    if (_mode == Mode::NORMAL) {
        // Both clips are required up front, because a gun with an enter clip alone could be
        // brought into aim but not out of it.
        if (!enter || !exit) return; // a gun without aim clips cannot be aimed
        isAnimating_ = true;
        camera->ReturnToBasePosition(
            [self, cam, enter, uiHandle] {
                if (!self || !cam) return;
                cam->StartAnimationMode();
                cam->PlayAnimation(enter, [self, uiHandle] {
                    if (!self) return;
                    self->SetMode(Mode::AIMING);
                    self->isAnimating_ = false;
                    // The mode buttons are locked while aiming, so the player leaves through the
                    // aim button or the back button, and the camera is out of animation mode
                    // before the mode can be changed from the bar.
                    if (uiHandle) uiHandle->SetModeButtonInteraction(false);
                });
            },
            1.0f);
    } else {
        isAnimating_ = true;
        camera->PlayAnimation(exit, [self, cam, uiHandle] {
            // Done before the panel is tested, so the camera is not left in animation mode if the
            // panel has gone meanwhile.
            if (cam) cam->EndAnimationMode();
            if (!self) return;
            self->isAnimating_ = false;
            self->SetMode(Mode::NORMAL);
            if (uiHandle) uiHandle->SetModeButtonInteraction(true);
        });
    }
}

void InspectorModePanelScript::OnClickAutoInspectButton() {
    if (_mode != Mode::NORMAL || isAnimating_) return;
    MyCamera* camera = myCamera();
    if (!camera || !camera->controller()) return;
    // Stays set through the return to base and the whole flight; it is cleared when the flight
    // finishes, is cancelled or cannot start.
    isAnimating_ = true;
    const engine::Handle<InspectorModePanelScript> self(this);
    camera->ReturnToBasePosition(
        [self] {
            if (self) self->StartAutoInspect();
        },
        1.0f);
}

// Looks up the camera, gun and orbit control again, since any of them may have gone while the
// camera was returning to base.
void InspectorModePanelScript::StartAutoInspect() {
    MyCamera* camera = myCamera();
    LevelManagerSim* controller = levelManager();
    Gun* gun = controller ? controller->gun() : nullptr;
    CameraController* orbit = camera ? camera->controller() : nullptr;
    // Created after the gun and orbit control are known to exist, so a start that fails leaves no
    // inspector behind.
    AutoInspector* inspector = gun && orbit ? AutoInspector::Create() : nullptr;
    if (!inspector) {
        isAnimating_ = false;
        return;
    }
    autoInspector_ = inspector;
    // Must precede the temporary panel: its break condition is the orbit control being active
    // again, so with the control still on, the panel would close as soon as the condition was
    // tested.
    orbit->SetActive(false);
    const engine::Handle<InspectorModePanelScript> self(this);
    const engine::Handle<CameraController> orbitHandle(orbit);
    if (GunActivityUIManager* ui = GunActivityUIManager::instance()) {
        ui->HideMainAndShowTempInteractionPanel(
            [orbitHandle] { return !orbitHandle || orbitHandle->Active(); },
            [self] {
                if (self) self->CancelAutoInspect();
            });
    }
    engine::Trace::EmitWith("autoInspect", [](auto& j) { j["state"] = "started"; });
    const engine::Handle<MyCamera> cam(camera);
    inspector->Call(
        camera->GetTransform().Position(), orbit->BasePosition(), &AutoInspectPoints::RouteAround(gun->Owner()),
        [cam, orbitHandle](const glm::vec3& p) {
            // The camera keeps the gun in view while it flies round it.
            if (!cam || !orbitHandle) return;
            // Position first, then LookAt, because the direction to the centre depends on where
            // the camera now stands.
            cam->GetTransform().SetPosition(p);
            cam->GetTransform().LookAt(orbitHandle->Center());
        },
        [self, orbitHandle] {
            // This also closes the temporary panel: the break condition given above becomes true
            // and WaitForBreak calls ShowMain.
            if (CameraController* c = orbitHandle.Get()) c->SetActive(true);
            if (self) self->isAnimating_ = false;
            engine::Trace::Emit("autoInspect", {{"state", "finished"}});
        });
}

// Runs from the Cancel button ahead of ShowMain. The inspector is stopped and destroyed before the
// orbit control takes the camera back, as a further step would overwrite the camera's position.
void InspectorModePanelScript::CancelAutoInspect() {
    if (AutoInspector* inspector = autoInspector_.Get()) {
        inspector->StopAllRoutines();
        GetWorld().Destroy(inspector->Owner());
    }
    autoInspector_.Reset();
    if (MyCamera* camera = myCamera())
        if (CameraController* orbit = camera->controller()) {
            orbit->SetActive(true);
            // The flight can be cut off at any point of the route, so the camera is sent back to
            // the orbit's base position.
            orbit->SetCamera(orbit->BasePosition(), -1.0f);
        }
    isAnimating_ = false;
    engine::Trace::EmitWith("autoInspect", [](auto& j) { j["state"] = "cancelled"; });
}

// ================================================================ TempInteractionPanel

void TempInteractionPanel::DeclareFields(engine::FieldSet<TempInteractionPanel>& f) {
    f.Add("cancelBtn", &TempInteractionPanel::cancelBtn_);
}

// Called for every use of the panel, so it replaces the earlier title and callback instead of
// adding to them. Without a button it does nothing, and the callback is dropped.
void TempInteractionPanel::Init(const std::string& buttonTitle, std::function<void()> callback) {
    engine::Button* button = cancelBtn_.Get();
    if (!button) return;
    std::vector<engine::Text*> texts;
    button->Owner().GetComponentsInChildren(texts, true);
    if (!texts.empty()) texts.front()->SetText(buttonTitle);
    // The button has two click events, OnClick and onClick, and both are emptied. Otherwise a
    // second inspection's Cancel would also run the callback left from the first.
    button->OnClick.Clear();
    button->onClick.Bindings().clear();
    button->onClick.RemoveAllListeners();
    button->OnClick.Add(std::move(callback));
}

// ================================================================ BuildModePanel

void BuildModePanel::DeclareFields(engine::FieldSet<BuildModePanel>& f) {
    f.AddProperty("Showing", [](const BuildModePanel& p) { return engine::Json(p.Showing()); });
}

void BuildModePanel::Init(IGunOwned*) {
    // Set before the event so that listeners already see inilized() as true. The gun builder is
    // not used, and the panel is ready by the time Init returns.
    inilized_ = true;
    OnInilized.Raise();
}

bool BuildModePanel::Showing() const { return Owner().ActiveSelf(); }

// Unlike the inspector panel, this calls onFinished even when the panel is already showing, and
// Hide does likewise.
void BuildModePanel::Show(bool, std::function<void()> onFinished) {
    Owner().SetActive(true);
    if (onFinished) onFinished();
}

void BuildModePanel::Hide(bool, std::function<void()> onFinished) {
    Owner().SetActive(false);
    if (onFinished) onFinished();
}
