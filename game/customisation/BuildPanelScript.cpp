/*
 * Runs the build mode's screen: an item strip and a button for the gun's item slots, the material
 * explorer, and the question about unsaved changes on leaving. Init starts SetUp, a routine that
 * spreads over several frames and hides the panel when it ends. A button press opens the slot's
 * strip, whose selection and equip events lead to OnEquip, and that shows the builders of the
 * item's extras through SetBuilders. A press also pushes its own undo step to the BuildModeHost,
 * and Hide goes through Resolve while the build is dirty. BuildButtonFollower keeps a button over
 * its part.
 */
#include "game/customisation/BuildPanelScript.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Fields.h"
#include "engine/data/Instantiate.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/customisation/MaterialBuilder.h"
#include "game/customisation/MaterialExplorer.h"
#include "game/customisation/ShownBuild.h"
#include "game/shell/ConfirmationPopUp.h"
#include "game/storage/LoadSavePanel.h"

#include <algorithm>

void BuildPanelScript::DeclareFields(engine::FieldSet<BuildPanelScript>& f) {
    f.Add("_loadSavePanel", &BuildPanelScript::_loadSavePanel);
    f.Add("buttonContentPanel", &BuildPanelScript::buttonContentPanel);
    f.Add("buildPartScrollPanelPrefab", &BuildPanelScript::buildPartScrollPanelPrefab);
    f.Add("buildPartScrollPanelContainer", &BuildPanelScript::buildPartScrollPanelContainer);
    f.Add("materialExplorerPanel", &BuildPanelScript::materialExplorerPanel);
    f.Add("loadSaveButton", &BuildPanelScript::loadSaveButton);
    f.AddMethod("OnClickLoadSave", &BuildPanelScript::OnClickLoadSave);
    f.AddProperty("showingSubMenu", [](const BuildPanelScript& p) { return engine::Json(p.showingSubMenu()); });
    f.AddProperty("activeBuilders", [](const BuildPanelScript& p) {
        engine::Json names = engine::Json::array();
        for (IPartBuild* b : p.currentlyActiveBuilders())
            if (auto* c = dynamic_cast<engine::Component*>(b)) names.push_back(c->Owner().Name());
        return names;
    });
    // The items each slot's preview shows (ShownBuildItems), null where a preview is hidden.
    f.AddProperty("slotPreviewItems", [](const BuildPanelScript& p) {
        engine::Json shown = engine::Json::array();
        // Only a Database::LoadSavePanel has previews to read; with another kind of save panel, or
        // none, the property is an empty array.
        if (const auto* slots = dynamic_cast<const Database::LoadSavePanel*>(p._loadSavePanel.Get()))
            for (const engine::SceneObject* preview : slots->previews())
                shown.push_back(preview && preview->ActiveSelf() ? ShownBuildItems(*preview) : engine::Json());
        return shown;
    });
}

namespace {
// Picks out the item slots in their given order; other builders, such as those that are just
// camouflage, get no strip or button.
std::vector<ItemablePartBuilder*> ItemBuilders(const std::vector<IPartBuild*>& builders) {
    std::vector<ItemablePartBuilder*> out;
    for (IPartBuild* b : builders)
        if (auto* items = dynamic_cast<ItemablePartBuilder*>(b)) out.push_back(items);
    return out;
}
bool Contains(const std::vector<IPartBuild*>& list, const IPartBuild* b) {
    return std::find(list.begin(), list.end(), b) != list.end();
}
// Turns held builders back into pointers. Destroyed ones drop out, so the result can be shorter
// than the list that went in.
std::vector<IPartBuild*> Live(const std::vector<engine::Handle<IPartBuild>>& handles) {
    std::vector<IPartBuild*> out;
    for (const auto& h : handles)
        if (IPartBuild* b = h.Get()) out.push_back(b);
    return out;
}
std::vector<engine::Handle<IPartBuild>> Held(const std::vector<IPartBuild*>& builders) {
    return std::vector<engine::Handle<IPartBuild>>(builders.begin(), builders.end());
}
} // namespace

std::vector<IPartBuild*> BuildPanelScript::currentlyActiveBuilders() const { return Live(currentlyActiveBuilders_); }

