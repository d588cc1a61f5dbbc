#include "game/gun/GunTrace.h"

#include <nlohmann/json.hpp>

#include "engine/host/Trace.h"
#include "game/gun/BoltCarrier.h"
#include "game/gun/Bullet.h"
#include "game/gun/Gun.h"
#include "game/gun/GunEvents.h"
#include "game/gun/MagazineHolder.h"

namespace game {

namespace {

nlohmann::ordered_json Count(const IBulletProvider* provider) {
    return provider ? nlohmann::ordered_json(provider->currentBullets()) : nlohmann::ordered_json();
}

nlohmann::ordered_json GunLine(const Gun& gun) {
    nlohmann::ordered_json j;
    j["gun"] = gun.Path();
    return j;
}

} // namespace

void InstallGunTrace() {
    static bool installed = false;
    if (installed) return;
    installed = true;

    GunEvents::ModeChanged.Add([](const Gun& gun, GunMode mode) {
        auto j = GunLine(gun);
        j["mode"] = std::string(engine::EnumToString(mode));
        engine::Trace::Emit("gunMode", j);
    });
    GunEvents::Shot.Add([](const Gun& gun, const Bullet&) {
        auto j = GunLine(gun);
        const BulletProviderHolder* holder = gun.BulletProvideHolder();
        j["magazine"] = Count(holder ? holder->bulletProvider() : nullptr);
        engine::Trace::Emit("shot", j);
    });
    GunEvents::CartridgeChambered.Add([](const BoltCarrier& bolt, const Bullet&) {
        nlohmann::ordered_json j;
        j["bolt"] = bolt.Path();
        j["magazine"] = Count(bolt.bulletProvider());
        engine::Trace::Emit("cartridgeChambered", j);
    });
    GunEvents::CartridgeThrown.Add([](const BoltCarrier& bolt, const Bullet& bullet) {
        nlohmann::ordered_json j;
        j["bolt"] = bolt.Path();
        j["fired"] = bullet.shooted();
        engine::Trace::Emit("cartridgeThrown", j);
    });
    GunEvents::MagazineOut.Add([](const MagazineHolder& holder) {
        nlohmann::ordered_json j;
        j["holder"] = holder.Path();
        j["magazine"] = Count(holder.bulletProvider());
        engine::Trace::Emit("magazineOut", j);
    });
    GunEvents::MagazineIn.Add([](const MagazineHolder& holder) {
        nlohmann::ordered_json j;
        j["holder"] = holder.Path();
        j["magazine"] = Count(holder.bulletProvider());
        engine::Trace::Emit("magazineIn", j);
    });
    GunEvents::ReloadStarted.Add([](const Gun& gun) { engine::Trace::Emit("reloadStart", GunLine(gun)); });
    GunEvents::ReloadFinished.Add([](const Gun& gun) { engine::Trace::Emit("reloadFinish", GunLine(gun)); });
}

} // namespace game
