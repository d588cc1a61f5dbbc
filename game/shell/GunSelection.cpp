/*
 * Runs the gun selection: a row of models that slides past a fixed centre, and the panel that
 * describes the gun in the middle. GunSelectionController builds the row once the resources are
 * ready, then moves it by drag, arrow key or button and raises OnSelectedPositionChanged when
 * another gun becomes current. GunSelectionPanel listens to that event, reloads the gun's details
 * and shows either the price and buy button or the play button. Positions are indices shared by
 * gunsDetails, gunsTransformList and standIns, so the three lists must stay the same length and
 * order.
 */
#include "game/shell/GunSelection.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/DataLibrary.h"
#include "engine/data/Instantiate.h"
#include "engine/input/Input.h"
#include "engine/input/UiPointerQuery.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/foundation/IComponentBase.h"
#include "game/foundation/LateCall.h"
#include "game/foundation/TransformCoroutine.h"
#include "game/shell/AdsManager.h"
#include "game/shell/GameManager.h"
#include "game/shell/PrefManagerSim.h"
#include "game/shell/ResourceManager.h"
#include "game/shell/SceneLoader.h"
#include "game/shell/SharedUIManager.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <set>
#include <stdexcept>

namespace {
bool ResourcesReady() {
    ResourceManager* resources = ResourceManager::Instance();
    return resources && resources->Initialized();
}
} // namespace

void GunSelectionController::DeclareFields(engine::FieldSet<GunSelectionController>& f) {
    f.Add("contentTransform", &GunSelectionController::contentTransform);
    f.Add("extraZoomFactor", &GunSelectionController::extraZoomFactor);
    f.Add("setPositionLerpFactor", &GunSelectionController::setPositionLerpFactor);
    f.Add("_standInPrefab", &GunSelectionController::_standInPrefab);
    f.AddMethod("MoveToNextPosition", &GunSelectionController::MoveToNextPosition);
    f.AddMethod("MoveToPreviousPosition", &GunSelectionController::MoveToPreviousPosition);
    f.AddMethod("GoToMainScene", &GunSelectionController::GoToMainScene);
    f.AddProperty("currentSelectedPosition",
                  [](const GunSelectionController& self) { return engine::Json(self.currentSelectedPosition_); });
    f.AddProperty("inilized", [](const GunSelectionController& self) { return engine::Json(self.inilized_); });
    f.AddProperty("totalCount", [](const GunSelectionController& self) { return engine::Json(self.totalCount()); });
}

// Build needs the catalogue, so it is deferred until ResourcesReady holds; the handle makes the
// call harmless if the controller has gone by then.
void GunSelectionController::OnCreated() {
    const engine::Handle<GunSelectionController> self(this);
    LateCall::Create(&Owner())->Call(ResourcesReady, [self] {
        if (self) self->Build();
    });
}

void GunSelectionController::OnDestroyed() { StopSnap(); }

// Spacing between neighbouring guns: the world width the camera sees at the z = 0 plane, divided
// by how far the row's forward axis points along x, plus a margin of 1. A visible width of 10 with
// the row along x gives 11; with the row turned 60 degrees from x the cosine is 0.5 and the result
// 21. A row almost at right angles to x skips the division, which would otherwise blow up.
float GunSelectionController::distance() const {
    engine::Camera* camera = engine::Camera::Main();
    if (!camera || !contentTransform) return 1.0f;
    const float depth = std::abs(camera->GetTransform().Position().z - 0.0f);
    const glm::vec3 lo = camera->ScreenToWorldPoint({0.0f, 0.0f, depth});
    const glm::vec3 hi = camera->ScreenToWorldPoint(
        {static_cast<float>(engine::Screen::Width()), static_cast<float>(engine::Screen::Height()), depth});
    const float width = std::abs(hi.x - lo.x);
    const float cosine = glm::dot(glm::vec3(1, 0, 0), glm::normalize(contentTransform->Forward()));
    return (std::abs(cosine) > 1e-4f ? width / std::abs(cosine) : width) + 1.0f;
}

bool GunSelectionController::IsStandIn(int index) const {
    return index >= 0 && index < static_cast<int>(standIns.size()) && standIns[static_cast<std::size_t>(index)];
}

