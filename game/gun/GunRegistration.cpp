/*
 * Enters the gun component types in the engine's registry, each under a string equal to its class
 * name, and then subscribes the trace writers to the gun events. Both happen in one call, so
 * whoever registers the parts gets the trace hooks as well. Base guns and the guns derived from
 * them have entries of their own, because an entry names just the one type given as its template
 * argument.
 */
#include "game/gun/GunRegistration.h"

#include "engine/data/ComponentRegistry.h"
#include "game/gun/AkBoltCarrier.h"
#include "game/gun/AmericanRiffle.h"
#include "game/gun/AmericanRiffleBoltCarrier.h"
#include "game/gun/AnimationEventSounds.h"
#include "game/gun/BenchGunStarter.h"
#include "game/gun/BoltHandleFollower.h"
#include "game/gun/ImpactSound.h"
#include "game/gun/BoltCarrier.h"
#include "game/gun/Bullet.h"
#include "game/gun/BulletGate.h"
#include "game/gun/BulletProviderHolder.h"
#include "game/gun/Gun.h"
#include "game/gun/GunAK47.h"
#include "game/gun/GunTrace.h"
#include "game/gun/GunWithMagazine.h"
#include "game/gun/GunWithoutMagazine.h"
#include "game/gun/Magazine.h"
#include "game/gun/MagazineHolder.h"
#include "game/gun/Pistol.h"
#include "game/gun/PositionerDependObject.h"
#include "game/gun/SafetySwitch.h"
#include "game/gun/ShotGun.h"
#include "game/gun/ShotGunBoltCarrier.h"
#include "game/gun/SimpleBulletProvider.h"
#include "game/gun/Sniper.h"
#include "game/gun/SniperBoltCarrier.h"
#include "game/gun/TriggerHolder.h"

namespace game {

// GunAK47 and Magazine, for example, are global classes, found here by outward name lookup; a
// class of the same name declared inside game would be picked instead.
void RegisterGunComponents(engine::ComponentRegistry& registry) {
    registry.Add<Gun>("Gun");
    registry.Add<GunWithMagazine>("GunWithMagazine");
    registry.Add<Pistol>("Pistol");
    registry.Add<GunAK47>("GunAK47");
    registry.Add<AmericanRiffle>("AmericanRiffle");
    registry.Add<Sniper>("Sniper");
    registry.Add<GunWithoutMagazine>("GunWithoutMagazine");
    registry.Add<ShotGun>("ShotGun");
    registry.Add<TriggerHolder>("TriggerHolder");
    registry.Add<SafetySwitch>("SafetySwitch");
    registry.Add<BoltCarrier>("BoltCarrier");
    registry.Add<AkBoltCarrier>("AkBoltCarrier");
    registry.Add<AmericanRiffleBoltCarrier>("AmericanRiffleBoltCarrier");
    registry.Add<SniperBoltCarrier>("SniperBoltCarrier");
    registry.Add<ShotGunBoltCarrier>("ShotGunBoltCarrier");
    registry.Add<Bullet>("Bullet");
    registry.Add<Magazine>("Magazine");
    registry.Add<SimpleBulletProvider>("SimpleBulletProvider");
    registry.Add<BulletProviderHolder>("BulletProviderHolder");
    registry.Add<MagazineHolder>("MagazineHolder");
    registry.Add<BulletGate>("BulletGate");
    registry.Add<BenchGunStarter>("BenchGunStarter");
    registry.Add<ImpactSound>("ImpactSound");
    // The parts that depend on the mechanism (StockMove, which needs the workshop's mode, is
    // registered with the workshop).
    registry.Add<PositionerDependObject>("PositionerDependObject");
    registry.Add<BoltHandleFollower>("BoltHandleFollower");
    registry.Add<AnimationEventSounds>("AnimationEventSounds");
    // Guarded by its own flag, so filling a second registry does not make the trace write its
    // lines twice.
    InstallGunTrace();
}

} // namespace game
