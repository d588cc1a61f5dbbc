/*
 * Runs one stage of the shooting range from loading to result. OnCreated chooses gun and stage,
 * SetUp builds the gun and the target manager, and a LateCall waits for the gun to initialise
 * before OnGunInitialized joins gun, hand and player and starts play. From then on target events
 * feed the score and OnFrame counts the time down, until OverTheGame stores the result and raises
 * the end events. _currentState moves only from None to Playing to Over, and a failed setup leaves
 * it at None, so the timer never runs.
 */
#include "game/range/LevelManager.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/DataLibrary.h"
#include "engine/data/Fields.h"
#include "engine/data/Instantiate.h"
#include "engine/host/Trace.h"
#include "engine/persist/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "game/foundation/LateCall.h"
#include "game/customisation/ShownBuild.h"
#include "game/gun/Gun.h"
#include "game/range/FPSGun.h"
#include "game/range/GunHand.h"
#include "game/range/PlayerController.h"
#include "game/range/Target.h"
#include "game/range/TargetManagerScript.h"
#include "game/shell/AdsManager.h"
#include "game/shell/PersistentKeys.h"
#include "game/shell/ResourceManager.h"
#include "game/shell/SceneLoader.h"
#include "game/storage/BuildGuns.h"
#include "game/storage/SaveAndRestore.h"

