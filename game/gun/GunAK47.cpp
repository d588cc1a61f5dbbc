/*
 * Checks the bolt carrier's type before the base set-up starts and links it to the safety switch
 * once that has finished.
 */
#include "game/gun/GunAK47.h"

#include <stdexcept>

#include "engine/data/Fields.h"
#include "game/gun/AkBoltCarrier.h"

void GunAK47::DeclareFields(engine::FieldSet<GunAK47>& f) { f.Inherit<GunWithMagazine>(); }

engine::Task GunAK47::InitMe() {
    auto* bolt = dynamic_cast<AkBoltCarrier*>(BoltCarrier());
    // A gun without any carrier passes this test and skips the link below.
    if (BoltCarrier() && !bolt) throw std::logic_error("GunAK47 needs an AkBoltCarrier");
    co_await GunWithMagazine::InitMe();
    if (bolt) bolt->SetSafetySwitch(MSafetySwitchDetails().safetySwitch.Get());
}

void GunAK47::TriggredToShoot() {
    // Held open: no shot and no mode change.
    if (const ::BoltCarrier* bolt = BoltCarrier(); bolt && bolt->returnLocked()) return;
    GunWithMagazine::TriggredToShoot();
}
