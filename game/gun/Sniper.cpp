/*
 * Scripts the bolt action for the load button. LoadManually lends the carrier a provider that
 * plays the finger, and the provider's completion gives the carrier back to the touch controller.
 * OnDestroyed drops the loan if the gun goes first.
 */
#include "game/gun/Sniper.h"

#include <stdexcept>

#include "engine/data/Fields.h"
#include "game/gun/AutoInteractionProviders.h"
#include "game/gun/SniperBoltCarrier.h"
#include "game/interaction/InputController.h"

void Sniper::DeclareFields(engine::FieldSet<Sniper>& f) { f.Inherit<GunWithMagazine>(); }

SniperBoltCarrier* Sniper::Carrier() const { return dynamic_cast<SniperBoltCarrier*>(BoltCarrier()); }

engine::Task Sniper::InitMe() {
    // A gun with no carrier passes, and LoadManually then does nothing; only a carrier of another
    // type throws.
    if (BoltCarrier() && !Carrier()) throw std::logic_error("Sniper needs a SniperBoltCarrier");
    co_await GunWithMagazine::InitMe();
}

void Sniper::OnDestroyed() {
    boltActionProvider_.Drop();
    GunWithMagazine::OnDestroyed();
}

void Sniper::LoadManually() {
    SniperBoltCarrier* carrier = Carrier();
    if (!carrier) return;
    auto* provider = ::AutoInteractionProvider::Create<AutoInteractionProviderForLoad>(GetWorld(), carrier);
    ::AutoInteractionProvider::InstallOn(*carrier, *provider);
    boltActionProvider_.Lend(provider);
    const engine::Handle<Sniper> self(this);
    provider->Start(
        [self] {
            // The movements take time, so the gun may have gone before they finish.
            if (!self) return;
            if (::BoltCarrier* bolt = self->BoltCarrier()) bolt->SetInteractionProvider(InputController::instance());
            self->boltActionProvider_.Drop();
        },
        2.0f);
}
