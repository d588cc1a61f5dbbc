/*
 * Connects a gun, its builder and the build panel, then handles back presses while the player
 * edits the gun. A routine started on the first frame does the wiring and waits for the panel;
 * until it finishes, back presses are ignored. Other objects register the strips that occupy the
 * bottom of the screen, which the bench clears for a temporary user and refills when that user
 * reports completion.
 */
#include "game/customisation/BuildBench.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Fields.h"
#include "engine/input/Input.h"
#include "game/customisation/BuildPanelScript.h"
#include "game/customisation/GunBuilder.h"
#include "game/gun/Gun.h"
#include "game/shell/ConfirmationPopUp.h"
#include "game/shell/ResourceManager.h"
#include "game/storage/SaveAndRestore.h"

#include <algorithm>

void BuildBench::DeclareFields(engine::FieldSet<BuildBench>& f) {
    f.Add("_gun", &BuildBench::_gun);
    f.Add("_gunId", &BuildBench::_gunId);
    f.Add("_buildPanel", &BuildBench::_buildPanel);
    f.Add("_confirmationPopUp", &BuildBench::_confirmationPopUp);
    f.AddMethod("OnClickBack", &BuildBench::OnClickBack);
    // Properties are computed when read. This one comes from ResourceManager, not from the bench.
    f.AddProperty("coins", [](const BuildBench&) { return engine::Json(ResourceManager::Coins()); });
    f.AddProperty("ready", [](const BuildBench& b) { return engine::Json(b.Ready()); });
    f.AddProperty("backStackSize", [](const BuildBench& b) { return engine::Json(b.backStackSize()); });
}

ConfirmationPopUp* BuildBench::confirmationPopUp() const { return _confirmationPopUp.Get(); }

void BuildBench::AddToResolveBeforeExit(IResolve* r) {
    // Adding twice keeps one entry, so one removal is enough. The list holds plain pointers
    // without owning them, so whoever registers must remove itself before it is destroyed.
    if (std::find(resolvers_.begin(), resolvers_.end(), r) == resolvers_.end()) resolvers_.push_back(r);
}
void BuildBench::RemoveFromResolveBeforeExit(IResolve* r) { std::erase(resolvers_, r); }
void BuildBench::AddToBottomFillers(IBottomFiller* f) {
    if (std::find(fillers_.begin(), fillers_.end(), f) == fillers_.end()) fillers_.push_back(f);
}
void BuildBench::RemoveFromBottomFillers(IBottomFiller* f) { std::erase(fillers_, f); }

bool BuildBench::IsBottomOccupied() const {
    for (IBottomFiller* f : fillers_)
        if (f->bottomFillerState() == BottomFillerState::FILLED) return true;
    return false;
}

void BuildBench::RequestToClearBottom(IBottomClearable* user) {
    // The strips are cleared even when user is null; in that case no refill is arranged.
    for (IBottomFiller* f : fillers_) f->Clear();
    if (!user) return;
    // Once the user is done with the bottom strip, the strips come back.
    auto token = std::make_shared<engine::EventToken>();
    // The user may finish after the bench is gone, so the callback holds a handle, not this. The
    // token is shared because the callback must exist before Add can return the token it will
    // need.
    engine::Handle<BuildBench> self(this);
    *token = user->OnCompleteUseBottomSpace.Add([self, token, user] {
        // Unsubscribes first, so one request leads to one refill even if the user raises the event
        // again later.
        user->OnCompleteUseBottomSpace.Remove(*token);
        if (BuildBench* bench = self.Get())
            for (IBottomFiller* f : bench->fillers_) f->Fill();
    });
}

GunBuilder* BuildBench::gunBuilder() const {
    engine::SceneObject* gun = _gun.Get();
    return gun ? gun->GetComponent<GunBuilder>() : nullptr;
}

void BuildBench::OnCreated() { SetCurrent(this); }
void BuildBench::OnDestroyed() { ClearCurrent(this); }

void BuildBench::OnFirstFrame() { start_ = StartRoutine(Start()); }

engine::Task BuildBench::Start() {
    engine::SceneObject* gunObject = _gun.Get();
    Gun* gun = gunObject ? gunObject->GetComponent<Gun>() : nullptr;
    GunBuilder* builder = gunBuilder();
    BuildPanelScript* panel = _buildPanel.Get();
    // Leaving here keeps ready_ false, so the bench goes on ignoring back presses.
    if (!gun || !builder || !panel) {
        engine::Log::Error(Path() + ": BuildBench: needs a gun with Gun and GunBuilder, and a build panel");
        co_return;
    }
    GunDetails details = gun->GunDetails();
    details._id = _gunId;
    gun->SetGunDetails(details);
    // The build is kept under the gun's slot name, as the workshop names its gun.
    if (auto* saved = gunObject->GetComponent<Database::SaveAndRestore>()) {
        // The name must be set before Init so that the saved build is looked up under it. With
        // _gunId "7" it becomes "Gun_7_0".
        gunObject->SetName("Gun_" + _gunId + "_0");
        saved->Init();
    }
    // The builder gets its gun before its own Init, and the panel comes last because it is handed
    // the prepared builder.
    builder->SetGun(gun);
    builder->Init();
    panel->Init(static_cast<IGunBuilder*>(builder));
    // The panel can be destroyed while the routine waits between frames, so it is fetched through
    // a handle on each pass. If it is gone, the routine ends without becoming ready.
    engine::Handle<BuildPanelScript> p(panel);
    while (p.Get() && !p->inilized()) co_await engine::NextFrame();
    if (!p.Get()) co_return;
    p->Show(false, nullptr);
    ready_ = true;
}

void BuildBench::OnFrame() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
    ConfirmationPopUp* popUp = _confirmationPopUp.Get();
    // ChangedThisFrame covers a pop-up that this same key press has just closed: it is no longer
    // active, yet the press is already used up and must not also go back a step.
    if (popUp && (popUp->active() || popUp->ChangedThisFrame())) return; // the pop-up's own back press
    OnClickBack();
}

void BuildBench::OnClickBack() {
    if (!ready_) return;
    if (!backStack_.empty()) {
        // The command leaves the stack before it runs, so it can push or pop without meeting
        // itself. With three entries, one press runs the third and leaves two.
        auto command = backStack_.back();
        backStack_.pop_back();
        command->Execute();
        return;
    }
    BuildPanelScript* panel = _buildPanel.Get();
    if (!panel || !panel->Showing()) return;
    engine::Handle<BuildPanelScript> p(panel);
    // With nothing left to undo, back closes the panel and reopens it from the completion
    // callback. The handle covers a panel destroyed before that callback runs.
    panel->Hide(true, [p] {
        if (BuildPanelScript* again = p.Get()) again->Show(false, nullptr);
    });
}

void BuildBenchSavePanel::DeclareFields(engine::FieldSet<BuildBenchSavePanel>& f) {
    f.Add("_gunBuilder", &BuildBenchSavePanel::_gunBuilder);
    f.AddMethod("Save", &BuildBenchSavePanel::Save);
    f.AddMethod("Exit", &BuildBenchSavePanel::Exit);
}

void BuildBenchSavePanel::Save() {
    // Without a builder nothing is saved, but the panel still closes.
    if (GunBuilder* builder = _gunBuilder.Get()) builder->Save();
    Exit();
}

void BuildBenchSavePanel::Exit() {
    // Deactivated before the event is raised, so listeners find the panel already inactive.
    SetActive(false);
    OnExit.Raise();
}
