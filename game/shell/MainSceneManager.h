// The main menu ("Main"): MainSceneManager (play, rate, more games, text share, quit prompt on
// the back key, links) and Main_Activity (the settings panel, the info panel, the quit panel
// of the corner button, and the link buttons).
//
// Store links are built from a designer base address: rate opens base + "details?id=" + the
// application id, more games base + "search?q=" + the publisher; both values are
// percent-encoded. A text share is written by the share service and the player is told
// where it went, in the scene's pop-up.
//
// MainSceneManager designer fields: "packageName", "publisherName", "storeUrl",
// "privacyPolicyUrl", "subjectTxt", "extraTextShare", "rateApp", "moreGames", "quit"
// (pop-up records), "confirmationPopUp", "_infoPanel".
// Main_Activity designer fields: "mainAnimator" (bools "Show Setting", "show info"),
// "settingsPanel", "infoPanel", "quitPanel", "touchSensitivitySlider", "vibrationTgl",
// "autoReloadTgl", "musicTgl", "xButton", "privacyPolicyUrl", "composerUrl", "licenceUrl".
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/data/Fields.h"
#include "game/shell/ConfirmationPopUp.h"

#include <memory>
#include <string>

namespace engine {
class Animator;
class Slider;
class Toggle;
} // namespace engine

// Percent-encodes a query value (everything but letters, digits and "-_.~").
std::string EncodeQueryValue(const std::string& value);

class MainSceneManager : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<MainSceneManager>& f);

    void LoadScene(std::string name);
    void QuitApp();
    // Clears the preference store and the key-value store together.
    void DeleteAll();
    void RateApp();
    void MoreGames();
    void ShareIt();
    void ShareIntent(const std::string& subject, const std::string& extraText);
    void PrivacyPolicyLink();

    std::string RateLink() const;
    std::string MoreGamesLink() const;

protected:
    void OnFrame() override;

private:
    void Ask(const std::shared_ptr<ConfirmPopUpData>& record, std::function<void(bool)> onResult);
    bool InfoPanelOpen() const;
    void CloseInfoPanel();

    std::string packageName, publisherName, storeUrl, privacyPolicyUrl;
    std::string subjectTxt, extraTextShare;
    std::shared_ptr<ConfirmPopUpData> rateApp, moreGames, quit;
    engine::Handle<ConfirmationPopUp> confirmationPopUp;
    engine::Handle<engine::SceneObject> _infoPanel;
};

class Main_Activity : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<Main_Activity>& f);

    void LoadScene(std::string name);
    void SettingShow();
    void SettingHide();
    void QuitPanel();
    void QuitApplication();
    void Music();
    void AutoReload();
    void Vibration();
    void TouchSensitivity();
    void InfoPanelShow();
    void InfoPanelHide();
    void PrivacyPolicyLink();
    void CCL4Link();
    void ComposerLink();

    bool SettingsShown() const;
    bool InfoShown() const;

protected:
    void OnFirstFrame() override;

private:
    void Flag(const char* name, bool value, engine::SceneObject* panel);

    engine::Handle<engine::Animator> mainAnimator;
    engine::Handle<engine::SceneObject> settingsPanel, infoPanel, quitPanel, xButton;
    engine::Handle<engine::Slider> touchSensitivitySlider;
    engine::Handle<engine::Toggle> vibrationTgl, autoReloadTgl, musicTgl;
    std::string privacyPolicyUrl, composerUrl, licenceUrl;
};
