// GunAK47: the AK-pattern gun. It hands its fire selector to its bolt carrier (an
// AkBoltCarrier, required), so that at LOCK the bolt cannot be pulled back far enough to cycle,
// and it does not fire while the bolt is held open (the trigger clicks, nothing else happens).
//
// Designer fields: those of GunWithMagazine; `_boltCarrierDetails.boltCarrier` must be an
// AkBoltCarrier.
#pragma once

#include "game/gun/GunWithMagazine.h"

class GunAK47 : public GunWithMagazine {
public:
    static void DeclareFields(engine::FieldSet<GunAK47>& f);

protected:
    // Throws std::logic_error("GunAK47 needs an AkBoltCarrier") for any other carrier.
    engine::Task InitMe() override;
    void TriggredToShoot() override;
};
