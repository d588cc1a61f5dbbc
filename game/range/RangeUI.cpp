/*
 * Connects the range's widgets to the level and the gun hand: level values and events become text
 * and panel states, and button presses become calls on the hand or the scene loader. UIManager
 * hands the player to the in-game panel when the game starts, and the result to the game-over
 * panel when it ends. The in-game panel reads level values only once the level reports that it is
 * loaded. Pausing is done through the world's time scale, so each way out of a pause puts it back
 * to 1. Health bars are made on request and then driven by their target through Init, UpdateHealth
 * and OnDead.
 */
#include "game/range/RangeUI.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/Fields.h"
#include "engine/data/Instantiate.h"
#include "engine/persist/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/anim/Animator.h"
#include "game/foundation/LateCall.h"
#include "game/foundation/TransformCoroutine.h"
#include "game/interaction/DragPanel.h"
#include "game/range/FPSGun.h"
#include "game/range/GunHand.h"
#include "game/range/LevelManager.h"
#include "game/range/PlayerController.h"
#include "game/range/ToTime.h"
#include "game/shell/AdsManager.h"
#include "game/shell/GameManager.h"
#include "game/shell/PersistentKeys.h"
#include "game/shell/ResourceManager.h"
#include "game/shell/SceneLoader.h"

// A null instance stays null through the conversion to the interface, so callers can test the
// result.
IHealthBarManager* CurrentHealthBarManager() { return GamePlay::UIManager::Instance(); }

namespace {
void SetText(const engine::Handle<engine::Text>& text, const std::string& value) {
    if (engine::Text* t = text.Get()) t->SetText(value);
}
void SetTimeScale(engine::World& world, float scale) { world.SetTimeScale(scale); }
} // namespace

