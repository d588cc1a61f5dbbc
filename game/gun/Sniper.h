// Sniper: the bolt-action rifle (its carrier a SniperBoltCarrier, required). The load button
// works the bolt in four movements with pauses: turn the handle up, pull the bolt back, push it
// home, turn the handle down.
//
// Designer fields: those of GunWithMagazine; `_boltCarrierDetails.boltCarrier` must be a
// SniperBoltCarrier.
#pragma once

#include "game/gun/GunWithMagazine.h"

class SniperBoltCarrier;

class Sniper : public GunWithMagazine {
public:
    // The scripted finger of the load button (AutoInteractionProviders.h).
    class AutoInteractionProviderForLoad;

    static void DeclareFields(engine::FieldSet<Sniper>& f);

    // The four-step bolt action; the carrier gets the touch controller back at its end.
    void LoadManually() override;

protected:
    // Throws std::logic_error("Sniper needs a SniperBoltCarrier") for any other carrier.
    engine::Task InitMe() override;
    void OnDestroyed() override;

private:
    SniperBoltCarrier* Carrier() const;

    LentProvider<::AutoInteractionProvider> boltActionProvider_;
};
