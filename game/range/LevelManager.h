// GamePlay::LevelManager: the controller of the "ShootingRange" scene. It plays one stage with
// the gun the player brought from the workshop: makes the gun and the stage's target manager,
// turns the gun into the player's first-person weapon once it has initialised, runs the stage
// timer (scaled time; untimed stages never end by themselves), keeps the score (every damaging
// hit adds the hit part's points, truncated), the targets brought down and the head-shot and
// perfect counts, and at the end pays the stage's reward on its first completion with the gun
// and records the progress.
//
//   None --gun ready: StartTheGame--> Playing --time up: OverTheGame(win)--> Over
//
// Which gun: the range load details of the game manager; when the scene was opened without them
// (started directly), the gun last chosen in the gun selection and its last loaded build, or
// else the first catalogue gun whose template can be built, each with its next stage. A gun
// without first-person data gets the range's own hand rig for its id from the hand-rig record
// (or the entry with an empty id); with neither, the stage cannot start.
//
// The gun is made for its build slot (Database::SpawnBuildGun): the build saved in the slot is
// on it before it initialises, so the range shows what the workshop and the slot preview show.
// The range never writes the build.
//
// Designer fields: "_player", "_helpAnimator", "_helpOverlay" (object, shown on stages 1 and 2),
// "_weaponLayer" (the layer the weapon camera draws, default 10). The hand rigs are the
// designer record RangeRigs (data/range/HandRigs.json), which the workshop reads too.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/data/FieldsFwd.h"
#include "game/gun/RelativeTransform.h"
#include "game/range/GunFpsData.h"
#include "game/range/Level.h"
#include "game/range/RangeRigs.h"
#include "game/shell/GameManager.h"

namespace engine {
class Animator;
}
class Gun;
class GunHand;
class Part;
class Player;
class Target;
class TargetManagerScript;

enum class SpecialShot { None = 0, HeadShot = 1, Perfect = 2 };

namespace GamePlay {

class LevelManager : public engine::Component {
public:
    enum class State { None = 0, Playing = 1, Over = 2 };

    static void DeclareFields(engine::FieldSet<LevelManager>& f);
    static LevelManager* Instance() { return instance_.Get(); }

    inline static engine::Event<> GameLoaded, GameStarted, OnGameOver;
    inline static engine::Event<bool> GameOver;
    engine::Event<int> ScoreChanged;
    engine::Event<::Target*, SpecialShot> TargetShot;

    bool IsGameLoaded() const { return _isGameLoaded; }
    // Only false -> true (raises GameLoaded); back to false: std::logic_error.
    void SetIsGameLoaded(bool loaded);
    State CurrentState() const { return _currentState; }
    int Score() const { return _score; }
    void SetScore(int score);
    int RewardedCoins = 0;
    int ShootedTargets = 0;
    float TimeLeftToGameOver = -1.0f;
    bool IsTimerMode() const { return TimeLeftToGameOver != -1.0f; }
    void SetIsTimerMode(bool timed);
    const ::Level& Level() const { return level_; }
    ::TargetManagerScript* TargetManager() const { return targetManager_.Get(); }
    const std::map<SpecialShot, int>& SpecialShots() const { return _specialShots; }
    int SpecialShotCount(SpecialShot s) const;
    const ShootingRangeLoadDetails& ShootingRangeDetails() const { return details_; }
    ::Player* Player() const { return _player.Get(); }
    ::GunHand* GunHand() const;
    ::Gun* Gun() const { return gun_.Get(); }

    void StartTheGame();
    void OverTheGame(bool win);

    // The stage's result of a score (win when the points needed are reached).
    static bool IsWin(int score, float pointsNeeded) { return pointsNeeded <= static_cast<float>(score); }

    // Plays `level` with the gun without a scene of its own around it (tests).
    void SetUp(const ShootingRangeLoadDetails& details);
    // The hand rigs this range uses (tests); by default the shipped record.
    void SetRangeRigs(std::shared_ptr<RangeRigs> rigs) { rangeRigs_ = std::move(rigs); }

protected:
    void OnCreated() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    std::optional<ShootingRangeLoadDetails> ChooseDetails() const;
    void OnGunInitialized();
    void GiveRangeRig(::Gun& gun);
    void OnTargetDamaged(::Target* target, Part* part);
    void OnTargetDied(::Target* target, Part* part);

    engine::Handle<::Player> _player;
    engine::Handle<engine::Animator> _helpAnimator;
    engine::Handle<engine::SceneObject> _helpOverlay;
    int _weaponLayer = 10;
    std::shared_ptr<RangeRigs> rangeRigs_;

    bool _isGameLoaded = false;
    State _currentState = State::None;
    int _score = 0;
    ::Level level_;
    ShootingRangeLoadDetails details_;
    engine::Handle<::TargetManagerScript> targetManager_;
    engine::Handle<::Gun> gun_;
    std::map<SpecialShot, int> _specialShots;
    bool setUp_ = false;
    inline static engine::Handle<LevelManager> instance_;
};

} // namespace GamePlay

BW_ENUM_NAMES(GamePlay::LevelManager::State, {"None", GamePlay::LevelManager::State::None},
              {"Playing", GamePlay::LevelManager::State::Playing}, {"Over", GamePlay::LevelManager::State::Over});
BW_ENUM_NAMES(SpecialShot, {"None", SpecialShot::None}, {"HeadShot", SpecialShot::HeadShot},
              {"Perfect", SpecialShot::Perfect});