namespace GamePlay {

// ---------------------------------------------------------------- UIManager

void UIManager::DeclareFields(engine::FieldSet<UIManager>& f) {
    f.Add("_gamePlayPanel", &UIManager::_gamePlayPanel);
    f.Add("_healthBarPref", &UIManager::_healthBarPref);
    f.Add("_healBarPanelRect", &UIManager::_healBarPanelRect);
    f.Add("_gameOverPanel", &UIManager::_gameOverPanel);
}

void UIManager::OnCreated() { instance_ = this; }

void UIManager::OnDestroyed() {
    // Clears the slot only if it still names this object, so a newer manager created before this
    // one goes keeps its place.
    if (instance_.Get() == this) instance_ = nullptr;
}

void UIManager::OnEnabled() {
    LevelManager::GameStarted.Add(this, &UIManager::OnGameStarted);
    LevelManager::GameOver.Add(this, &UIManager::OnGameOver);
}

// Removes exactly what OnEnabled added, so switching the manager off and on leaves one
// subscription per event.
void UIManager::OnDisabled() {
    LevelManager::GameStarted.Remove(this, &UIManager::OnGameStarted);
    LevelManager::GameOver.Remove(this, &UIManager::OnGameOver);
}

void UIManager::OnGameStarted() {
    LevelManager* level = LevelManager::Instance();
    GamePlayPanel* panel = _gamePlayPanel.Get();
    // SetPlayer throws on a null player and on a second call, so both cases are ruled out first; a
    // repeated start event then does nothing.
    if (level && panel && level->Player() && !panel->Player()) panel->SetPlayer(level->Player());
}

void UIManager::OnGameOver(bool win) {
    if (GameOverPanel* panel = _gameOverPanel.Get()) {
        // IsWin has to be set before the activation, because GameOverPanel::OnEnabled reads it to
        // choose its texts and button.
        panel->IsWin = win;
        panel->Owner().SetActive(true);
    }
}

// Returns nullptr when the template makes no object or the object carries no IHealthBar. In the
// second case the new object is destroyed, so no ownerless bar stays on the panel.
IHealthBar* UIManager::GetNewHealthBar() {
    engine::SceneObject* bar = engine::Instantiate(_healthBarPref, _healBarPanelRect.Get());
    if (!bar) return nullptr;
    bar->GetTransform().SetLocalScale(glm::vec3(1.0f));
    for (const auto& c : bar->Components())
        if (auto* h = dynamic_cast<IHealthBar*>(c.get())) return h;
    engine::Log::Error(bar->Path() + ": UIManager: the health-bar template has no HealthBarScript");
    GetWorld().Destroy(*bar);
    return nullptr;
}

// ---------------------------------------------------------------- GamePlayPanel

void GamePlayPanel::DeclareFields(engine::FieldSet<GamePlayPanel>& f) {
    f.Add("_fireBtn", &GamePlayPanel::_fireBtn);
    f.Add("_bulletTxt", &GamePlayPanel::_bulletTxt);
    f.Add("_timerTxt", &GamePlayPanel::_timerTxt);
    f.Add("_scoreTxt", &GamePlayPanel::_scoreTxt);
    f.Add("_currentLevelText", &GamePlayPanel::_currentLevelText);
    f.Add("_aimBtn", &GamePlayPanel::_aimBtn);
    f.Add("_sliderSense", &GamePlayPanel::_sliderSense);
    f.Add("dragPanel", &GamePlayPanel::dragPanel);
    f.Add("_pausePanel", &GamePlayPanel::_pausePanel);
    f.AddMethod("OnClickReload", &GamePlayPanel::OnClickReload);
    f.AddMethod("OnPauseButtonClick", &GamePlayPanel::OnPauseButtonClick);
    f.AddMethod("OnRestartCLick", &GamePlayPanel::OnRestartCLick);
    f.AddMethod("OnHomeCLick", &GamePlayPanel::OnHomeCLick);
    f.AddMethod("SaveAndUpdateSliderSenseVal", &GamePlayPanel::SaveAndUpdateSliderSenseVal);
    f.AddProperty("IsTimerMode", [](const GamePlayPanel& p) { return engine::Json(p.IsTimerMode()); });
}

std::string GamePlayPanel::ShortFloat(float value) {
    char buffer[32];
    // The shortest form of a float fits well within 32 characters, so the error code is not looked
    // at. to_chars writes no terminator; result.ptr marks the end.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string GamePlayPanel::ScoreText(int score, float pointsNeeded) {
    const std::string s = std::to_string(score);
    // A score of 90 against 100 stays plain, while 100 against 100 is not less and gets the
    // colour. The points needed are coloured in both cases.
    const std::string scorePart = static_cast<float>(score) < pointsNeeded ? s : "<color=#00ffffff>" + s + "</color>";
    return scorePart + " / <color=#00ffffff>" + ShortFloat(pointsNeeded) + "</color>";
}

void GamePlayPanel::OnCreated() {
    instance_ = this;
    if (PressButton* fire = _fireBtn.Get()) {
        fire->OnPressed.Add(this, &GamePlayPanel::OnFirePressed);
        fire->OnReleased.Add(this, &GamePlayPanel::OnFireReleased);
    }
    if (ToggleButton* aim = _aimBtn.Get()) {
        aim->Clicked.Add(this, &GamePlayPanel::OnAimClicked);
        aim->SetIsOn(false);
    }
    // The wait can outlast the panel, so both callbacks hold a handle instead of a raw this. When
    // the panel is gone the condition turns true, which ends the wait, and the action then does
    // nothing.
    const engine::Handle<GamePlayPanel> self(this);
    LateCall::Create(&Owner())->Call(
        [self] { return !self || (LevelManager::Instance() && LevelManager::Instance()->IsGameLoaded()); },
        [self] {
            if (self) self->WhenLoaded();
        });
}

void GamePlayPanel::OnDestroyed() {
    if (instance_.Get() == this) instance_ = nullptr;
}

void GamePlayPanel::WhenLoaded() {
    LevelManager* level = LevelManager::Instance();
    if (!level) return;
    loaded_ = true;
    if (engine::Text* timer = _timerTxt.Get()) {
        // A time left of exactly -1 means the stage is untimed, and the timer text is switched
        // off. IsTimerMode reads that same activity, so this line must come before the check
        // below.
        timer->Owner().SetActive(level->TimeLeftToGameOver != -1.0f);
        if (IsTimerMode()) timer->SetText(ToTime(level->TimeLeftToGameOver));
    }
    SetText(_currentLevelText, "Stage " + std::to_string(level->Level().LevelNo()));
    // A panel that is disabled at this moment is not left out: loaded_ is now true, so its next
    // OnEnabled subscribes.
    if (IsActiveAndEnabled()) Subscribe(true);
    UpdateScoreText();
    UpdateBulletText();
}

// Both WhenLoaded and OnEnabled may ask to subscribe; subscribed_ keeps that to one handler.
// Without a level the flag stays false, so a later call can still succeed.
void GamePlayPanel::Subscribe(bool on) {
    LevelManager* level = LevelManager::Instance();
    if (on && !subscribed_ && level) {
        level->ScoreChanged.Add(this, &GamePlayPanel::OnScoreChanged);
        subscribed_ = true;
    } else if (!on && subscribed_) {
        // The level may be gone before the panel; then only the flag needs clearing.
        if (level) level->ScoreChanged.Remove(this, &GamePlayPanel::OnScoreChanged);
        subscribed_ = false;
    }
}

void GamePlayPanel::OnEnabled() {
    const float sense =
        engine::PreferenceStore::Current().GetFloat(PersistentKeys::Sense.name, PersistentKeys::Sense.defaultValue);
    // Set without notifying, so showing the stored value does not count as a change made by the
    // player.
    if (engine::Slider* slider = _sliderSense.Get()) slider->SetValueWithoutNotify(sense);
    if (::DragPanel* panel = dragPanel.Get()) panel->UpdateSensitivity(sense);
    // Before WhenLoaded has run there may be no level to read from, and WhenLoaded does these same
    // steps itself.
    if (loaded_) {
        Subscribe(true);
        UpdateScoreText();
    }
}

void GamePlayPanel::OnDisabled() { Subscribe(false); }

// The timer object's own active flag is the only record of the mode, so anything else that
// switches this object also switches the mode. A panel without a timer text is never in timer
// mode.
bool GamePlayPanel::IsTimerMode() const { return _timerTxt && _timerTxt->Owner().ActiveSelf(); }

void GamePlayPanel::SaveAndUpdateSliderSenseVal() {
    engine::Slider* slider = _sliderSense.Get();
    if (!slider) return;
    const float value = slider->Value();
    // Writes the key that OnEnabled reads, then passes the value to the drag panel so it applies
    // without reopening the screen.
    engine::PreferenceStore::Current().SetFloat(PersistentKeys::Sense.name, value);
    if (::DragPanel* panel = dragPanel.Get()) panel->UpdateSensitivity(value);
}

void GamePlayPanel::OnFrame() {
    if (!IsTimerMode()) return;
    if (LevelManager* level = LevelManager::Instance()) SetText(_timerTxt, ToTime(level->TimeLeftToGameOver));
}

void GamePlayPanel::SetPlayer(::Player* player) {
    if (!player || _player) throw std::logic_error("GamePlayPanel: the player is given once, and never as none");
    _player = player;
    // The player must already have its gun hand here: SetGunHand throws on none, and by then
    // _player is stored.
    SetGunHand(player->GunHand());
}

void GamePlayPanel::SetGunHand(::GunHand* hand) {
    if (!hand || _gunHand) throw std::logic_error("GamePlayPanel: the gun hand is given once, and never as none");
    _gunHand = hand;
    // The aim button follows the hand's reported state, so aiming that starts or stops for another
    // reason shows on it too.
    hand->AimStateChanged.Add(this, &GamePlayPanel::OnAimStateChanged);
    UpdateBulletText();
}

void GamePlayPanel::OnAimStateChanged(bool aiming) {
    if (ToggleButton* aim = _aimBtn.Get()) aim->SetIsOn(aiming);
}

// Only asks the hand to change. The button's state is set in OnAimStateChanged, once the hand
// reports that aiming really began or ended.
void GamePlayPanel::OnAimClicked(ToggleButton*) {
    ::GunHand* hand = _gunHand.Get();
    if (!hand) return;
    if (hand->Aiming()) hand->TryStopAiming();
    else hand->TryStartAiming();
}

// The hand arrives with SetPlayer, so a press before the game starts finds none and is ignored.
void GamePlayPanel::OnFirePressed() {
    if (::GunHand* hand = _gunHand.Get()) hand->StartAttacking();
}

void GamePlayPanel::OnFireReleased() {
    if (::GunHand* hand = _gunHand.Get()) hand->StopAttacking();
}

void GamePlayPanel::UpdateScoreText() {
    if (LevelManager* level = LevelManager::Instance())
        SetText(_scoreTxt, ScoreText(level->Score(), level->Level().PointsNeededToCompleteLevel()));
}

// Called both when the hand is given and when the level is loaded, since either may come first.
// Without a gun the old text stays.
void GamePlayPanel::UpdateBulletText() {
    ::GunHand* hand = _gunHand.Get();
    ::FPSGun* gun = hand ? hand->FPSGun() : nullptr;
    if (gun) SetText(_bulletTxt, std::to_string(gun->CurrentBullet) + "/" + std::to_string(gun->MaxBullet));
}

void GamePlayPanel::OnClickReload() {
    if (::GunHand* hand = _gunHand.Get()) hand->Reload();
}

// The pause object's activity is the paused state, with no separate flag to keep in step. Without
// that object nothing happens, so time cannot be stopped with no panel to resume from.
void GamePlayPanel::OnPauseButtonClick() {
    engine::SceneObject* pause = _pausePanel.Get();
    if (!pause) return;
    if (pause->ActiveSelf()) {
        pause->SetActive(false);
        SetTimeScale(GetWorld(), 1.0f);
    } else {
        pause->SetActive(true);
        SetTimeScale(GetWorld(), 0.0f);
    }
}

void GamePlayPanel::OnRestartCLick() {
    // This can be pressed during a pause with the scale at 0, so time is set running before the
    // load is requested.
    SetTimeScale(GetWorld(), 1.0f);
    if (LevelManager* level = LevelManager::Instance())
        GameManager::LoadTheShootingRange(level->ShootingRangeDetails().gunId, level->ShootingRangeDetails().loadIndex);
}

void GamePlayPanel::OnHomeCLick() {
    SetTimeScale(GetWorld(), 1.0f);
    SceneLoader::LoadScene("SelectionScene", "Loading");
}

} // namespace GamePlay