// Fills the parallel lists, places the models along the row's local z and jumps to the stored gun.
// It runs once, since inilized_ blocks a second pass that would append every gun again.
void GunSelectionController::Build() {
    if (inilized_ || !contentTransform) return;
    static std::set<std::string> reported; // one line per missing template in a run
    const engine::DataLibrary* library = engine::DataLibrary::Current();
    gunsDetails = ResourceManager::gunsDetails();
    const float spacing = distance();
    for (std::size_t i = 0; i < gunsDetails.size(); ++i) {
        const auto& gun = gunsDetails[i];
        engine::TemplateRef prefab = gun.selectionPrefab();
        const bool standIn = !library || !library->HasTemplate(prefab.name);
        if (standIn) {
            // The key joins gun id and template name, so rebuilding the scene later in the same
            // run does not log the same gap again.
            if (reported.insert(gun.Id() + "/" + prefab.name).second)
                engine::Log::Warning("gun selection: gun \"" + gun.Name() + "\" has no template \"" + prefab.name +
                                     "\"; its place shows the stand-in \"" + _standInPrefab.name + "\"");
            prefab = _standInPrefab;
        }
        engine::SceneObject* model = nullptr;
        if (library && library->HasTemplate(prefab.name)) model = engine::Instantiate(prefab, &contentTransform->Owner());
        if (!model) model = &GetWorld().CreateObject("", &contentTransform->Owner());
        model->SetName(GunUtils::GetGunName(gun.Id(), PrefManagerSim::GetLoadedGunIndex(gun.Id())));
        if (auto* base = model->GetComponent<IComponentBase>()) base->Init();
        // With a spacing of 11, the guns sit at local z 0, 11, 22 and so on; TargetPosition reads
        // this value back.
        model->GetTransform().SetLocalPosition({0.0f, 0.0f, spacing * static_cast<float>(i)});
        model->GetTransform().SetLocalRotation(glm::quat(1, 0, 0, 0));
        model->AddComponent<GunTileUI>();
        gunsTransformList.emplace_back(&model->GetTransform());
        standIns.push_back(standIn);
    }
    int start = 0; // a stored gun that is no longer in the catalogue starts at the first
    const std::string selected = PrefManagerSim::GetSelectedGun();
    for (std::size_t i = 0; i < gunsDetails.size(); ++i)
        if (gunsDetails[i].Id() == selected) start = static_cast<int>(i);
    if (!gunsDetails.empty()) SetPosition(start, false, nullptr);
    // Set last because the panel waits for this flag before it reads the current position.
    inilized_ = true;
}

// Where the row must stand so that gun `index` lands on this object's position: moved back along
// its forward axis by the gun's local z. For a gun at z = 22 the row goes 22 units behind the
// centre. The index is not checked here, so callers must pass a valid one, as SetPosition does.
glm::vec3 GunSelectionController::TargetPosition(int index) const {
    const engine::Transform* gun = gunsTransformList[static_cast<std::size_t>(index)].Get();
    const float z = gun ? gun->LocalPosition().z : 0.0f;
    return GetTransform().Position() - glm::normalize(contentTransform->Forward()) * z;
}

// Moves the row and rescales the guns near the centre by their distance from it. Guns behind the
// centre along the forward axis grow and those ahead shrink: with extraZoomFactor 0.05, a gun 4
// units behind gets scale 1.2 and one 4 units ahead gets 0.8. Row movement goes through here so
// that the scales follow the position.
void GunSelectionController::MoveContentTransform(const glm::vec3& position) {
    contentTransform->SetPosition(position);
    if (extraZoomFactor <= 0.0f) return;
    const glm::vec3 forward = glm::normalize(contentTransform->Forward());
    for (const auto& handle : gunsTransformList) {
        engine::Transform* gun = handle.Get();
        if (!gun) continue;
        const glm::vec3 offset = gun->Position() - GetTransform().Position();
        const float length = glm::length(offset);
        // Guns at or beyond this distance are skipped and keep the scale they had.
        if (length * length >= MAX_CONSIDERABLE_WIDTH * MAX_CONSIDERABLE_WIDTH) continue;
        const float sign = glm::dot(offset, forward) <= 0.0f ? 1.0f : -1.0f;
        gun->SetLocalScale(glm::vec3(1.0f + sign * length * extraZoomFactor));
    }
}

