// The range screen. GamePlay::GamePlayPanel is the in-game panel: fire (held), aim (a toggle),
// reload and pause buttons, the bullets left ("27/30"), the time left of a timed stage, the score
// against the points needed, the stage number and a look-sensitivity slider. GamePlay::UIManager
// wires the panels to the range controller and makes health bars; GameOverPanel shows the
// results; HealthBarScript is a bar that follows a target with health and fades out 3 s after
// its last change; PausePannelScript is the pause panel. PressButton reports press and release;
// ToggleButton is a two-state button whose state is its checked object's activity.
//
// Designer fields (by component): UIManager "_gamePlayPanel", "_healthBarPref",
// "_healBarPanelRect", "_gameOverPanel"; GamePlayPanel "_fireBtn", "_bulletTxt", "_timerTxt",
// "_scoreTxt", "_currentLevelText", "_aimBtn", "_sliderSense", "dragPanel", "_pausePanel";
// GameOverPanel "_scoreTxt", "_targetTxt", "_headShotTxt", "_perfectTxt", "_rewardTxt",
// "_currentLevelTxt", "_nextOrTryAgainBtn", "_rewardGroup", "_resultTxt"; HealthBarScript "targetHeight",
// "targetOffset", "slider", "graphicsImages", "disablAtDeadImages", "animlerbRate", "hideTimer";
// PressButton "onPointerDown", "onPointerUp"; ToggleButton "_checkedGO", "AutoControl".
#pragma once

#include <map>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/data/FieldsFwd.h"
#include "engine/math/Color.h"
#include "engine/ui/Button.h"
#include "game/range/Target.h"
#include "game/workshop/UiWidgets.h"

namespace engine {
class Graphic;
class Slider;
class Text;
} // namespace engine
class DragPanel;
class GunHand;
class Player;

// The range UI's health-bar maker, or nullptr while the scene has none.
IHealthBarManager* CurrentHealthBarManager();

class GameOverPanel;

namespace GamePlay {

class GamePlayPanel;

class UIManager : public engine::Component, public IHealthBarManager {
public:
    static void DeclareFields(engine::FieldSet<UIManager>& f);
    static UIManager* Instance() { return instance_.Get(); }
    IHealthBar* GetNewHealthBar() override;

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    void OnGameStarted();
    void OnGameOver(bool win);

    engine::Handle<GamePlayPanel> _gamePlayPanel;
    engine::TemplateRef _healthBarPref;
    engine::Handle<engine::SceneObject> _healBarPanelRect;
    engine::Handle<::GameOverPanel> _gameOverPanel;
    inline static engine::Handle<UIManager> instance_;
};

class GamePlayPanel : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<GamePlayPanel>& f);
    static GamePlayPanel* Instance() { return instance_.Get(); }

    ::Player* Player() const { return _player.Get(); }
    // Once each, never with none: std::logic_error otherwise.
    void SetPlayer(::Player* player);
    ::GunHand* GunHand() const { return _gunHand.Get(); }
    void SetGunHand(::GunHand* hand);
    bool IsTimerMode() const;

    void UpdateBulletText();
    void OnClickReload();
    void OnPauseButtonClick();
    void OnRestartCLick();
    void OnHomeCLick();
    void SaveAndUpdateSliderSenseVal();
    void UpdateScoreText();

    // The score against the points needed, the score coloured once it reaches them.
    static std::string ScoreText(int score, float pointsNeeded);
    // A float in its shortest form: 100, 12.5.
    static std::string ShortFloat(float value);

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;
    void OnFrame() override;

private:
    void OnAimStateChanged(bool aiming);
    void OnAimClicked(ToggleButton* sender);
    void OnFirePressed();
    void OnFireReleased();
    void OnScoreChanged(int) { UpdateScoreText(); }
    void WhenLoaded();
    void Subscribe(bool on);

    engine::Handle<PressButton> _fireBtn;
    engine::Handle<engine::Text> _bulletTxt, _timerTxt, _scoreTxt, _currentLevelText;
    engine::Handle<ToggleButton> _aimBtn;
    engine::Handle<engine::Slider> _sliderSense;
    engine::Handle<::DragPanel> dragPanel;
    engine::Handle<engine::SceneObject> _pausePanel;
    engine::Handle<::GunHand> _gunHand;
    engine::Handle<::Player> _player;
    bool loaded_ = false;
    bool subscribed_ = false;
    inline static engine::Handle<GamePlayPanel> instance_;
};

} // namespace GamePlay

class GameOverPanel : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<GameOverPanel>& f);
    bool IsWin = false;
    void OnClickMenu();
    void OnClickNextOrTryAgain();

protected:
    void OnEnabled() override;

private:
    engine::Handle<engine::Text> _scoreTxt, _targetTxt, _headShotTxt, _perfectTxt, _rewardTxt, _currentLevelTxt;
    engine::Handle<engine::Text> _resultTxt; // optional: "Stage Complete!" or "Out of Time"
    engine::Handle<engine::Button> _nextOrTryAgainBtn;
    engine::Handle<engine::SceneObject> _rewardGroup;
};

class HealthBarScript : public engine::Component, public IHealthBar {
public:
    static void DeclareFields(engine::FieldSet<HealthBarScript>& f);
    void Init(const glm::vec3& position, float health) override;
    void UpdateHealth(const glm::vec3& position, float health) override;
    void OnDead() override;
    void Show();
    bool IsHidden() const { return _isHide; }
    float Shown() const { return _myHealth; }

protected:
    void OnFrame() override;

private:
    void PlaceAt(const glm::vec3& world);
    void StartFading(bool destroyAfter);
    engine::Task Fade(bool destroyAfter);

    float targetHeight = 2.0f;
    float targetOffset = 0.3f;
    engine::Handle<engine::Slider> slider;
    std::vector<engine::Handle<engine::Graphic>> graphicsImages;
    std::vector<engine::Handle<engine::SceneObject>> disablAtDeadImages;
    float animlerbRate = 3.0f;
    float hideTimer = 3.0f;
    float _myHealth = 1.0f;
    bool _isHide = false;
    float _elaspedTime = 0.0f;
    std::vector<engine::Color> _imageToColorDict;
    engine::Routine fade_;
};

// The help overlay of the first stages: its close button fades it out and puts it away.
class HelpOverlay : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<HelpOverlay>& f);
    void Close();
};

class PausePannelScript : public engine::Component {
public:
    void ResumeBtn();
    void RestartBtn();
    void MainMenu();
    static void DeclareFields(engine::FieldSet<PausePannelScript>& f);
};