// ---------------------------------------------------------------- GameOverPanel

void GameOverPanel::DeclareFields(engine::FieldSet<GameOverPanel>& f) {
    f.Add("_scoreTxt", &GameOverPanel::_scoreTxt);
    f.Add("_targetTxt", &GameOverPanel::_targetTxt);
    f.Add("_headShotTxt", &GameOverPanel::_headShotTxt);
    f.Add("_perfectTxt", &GameOverPanel::_perfectTxt);
    f.Add("_rewardTxt", &GameOverPanel::_rewardTxt);
    f.Add("_currentLevelTxt", &GameOverPanel::_currentLevelTxt);
    f.Add("_nextOrTryAgainBtn", &GameOverPanel::_nextOrTryAgainBtn);
    f.Add("_rewardGroup", &GameOverPanel::_rewardGroup);
    f.Add("_resultTxt", &GameOverPanel::_resultTxt);
    f.AddMethod("OnClickMenu", &GameOverPanel::OnClickMenu);
    f.AddMethod("OnClickNextOrTryAgain", &GameOverPanel::OnClickNextOrTryAgain);
    f.AddProperty("IsWin", [](const GameOverPanel& p) { return engine::Json(p.IsWin); });
}

// Fills the whole panel anew on each activation, so the level's counts must be final and IsWin set
// by then. Without a level the texts keep what they had.
void GameOverPanel::OnEnabled() {
    GamePlay::LevelManager* level = GamePlay::LevelManager::Instance();
    if (!level) return;
    const int levelNo = level->Level().LevelNo();
    SetText(_currentLevelTxt, "Stage " + std::to_string(levelNo));
    SetText(_resultTxt, IsWin ? "Stage Complete!" : "Out of Time");
    SetText(_targetTxt, std::to_string(level->ShootedTargets));
    SetText(_scoreTxt, std::to_string(level->Score()));
    SetText(_headShotTxt, std::to_string(level->SpecialShotCount(SpecialShot::HeadShot)));
    SetText(_perfectTxt, std::to_string(level->SpecialShotCount(SpecialShot::Perfect)));
    if (engine::Button* next = _nextOrTryAgainBtn.Get()) {
        // After a loss the button always shows, for another try. After a win at stage 5 it shows
        // only if this gun has a level 6.
        const bool show =
            !IsWin || ResourceManager::GetLevelForGun(level->ShootingRangeDetails().gunId, levelNo + 1).has_value();
        next->Owner().SetActive(show);
        if (engine::Text* label = next->Owner().GetComponentInChildren<engine::Text>(true))
            label->SetText(IsWin ? "Next Stage" : "Try Again!");
    }
    SetText(_rewardTxt, std::to_string(level->RewardedCoins));
    // A result without coins hides the whole reward group, not just the number.
    if (engine::SceneObject* group = _rewardGroup.Get()) group->SetActive(level->RewardedCoins != 0);
    AnalyticManager::CustomEvent("OnGameOver", AnalyticManager::GameOverData(levelNo, level->Score(),
                                                                            level->Level().PointsNeededToCompleteLevel()));
}