namespace GamePlay {

void LevelManager::DeclareFields(engine::FieldSet<LevelManager>& f) {
    f.Add("_player", &LevelManager::_player);
    f.Add("_helpAnimator", &LevelManager::_helpAnimator);
    f.Add("_helpOverlay", &LevelManager::_helpOverlay);
    f.Add("_weaponLayer", &LevelManager::_weaponLayer);
    f.AddProperty("CurrentState", [](const LevelManager& m) { return engine::Json(engine::EnumToString(m.CurrentState())); });
    f.AddProperty("Score", [](const LevelManager& m) { return engine::Json(m.Score()); });
    f.AddProperty("ShootedTargets", [](const LevelManager& m) { return engine::Json(m.ShootedTargets); });
    f.AddProperty("TimeLeftToGameOver", [](const LevelManager& m) { return engine::Json(m.TimeLeftToGameOver); });
    f.AddProperty("RewardedCoins", [](const LevelManager& m) { return engine::Json(m.RewardedCoins); });
    f.AddProperty("HeadShots", [](const LevelManager& m) { return engine::Json(m.SpecialShotCount(SpecialShot::HeadShot)); });
    f.AddProperty("Perfects", [](const LevelManager& m) { return engine::Json(m.SpecialShotCount(SpecialShot::Perfect)); });
    f.AddProperty("LevelNo", [](const LevelManager& m) { return engine::Json(m.Level().LevelNo()); });
    f.AddProperty("GunId", [](const LevelManager& m) { return engine::Json(m.ShootingRangeDetails().gunId); });
    // The player's hand and gun, for replays (the rig is made at run time).
    f.AddProperty("Bullets", [](const LevelManager& m) {
        // Null until the player has a hand with a gun, which happens in OnGunInitialized.
        const ::GunHand* h = m.GunHand();
        return h && h->FPSGun() ? engine::Json(h->FPSGun()->CurrentBullet) : engine::Json(nullptr);
    });
    f.AddProperty("FieldOfView", [](const LevelManager&) {
        // Reads the main camera, so the value includes a blend in progress.
        const engine::Camera* c = engine::Camera::Main();
        return c ? engine::Json(c->FieldOfView()) : engine::Json(nullptr);
    });
    f.AddProperty("Aiming", [](const LevelManager& m) { return engine::Json(m.GunHand() && m.GunHand()->Aiming()); });
    f.AddProperty("Reloading", [](const LevelManager& m) { return engine::Json(m.GunHand() && m.GunHand()->Reloading); });
    f.AddProperty("IsGameLoaded", [](const LevelManager& m) { return engine::Json(m.IsGameLoaded()); });
}

int LevelManager::SpecialShotCount(SpecialShot s) const {
    // Uses find so that asking for a kind not yet scored gives 0 without adding an entry.
    auto it = _specialShots.find(s);
    return it == _specialShots.end() ? 0 : it->second;
}

::GunHand* LevelManager::GunHand() const { return _player ? _player->GunHand() : nullptr; }

// A one-way latch: GameLoaded is raised once, a repeated true is ignored, and going back to false
// throws.
void LevelManager::SetIsGameLoaded(bool loaded) {
    if (loaded == _isGameLoaded) return;
    if (!loaded) throw std::logic_error("IsGameLoaded cannot be set back to false");
    _isGameLoaded = true;
    GameLoaded.Raise();
}

void LevelManager::SetScore(int score) {
    // Listeners hear only real changes, so a hit worth 0 points raises nothing.
    if (score == _score) return;
    _score = score;
    ScoreChanged.Raise(score);
}

void LevelManager::SetIsTimerMode(bool timed) {
    // A negative time is the mark for an untimed stage; OnFrame then skips the countdown.
    if (!timed) TimeLeftToGameOver = -1.0f;
}

std::optional<ShootingRangeLoadDetails> LevelManager::ChooseDetails() const {
    const ShootingRangeLoadDetails& brought = GameManager::MShootingRangeLoadDetails;
    // Details from the workshop count only with both a stage and a known gun; otherwise they are
    // ignored as a whole.
    if (brought.level && ResourceManager::GetGunForId(brought.gunId)) return brought;

    // Opened without a gun from the workshop: the gun last chosen, then any gun that can be built.
    std::vector<std::string> ids;
    auto& prefs = engine::PreferenceStore::Current();
    // The last chosen gun goes first. It will usually appear again in the full list, which costs
    // only a repeated check.
    ids.push_back(prefs.GetString(PersistentKeys::SelectedGun.name, PersistentKeys::SelectedGun.defaultValue));
    for (const auto& gun : ResourceManager::gunsDetails()) ids.push_back(gun.Id());
    for (const std::string& id : ids) {
        auto gun = ResourceManager::GetGunForId(id);
        std::optional<::Level> level = ResourceManager::GetLevelForGun(id);
        const engine::DataLibrary* library = engine::DataLibrary::Current();
        // A gun qualifies when it has a record, a next stage and a template in the loaded library.
        // Checking the template here keeps SetUp from being handed a gun with nothing to
        // instantiate.
        if (!gun || !level || !library || !library->HasTemplate(gun->gunPrefab().name))
            continue;
        ShootingRangeLoadDetails d;
        d.gunId = id;
        // The build slot is stored per gun, so the key is combined with the id.
        d.loadIndex = prefs.GetInt(PersistentKeys::WithId(PersistentKeys::LastLoaded.name, id),
                                   PersistentKeys::LastLoaded.defaultValue);
        d.level = level;
        engine::Log::Warning("ShootingRange: no gun was brought from the workshop; playing gun \"" + id +
                             "\" stage " + std::to_string(level->LevelNo()));
        return d;
    }
    return std::nullopt;
}

void LevelManager::OnCreated() {
    instance_ = this;
    std::optional<ShootingRangeLoadDetails> details = ChooseDetails();
    // Returning without SetUp leaves setUp_ false, which also keeps the help of OnFirstFrame away
    // while the other scene loads.
    if (!details) {
        engine::Log::Error("ShootingRange: no gun with range stages can be built; back to the gun selection");
        SceneLoader::LoadScene("SelectionScene", "Loading");
        return;
    }
    SetUp(*details);
}

void LevelManager::SetUp(const ShootingRangeLoadDetails& details) {
    // Runs once per manager; a second call would spawn another gun and subscribe to another target
    // manager.
    if (setUp_) return;
    setUp_ = true;
    details_ = details;
    auto entry = ResourceManager::GetGunForId(details.gunId);
    // The build of the slot goes onto the gun before the gun initialises (the gun initialises
    // in here); the range only shows the build, it never writes it.
    engine::SceneObject* gunObject =
        entry ? Database::SpawnBuildGun(entry->gunPrefab(), nullptr, details.gunId, details.loadIndex,
                                        Database::BuildGunUse::Live)
              : nullptr;
    if (gunObject) Database::AttachSaveAndRestore(*gunObject).SetDisplayOnly(true);
    ::Gun* gun = gunObject ? gunObject->GetComponent<::Gun>() : nullptr;
    if (!gun) {
        engine::Log::Error("ShootingRange: gun \"" + details.gunId + "\" cannot be built");
        // The object exists but carries no Gun, so it is removed before leaving the scene.
        if (gunObject) GetWorld().Destroy(*gunObject);
        SceneLoader::LoadScene("SelectionScene", "Loading");
        return;
    }
    if (const GunDetails* d = ResourceManager::GunDetailsForTemplate(entry->gunPrefab())) gun->SetGunDetails(*d);
    gun_ = gun;
    engine::Trace::EmitWith("rangeGun", [&](auto& j) {
        j["gunId"] = details.gunId;
        j["name"] = gunObject->Name();
        j["loadIndex"] = details.loadIndex;
        j["items"] = ShownBuildItems(*gunObject);
    });

    level_ = details.level.value_or(::Level{});
    // -1 marks a stage without limit; a timed one starts at its full length, 60 seconds by
    // default.
    TimeLeftToGameOver = level_.MGamePlaySettings().NoTime() ? -1.0f : level_.MGamePlaySettings().GamePlayTime();

    engine::SceneObject* tmObject = engine::Instantiate(level_.MEnvironmentSetup().TargetManagerPref());
    ::TargetManagerScript* tm = tmObject ? tmObject->GetComponent<::TargetManagerScript>() : nullptr;
    // Without a target manager the error is logged and the stage goes on; StartTheGame and
    // OverTheGame test the handle before using it.
    if (tm) {
        targetManager_ = tm;
        tm->Init();
        tm->TargetDamaged.Add(this, &LevelManager::OnTargetDamaged);
        tm->TargetDied.Add(this, &LevelManager::OnTargetDied);
    } else {
        engine::Log::Error("ShootingRange: stage " + std::to_string(level_.LevelNo()) + ": target manager \"" +
                           level_.MEnvironmentSetup().TargetManagerPref().name + "\" has no TargetManagerScript");
    }

    const engine::Handle<LevelManager> self(this);
    const engine::Handle<::Gun> g(gun);
    // The gun may need more frames to initialise. The wait also ends if the manager or the gun
    // disappears, and the call then does nothing.
    LateCall::Create(&Owner())->Call([self, g] { return !self || !g || g->Initialized(); },
                                     [self, g] {
                                         if (self && g) self->OnGunInitialized();
                                     });
}

// Gives a hand to a gun whose own data names none. The rig is looked up by gun id, and a provider
// added to the gun carries its hand and poses, so the caller can simply ask SelectedGunFpsData
// again. The rig table is loaded on first need and kept.
void LevelManager::GiveRangeRig(::Gun& gun) {
    if (!rangeRigs_) rangeRigs_ = RangeRigs::Shipped();
    const RangeRigs::RangeRig* rig = rangeRigs_ ? rangeRigs_->For(details_.gunId) : nullptr;
    if (!rig) return;
    ::GunHand* hand = engine::InstantiateAs<::GunHand>(rig->hand, &gun.Owner());
    if (!hand) {
        engine::Log::Error("ShootingRange: hand rig \"" + rig->hand.name + "\" has no GunHand at its root");
        return;
    }
    // Hidden while it still hangs below the gun; OnGunInitialized activates it once it is
    // detached.
    hand->Owner().SetActive(false);
    hand->GunRelativeTransform() = rig->gunRelativeTransform;
    auto* provider = gun.Owner().AddComponent<BuildBaseGunFpsDataProvider>();
    provider->Set(hand, rig->defaultData, rig->conditionAndData);
}

// The order matters: the hand is found or supplied, detached from the gun, given the first-person
// gun and passed to the player, and only then is the game announced as loaded and started.
// Listeners of GameLoaded thus find the player already armed.
void LevelManager::OnGunInitialized() {
    ::Gun* gun = gun_.Get();
    if (!gun) return;
    // Asked twice on purpose: the first answer decides whether a rig is needed, the second picks
    // up the one just added.
    if (!SelectedGunFpsData(*gun).hand) GiveRangeRig(*gun);
    ::GunHand* hand = SelectedGunFpsData(*gun).hand.Get();
    ::Player* player = _player.Get();
    if (!hand || !player) {
        engine::Log::Error("ShootingRange: gun \"" + details_.gunId + "\" has no hand rig (or the scene no player); "
                           "the stage cannot start");
        return;
    }
    // Detached first, because a hand made by GiveRangeRig is a child of the gun, while SetFPSGun
    // places the first-person gun under the hand's holder.
    hand->Owner().SetParent(nullptr, true);
    hand->Owner().SetActive(true);
    gun->SetInteraction(false);
    // Applied to the gun and its descendants before the magazine and bolt carrier may move to the
    // hand's holders.
    gun->Owner().SetLayerRecursively(_weaponLayer);
    FPSGun* fps = FPSGun::CreateFrom(*gun);
    hand->SetFPSGun(fps);
    player->SetGunHand(hand);
    SetIsGameLoaded(true);
    StartTheGame();
}

void LevelManager::OnFirstFrame() {
    if (!setUp_) return;
    // Only the first two stages show the help.
    if (level_.LevelNo() == 1 || level_.LevelNo() == 2) {
        if (engine::SceneObject* overlay = _helpOverlay.Get()) overlay->SetActive(true);
        if (engine::Animator* help = _helpAnimator.Get()) {
            help->Owner().SetActive(true);
            help->SetBool("showHelp", true);
        }
    }
}

void LevelManager::StartTheGame() {
    // Only None may start, so neither a running stage nor a finished one can be started again.
    if (_currentState != State::None) return;
    if (::TargetManagerScript* tm = targetManager_.Get()) tm->StartCreating();
    _currentState = State::Playing;
    GameStarted.Raise();
}

void LevelManager::OnFrame() {
    if (_currentState != State::Playing || TimeLeftToGameOver < 0.0f) return;
    // Stopped at 0 because a negative value means untimed. With 0.01 seconds left and a frame of
    // 0.016, the result is 0 rather than -0.006, and the stage ends in this frame.
    TimeLeftToGameOver = std::max(0.0f, TimeLeftToGameOver - GetWorld().GetTime().deltaTime);
    if (TimeLeftToGameOver <= 0.0f) OverTheGame(IsWin(_score, level_.PointsNeededToCompleteLevel()));
}

void LevelManager::OverTheGame(bool win) {
    // A stage ends once; later calls would otherwise pay and announce it again.
    if (_currentState == State::Over) return;
    if (::TargetManagerScript* tm = targetManager_.Get()) tm->StopCreating();
    if (::Player* player = _player.Get()) player->SetDragPanel(nullptr);
    // The reward is for a first completion, so the test must run before CompleteLevelForGun
    // records the stage. On a loss or a repeat RewardedCoins is left untouched, and a negative
    // result counts as 0.
    if (win && !ResourceManager::IsLevelCompletedForGun(details_.gunId, level_.LevelNo()))
        RewardedCoins = std::max(0, ResourceManager::CompleteLevelForGun(details_.gunId, level_));
    // State and coins are final before the events go out, so listeners can read them directly.
    _currentState = State::Over;
    engine::Trace::EmitWith("stageOver", [&](auto& j) {
        j["gun"] = details_.gunId;
        j["stage"] = level_.LevelNo();
        j["win"] = win;
        j["score"] = _score;
        j["reward"] = RewardedCoins;
    });
    // GameOver reports wins and losses alike, while OnGameOver is raised for wins only.
    GameOver.Raise(win);
    if (win) {
        OnGameOver.Raise();
        // The interstitial cadence counts won stages; the shell cannot see this controller, so
        // the range hands it the event.
        if (AdsManager* ads = AdsManager::Instance()) ads->LevelManagerOnGameOver();
    }
}

void LevelManager::OnTargetDamaged(::Target*, Part* part) {
    if (!part) return;
    const float points = part->Points();
    if (!std::isfinite(points)) return;
    // Fractions are cut towards zero: 7.9 adds 7 and -7.9 takes away 7. The clamp comes before the
    // cast because converting a float beyond the range of int is undefined.
    SetScore(_score + static_cast<int>(std::trunc(std::clamp(points, -1e9f, 1e9f))));
}

void LevelManager::OnTargetDied(::Target* target, Part* part) {
    // Counts the kill even when no part is known; only the special shots below need one.
    ShootedTargets += 1;
    engine::Trace::EmitWith("targetDown", [&](auto& j) {
        j["part"] = part ? nlohmann::ordered_json(part->Owner().Name()) : nlohmann::ordered_json(nullptr);
        j["score"] = _score;
    });
    if (!part) return;
    SpecialShot shot = SpecialShot::None;
    // The part that brought the target down decides: Head counts as HeadShot, Center as Perfect,
    // and other parts raise no TargetShot.
    if (part->PartType() == PartType::Head) shot = SpecialShot::HeadShot;
    else if (part->PartType() == PartType::Center) shot = SpecialShot::Perfect;
    if (shot == SpecialShot::None) return;
    // A missing entry starts at 0, so the first such shot makes it 1. It is counted before the
    // event, so listeners see the new total.
    _specialShots[shot] += 1;
    TargetShot.Raise(target, shot);
}

void LevelManager::OnDestroyed() {
    // A newer manager may already have registered itself, and its handle must survive this one's
    // end.
    if (instance_.Get() == this) instance_ = nullptr;
}

} // namespace GamePlay
