// SaveBuildTileUI: one build slot in the build slots panel: the slot's name field, a preview of
// the build stored in it (carried by a TileUIFollower over `_gunTarget`), and buttons to
// load the slot into the workshop ("Load"), or unlock a locked slot by a rewarded video
// ("UnLock"), to save the workshop gun into the slot and to delete the slot's name.
//
// A locked slot cannot be named, saved or deleted; an unnamed slot cannot be loaded and shows no
// preview. Deleting clears only the name: the stored build stays until the slot is saved again.
// A changed slot record is raised through OnBuildSaveUpdated; the panel stores the slot list.
// After the first save the player is asked once to rate the game (at most once, "canShow");
// accepting opens the store page (`storeUrl` + "details?id=" + the encoded `packageName`) and
// stores "dontShowAgain".
//
// Designer fields: "confirmPopUpData" (video offer; the resource manager's default when unset),
// "noAds", "rateApp" (pop-up texts), "inputField" (InputField), "loadOrLockedBtn", "saveBtn",
// "deleteBtn" (Button), "lock_icon" (object), "loadOrLockedText" (Text), "_gunTarget" (object),
// "storeUrl", "packageName". Bind the buttons to OnClickLoadOrUnLockButton, Save and Delete.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/foundation/IInitializable.h"
#include "game/shell/GunBuild.h"

#include <memory>
#include <string>

class ConfirmPopUpData;
class ConfirmationPopUp;
class TileUIFollower;

namespace engine {
class Button;
class InputField;
class Text;
template <typename T>
class FieldSet;
} // namespace engine

namespace Database {

class SaveBuildTileUI : public engine::Component {
public:
    struct ViewModel {
        GunBuild gunBuild;
        engine::Handle<TileUIFollower> tileUIFollower;
    };

    static void DeclareFields(engine::FieldSet<SaveBuildTileUI>& f);

    // A tile's slot record changed and must be stored.
    inline static engine::Event<SaveBuildTileUI&> OnBuildSaveUpdated;

    bool inilized() const { return inilized_; }
    void Init(ViewModel viewModel);

    const ViewModel& viewModel() const { return _viewModel; }
    // The view model with the name from the input field and the lock as shown.
    ViewModel modifiedViewModel() const;
    bool locked() const { return _locked; }
    engine::SceneObject* gunTarget() const { return _gunTarget.Get(); }
    bool PreviewShown() const;

    void OnClickLoadOrUnLockButton();
    void Save();
    void Delete();
    void OnInputFieldTxtChanged();

    // The store page the rate question opens.
    std::string RateLink() const;

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void SetViewModel(ViewModel viewModel);
    void SetLocked(bool locked);
    void UpdateRecord();
    void ShowPreview(bool shown);
    void Load();
    void Unlock();
    void AskToRate();
    void OnInputText(const std::string&) { OnInputFieldTxtChanged(); }
    std::string InputText() const;
    static ConfirmationPopUp* PopUp();

    std::shared_ptr<ConfirmPopUpData> confirmPopUpData, noAds, rateApp;
    engine::Handle<engine::InputField> inputField;
    engine::Handle<engine::Button> loadOrLockedBtn, saveBtn, deleteBtn;
    engine::Handle<engine::SceneObject> lock_icon;
    engine::Handle<engine::Text> loadOrLockedText;
    engine::Handle<engine::SceneObject> _gunTarget;
    std::string storeUrl, packageName;

    bool inilized_ = false;
    ViewModel _viewModel;
    bool _locked = false;
};

} // namespace Database
