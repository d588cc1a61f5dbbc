// GunWithMagazine: a gun fed by a detachable magazine, whose bullet supply holder is a
// MagazineHolder. Grabbing the magazine puts the gun in RELOADING: let it slide back and the
// gun is idle again; pull it out past its drop point and the magazine falls, comes back
// refilled, and the reload clip plays before the gun is idle again. The reload button does the
// same with a scripted finger that pulls the magazine out past its drop point.
#pragma once

#include "game/gun/Gun.h"
#include "game/gun/MagazineHolder.h"

class GunWithMagazine : public Gun {
public:
    // The scripted finger of the reload button (AutoInteractionProviders.h).
    class AutoInteractionProvider;

    static void DeclareFields(engine::FieldSet<GunWithMagazine>& f);

    // The gun's bullet supply holder when it is a MagazineHolder, else nullptr.
    ::MagazineHolder* MagazineHolder() const;
    // Pulls the magazine out past its drop point; the holder gets the touch controller back
    // when the reload has finished.
    void ReloadManually() override;

protected:
    engine::Task InitMe() override;
    void OnInteractionStart(IInteractable* part) override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    void OnMagazineReturned();
    void OnMagazineLeft();
    void WatchMagazine(bool watch);
    void OnManualReloadFinished();

    bool watchingMagazine_ = false;
    LentProvider<::AutoInteractionProvider> magazineProvider_;
};