void GameOverPanel::OnClickMenu() { SceneLoader::LoadScene("SelectionScene", "Loading"); }

void GameOverPanel::OnClickNextOrTryAgain() {
    if (GamePlay::LevelManager* level = GamePlay::LevelManager::Instance())
        GameManager::LoadTheShootingRange(level->ShootingRangeDetails().gunId, level->ShootingRangeDetails().loadIndex);
}

// ---------------------------------------------------------------- HealthBarScript

void HealthBarScript::DeclareFields(engine::FieldSet<HealthBarScript>& f) {
    f.Add("targetHeight", &HealthBarScript::targetHeight);
    f.Add("targetOffset", &HealthBarScript::targetOffset);
    f.Add("slider", &HealthBarScript::slider);
    f.Add("graphicsImages", &HealthBarScript::graphicsImages);
    f.Add("disablAtDeadImages", &HealthBarScript::disablAtDeadImages);
    f.Add("animlerbRate", &HealthBarScript::animlerbRate);
    f.Add("hideTimer", &HealthBarScript::hideTimer);
    f.AddProperty("Shown", [](const HealthBarScript& h) { return engine::Json(h.Shown()); });
    f.AddProperty("IsHidden", [](const HealthBarScript& h) { return engine::Json(h.IsHidden()); });
}

