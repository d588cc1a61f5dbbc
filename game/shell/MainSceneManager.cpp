/*
 * Runs the main menu's prompts, links, text sharing, panels and saved settings. Prompts go through
 * Ask, which hands the pop-up a callback to run with the player's answer, so the action happens
 * later than the button press. Panel changes in Main_Activity go through Flag, which keeps the
 * animator, the panel and the corner button in step. Settings are read from DataManager on the
 * first frame and written back by the handlers of the individual controls. The two components meet
 * when the back key closes the info panel: MainSceneManager lets a Main_Activity on the same
 * object do it if there is one.
 */
#include "game/shell/MainSceneManager.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/host/Trace.h"
#include "engine/input/Input.h"
#include "engine/persist/PreferenceStore.h"
#include "engine/services/Services.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "game/shell/DataManager.h"
#include "game/shell/MusicManager.h"
#include "game/shell/NativeShare.h"
#include "game/shell/PersistentKeys.h"
#include "game/shell/SceneLoader.h"
#include "game/shell/SharedUIManager.h"

#include <cstdio>

// Works on bytes, not characters, so a UTF-8 "é" becomes "%C3%A9". A space becomes "%20", not "+".
std::string EncodeQueryValue(const std::string& value) {
    std::string out;
    // The unsigned type matters: where char is signed, a byte above 127 would reach snprintf as a
    // negative int and print as FFFFFF.. instead of two digits.
    for (unsigned char c : value) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // Room for the percent sign, two hex digits and the terminating zero.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// The strings are the names designer data uses, so they have to stay the same even if a member is
// renamed.
void MainSceneManager::DeclareFields(engine::FieldSet<MainSceneManager>& f) {
    f.Add("packageName", &MainSceneManager::packageName);
    f.Add("publisherName", &MainSceneManager::publisherName);
    f.Add("storeUrl", &MainSceneManager::storeUrl);
    f.Add("privacyPolicyUrl", &MainSceneManager::privacyPolicyUrl);
    f.Add("subjectTxt", &MainSceneManager::subjectTxt);
    f.Add("extraTextShare", &MainSceneManager::extraTextShare);
    f.Add("rateApp", &MainSceneManager::rateApp);
    f.Add("moreGames", &MainSceneManager::moreGames);
    f.Add("quit", &MainSceneManager::quit);
    f.Add("confirmationPopUp", &MainSceneManager::confirmationPopUp);
    f.Add("_infoPanel", &MainSceneManager::_infoPanel);
    f.AddMethod("LoadScene", &MainSceneManager::LoadScene);
    f.AddMethod("QuitApp", &MainSceneManager::QuitApp);
    f.AddMethod("DeleteAll", &MainSceneManager::DeleteAll);
    f.AddMethod("RateApp", &MainSceneManager::RateApp);
    f.AddMethod("MoreGames", &MainSceneManager::MoreGames);
    f.AddMethod("ShareIt", &MainSceneManager::ShareIt);
    f.AddMethod("PrivacyPolicyLink", &MainSceneManager::PrivacyPolicyLink);
}

void MainSceneManager::LoadScene(std::string name) { SceneLoader::LoadScene(name, "Loading"); }

namespace {
void QuitTheGame() {
    engine::Log::Info("Quit!");
    // Emitted before the platform is asked to quit, so the entry does not depend on anything
    // running afterwards.
    engine::Trace::Emit("quit");
    engine::Services::Platform().Quit();
}

// Every address the menu opens goes through here, so a replay's trace shows it.
void OpenLink(const std::string& url) {
    // The result is kept so that a link that did not open still leaves a trace entry, with
    // "opened" false.
    const bool opened = engine::Services::Platform().OpenUrl(url);
    engine::Trace::EmitWith("openUrl", [&](auto& j) {
        j["url"] = url;
        j["opened"] = opened;
    });
}
} // namespace

void MainSceneManager::QuitApp() { QuitTheGame(); }

void MainSceneManager::DeleteAll() {
    DataManager::DeleteAll(); // first: its lines go while "file_path" still lists their files
    engine::PreferenceStore::Current().DeleteAll();
}

// The base is joined as it stands, so storeUrl must bring its own closing separator. Dots pass the
// encoder unchanged, so an id such as "com.example.app" appears as written, while a publisher "My
// Studio" becomes "My%20Studio".
std::string MainSceneManager::RateLink() const { return storeUrl + "details?id=" + EncodeQueryValue(packageName); }
std::string MainSceneManager::MoreGamesLink() const { return storeUrl + "search?q=" + EncodeQueryValue(publisherName); }

// Shows a yes/no prompt and passes the answer to onResult. With no pop-up linked or no record set
// it returns without calling onResult, so a missing prompt never counts as a yes.
void MainSceneManager::Ask(const std::shared_ptr<ConfirmPopUpData>& record, std::function<void(bool)> onResult) {
    ConfirmationPopUp* popUp = confirmationPopUp.Get();
    if (!popUp || !record) return;
    // The menu's prompts have no name to show, so the name symbol is given an empty text.
    popUp->Show(ConfirmPopUpData::GetModified(*record, {{ConfirmPopUpData::NAME_SYMBOL, ""}}), std::move(onResult));
}

void MainSceneManager::RateApp() {
    // Built now and captured by value, so the callback does not touch this component, which may be
    // gone when the player answers.
    const std::string link = RateLink();
    Ask(rateApp, [link](bool yes) {
        if (!yes) return;
        OpenLink(link);
        // Set after a yes whether or not the link opened; a no leaves the key as it was.
        DataManager::SetInt(PersistentKeys::DontShowAgain, 1);
    });
}

void MainSceneManager::MoreGames() {
    const std::string link = MoreGamesLink();
    Ask(moreGames, [link](bool yes) {
        if (yes) OpenLink(link);
    });
}

void MainSceneManager::ShareIt() { ShareIntent(subjectTxt, extraTextShare); }

void MainSceneManager::ShareIntent(const std::string& subject, const std::string& extraText) {
    const engine::ShareOutcome out = engine::Services::Share().ShareText(subject, extraText);
    // Traced before the pop-up is looked up, so the outcome is recorded even in a scene that has
    // none linked.
    engine::Trace::EmitWith("share", [&](auto& j) {
        j["kind"] = "text";
        j["subject"] = subject;
        j["text"] = extraText;
        j["ok"] = out.ok;
    });
    if (ConfirmationPopUp* popUp = confirmationPopUp.Get())
        popUp->ShowMessage("Share", ShareOutcomeText(out) + (out.ok ? " (and copied)" : ""));
}

void MainSceneManager::PrivacyPolicyLink() { OpenLink(privacyPolicyUrl); }

bool MainSceneManager::InfoPanelOpen() const { return _infoPanel && _infoPanel->ActiveSelf(); }

void MainSceneManager::CloseInfoPanel() {
    // InfoPanelHide also clears the animator's "show info" bool and brings xButton back. Switching
    // the panel off directly would leave both behind, so that is only the fallback.
    if (Main_Activity* activity = Owner().GetComponent<Main_Activity>())
        activity->InfoPanelHide();
    else if (_infoPanel)
        _infoPanel->SetActive(false);
}

// Gives each back press to one taker, in this order: a shown pop-up, the open info panel, then the
// quit prompt.
void MainSceneManager::OnFrame() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
    // A back press that a shown pop-up answers (the menu's own, or the shared one that tells
    // how a screenshot share went) is that pop-up's alone.
    const auto takesBack = [](const ConfirmationPopUp* p) { return p && (p->active() || p->ChangedThisFrame()); };
    const SharedUIManager* shared = SharedUIManager::Instance();
    if (takesBack(confirmationPopUp.Get()) || (shared && takesBack(shared->ConfirmantionPopUp()))) return;
    if (InfoPanelOpen()) {
        CloseInfoPanel();
        return;
    }
    // The answer arrives in a later call, when this component may have been destroyed. The handle
    // then tests false, where a raw pointer would dangle.
    const engine::Handle<MainSceneManager> self(this);
    Ask(quit, [self](bool yes) {
        if (yes && self) self->QuitApp();
    });
}

