// GunEvents: class-wide notifications of what any gun does, raised alongside the parts' own
// events so that traces and tools can follow every gun without finding it first.
#pragma once

#include "engine/core/Event.h"

class Bullet;
class BoltCarrier;
class BulletGate;
class Gun;
class MagazineHolder;
enum class GunMode;

struct GunEvents {
    // A gun's CurrentMode changed (after its own OnModeChanged).
    inline static engine::Event<const Gun&, GunMode> ModeChanged;
    // A gun fired the cartridge its bolt carrier held.
    inline static engine::Event<const Gun&, const Bullet&> Shot;
    // A cartridge left the bullet supply for the magazine lips (the feed of a bolt cycle).
    inline static engine::Event<const BoltCarrier&, const Bullet&> CartridgeFed;
    // A fed cartridge came to be held by the bolt face (it is chambered as the bolt closes).
    inline static engine::Event<const BoltCarrier&, const Bullet&> CartridgeChambered;
    // A held cartridge or spent case was thrown out of the gun.
    inline static engine::Event<const BoltCarrier&, const Bullet&> CartridgeThrown;
    // A dropped magazine left the gun (it reached its destroy point).
    inline static engine::Event<const MagazineHolder&> MagazineOut;
    // A magazine came back onto the holder's handle (reloaded or loaded).
    inline static engine::Event<const MagazineHolder&> MagazineIn;
    // A gun's reload sequence started (ReadyToReload) and finished (ReloadFinished).
    inline static engine::Event<const Gun&> ReloadStarted;
    inline static engine::Event<const Gun&> ReloadFinished;
    // Cartridges went into a fixed supply (a tube's reload), before the reload clip plays.
    inline static engine::Event<const Gun&> CartridgesLoaded;
    // A pistol's hammer came fully back (true) or fell (false).
    inline static engine::Event<const Gun&, bool> HammerMoved;
    // A loading gate (the dust cover) opened (true) or closed (false).
    inline static engine::Event<const BulletGate&, bool> GateMoved;
    // A pump's fore-end came to rest at the rear (true) or forward again (false).
    inline static engine::Event<const BoltCarrier&, bool> PumpStroked;
    // A bolt-action handle was turned up, unlocking the bolt (true), or down, locking it (false).
    inline static engine::Event<const BoltCarrier&, bool> BoltTurned;
};