// The two kinds of save panel each bring their own OnExit, so the panel and its event are returned
// as a pair that callers can use alike. A null component or one of another type gives an empty
// pair, which callers have to test for. The pointers lead into the component, so look them up
// again instead of keeping them.
BuildPanelScript::SavePanel BuildPanelScript::SavePanelOf(engine::Component* c) {
    if (auto* slots = dynamic_cast<Database::LoadSavePanel*>(c)) return {slots, &slots->OnExit};
    if (auto* other = dynamic_cast<ILoadSavePanel*>(c)) return {other, &other->OnExit};
    return {};
}

void BuildPanelScript::OnDestroyed() {
    // The host is given this panel as a raw pointer, so both registrations have to go before the
    // panel does.
    if (BuildModeHost* host = BuildModeHost::Current()) {
        host->RemoveFromBottomFillers(this);
        host->RemoveFromResolveBeforeExit(this);
    }
    // Takes the handlers off the open strip and makes the load and save button usable again.
    SetCurrentlyActiveScrollPanel(nullptr);
}

// ---------------------------------------------------------------- set-up

void BuildPanelScript::Init(IGunBuilder* builder) {
    // A call during the set-up or after it is ignored, so the strips and buttons are made once.
    if (inilized_ || setUp_.IsRunning()) return;
    // The object is active for the length of the set-up; SetUp switches it off again as its last
    // step.
    Owner().SetActive(true);
    setUp_ = StartRoutine(SetUp(builder));
}

engine::Task BuildPanelScript::SetUp(IGunBuilder* builder) {
    _builder.Reset(builder);
    // A null builder gives an empty list, so neither loop below runs and the lookup of button
    // details is not reached.
    const std::vector<ItemablePartBuilder*> builders = ItemBuilders(builder ? builder->partBuilders() : std::vector<IPartBuild*>{});
    engine::SceneObject* container = buildPartScrollPanelContainer.Get() ? &buildPartScrollPanelContainer->Owner() : &Owner();
    for (ItemablePartBuilder* partBuilder : builders) {
        engine::Handle<ItemablePartBuilder> kept(partBuilder);
        engine::SceneObject* go = engine::Instantiate(buildPartScrollPanelPrefab, container);
        auto* strip = go ? go->GetComponent<BuildPartScrollPanel>() : nullptr;
        if (!strip) {
            engine::Log::Error(Path() + ": BuildPanelScript: buildPartScrollPanelPrefab makes no BuildPartScrollPanel");
            // The slots share one prefab, so the next one would fail in the same way. The buttons
            // are still made, and a slot without a strip is handled by StripOf returning null.
            break;
        }
        auto& rect = engine::RectTransform::Of(*go);
        const glm::vec3 p = rect.AnchoredPosition3D();
        rect.SetAnchoredPosition3D({p.x, p.y, 0.0f});
        go->GetTransform().SetLocalScale(glm::vec3(1.0f));
        rect.SetOffsetMin({0, 0});
        rect.SetOffsetMax({0, 0});
        go->SetName("Strip_" + partBuilder->Owner().Name()); // one strip per builder, found by its name
        strip->SetBuildPart(partBuilder);
        engine::Handle<BuildPartScrollPanel> stripHandle(strip);
        // One strip is made per frame, so eight slots take at least eight frames. The strip or its
        // builder can be destroyed during the wait, which is why both are looked up again through
        // handles and a lost pair is skipped.
        co_await engine::NextFrame();
        if (!stripHandle.Get() || !kept.Get()) continue;
        strip->Init();
        partBuilderVsScrollDict[partBuilder] = stripHandle;
    }
    engine::SceneObject* buttons = buttonContentPanel.Get() ? &buttonContentPanel->Owner() : &Owner();
    for (ItemablePartBuilder* partBuilder : builders) {
        const IPartBuilderUIDetails& details = builder->GetUIDetailsForPartBuilder(partBuilder);
        engine::SceneObject* button = details.buttonPrefab().Empty() ? nullptr
                                                                     : engine::Instantiate(details.buttonPrefab(), buttons);
        if (!button) {
            engine::Log::Error(Path() + ": BuildPanelScript: no button for the part builder " + partBuilder->Path() +
                               " (give it an entry in the gun builder's _buttonAndPartBuilders)");
            // The slot keeps its strip but has no button to open it; ButtonOf then returns null,
            // which SetBuilders allows for.
            continue;
        }
        auto& rect = engine::RectTransform::Of(*button);
        const glm::vec3 p = rect.AnchoredPosition3D();
        rect.SetAnchoredPosition3D({p.x, p.y, 0.0f});
        button->GetTransform().SetLocalScale(glm::vec3(1.0f));
        if (auto* b = button->GetComponent<engine::Button>()) {
            // The handler outlives this routine, so it holds handles and does nothing once the
            // panel or the slot is gone.
            engine::Handle<BuildPanelScript> self(this);
            engine::Handle<ItemablePartBuilder> target(partBuilder);
            b->OnClick.Add([self, target] {
                if (BuildPanelScript* panel = self.Get())
                    if (ItemablePartBuilder* pb = target.Get()) panel->OnRequestToPartBuild(pb);
            });
        }
        // Buttons start hidden; SetBuilders shows them when their slot is among the builders on
        // offer.
        button->SetActive(false);
        if (auto* follower = button->GetComponent<IFollower>()) follower->SetTargetTransform(details.targetTransform());
        buildersUiDetailsList.push_back({partBuilder, button});
    }
    // Waits until the strips have finished their own initialisation. A destroyed strip is not
    // waited for, and with no strips the loop ends on its first pass.
    for (;;) {
        bool all = true;
        for (auto& [b, strip] : partBuilderVsScrollDict)
            if (strip.Get() && !strip->Initialized()) all = false;
        if (all) break;
        co_await engine::NextFrame();
    }
    // Listeners run while the panel is still active and inilized_ is still false. A listener that
    // calls Show from here is turned away, because Show returns at once while the object is
    // active.
    OnInilized.Raise();
    inilized_ = true;
    Owner().SetActive(false);
}

