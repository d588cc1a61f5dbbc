// GunWithoutMagazine: a gun loaded cartridge by cartridge into a fixed supply (a tube or an
// internal magazine). Reload tops the supply up by its reload amount (never past its capacity),
// plays the reload clip and, 0.65 seconds in, the sound of cartridges going in; the gun is
// RELOADING until the clip ends. A full supply reloads nothing.
//
// Designer fields: those of Gun, "ammoInSound".
#pragma once

#include <functional>

#include "game/foundation/TransformCoroutine.h"
#include "game/gun/Gun.h"

class GunWithoutMagazine : public Gun {
public:
    static void DeclareFields(engine::FieldSet<GunWithoutMagazine>& f);

    // The gun may reload now (it is idle).
    virtual bool AbleToReload() const;
    // Reloads when the supply is not full; onFinished (may be empty) gets true when the reload
    // ends, or false at once (nothing changed) when the supply is full.
    void Reload(std::function<void(bool)> onFinished);

    // Designer setter for code-built guns (tests, tools).
    void SetAmmoInSound(engine::AudioSource* sound) { ammoInSound = sound; }

protected:
    void ReloadFinished() override;
    void OnDestroyed() override;

    engine::Handle<engine::AudioSource> ammoInSound;

private:
    std::function<void(bool)> _onReloadCallback;
    TransformCoroutineSet delays_;
};