void HealthBarScript::PlaceAt(const glm::vec3& world) {
    // One conversion for placing and following: the main camera's viewport point times the root
    // canvas's size, as an offset from the canvas's lower-left corner.
    engine::Camera* camera = engine::Camera::Main();
    engine::Canvas* root = nullptr;
    // The walk goes on to the top instead of stopping at the first canvas, so the outermost one
    // wins and nested canvases are passed over.
    for (engine::SceneObject* o = &Owner(); o; o = o->Parent())
        if (auto* c = o->GetComponent<engine::Canvas>()) root = c;
    if (!camera || !root) return;
    const glm::vec3 viewport = camera->WorldToViewportPoint(world);
    auto& rect = engine::RectTransform::Of(Owner());
    // Both anchors sit in the lower-left corner, which makes the anchored position an offset from
    // there.
    rect.SetAnchorMin({0.0f, 0.0f});
    rect.SetAnchorMax({0.0f, 0.0f});
    // The viewport point runs from 0 to 1 across the view, so (0.5, 0.25) on a 1920 by 1080 canvas
    // lands at (960, 270).
    const glm::vec2 size = engine::RectTransform::Of(root->Owner()).Size();
    // Behind the camera the bar goes off the canvas instead of mirroring onto it.
    rect.SetAnchoredPosition(viewport.z > 0.0f ? glm::vec2(viewport.x * size.x, viewport.y * size.y)
                                               : glm::vec2(-10000.0f, -10000.0f));
}

// Takes the target's base position and raises it by both offsets, 2.3 with the defaults;
// UpdateHealth uses its position as given. The bar stays inactive until the first UpdateHealth.
void HealthBarScript::Init(const glm::vec3& position, float health) {
    if (engine::Slider* s = slider.Get()) s->SetValueWithoutNotify(health);
    PlaceAt(glm::vec3(position.x, position.y + targetHeight + targetOffset, position.z));
    Owner().SetActive(false);
    _myHealth = 1.0f;
    _imageToColorDict.clear();
    // Stores one colour per graphic in the same order, with white for an empty handle so the
    // indices stay in line. The graphics must have their full colours now, as Show restores these
    // values.
    for (const auto& g : graphicsImages) _imageToColorDict.push_back(g ? g->GetColor() : engine::Color::White());
}

void HealthBarScript::UpdateHealth(const glm::vec3& position, float health) {
    // Compares with the last health that counted as a change, so small losses add up: from 0.80, a
    // drop to 0.797 is ignored, but 0.794 then differs by 0.006 and shows the bar. The slider
    // below gets the exact value either way.
    if (std::abs(health - _myHealth) > 0.005f) {
        _myHealth = health;
        Show();
    }
    if (!Owner().ActiveSelf()) Owner().SetActive(true);
    if (engine::Slider* s = slider.Get()) s->SetValueWithoutNotify(health);
    PlaceAt(position);
}

