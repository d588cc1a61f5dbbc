// ShotGun: the pump gun, fed shell by shell into its tube (its carrier a ShotGunBoltCarrier).
// The reload button tops the tube up by its reload amount; the load button works the pump with
// two taps, the second 0.1 seconds after the fore-end has come to rest at the rear. Loading
// needs the fore-end forward; reloading needs an automatic carrier or the fore-end not at the
// rear.
//
// Designer fields: those of GunWithoutMagazine.
#pragma once

#include "game/foundation/LateCall.h"
#include "game/gun/GunWithoutMagazine.h"
#include "game/gun/ShotGunBoltCarrier.h"

class ShotGun : public GunWithoutMagazine {
public:
    // The tap on the pump of the load button (AutoInteractionProviders.h).
    class AutoInteractionProviderForLoad;

    static void DeclareFields(engine::FieldSet<ShotGun>& f);

    // The bolt carrier as the pump carrier, or nullptr.
    ::ShotGunBoltCarrier* ShotGunBoltCarrier() const;
    bool AbleToReload() const override;
    bool CanLoad() const override;
    // Two taps on the pump.
    void LoadManually() override;
    void ReloadManually() override;

protected:
    void OnDestroyed() override;

private:
    void OnFirstStrokeEnded();
    void SecondTap();
    // A new tap provider, installed on the pump.
    AutoInteractionProviderForLoad* LendTapProvider();

    LentProvider<::AutoInteractionProvider> tapProvider_;
    engine::Handle<LateCall> pause_;
};