BuildPartScrollPanel* BuildPanelScript::StripOf(const IPartBuild* builder) const {
    auto it = partBuilderVsScrollDict.find(builder);
    return it == partBuilderVsScrollDict.end() ? nullptr : it->second.Get();
}

engine::SceneObject* BuildPanelScript::ButtonOf(const IPartBuild* builder) const {
    for (const auto& entry : buildersUiDetailsList)
        if (entry.partBuilder.Get() == builder) return entry.button.Get();
    return nullptr;
}

std::vector<BuildPartScrollPanel*> BuildPanelScript::buildPartScrollPanels() const {
    std::vector<BuildPartScrollPanel*> out;
    for (const auto& [b, strip] : partBuilderVsScrollDict)
        if (strip.Get()) out.push_back(strip.Get());
    return out;
}

// ---------------------------------------------------------------- the open strip and the shown builders

void BuildPanelScript::SetCurrentlyActiveScrollPanel(BuildPartScrollPanel* panel) {
    // Moves the panel's handlers from the old strip to the new one; showing and hiding the strips
    // is left to the callers. There is one pair of tokens, so the old handlers must come off
    // before the new ones overwrite them.
    BuildPartScrollPanel* current = _currentlyActiveScrollPanel.Get();
    if (panel == current) return;
    // Raised when a strip opens from none or the last one closes, not on a switch: none to A
    // raises true, A to B nothing, B to none false. It comes before the stored strip changes, so
    // listeners should go by the value they are handed.
    if (!current || !panel) OnSubMenuStateChanged.Raise(this, panel != nullptr);
    if (current) {
        current->OnSelectionChanged.Remove(selectionToken_);
        current->OnEquipped.Remove(equipToken_);
    }
    _currentlyActiveScrollPanel.Reset(panel);
    if (panel) {
        engine::Handle<BuildPanelScript> self(this);
        auto handler = [self](std::shared_ptr<IBuildItem> item) {
            if (BuildPanelScript* p = self.Get()) p->OnEquip(std::move(item));
        };
        selectionToken_ = panel->OnSelectionChanged.Add(handler);
        equipToken_ = panel->OnEquipped.Add(handler);
    }
    // Loading and saving from the button is blocked while a strip is open.
    if (engine::Button* save = loadSaveButton.Get()) save->SetInteractable(panel == nullptr);
}

