/*
 * Fills the fixed supply at the start of a reload, not at its end: the count rises first, the clip
 * and the delayed sound follow, and the stored callback reports success when the clip is over.
 */
#include "game/gun/GunWithoutMagazine.h"

#include <utility>

#include "engine/data/Fields.h"
#include "game/gun/GunEvents.h"

namespace {
// Seconds into a reload at which the cartridges are heard going in.
constexpr float kAmmoInDelay = 0.65f;
} // namespace

void GunWithoutMagazine::DeclareFields(engine::FieldSet<GunWithoutMagazine>& f) {
    f.Inherit<Gun>();
    f.Add("ammoInSound", &GunWithoutMagazine::ammoInSound);
    f.AddProperty("AbleToReload", [](const GunWithoutMagazine& self) { return engine::Json(self.AbleToReload()); });
}

bool GunWithoutMagazine::AbleToReload() const { return CurrentMode() == Mode::NONE; }

void GunWithoutMagazine::Reload(std::function<void(bool)> onFinished) {
    BulletProviderHolder* holder = BulletProvideHolder();
    IBulletProvider* supply = holder ? holder->bulletProvider() : nullptr;
    if (!supply || supply->currentBullets() >= supply->maxBullets()) {
        if (onFinished) onFinished(false);
        return;
    }
    SetCurrentMode(Mode::RELOADING);
    // -1 asks for the full reload amount; with 6 of 8 left and an amount of 4, the supply stops at
    // 8.
    supply->Reload(-1);
    GunEvents::CartridgesLoaded.Raise(*this);
    _onReloadCallback = std::move(onFinished);
    ReloadAnimation();
    const engine::Handle<GunWithoutMagazine> self(this);
    delays_.Create(Owner())->Delay(kAmmoInDelay, [self] {
        if (!self) return;
        if (engine::AudioSource* sound = self->ammoInSound.Get()) sound->Play();
    });
}

void GunWithoutMagazine::ReloadFinished() {
    Gun::ReloadFinished();
    // The member is emptied before the call, so a callback that starts another reload can store
    // its own.
    if (std::function<void(bool)> callback = std::exchange(_onReloadCallback, nullptr)) callback(true);
}

void GunWithoutMagazine::OnDestroyed() {
    delays_.StopAll();
    Gun::OnDestroyed();
}
