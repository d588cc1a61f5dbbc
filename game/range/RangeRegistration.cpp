/*
 * Makes the shooting range known to the rest of the program: its component types by name, the
 * loader of its hand-rig record, and a check for whether a gun has a rig. The components go into
 * the registry passed in, while the loader and the check are set in places reached without it.
 */
#include "game/range/RangeRegistration.h"

#include "engine/data/ComponentRegistry.h"
#include "game/range/FPSGun.h"
#include "game/range/GunFpsData.h"
#include "game/range/GunHand.h"
#include "game/range/LevelChooser.h"
#include "game/range/LevelManager.h"
#include "game/range/PlayerController.h"
#include "game/range/RangeRigs.h"
#include "game/range/RangeUI.h"
#include "game/range/ScopeOverlay.h"
#include "game/range/Target.h"
#include "game/range/TargetManagerScript.h"
#include "game/shell/ShellData.h"
#include "game/workshop/WorkshopContracts.h"

namespace game {

// Each string is the key its type is registered under, so odd spellings are part of the key and
// must match wherever it is used. Derived types such as TimeoutTarget have their own entry beside
// Target.
void RegisterRangeComponents(engine::ComponentRegistry& registry) {
    registry.Add<Part>("Part");
    registry.Add<Target>("Target");
    registry.Add<TimeoutTarget>("TimeoutTarget");
    registry.Add<MoveTarget>("MoveTarget");
    registry.Add<TimeOutTargetSpawnnerPoint>("TimeOutTargetSpawnnerPoint");
    registry.Add<MoveTargetSpawnnerPoint>("MoveTargetSpawnnerPoint");
    registry.Add<TargetManagerScript>("TargetManagerScript");
    registry.Add<BulletHoleDamagable>("BulletHoleDamagable");
    registry.Add<FPSGun>("FPSGun");
    registry.Add<SingleFireFPSGun>("SingleFireFPSGun");
    registry.Add<ContinuesFPSGun>("ContinuesFPSGun");
    registry.Add<BuildBaseGunFpsDataProvider>("BuildBaseGunFpsDataProvider");
    registry.Add<GunHand>("GunHand");
    registry.Add<MouseLock>("MouseLock");
    registry.Add<PlayerController>("PlayerController");
    registry.Add<Player>("Player");
    // The key writes the namespace with a dot, not the C++ double colon.
    registry.Add<GamePlay::LevelManager>("GamePlay.LevelManager");
    registry.Add<GamePlay::UIManager>("GamePlay.UIManager");
    registry.Add<GamePlay::GamePlayPanel>("GamePlay.GamePlayPanel");
    registry.Add<GameOverPanel>("GameOverPanel");
    registry.Add<HealthBarScript>("HealthBarScript");
    registry.Add<PausePannelScript>("PausePannelScript");
    registry.Add<HelpOverlay>("HelpOverlay");
    registry.Add<ScopeOverlay>("ScopeOverlay");
    registry.Add<UIManagerForLevelChooser>("UIManagerForLevelChooser");
    registry.Add<LevelUITileScript>("LevelUITileScript");
    registry.Add<BulletsAlertPannelScript>("BulletsAlertPannelScript");
    registry.Add<LevelChooserUIManager>("LevelChooserUIManager");
    // Installs the loader under a readable label; LoadRangeRigs is passed as a function, not
    // called here.
    engine::Resources<RangeRigs>::SetLoader("range hand rigs", RecordLoader<RangeRigs>(&LoadRangeRigs));
    // The lambda captures nothing and asks RangeRigs at each call, so the answer is not fixed at
    // registration.
    RangeHandRigCheck() = [](const std::string& gunId) { return RangeRigs::HasRigFor(gunId); };
}

} // namespace game