// Adds builders to the shown set or takes them out, and brings the buttons and the material
// explorer in line. It works on a copy that is stored at the end. Builders already in the wanted
// state are not added or removed twice, and those that are neither item slots nor camouflage
// builders are ignored.
void BuildPanelScript::SetBuilders(const std::vector<IPartBuild*>& builders, bool active) {
    std::vector<IPartBuild*> copy = currentlyActiveBuilders();
    auto addOrRemove = [&](IPartBuild* b) {
        const bool present = Contains(copy, b);
        if (active && !present) copy.push_back(b);
        if (!active && present) copy.erase(std::find(copy.begin(), copy.end(), b));
    };
    for (IPartBuild* b : builders)
        if (dynamic_cast<ItemablePartBuilder*>(b)) {
            if (engine::SceneObject* button = ButtonOf(b)) button->SetActive(active);
            addOrRemove(b);
        }
    // A second pass, so camouflage builders added by a call stand behind the item slots added by
    // it.
    for (IPartBuild* b : builders)
        if (dynamic_cast<MaterialBuilder*>(b)) addOrRemove(b);
    MaterialExplorer::MaterialExplorerPanel* explorer = materialExplorerPanel.Get();
    // The explorer edits one camouflage builder, the earliest in the list. Taking M1 out of M1, M2
    // hands it to M2, and it hides when a removal leaves none.
    MaterialBuilder* first = nullptr;
    for (IPartBuild* b : copy)
        if ((first = dynamic_cast<MaterialBuilder*>(b))) break;
    if (explorer) {
        if (first) {
            explorer->SetMaterialBuilder(first);
            if (!explorer->Showing()) explorer->Show(true, nullptr);
        } else if (explorer->Showing() && !active) {
            explorer->Hide(true, nullptr);
        }
    }
    currentlyActiveBuilders_ = Held(copy);
}

// Handles both strip events. Extras are offered when the slot's committed item is also the one on
// show; during a preview, or for an item without usable extras, the shown builders are closed
// instead.
void BuildPanelScript::OnEquip(std::shared_ptr<IBuildItem> item) {
    BuildPartScrollPanel* strip = _currentlyActiveScrollPanel.Get();
    if (strip && item && strip->BuildPart() && strip->BuildPart()->Selected() == strip->BuildPart()->CurrentlyActive() &&
        item->HasExtra()) {
        std::vector<IPartBuild*> extras;
        for (IExtraPart* e : item->Extras())
            if (auto* b = dynamic_cast<IPartBuild*>(e)) extras.push_back(b);
        // HasExtra can be true with no builder among the extras, so the list itself is tested.
        if (!extras.empty()) {
            std::vector<IPartBuild*> others;
            // Builders that are also extras stay open. With X and E1 shown and extras E1 and E2, X
            // is closed, E1 is left alone and E2 is added.
            for (IPartBuild* b : currentlyActiveBuilders())
                if (!Contains(extras, b)) others.push_back(b);
            SetBuilders(others, false);
            SetBuilders(extras, true);
            return;
        }
    }
    if (!currentlyActiveBuilders_.empty()) SetBuilders(currentlyActiveBuilders(), false);
}

// ---------------------------------------------------------------- showing and leaving

bool BuildPanelScript::Showing() const { return Owner().ActiveSelf(); }
void BuildPanelScript::SetShowing(bool showing) { Owner().SetActive(showing); }

void BuildPanelScript::Show(bool, std::function<void()> onFinished) {
    // Returns without calling onFinished when the panel is already showing; Hide does the same
    // when it is already hidden.
    if (Showing()) return;
    if (IGunBuilder* b = _builder.Get()) {
        const auto initial = b->initialBuilders();
        if (!initial.empty()) SetBuilders(initial, true);
    }
    SetShowing(true);
    if (BuildModeHost* host = BuildModeHost::Current()) {
        host->AddToResolveBeforeExit(this);
        host->AddToBottomFillers(this);
    }
    if (onFinished) onFinished();
}

void BuildPanelScript::Hide(bool animate, std::function<void()> onFinished) {
    if (!Showing()) return;
    BuildModeHost* host = BuildModeHost::Current();
    if (host) host->RemoveFromBottomFillers(this);
    IGunBuilder* b = _builder.Get();
    if (b && b->dirty()) {
        engine::Handle<BuildPanelScript> self(this);
        // The panel stays up while the question is open, and Hide runs again from the start after
        // the answer. That second pass gets beyond the dirty test once the build has been saved or
        // reverted.
        Resolve([self, animate, onFinished] {
            if (BuildPanelScript* p = self.Get()) p->Hide(animate, onFinished);
        });
        return;
    }
    if (!currentlyActiveBuilders_.empty()) SetBuilders(currentlyActiveBuilders(), false);
    if (host) host->RemoveFromResolveBeforeExit(this);
    BuildPartScrollPanel* strip = _currentlyActiveScrollPanel.Get();
    if (strip && strip->Showing()) {
        engine::Handle<BuildPanelScript> self(this);
        // The panel goes away after its strip has finished hiding, so the rest of the work waits
        // in the strip's callback.
        strip->Hide(true, [self, onFinished] {
            if (BuildPanelScript* p = self.Get()) p->FinishHide(onFinished);
        });
        return;
    }
    FinishHide(std::move(onFinished));
}

