/*
 * Holds the counting rules of a cartridge supply: how much a reload adds and when a round may be
 * taken. The counter itself is read and written through the subclass.
 */
#include "game/gun/BulletProvider.h"

#include <algorithm>

#include "engine/data/Fields.h"
#include "game/gun/GunSettings.h"

// Writes `out` only on success, so a refused value leaves the previous count.
bool ReadCount(const engine::Json& j, int& out, engine::FieldReader& r) {
    int value = 0;
    if (!engine::FieldTraits<int>::Read(j, value, r)) return false;
    if (value < 0) {
        r.Error("must not be below 0, got " + j.dump());
        return false;
    }
    out = value;
    return true;
}

void BulletProvider::DeclareFields(engine::FieldSet<BulletProvider>& f) {
    f.AddCustom("_maxBullets",
                [](BulletProvider& self, const engine::Json& j, engine::FieldReader& r) {
                    return ReadCount(j, self._maxBullets, r);
                });
    f.AddProperty("currentBullets", [](const BulletProvider& self) { return engine::Json(self.currentBullets()); });
    f.AddProperty("maxBullets", [](const BulletProvider& self) { return engine::Json(self.maxBullets()); });
}

void BulletProvider::Reload(int bulletsCount) {
    const int most = maxReloadableBullet();
    // -1 asks for a full reload; any other negative count adds nothing.
    const int amount = bulletsCount == -1 ? most : std::max(0, std::min(bulletsCount, most));
    // With 5 of 30 rounds and room for 25, Reload(40) adds 25 and ends at 30.
    SetCurrentBullets(std::max(0, std::min(currentBullets() + amount, maxBullets())));
}

bool BulletProvider::TakeBullet() {
    if (currentBullets() <= 0) return false;
    // Unlimited ammunition keeps the count unchanged, yet an empty supply still gives nothing.
    if (!GunSettings::unlimitedAmmo) SetCurrentBullets(currentBullets() - 1);
    return true;
}
