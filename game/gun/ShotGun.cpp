/*
 * Works the pump by script for the load button. LoadManually installs a tap provider on the bolt
 * carrier, listens for the end of the bolt's move and taps; that end starts a timed pause, and the
 * pause taps again and gives the carrier back to the touch controller. The listener, the lent
 * provider and the pause all outlast the call that made them, so OnDestroyed clears up all three.
 */
#include "game/gun/ShotGun.h"

#include "engine/core/World.h"
#include "engine/data/Fields.h"
#include "game/gun/AutoInteractionProviders.h"
#include "game/interaction/InputController.h"

namespace {
// Seconds of game time between the fore-end coming to rest at the rear and the second tap.
constexpr double kSecondTapAfter = 0.1;
} // namespace

void ShotGun::DeclareFields(engine::FieldSet<ShotGun>& f) { f.Inherit<GunWithoutMagazine>(); }

::ShotGunBoltCarrier* ShotGun::ShotGunBoltCarrier() const {
    return dynamic_cast<::ShotGunBoltCarrier*>(BoltCarrier());
}

bool ShotGun::AbleToReload() const {
    const ::ShotGunBoltCarrier* pump = ShotGunBoltCarrier();
    // A carrier that is not a pump carrier leaves the answer to the base class.
    return GunWithoutMagazine::AbleToReload() && (!pump || pump->automatic() || !pump->isHandleInMax());
}

bool ShotGun::CanLoad() const {
    const ::BoltCarrier* bolt = BoltCarrier();
    // Forward means within the first tenth of the travel: 0.05 passes, 0.1 does not.
    return GunWithoutMagazine::CanLoad() && bolt && bolt->normalized() < 0.1f;
}

void ShotGun::ReloadManually() { Reload(nullptr); }

void ShotGun::OnDestroyed() {
    tapProvider_.Drop();
    if (LateCall* pause = pause_.Get(); pause && !pause->Owner().IsBeingDestroyed()) GetWorld().Destroy(pause->Owner());
    if (::BoltCarrier* bolt = BoltCarrier()) bolt->OnBoltMoveEnd.Remove(this, &ShotGun::OnFirstStrokeEnded);
    GunWithoutMagazine::OnDestroyed();
}

// Callers check for a bolt carrier first, since it is dereferenced here.
ShotGun::AutoInteractionProviderForLoad* ShotGun::LendTapProvider() {
    ::BoltCarrier* bolt = BoltCarrier();
    auto* provider = ::AutoInteractionProvider::Create<AutoInteractionProviderForLoad>(GetWorld(), bolt);
    ::AutoInteractionProvider::InstallOn(*bolt, *provider);
    tapProvider_.Lend(provider);
    return provider;
}

void ShotGun::LoadManually() {
    ::BoltCarrier* bolt = BoltCarrier();
    if (!bolt) return;
    AutoInteractionProviderForLoad* provider = LendTapProvider();
    // Removing first keeps a single listener when the button is pressed again before the first
    // stroke has ended.
    bolt->OnBoltMoveEnd.Remove(this, &ShotGun::OnFirstStrokeEnded);
    bolt->OnBoltMoveEnd.Add(this, &ShotGun::OnFirstStrokeEnded);
    provider->Start(nullptr, 0.0f); // the fore-end runs back
}

void ShotGun::OnFirstStrokeEnded() {
    // Unhooked at once, or the end of the second stroke would start another pause and a third tap.
    if (::BoltCarrier* bolt = BoltCarrier()) bolt->OnBoltMoveEnd.Remove(this, &ShotGun::OnFirstStrokeEnded);
    const double due = GetWorld().GetTime().time + kSecondTapAfter;
    const engine::Handle<ShotGun> self(this);
    LateCall* pause = LateCall::Create(nullptr);
    pause_ = pause;
    // A gun that has gone makes the condition true, so the wait ends and the callback does
    // nothing.
    pause->Call([self, due] { return !self || self->GetWorld().GetTime().time > due; },
                [self] {
                    if (self) self->SecondTap();
                });
}

void ShotGun::SecondTap() {
    ::BoltCarrier* bolt = BoltCarrier();
    if (!bolt) return;
    LendTapProvider()->Start(nullptr, 0.0f); // the fore-end runs forward
    // The tap must start on the lent provider; the touch controller then takes over before that
    // provider is dropped.
    bolt->SetInteractionProvider(InputController::instance());
    tapProvider_.Drop();
}