void BuildPanelScript::FinishHide(std::function<void()> onFinished) {
    SetCurrentlyActiveScrollPanel(nullptr);
    SetShowing(false);
    // Called last, when Showing is already false, so that a caller can show the panel again from
    // here; Show would ignore the request any earlier.
    if (onFinished) onFinished();
}

// Lets the caller go on at once when the build is clean, otherwise asks first. A no reverts the
// build and goes on; a yes opens the save panel and goes on when the player leaves it.
void BuildPanelScript::Resolve(std::function<void()> onComplete) {
    IGunBuilder* b = _builder.Get();
    if (!b || !b->dirty()) {
        if (onComplete) onComplete();
        return;
    }
    BuildModeHost* host = BuildModeHost::Current();
    ConfirmationPopUp* popUp = host ? host->confirmationPopUp() : nullptr;
    if (!popUp) {
        engine::Log::Warning(Path() + ": BuildPanelScript: no confirmation pop-up to ask about the changed build");
        // Without a pop-up onComplete is not called, so the changed build is not left and its
        // changes are kept. The same holds below when there is no save panel.
        return;
    }
    engine::Handle<BuildPanelScript> self(this);
    PopUpDetails details;
    details.message = SAVE_QUESTION;
    details.topHeader = SAVE_HEADER;
    details.OnResult = [self, onComplete](bool yes) {
        BuildPanelScript* p = self.Get();
        if (!p) return;
        if (yes) {
            const SavePanel save = p->savePanel();
            if (!save.panel) {
                engine::Log::Warning(p->Path() + ": BuildPanelScript: no save panel to open");
                return;
            }
            // One answer: the handler takes itself off once the player leaves the save panel.
            auto token = std::make_shared<engine::EventToken>();
            // The handler removes itself by a token that exists only after Add has returned, hence
            // the shared one that is filled in afterwards. The holder lets it look the save panel
            // up again at exit time.
            const engine::Handle<engine::Component> holder = p->_loadSavePanel;
            *token = save.onExit->Add([token, holder, onComplete] {
                // Without this removal, a later visit to the save panel through OnClickLoadSave
                // would call the old onComplete again.
                if (engine::Event<>* exit = SavePanelOf(holder.Get()).onExit) exit->Remove(*token);
                if (onComplete) onComplete();
            });
            save.panel->SetActive(true);
            return;
        }
        if (IGunBuilder* gb = p->_builder.Get()) gb->Revert();
        if (onComplete) onComplete();
    };
    popUp->SetTile(std::move(details));
    popUp->SetActive(true);
}

void BuildPanelScript::OnClickLoadSave() {
    if (IActivable* save = savePanel().panel) save->SetActive(true);
}

// CLEARED means that a strip is chosen but hidden, so Fill can bring it back; NONE means there is
// nothing to fill. Clear keeps the chosen strip for that reason.
BottomFillerState BuildPanelScript::bottomFillerState() const {
    BuildPartScrollPanel* strip = _currentlyActiveScrollPanel.Get();
    if (!strip) return BottomFillerState::NONE;
    return strip->Showing() ? BottomFillerState::FILLED : BottomFillerState::CLEARED;
}

void BuildPanelScript::Fill() {
    if (BuildPartScrollPanel* strip = _currentlyActiveScrollPanel.Get(); strip && !strip->Showing())
        strip->Show(true, nullptr);
}

void BuildPanelScript::Clear() {
    if (BuildPartScrollPanel* strip = _currentlyActiveScrollPanel.Get(); strip && strip->Showing())
        strip->Hide(true, nullptr);
}

// ---------------------------------------------------------------- navigation