void Main_Activity::DeclareFields(engine::FieldSet<Main_Activity>& f) {
    f.Add("mainAnimator", &Main_Activity::mainAnimator);
    f.Add("settingsPanel", &Main_Activity::settingsPanel);
    f.Add("infoPanel", &Main_Activity::infoPanel);
    f.Add("quitPanel", &Main_Activity::quitPanel);
    f.Add("touchSensitivitySlider", &Main_Activity::touchSensitivitySlider);
    f.Add("vibrationTgl", &Main_Activity::vibrationTgl);
    f.Add("autoReloadTgl", &Main_Activity::autoReloadTgl);
    f.Add("musicTgl", &Main_Activity::musicTgl);
    f.Add("xButton", &Main_Activity::xButton);
    f.Add("privacyPolicyUrl", &Main_Activity::privacyPolicyUrl);
    f.Add("composerUrl", &Main_Activity::composerUrl);
    f.Add("licenceUrl", &Main_Activity::licenceUrl);
    f.AddMethod("LoadScene", &Main_Activity::LoadScene);
    f.AddMethod("SettingShow", &Main_Activity::SettingShow);
    f.AddMethod("SettingHide", &Main_Activity::SettingHide);
    f.AddMethod("QuitPanel", &Main_Activity::QuitPanel);
    f.AddMethod("QuitApplication", &Main_Activity::QuitApplication);
    f.AddMethod("Music", &Main_Activity::Music);
    f.AddMethod("AutoReload", &Main_Activity::AutoReload);
    f.AddMethod("Vibration", &Main_Activity::Vibration);
    f.AddMethod("TouchSensitivity", &Main_Activity::TouchSensitivity);
    f.AddMethod("InfoPanelShow", &Main_Activity::InfoPanelShow);
    f.AddMethod("InfoPanelHide", &Main_Activity::InfoPanelHide);
    f.AddMethod("PrivacyPolicyLink", &Main_Activity::PrivacyPolicyLink);
    f.AddMethod("CCL4Link", &Main_Activity::CCL4Link);
    f.AddMethod("ComposerLink", &Main_Activity::ComposerLink);
    // Both properties are worked out from the live panel state on each read; nothing is stored for
    // them.
    f.AddProperty("settingsShown", [](const Main_Activity& self) { return engine::Json(self.SettingsShown()); });
    f.AddProperty("infoShown", [](const Main_Activity& self) { return engine::Json(self.InfoShown()); });
}