// Listeners hear only real changes, which matters because a running snap calls this on each step
// past its threshold.
void GunSelectionController::SetCurrentSelectedPosition(int position) {
    if (position == currentSelectedPosition_) return;
    currentSelectedPosition_ = position;
    OnSelectedPositionChanged.Raise(position);
}

// Called before a new move, when a drag begins and on destruction, so that an old snap does not
// keep pulling the row against the new movement.
void GunSelectionController::StopSnap() {
    if (TransformCoroutine* runner = snap_.Get()) runner->StopCoroutineManually();
    snap_ = {};
    autoPositioning = false;
}

// Brings gun `target` to the centre, at once or as an animated snap. An invalid index is ignored
// and OnFinished is then not called. Without animation, the move, the selection change and
// OnFinished all happen before the method returns.
void GunSelectionController::SetPosition(int target, bool animate, std::function<void()> OnFinished) {
    if (target < 0 || target >= static_cast<int>(gunsTransformList.size()) || !contentTransform) return;
    const glm::vec3 start = contentTransform->Position(), end = TargetPosition(target);
    StopSnap();
    if (!animate) {
        MoveContentTransform(end);
        SetCurrentSelectedPosition(target);
        if (OnFinished) OnFinished();
        return;
    }
    autoPositioning = true;
    const engine::Handle<GunSelectionController> self(this);
    TransformCoroutine* runner = TransformCoroutine::Create(&Owner(), true);
    snap_ = runner;
    runner->LerpNormalized(
        [self, start, end, target](float v) {
            if (!self) return;
            // The value runs up to 1.01, so it is capped at 1 to stop the row from overshooting
            // its target.
            self->MoveContentTransform(start + (end - start) * std::min(v, 1.0f));
            // The selection switches after three quarters of the way, so the panel updates just
            // before the gun arrives. A snap stopped earlier leaves the previous gun selected.
            if (v > 0.75f) self->SetCurrentSelectedPosition(target);
        },
        [self, OnFinished] {
            if (!self) return;
            self->autoPositioning = false;
            if (OnFinished) OnFinished();
        },
        setPositionLerpFactor, 0.0f, 1.01f);
}

// Steps from the current selection and not from the target of a running snap. Going from gun 2 to
// 3, a second call before the switch at 0.75 aims at 3 again; after it, at 4.
void GunSelectionController::MoveToNextPosition() {
    if (currentSelectedPosition_ + 1 < totalCount()) SetPosition(currentSelectedPosition_ + 1, true, nullptr);
}

void GunSelectionController::MoveToPreviousPosition() {
    if (currentSelectedPosition_ > 0) SetPosition(currentSelectedPosition_ - 1, true, nullptr);
}

