/*
 * Wraps the base counter's reload and take so that the cartridge shown at the lips follows the
 * count.
 */
#include "game/gun/Magazine.h"

#include "engine/data/Fields.h"

void Magazine::DeclareFields(engine::FieldSet<Magazine>& f) {
    f.Inherit<BulletProvider>();
    f.Add("dummyBullet", &Magazine::dummyBullet);
}

void Magazine::OnFirstFrame() { _currentBullets = maxBullets(); }

void Magazine::Reload(int bulletsCount) {
    BulletProvider::Reload(bulletsCount);
    if (currentBullets() > 0)
        if (engine::SceneObject* dummy = dummyBullet.Get()) dummy->SetActive(true);
}

bool Magazine::TakeBullet() {
    const bool taken = BulletProvider::TakeBullet();
    // Going from 1 to 0 hides it; unlimited ammunition keeps the count, so it stays.
    if (taken && currentBullets() == 0)
        if (engine::SceneObject* dummy = dummyBullet.Get()) dummy->SetActive(false);
    return taken;
}