// Brings the controls in line with the saved settings. The WithoutNotify setters keep this from
// looking like a change by the player, which would run handlers that save the value again.
void Main_Activity::OnFirstFrame() {
    using namespace PersistentKeys;
    // With or without a slider, an absent key is written as 0, so later readers find it present.
    if (auto* slider = touchSensitivitySlider.Get()) {
        if (DataManager::HasKey(TchSns.name))
            slider->SetValueWithoutNotify(DataManager::GetFloat(TchSns.name, TchSns.defaultValue));
        else
            DataManager::SetFloat(TchSns.name, 0.0f);
    } else if (!DataManager::HasKey(TchSns.name)) {
        DataManager::SetFloat(TchSns.name, 0.0f);
    }
    // Only a stored 1 counts as on. With nothing stored, the defaults show music and auto reload
    // on and vibration off.
    const auto on = [](const IntKey& key) { return DataManager::GetInt(key.name, key.defaultValue) == 1; };
    if (auto* t = musicTgl.Get()) t->SetIsOnWithoutNotify(on(PersistentKeys::Music));
    if (auto* t = autoReloadTgl.Get()) t->SetIsOnWithoutNotify(on(PersistentKeys::AutoReload));
    if (auto* t = vibrationTgl.Get()) t->SetIsOnWithoutNotify(on(PersistentKeys::Vibration));
}

void Main_Activity::LoadScene(std::string name) { SceneLoader::LoadScene(name, "Loading"); }

// Sets one panel's state in all the places that show it. The animator, the panel and xButton are
// each optional, and xButton gets the opposite value, so it is hidden when a panel opens and
// returns on a hide call.
void Main_Activity::Flag(const char* name, bool value, engine::SceneObject* panel) {
    if (auto* animator = mainAnimator.Get()) animator->SetBool(name, value);
    if (panel) panel->SetActive(value);
    if (auto* x = xButton.Get()) x->SetActive(!value);
}

// The bool names must match the animator's exactly, including their differing capitals, and
// SettingsShown and InfoShown query the same strings.
void Main_Activity::SettingShow() { Flag("Show Setting", true, settingsPanel.Get()); }
void Main_Activity::SettingHide() { Flag("Show Setting", false, settingsPanel.Get()); }
void Main_Activity::InfoPanelShow() { Flag("show info", true, infoPanel.Get()); }
void Main_Activity::InfoPanelHide() { Flag("show info", false, infoPanel.Get()); }

bool Main_Activity::SettingsShown() const {
    // The animator's bool decides when there is an animator; the panel's active state is used only
    // without one. With neither, the answer is false.
    if (auto* animator = mainAnimator.Get()) return animator->GetBool("Show Setting");
    return settingsPanel && settingsPanel->ActiveSelf();
}

bool Main_Activity::InfoShown() const {
    if (auto* animator = mainAnimator.Get()) return animator->GetBool("show info");
    return infoPanel && infoPanel->ActiveSelf();
}

// While the settings are open, a press only closes them. The next press toggles the quit panel.
void Main_Activity::QuitPanel() {
    if (SettingsShown()) {
        SettingHide();
        return;
    }
    if (auto* panel = quitPanel.Get()) panel->SetActive(!panel->ActiveSelf());
}

void Main_Activity::QuitApplication() { QuitTheGame(); }

// A missing toggle is saved as off. The value has to be stored before PlayMusic is called, because
// PlayMusic takes no argument and reads the setting to decide between starting and stopping.
void Main_Activity::Music() {
    const bool on = musicTgl && musicTgl->IsOn();
    DataManager::SetInt(PersistentKeys::Music.name, on ? 1 : 0);
    if (MusicManager* music = MusicManager::Instance()) music->PlayMusic();
}

void Main_Activity::AutoReload() {
    DataManager::SetInt(PersistentKeys::AutoReload.name, autoReloadTgl && autoReloadTgl->IsOn() ? 1 : 0);
}

void Main_Activity::Vibration() {
    DataManager::SetInt(PersistentKeys::Vibration.name, vibrationTgl && vibrationTgl->IsOn() ? 1 : 0);
}

void Main_Activity::TouchSensitivity() {
    // Unlike the toggles, a missing slider writes nothing, so the saved sensitivity stays.
    if (auto* slider = touchSensitivitySlider.Get()) DataManager::SetFloat(PersistentKeys::TchSns.name, slider->Value());
}

void Main_Activity::PrivacyPolicyLink() { OpenLink(privacyPolicyUrl); }
void Main_Activity::CCL4Link() { OpenLink(licenceUrl); }
void Main_Activity::ComposerLink() { OpenLink(composerUrl); }
