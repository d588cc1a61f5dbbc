/*
 * Turns gun events into trace lines. One install call subscribes a lambda to each event; when a
 * part raises it, the lambda gives the trace an event name and a fill function, which writes the
 * part's path and, where the event has one, a cartridge count, a flag or a mode. Counts are read
 * from the supply when the event is raised, so a line shows the state the raising code had reached
 * by then.
 */
#include "game/gun/GunTrace.h"

#include <nlohmann/json.hpp>

#include "engine/host/Trace.h"
#include "game/gun/BoltCarrier.h"
#include "game/gun/Bullet.h"
#include "game/gun/BulletGate.h"
#include "game/gun/Gun.h"
#include "game/gun/GunEvents.h"
#include "game/gun/MagazineHolder.h"

namespace game {

namespace {

using Fields = nlohmann::ordered_json;

// A missing supply becomes JSON null, which keeps it apart from an empty one, written as 0.
Fields Count(const IBulletProvider* provider) { return provider ? Fields(provider->currentBullets()) : Fields(); }

// The part's path under `key` and the cartridges left in its supply under "magazine".
template <typename Part>
void EmitCount(const char* event, const char* key, const Part& part, const IBulletProvider* provider) {
    // The captures are references to the caller's arguments, good only while this call runs.
    // ordered_json keeps insertion order, so the path comes before the count.
    engine::Trace::EmitWith(event, [&](Fields& j) {
        j[key] = part.Path();
        j["magazine"] = Count(provider);
    });
}

// The part's path under `key` and a flag of what it did under `flag`.
template <typename Part>
void EmitFlag(const char* event, const char* key, const Part& part, const char* flag, bool value) {
    engine::Trace::EmitWith(event, [&](Fields& j) {
        j[key] = part.Path();
        j[flag] = value;
    });
}

void EmitGun(const char* event, const Gun& gun) {
    engine::Trace::EmitWith(event, [&](Fields& j) { j["gun"] = gun.Path(); });
}

} // namespace

void InstallGunTrace() {
    // The events are static and the lambdas are never removed, so a second pass would write each
    // line twice.
    static bool installed = false;
    if (installed) return;
    installed = true;

    GunEvents::ModeChanged.Add([](const Gun& gun, GunMode mode) {
        engine::Trace::EmitWith("gunMode", [&](Fields& j) {
            j["gun"] = gun.Path();
            j["mode"] = std::string(engine::EnumToString(mode));
        });
    });
    // A gun may have no holder, and the count is then null. It covers the supply alone; the
    // cartridge fired came from the bolt carrier.
    GunEvents::Shot.Add([](const Gun& gun, const Bullet&) {
        const BulletProviderHolder* holder = gun.BulletProvideHolder();
        EmitCount("shot", "gun", gun, holder ? holder->bulletProvider() : nullptr);
    });
    GunEvents::CartridgeFed.Add(
        [](const BoltCarrier& bolt, const Bullet&) { EmitCount("cartridgeFed", "bolt", bolt, bolt.bulletProvider()); });
    GunEvents::CartridgeChambered.Add([](const BoltCarrier& bolt, const Bullet&) {
        EmitCount("cartridgeChambered", "bolt", bolt, bolt.bulletProvider());
    });
    GunEvents::CartridgeThrown.Add([](const BoltCarrier& bolt, const Bullet& bullet) {
        engine::Trace::EmitWith("cartridgeThrown", [&](Fields& j) {
            j["bolt"] = bolt.Path();
            j["fired"] = bullet.shooted();
        });
    });
    GunEvents::MagazineOut.Add(
        [](const MagazineHolder& holder) { EmitCount("magazineOut", "holder", holder, holder.bulletProvider()); });
    GunEvents::MagazineIn.Add(
        [](const MagazineHolder& holder) { EmitCount("magazineIn", "holder", holder, holder.bulletProvider()); });
    GunEvents::ReloadStarted.Add([](const Gun& gun) { EmitGun("reloadStart", gun); });
    GunEvents::ReloadFinished.Add([](const Gun& gun) { EmitGun("reloadFinish", gun); });
    // Raised after the supply has been topped up, so a tube going from 2 to 6 is logged as 6.
    GunEvents::CartridgesLoaded.Add([](const Gun& gun) {
        const BulletProviderHolder* holder = gun.BulletProvideHolder();
        EmitCount("cartridgesLoaded", "gun", gun, holder ? holder->bulletProvider() : nullptr);
    });
    GunEvents::HammerMoved.Add([](const Gun& gun, bool cocked) { EmitFlag("hammer", "gun", gun, "cocked", cocked); });
    GunEvents::GateMoved.Add([](const BulletGate& gate, bool open) { EmitFlag("gate", "gate", gate, "open", open); });
    GunEvents::PumpStroked.Add(
        [](const BoltCarrier& bolt, bool back) { EmitFlag("pump", "bolt", bolt, "atRear", back); });
    GunEvents::BoltTurned.Add([](const BoltCarrier& bolt, bool up) { EmitFlag("boltTurn", "bolt", bolt, "up", up); });
}

} // namespace game