// Measures from the guns' actual world positions, so it also works in the middle of a drag.
// Destroyed guns are skipped, and 0 is returned if none is left.
int GunSelectionController::GetNearestPosition() const {
    int best = 0;
    float bestDistance = INFINITY;
    for (std::size_t i = 0; i < gunsTransformList.size(); ++i) {
        const engine::Transform* gun = gunsTransformList[i].Get();
        if (!gun) continue;
        const float d = glm::length(gun->Position() - GetTransform().Position());
        if (d < bestDistance) { // ties keep the lower index
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void GunSelectionController::GoToMainScene() { SceneLoader::LoadScene("Main", "Loading"); }

void GunSelectionController::OnFrame() {
    if (!inilized_ || !contentTransform || gunsTransformList.empty()) return;
    const glm::vec2 pointer = engine::Input::MousePosition();
    // A press on the UI does not start a drag, so buttons can be used without moving the row.
    // lastPosition is reset here so that the first frame of a drag moves nothing.
    if (engine::Input::GetMouseButtonDown(0) && !engine::IsPointerOverUi(0)) {
        StopSnap();
        dragging = true;
        lastPosition = pointer;
    }
    if (dragging) {
        const float pixels = static_cast<float>(std::max(1, engine::Screen::Width()));
        const glm::vec3 forward = glm::normalize(contentTransform->Forward());
        // A drag across the full screen width moves the row by two spacings. With a spacing of 11
        // on a 1920-pixel width, 960 pixels move it 11 units, exactly one gun.
        MoveContentTransform(contentTransform->Position() + forward * (pointer.x - lastPosition.x) * (2.0f * distance() / pixels));
        lastPosition = pointer;
        // Checked after the move, so the pointer's last movement counts before the nearest gun is
        // chosen and snapped to.
        if (!engine::Input::GetMouseButton(0)) {
            dragging = false;
            SetPosition(GetNearestPosition(), true, nullptr);
        }
    }
    if (engine::Input::GetKeyDown(engine::KeyCode::RightArrow)) MoveToNextPosition();
    if (engine::Input::GetKeyDown(engine::KeyCode::LeftArrow)) MoveToPreviousPosition();
}

void GunSelectionPanel::DeclareFields(engine::FieldSet<GunSelectionPanel>& f) {
    f.Add("gunSelectionController", &GunSelectionPanel::gunSelectionController);
    f.Add("gunNameTxt", &GunSelectionPanel::gunNameTxt);
    f.Add("gunTypeTxt", &GunSelectionPanel::gunTypeTxt);
    f.Add("magNumberTxt", &GunSelectionPanel::magNumberTxt);
    f.Add("cartridgeTxt", &GunSelectionPanel::cartridgeTxt);
    f.Add("_coinText", &GunSelectionPanel::_coinText);
    f.Add("_coinSetGO", &GunSelectionPanel::_coinSetGO);
    f.Add("_buyBtn", &GunSelectionPanel::_buyBtn);
    f.Add("_playBtn", &GunSelectionPanel::_playBtn);
    f.Add("previousAndNextButtons", &GunSelectionPanel::previousAndNextButtons);
    f.Add("minTimeBetweenClicks", &GunSelectionPanel::minTimeBetweenClicks);
    f.Add("_confirmationPopUp", &GunSelectionPanel::_confirmationPopUp);
    f.Add("confirmPopUpData", &GunSelectionPanel::confirmPopUpData);
    f.Add("noAds", &GunSelectionPanel::noAds);
    f.AddMethod("OnClickNextButton", &GunSelectionPanel::OnClickNextButton);
    f.AddMethod("OnClickPreviousButton", &GunSelectionPanel::OnClickPreviousButton);
    f.AddMethod("OnClickBuy", &GunSelectionPanel::OnClickBuy);
    f.AddMethod("OnClickPlayButton", &GunSelectionPanel::OnClickPlayButton);
    f.AddMethod("RefreshSelectedGun", &GunSelectionPanel::RefreshSelectedGun);
    f.AddProperty("selectedGunId", [](const GunSelectionPanel& self) {
        return engine::Json(self.selectedGunDetails ? self.selectedGunDetails->Id() : "");
    });
}

// Fills the panel for the starting gun without relying on the change event, which is not raised
// when the start position equals the current one. The condition also holds once the panel is gone,
// so the wait can end.
void GunSelectionPanel::OnCreated() {
    const engine::Handle<GunSelectionPanel> self(this);
    LateCall::Create(&Owner())->Call(
        [self] { return !self || (self->gunSelectionController && self->gunSelectionController->inilized()); },
        [self] {
            if (self && self->gunSelectionController) self->SetupForGun(self->gunSelectionController->currentSelectedPosition());
        });
}

void GunSelectionPanel::OnEnabled() {
    if (GunSelectionController* c = gunSelectionController.Get()) {
        c->OnSelectedPositionChanged.Add(this, &GunSelectionPanel::OnSelected);
        subscribed_ = true;
    }
}

// The flag pairs each removal with an earlier subscription, and the controller is fetched again
// because it may have been destroyed first.
void GunSelectionPanel::OnDisabled() {
    if (!subscribed_) return;
    if (GunSelectionController* c = gunSelectionController.Get()) c->OnSelectedPositionChanged.Remove(this, &GunSelectionPanel::OnSelected);
    subscribed_ = false;
}

void GunSelectionPanel::OnSelected(int position) { SetupForGun(position); }

void GunSelectionPanel::RefreshSelectedGun() {
    if (GunSelectionController* c = gunSelectionController.Get()) SetupForGun(c->currentSelectedPosition());
}

// Shows gun `position` and makes it the target of the buy and play buttons. The entry is fetched
// again and wrapped in a new decorator, so saved slots and the lock are read afresh; that is why
// RefreshSelectedGun can simply call this after a purchase.
void GunSelectionPanel::SetupForGun(int position) {
    GunSelectionController* c = gunSelectionController.Get();
    if (!c || position < 0 || position >= c->totalCount()) return;
    selectedPosition_ = position;
    const auto fresh = ResourceManager::GetGunForId(c->gunDetailsList()[static_cast<std::size_t>(position)].Id());
    if (!fresh) return;
    selectedGunDetails = std::make_shared<UpdatedGunDetailsDecorator>(*fresh);
    const UpdatedGunDetailsDecorator& gun = *selectedGunDetails;
    // Read once so that the price, buy and play objects agree: a locked gun shows the first two,
    // an unlocked one only the last.
    const bool locked = gun.Locked();
    if (auto* o = _coinSetGO.Get()) o->SetActive(locked);
    if (auto* o = _buyBtn.Get()) o->SetActive(locked);
    if (auto* o = _playBtn.Get()) o->SetActive(!locked);
    if (locked)
        if (auto* t = _coinText.Get()) t->SetText(std::to_string(gun.LockDetails().Coins));
    if (auto* t = gunNameTxt.Get()) t->SetText(c->IsStandIn(position) ? gun.Name() + "  (stand-in model)" : gun.Name());
    if (auto* t = gunTypeTxt.Get()) t->SetText(gun.gunType());
    if (auto* t = magNumberTxt.Get()) t->SetText(gun.magazineBulletsNumber());
    if (auto* t = cartridgeTxt.Get()) t->SetText(gun.cartridge());
    // Element 0 is the previous button and element 1 the next. Each is disabled at its end of the
    // row: with 5 guns, next goes off at position 4.
    if (previousAndNextButtons.size() >= 2) {
        if (auto* b = previousAndNextButtons[0].Get()) b->SetInteractable(position > 0);
        if (auto* b = previousAndNextButtons[1].Get()) b->SetInteractable(position < c->totalCount() - 1);
    }
}

bool GunSelectionPanel::AcceptClick() {
    const double now = GetWorld().GetTime().time;
    if (now - lastClickedTime <= minTimeBetweenClicks) return false;
    lastClickedTime = now;
    return true;
}

void GunSelectionPanel::OnClickNextButton() {
    if (AcceptClick())
        if (GunSelectionController* c = gunSelectionController.Get()) c->MoveToNextPosition();
}

void GunSelectionPanel::OnClickPreviousButton() {
    if (AcceptClick())
        if (GunSelectionController* c = gunSelectionController.Get()) c->MoveToPreviousPosition();
}

// Calling this for an unlocked gun is an error and throws, so the buy button must stay hidden for
// such guns, as SetupForGun arranges. The callback ignores the result and refreshes either way,
// because the panel takes the lock from the stored state.
void GunSelectionPanel::OnClickBuy() {
    if (!selectedGunDetails) return;
    if (!selectedGunDetails->Locked()) throw std::logic_error("The gun \"" + selectedGunDetails->Id() + "\" is not locked");
    const engine::Handle<GunSelectionPanel> self(this);
    ItemPurchaseHandler().BuyTheItem(selectedGunDetails, [self](bool) {
        if (self) self->RefreshSelectedGun();
    });
}

// Ignores a locked gun even if the button is triggered. The id is stored as the selected gun,
// which is where Build starts the row next time, and the gun's stored build index goes with it to
// the workshop.
void GunSelectionPanel::OnClickPlayButton() {
    if (!selectedGunDetails || selectedGunDetails->Locked()) return;
    const std::string id = selectedGunDetails->Id();
    PrefManagerSim::SetSelectedGun(id);
    GameManager::LoadTheBuild(id, PrefManagerSim::GetLoadedGunIndex(id));
    AnalyticManager::CustomEvent("UserSelectGun", AnalyticManager::GunIdData(id));
}
