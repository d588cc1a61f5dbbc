/*
 * Follows one grab of the magazine from the touch to the idle gun. A grab sets RELOADING and
 * subscribes to the holder's two outcomes; whichever comes first ends the watch. A magazine that
 * slid back sets the mode to NONE, while one pulled out starts the holder's reload and then the
 * reload clip. The reload button takes the same path, with a scripted provider standing in for the
 * touch controller until the reload finishes.
 */
#include "game/gun/GunWithMagazine.h"

#include "engine/data/Fields.h"
#include "game/gun/AutoInteractionProviders.h"
#include "game/interaction/InputController.h"

void GunWithMagazine::DeclareFields(engine::FieldSet<GunWithMagazine>& f) { f.Inherit<Gun>(); }

::MagazineHolder* GunWithMagazine::MagazineHolder() const {
    return dynamic_cast<::MagazineHolder*>(BulletProvideHolder());
}

engine::Task GunWithMagazine::InitMe() {
    co_await Gun::InitMe();
    if (::MagazineHolder* holder = MagazineHolder()) {
        holder->SetInteractionProvider(InputController::instance());
        intractableGroup().Add(holder);
    }
}

void GunWithMagazine::WatchMagazine(bool watch) {
    ::MagazineHolder* holder = MagazineHolder();
    if (!holder || watch == watchingMagazine_) return;
    watchingMagazine_ = watch;
    if (watch) {
        holder->OnReturnReturned.Add(this, &GunWithMagazine::OnMagazineReturned);
        holder->OnMagazineLeaved.Add(this, &GunWithMagazine::OnMagazineLeft);
    } else {
        holder->OnReturnReturned.Remove(this, &GunWithMagazine::OnMagazineReturned);
        holder->OnMagazineLeaved.Remove(this, &GunWithMagazine::OnMagazineLeft);
    }
}

void GunWithMagazine::OnInteractionStart(IInteractable* part) {
    Gun::OnInteractionStart(part);
    ::MagazineHolder* holder = MagazineHolder();
    if (!holder || !IsMember(part, holder)) return;
    SetCurrentMode(Mode::RELOADING);
    intractableGroup().SetInteractable(false, {part});
    // A magazine grabbed again while it slides home is still one interaction: watch it once.
    WatchMagazine(true);
}

void GunWithMagazine::OnDisabled() {
    WatchMagazine(false);
    Gun::OnDisabled();
}

void GunWithMagazine::OnDestroyed() {
    magazineProvider_.Drop();
    Gun::OnDestroyed();
}

void GunWithMagazine::ReloadManually() {
    ::MagazineHolder* holder = MagazineHolder();
    if (!holder) return;
    auto* provider = ::AutoInteractionProvider::Create<AutoInteractionProvider>(GetWorld(), holder);
    ::AutoInteractionProvider::InstallOn(*holder, *provider);
    // The new provider is already on the holder when Lend drops the one from an earlier press.
    magazineProvider_.Lend(provider);
    provider->Start(nullptr, 100.0f);
    // Removed before it is added, so a second press during a reload leaves one subscription.
    OnReloadFinished.Remove(this, &GunWithMagazine::OnManualReloadFinished);
    OnReloadFinished.Add(this, &GunWithMagazine::OnManualReloadFinished);
}

void GunWithMagazine::OnManualReloadFinished() {
    OnReloadFinished.Remove(this, &GunWithMagazine::OnManualReloadFinished);
    // The holder gets the touch controller before the scripted provider is dropped, so it is not
    // left with a dropped one.
    if (::MagazineHolder* holder = MagazineHolder()) holder->SetInteractionProvider(InputController::instance());
    magazineProvider_.Drop();
}

void GunWithMagazine::OnMagazineReturned() {
    WatchMagazine(false);
    SetCurrentMode(Mode::NONE);
}

void GunWithMagazine::OnMagazineLeft() {
    WatchMagazine(false);
    if (::MagazineHolder* holder = MagazineHolder()) {
        // The gun may be gone when the magazine is back; the handle then tests false and no clip
        // plays.
        const engine::Handle<GunWithMagazine> self(this);
        holder->ReloadMagazine([self] {
            if (self) self->ReloadAnimation();
        });
    }
}
