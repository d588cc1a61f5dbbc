// AmericanRiffle: a magazine-fed rifle with a loading gate (the dust cover over the ejection
// port). The cover opens by itself as soon as the bolt starts moving, and a tap opens or closes
// it (the gun is OTHER while it is tapped). Its load button ignores the fire selector.
//
// Designer fields: those of GunWithMagazine, "_bulletGate" (the BulletGate).
#pragma once

#include "game/gun/BulletGate.h"
#include "game/gun/GunWithMagazine.h"

class AmericanRiffle : public GunWithMagazine {
public:
    static void DeclareFields(engine::FieldSet<AmericanRiffle>& f);

    BulletGate* bulletGate() const { return _bulletGate.Get(); }
    // Idle: the selector is not consulted.
    bool CanLoad() const override;

    // Designer setter for code-built rifles (tests, tools).
    void SetBulletGate(BulletGate* gate) { _bulletGate = gate; }

protected:
    engine::Task InitMe() override;
    void OnEnabled() override;
    void OnInteractionStart(IInteractable* part) override;
    void OnInteractionEnd(IInteractable* part) override;

private:
    void OnBoltMoveStart();

    engine::Handle<BulletGate> _bulletGate;
};