void HealthBarScript::Show() {
    _isHide = false;
    _elaspedTime = 0.0f;
    // The fade has to stop before the colours return, or its next step would pull them down again.
    fade_.Stop();
    for (std::size_t i = 0; i < graphicsImages.size() && i < _imageToColorDict.size(); ++i)
        if (engine::Graphic* g = graphicsImages[i].Get()) g->SetColor(_imageToColorDict[i]);
}

void HealthBarScript::OnFrame() {
    _elaspedTime += GetWorld().GetTime().deltaTime;
    // _isHide keeps the fade from being started again each frame once the time is up; Show clears
    // it.
    if (!_isHide && _elaspedTime > hideTimer) StartFading(false);
}

void HealthBarScript::StartFading(bool destroyAfter) {
    // Set when the fade begins, so IsHidden is already true while the bar is still fading.
    _isHide = true;
    fade_.Stop();
    fade_ = StartRoutine(Fade(destroyAfter));
}

// The first graphic leads: its colour with zero alpha is the target for all graphics, and its
// alpha decides when the loop ends. With no first graphic the loop is skipped and only the destroy
// step remains.
engine::Task HealthBarScript::Fade(bool destroyAfter) {
    engine::Graphic* first = graphicsImages.empty() ? nullptr : graphicsImages.front().Get();
    engine::Color target = first ? first->GetColor() : engine::Color::White();
    target.a = 0.0f;
    // The handle is tested again on each pass because the graphic may be destroyed between frames,
    // which would leave the raw pointer dangling.
    while (first && graphicsImages.front() && first->GetColor().a > 0.01f) {
        // The cap keeps a long frame from overshooting the target. At rate 3 and 0.02 s per frame,
        // k is 0.06, so alpha goes 1, 0.94, 0.8836 and passes 0.01 after 75 frames, about 1.5 s.
        const float k = std::min(1.0f, animlerbRate * GetWorld().GetTime().deltaTime);
        for (const auto& h : graphicsImages)
            if (engine::Graphic* g = h.Get()) {
                engine::Color c = g->GetColor();
                c.r += (target.r - c.r) * k, c.g += (target.g - c.g) * k, c.b += (target.b - c.b) * k;
                c.a += (target.a - c.a) * k;
                g->SetColor(c);
            }
        co_await engine::NextFrame();
    }
    if (destroyAfter) GetWorld().Destroy(Owner());
}

void HealthBarScript::OnDead() {
    // An inactive bar has no fade to show, so it is destroyed at once.
    if (!Owner().ActiveInHierarchy()) {
        GetWorld().Destroy(Owner());
        return;
    }
    for (const auto& h : disablAtDeadImages)
        if (engine::SceneObject* o = h.Get()) o->SetActive(false);
    // Replaces any hiding fade with one that ends in destruction. A changed health must not be
    // sent after this: Show would stop the fade, and the destroy step with it.
    StartFading(true);
}

// ---------------------------------------------------------------- HelpOverlay

void HelpOverlay::DeclareFields(engine::FieldSet<HelpOverlay>& f) { f.AddMethod("Close", &HelpOverlay::Close); }

void HelpOverlay::Close() {
    if (auto* anim = Owner().GetComponent<engine::Animator>()) anim->SetBool("showHelp", false);
    // The overlay may be destroyed during the 0.3 s wait, so the callback holds a handle and tests
    // it.
    const engine::Handle<engine::SceneObject> self(&Owner());
    // Put away once its fade has run.
    auto* wait = TransformCoroutine::Create(nullptr, true);
    wait->Delay(0.3f, [self] {
        if (self) self->SetActive(false);
    });
}

// ---------------------------------------------------------------- PausePannelScript

void PausePannelScript::DeclareFields(engine::FieldSet<PausePannelScript>& f) {
    f.AddMethod("ResumeBtn", &PausePannelScript::ResumeBtn);
    f.AddMethod("RestartBtn", &PausePannelScript::RestartBtn);
    f.AddMethod("MainMenu", &PausePannelScript::MainMenu);
}

// Does the same two things as the closing half of GamePlayPanel::OnPauseButtonClick, which needs
// this component to sit on the pause object itself.
void PausePannelScript::ResumeBtn() {
    GetWorld().SetTimeScale(1.0f);
    Owner().SetActive(false);
}

// Restores time only; loading the range again is done by GamePlayPanel::OnRestartCLick.
void PausePannelScript::RestartBtn() { GetWorld().SetTimeScale(1.0f); }

void PausePannelScript::MainMenu() { GetWorld().SetTimeScale(1.0f); }
