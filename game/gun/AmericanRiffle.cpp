/*
 * Connects a loading gate to the magazine-fed gun. InitMe gives the gate its input and adds it to
 * the gun's interactable group, and OnEnabled subscribes to the bolt so that its first movement
 * opens the gate. Touching the gate sets the mode to OTHER, which makes CanLoad refuse until the
 * touch ends.
 */
#include "game/gun/AmericanRiffle.h"

#include "engine/data/Fields.h"
#include "game/interaction/InputController.h"

void AmericanRiffle::DeclareFields(engine::FieldSet<AmericanRiffle>& f) {
    f.Inherit<GunWithMagazine>();
    f.Add("_bulletGate", &AmericanRiffle::_bulletGate);
}

bool AmericanRiffle::CanLoad() const { return CurrentMode() == Mode::NONE; }

engine::Task AmericanRiffle::InitMe() {
    co_await GunWithMagazine::InitMe();
    if (BulletGate* gate = _bulletGate.Get()) {
        gate->SetInteractionProvider(InputController::instance());
        intractableGroup().Add(gate);
    }
}

// The gun's disable step takes out every bolt subscription of the gun, this one too.
void AmericanRiffle::OnEnabled() {
    GunWithMagazine::OnEnabled();
    // The leading :: names the class, since the member function BoltCarrier() hides it here.
    if (::BoltCarrier* bolt = BoltCarrier()) bolt->OnBoltMoveStart.Add(this, &AmericanRiffle::OnBoltMoveStart);
}

void AmericanRiffle::OnBoltMoveStart() {
    BulletGate* gate = _bulletGate.Get();
    // An open() without a value counts as closed, so the gate is still told to open.
    if (gate && !gate->open().value_or(false)) gate->SetOpen(true);
}

void AmericanRiffle::OnInteractionStart(IInteractable* part) {
    GunWithMagazine::OnInteractionStart(part);
    if (IsMember(part, _bulletGate.Get())) SetCurrentMode(Mode::OTHER);
}

void AmericanRiffle::OnInteractionEnd(IInteractable* part) {
    GunWithMagazine::OnInteractionEnd(part);
    if (IsMember(part, _bulletGate.Get())) SetCurrentMode(Mode::NONE);
}