void BuildPanelScript::OnRequestToPartBuild(ItemablePartBuilder* partBuilder) {
    // The shown builders and the open strip are noted first, because the steps below change both
    // and the undo step needs them as they were.
    const std::vector<IPartBuild*> before = currentlyActiveBuilders();
    engine::Handle<BuildPartScrollPanel> beforeStrip = _currentlyActiveScrollPanel;
    if (BuildPartScrollPanel* open = _currentlyActiveScrollPanel.Get()) open->Hide(true, nullptr);
    BuildPartScrollPanel* strip = StripOf(partBuilder);
    engine::Handle<BuildPartScrollPanel> stripHandle(strip);
    if (strip) {
        SetCurrentlyActiveScrollPanel(strip);
        strip->Show(true, nullptr);
        SetBuilders(before, false);
        // The item already equipped gets its extras offered on opening, without a new selection:
        // selection 2 with current 2 calls OnEquip, selection 2 with current 3 does not.
        if (strip->selectionIndex() == std::optional<int>(strip->currentIndex())) OnEquip(strip->currentActiveItem());
    }
    BuildModeHost* host = BuildModeHost::Current();
    if (!host) return;
    engine::Handle<BuildPanelScript> self(this);
    // The undo step may run much later, so it holds the panel, the strips and the earlier builders
    // by handle. Destroyed builders are simply not brought back.
    host->AddToBackStack(std::make_shared<UndoCommand>(UndoCommand::ActionWithCallback(
        [self, held = Held(before), beforeStrip, stripHandle](std::function<void()> completed) {
            BuildPanelScript* p = self.Get();
            BuildPartScrollPanel* opened = stripHandle.Get();
            if (!p || !opened) {
                // Completion is reported even when there is nothing left to undo, so that
                // OnFinished of the command is still raised.
                if (completed) completed();
                return;
            }
            const std::vector<IPartBuild*> before = Live(held);
            std::vector<IPartBuild*> added;
            // What is closed is worked out when the step runs, not when it was pushed, since
            // equipping items in between changes the extras on show. With A and B before and B and
            // E now, E is closed and A comes back.
            for (IPartBuild* b : p->currentlyActiveBuilders())
                if (!Contains(before, b)) added.push_back(b);
            p->SetBuilders(added, false);
            opened->Hide(true, nullptr);
            p->SetBuilders(before, true);
            BuildPartScrollPanel* previous = beforeStrip.Get();
            p->SetCurrentlyActiveScrollPanel(previous);
            // The undone step was opened from the panel with no strip, so there is no earlier
            // strip to show or wait for.
            if (!previous) {
                if (completed) completed();
                return;
            }
            previous->Show(true, [self, beforeStrip, completed] {
                BuildPanelScript* panel = self.Get();
                BuildPartScrollPanel* s = beforeStrip.Get();
                // Once the earlier strip is back, its equipped item replaces the restored builders
                // with its own extras, just as on opening.
                if (panel && s && s->selectionIndex() == std::optional<int>(s->currentIndex()))
                    panel->OnEquip(s->currentActiveItem());
                if (completed) completed();
            });
        })));
}

// ---------------------------------------------------------------- BuildButtonFollower

void BuildButtonFollower::DeclareFields(engine::FieldSet<BuildButtonFollower>& f) {
    f.Add("targetTransform", &BuildButtonFollower::target_);
}

void BuildButtonFollower::OnCreated() {
    auto& rect = engine::RectTransform::Of(Owner());
    // Both anchors sit at the lower left corner, so the anchored position counts from there;
    // OnLateFrame relies on this.
    rect.SetAnchorMin({0, 0});
    rect.SetAnchorMax({0, 0});
}

void BuildButtonFollower::OnLateFrame() {
    engine::Transform* target = target_.Get();
    engine::Camera* camera = engine::Camera::Main();
    // With no target, camera or canvas, the button keeps its last position.
    if (!target || !camera) return;
    auto& rect = engine::RectTransform::Of(Owner());
    engine::Canvas* canvas = rect.FindCanvas();
    if (!canvas) return;
    engine::Canvas& root = canvas->RootCanvas();
    // Viewport coordinates run from 0 to 1 across the view and are scaled by the root canvas, as a
    // nested canvas may be smaller than the screen. On a canvas of 1920 by 1080, (0.25, 0.5)
    // becomes (480, 540). Nothing is clamped, so a part outside the view takes its button past the
    // edge.
    const glm::vec3 viewport = camera->WorldToViewportPoint(target->Position());
    const glm::vec2 size = engine::RectTransform::Of(root.Owner()).Size();
    rect.SetAnchoredPosition({viewport.x * size.x, viewport.y * size.y});
}
