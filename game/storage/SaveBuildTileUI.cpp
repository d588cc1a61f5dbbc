/*
 * Drives one build slot's controls from a slot record and turns clicks into changes of that
 * record. A change is first made in the input field or in `_locked`; UpdateRecord then folds both
 * into a new view model, and SetViewModel refreshes the buttons, the label and the preview from
 * it. Only after that is OnBuildSaveUpdated raised, so listeners read the finished record. Saving,
 * loading and the pop-ups go through the current IBuildSlotsHost, looked up at each use because it
 * may be absent.
 */
#include "game/storage/SaveBuildTileUI.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Fields.h"
#include "engine/services/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/shell/AdsManager.h"
#include "game/shell/ConfirmationPopUp.h"
#include "game/shell/DataManager.h"
#include "game/shell/GameManager.h"
#include "game/shell/MainSceneManager.h"
#include "game/shell/PersistentKeys.h"
#include "game/shell/ResourceManager.h"
#include "game/shell/SharedUIManager.h"
#include "game/storage/BuildGuns.h"
#include "game/storage/BuildSlotsHost.h"
#include "game/foundation/TileUIFollower.h"

namespace Database {

namespace {
const engine::Color LockedColor{0.86f, 0.2f, 0.18f, 1.0f};
const engine::Color UnlockedColor{0.3f, 0.78f, 0.36f, 1.0f};

// A missing button reads as not interactable.
bool Interactable(const engine::Handle<engine::Button>& button) { return button && button->Interactable(); }
void SetInteractable(const engine::Handle<engine::Button>& button, bool value) {
    if (engine::Button* b = button.Get()) b->SetInteractable(value);
}
// Puts an empty text in place of the name symbol, as these questions name no item.
ConfirmPopUpData::Data WithoutName(const ConfirmPopUpData::Data& texts) {
    return ConfirmPopUpData::GetModified(texts, {{ConfirmPopUpData::NAME_SYMBOL, ""}});
}
} // namespace

void SaveBuildTileUI::DeclareFields(engine::FieldSet<SaveBuildTileUI>& f) {
    f.Add("confirmPopUpData", &SaveBuildTileUI::confirmPopUpData);
    f.Add("noAds", &SaveBuildTileUI::noAds);
    f.Add("rateApp", &SaveBuildTileUI::rateApp);
    f.Add("inputField", &SaveBuildTileUI::inputField);
    f.Add("loadOrLockedBtn", &SaveBuildTileUI::loadOrLockedBtn);
    f.Add("saveBtn", &SaveBuildTileUI::saveBtn);
    f.Add("deleteBtn", &SaveBuildTileUI::deleteBtn);
    f.Add("lock_icon", &SaveBuildTileUI::lock_icon);
    f.Add("loadOrLockedText", &SaveBuildTileUI::loadOrLockedText);
    f.Add("_gunTarget", &SaveBuildTileUI::_gunTarget);
    f.Add("storeUrl", &SaveBuildTileUI::storeUrl);
    f.Add("packageName", &SaveBuildTileUI::packageName);
    f.AddMethod("OnClickLoadOrUnLockButton", &SaveBuildTileUI::OnClickLoadOrUnLockButton);
    f.AddMethod("Save", &SaveBuildTileUI::Save);
    f.AddMethod("Delete", &SaveBuildTileUI::Delete);
    f.AddMethod("OnInputFieldTxtChanged", &SaveBuildTileUI::OnInputFieldTxtChanged);
    f.AddProperty("slotIndex", [](const SaveBuildTileUI& t) { return engine::Json(t._viewModel.gunBuild.index); });
    f.AddProperty("slotName", [](const SaveBuildTileUI& t) { return engine::Json(t._viewModel.gunBuild.name); });
    f.AddProperty("locked", [](const SaveBuildTileUI& t) { return engine::Json(t._locked); });
    f.AddProperty("previewShown", [](const SaveBuildTileUI& t) { return engine::Json(t.PreviewShown()); });
    f.AddProperty("loadInteractable", [](const SaveBuildTileUI& t) { return engine::Json(Interactable(t.loadOrLockedBtn)); });
    f.AddProperty("saveInteractable", [](const SaveBuildTileUI& t) { return engine::Json(Interactable(t.saveBtn)); });
    f.AddProperty("deleteInteractable", [](const SaveBuildTileUI& t) { return engine::Json(Interactable(t.deleteBtn)); });
    // Reads the same label that SetLocked writes, inactive children included; empty when the
    // button or its text is missing.
    f.AddProperty("buttonText", [](const SaveBuildTileUI& t) {
        const engine::Button* b = t.loadOrLockedBtn.Get();
        const engine::Text* text = b ? b->Owner().GetComponentInChildren<engine::Text>(true) : nullptr;
        return engine::Json(text ? text->GetText() : std::string());
    });
}

// Works once: a later call is ignored together with its view model. Until then OnEnabled leaves
// the preview alone, because there is no record to judge by.
void SaveBuildTileUI::Init(ViewModel viewModel) {
    if (inilized_) return;
    if (engine::InputField* field = inputField.Get()) field->OnValueChanged.Add(this, &SaveBuildTileUI::OnInputText);
    SetViewModel(std::move(viewModel));
    inilized_ = true;
}

// Without an input field the recorded name stands in, so UpdateRecord keeps it.
std::string SaveBuildTileUI::InputText() const {
    const engine::InputField* field = inputField.Get();
    return field ? field->GetText() : _viewModel.gunBuild.name;
}

// The result is a copy; the tile's own record changes only when it is handed to SetViewModel.
SaveBuildTileUI::ViewModel SaveBuildTileUI::modifiedViewModel() const {
    ViewModel vm = _viewModel;
    vm.gunBuild.name = InputText();
    vm.gunBuild.locked = _locked;
    return vm;
}

bool SaveBuildTileUI::PreviewShown() const {
    const TileUIFollower* follower = _viewModel.tileUIFollower.Get();
    return follower && follower->active();
}

void SaveBuildTileUI::SetViewModel(ViewModel viewModel) {
    _viewModel = std::move(viewModel);
    const GunBuild& record = _viewModel.gunBuild;
    // The button stays usable on a locked slot, where it unlocks. For an unlocked slot it needs a
    // name: locked with "" is on, unlocked with "" is off, unlocked with "Night" is on.
    SetInteractable(loadOrLockedBtn, record.locked || !record.name.empty());
    // Must come before SetLocked, which reads the field to decide on the save button. Setting the
    // text without notifying keeps this from counting as typing.
    if (engine::InputField* field = inputField.Get()) field->SetTextWithoutNotify(record.name);
    SetLocked(record.locked);
    ShowPreview(!record.locked && !record.name.empty());
}

// Changes `_locked` and the controls but not the record; UpdateRecord carries the new value over.
void SaveBuildTileUI::SetLocked(bool locked) {
    _locked = locked;
    if (engine::InputField* field = inputField.Get()) field->SetInteractable(!locked);
    if (engine::Button* button = loadOrLockedBtn.Get())
        if (auto* text = button->Owner().GetComponentInChildren<engine::Text>(true)) text->SetText(locked ? "UnLock" : "Load");
    if (engine::Text* text = loadOrLockedText.Get()) text->SetColor(locked ? LockedColor : UnlockedColor);
    if (engine::SceneObject* icon = lock_icon.Get()) icon->SetActive(locked);
    // Saving looks at the typed text, deleting at the recorded name. In an unlocked slot recorded
    // as "" where "Night" is typed, save is on and delete stays off until the save has updated the
    // record.
    SetInteractable(saveBtn, !locked && !InputText().empty());
    SetInteractable(deleteBtn, !locked && !_viewModel.gunBuild.name.empty());
}

void SaveBuildTileUI::ShowPreview(bool shown) {
    if (TileUIFollower* follower = _viewModel.tileUIFollower.Get()) follower->SetActive(shown);
}

// Decides by the record, not the typed text, so a name that was typed but never saved brings up no
// preview.
void SaveBuildTileUI::OnEnabled() {
    if (inilized_) ShowPreview(!_viewModel.gunBuild.locked && !_viewModel.gunBuild.name.empty());
}

// The preview is not switched along with the tile, so it has to be put away here.
void SaveBuildTileUI::OnDisabled() {
    if (PreviewShown()) ShowPreview(false);
}

void SaveBuildTileUI::OnInputFieldTxtChanged() { SetInteractable(saveBtn, !InputText().empty() && !_locked); }

void SaveBuildTileUI::UpdateRecord() { SetViewModel(modifiedViewModel()); }

void SaveBuildTileUI::Save() {
    if (_locked || InputText().empty()) return; // the save button is not interactable then
    IBuildSlotsHost* host = IBuildSlotsHost::Current();
    engine::SceneObject* gun = host ? host->gun() : nullptr;
    // Checked before UpdateRecord, so a failed save leaves the recorded name as it was.
    if (!gun) {
        engine::Log::Warning("build slots: slot " + std::to_string(_viewModel.gunBuild.index) +
                             ": there is no workshop gun to save; nothing was stored");
        return;
    }
    UpdateRecord();
    // The object's name is the key its build is stored under, so the rename must come before
    // SaveBuildGun or the build would land in another slot. The index comes from the record, which
    // UpdateRecord leaves unchanged.
    gun->SetName(GunUtils::GetGunName(_viewModel.gunBuild.gunId, _viewModel.gunBuild.index));
    SaveBuildGun(*gun);
    OnBuildSaveUpdated.Raise(*this);
    if (!PreviewShown()) ShowPreview(true);
    if (TileUIFollower* follower = _viewModel.tileUIFollower.Get()) follower->Refresh();
    // The presence of the key counts, not its value.
    if (!DataManager::HasKey(PersistentKeys::DontShowAgain)) AskToRate();
}

void SaveBuildTileUI::Delete() {
    if (_locked) return; // the delete button is not interactable then
    // UpdateRecord takes the name from the field, so emptying the field is what clears the record;
    // the load and delete buttons and the preview then go off with it.
    if (engine::InputField* field = inputField.Get()) field->SetTextWithoutNotify("");
    UpdateRecord();
    OnBuildSaveUpdated.Raise(*this);
}

void SaveBuildTileUI::OnClickLoadOrUnLockButton() {
    if (_locked)
        Unlock();
    else
        Load();
}

void SaveBuildTileUI::Load() {
    if (_viewModel.gunBuild.name.empty()) return; // an unnamed slot has nothing to load
    IBuildSlotsHost* host = IBuildSlotsHost::Current();
    if (!host) {
        engine::Log::Warning("build slots: slot " + std::to_string(_viewModel.gunBuild.index) + ": no workshop to load into");
        return;
    }
    // Copied before the host call, so the event reports the gun of the clicked slot even if
    // loading changes this tile.
    const std::string gunId = _viewModel.gunBuild.gunId;
    host->LoadTheBuild(_viewModel.gunBuild.index);
    AnalyticManager::CustomEvent("LoadBuildBtnClick", AnalyticManager::GunIdData(gunId));
}

// The workshop's own pop-up comes before the shared one. The result may be null, so callers check
// it.
ConfirmationPopUp* SaveBuildTileUI::PopUp() {
    if (IBuildSlotsHost* host = IBuildSlotsHost::Current())
        if (ConfirmationPopUp* own = host->confirmationPopUp()) return own;
    SharedUIManager* shared = SharedUIManager::Instance();
    return shared ? shared->ConfirmantionPopUp() : nullptr;
}

void SaveBuildTileUI::Unlock() {
    ConfirmationPopUp* popUp = PopUp();
    if (!popUp) {
        engine::Log::Warning("build slots: no pop-up to offer the unlock video in; the slot stays locked");
        return;
    }
    // The answers arrive later, when the tile may be gone; the handle then tests false and the
    // callback does nothing.
    const engine::Handle<SaveBuildTileUI> self(this);
    // Asked first, so the player is not offered a video that cannot be shown.
    if (!AdsManager::IsVideoAvaliable(VideoType::Full)) {
        const ConfirmPopUpData::Data texts = noAds ? noAds->data : ConfirmPopUpData::Data{"No video", "", "OK", ""};
        popUp->Show(WithoutName(texts), [](bool) {}, true);
        return;
    }
    std::shared_ptr<ConfirmPopUpData> offer = confirmPopUpData ? confirmPopUpData : ResourceManager::defaultConfirmPopup();
    const ConfirmPopUpData::Data texts = offer ? offer->data : ConfirmPopUpData::Data{"Unlock", "", "Yes", "No"};
    popUp->Show(WithoutName(texts), [self](bool yes) {
        if (!yes || !self) return;
        AdsManager::ShowVideoAds(VideoType::Full, [self](bool finished) {
            if (!finished || !self) return; // a failed video leaves the slot locked; a skipped one reports nothing
            // modifiedViewModel copies `_locked`, so unlocking must come before UpdateRecord; the
            // other way round the record would be raised, and stored, as still locked.
            self->SetLocked(false);
            self->UpdateRecord();
            OnBuildSaveUpdated.Raise(*self.Get());
        });
    });
}

std::string SaveBuildTileUI::RateLink() const { return storeUrl + "details?id=" + EncodeQueryValue(packageName); }

void SaveBuildTileUI::AskToRate() {
    // 1 means the question has already been shown.
    if (DataManager::GetInt(PersistentKeys::CanShow.name, PersistentKeys::CanShow.defaultValue) == 1) return;
    ConfirmationPopUp* popUp = PopUp();
    // Returning here leaves the mark unset, so a missing pop-up or text does not use up the one
    // question.
    if (!popUp || !rateApp) return;
    // The callback holds the link by value and does not need the tile to be alive.
    const std::string link = RateLink();
    popUp->Show(WithoutName(rateApp->data), [link](bool yes) {
        if (!yes) return;
        engine::Services::Platform().OpenUrl(link);
        DataManager::SetInt(PersistentKeys::DontShowAgain, 1);
    });
    // Set whatever the answer is, whereas DontShowAgain is stored only on a yes.
    DataManager::SetInt(PersistentKeys::CanShow.name, 1);
}

} // namespace Database
