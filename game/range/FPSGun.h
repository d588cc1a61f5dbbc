// FPSGun: the workshop gun as a first-person weapon of the range. Added to the gun's own object
// once the gun has initialised; counts bullets (a full magazine from the gun's bullet supply,
// refilled by Reload from an unlimited reserve), paces shots by the gun's fire rate, plays the
// gun's own shot effects and sounds, kicks the view up, and casts each bullet from the main
// camera through the centre of the screen against the Default and Target layers: the nearest
// hit's IDamagable is damaged, and nothing behind it.
//
// SingleFireFPSGun shoots once per press (presses faster than the fire rate are ignored; an
// empty gun dry-fires on every press); ContinuesFPSGun shoots while held and, when empty,
// dry-fires once and lets go by itself.
//
// BulletHoleDamagable ("_holeEffect", a template) leaves a hole on what it sits on, facing out
// of the surface and moving with the hit object's parent.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/data/FieldsFwd.h"
#include "game/foundation/IInitializable.h"
#include "game/range/Damage.h"
#include "game/range/GunFpsData.h"

class Gun;
class Magazine;
class BoltCarrier;

class FPSGun : public engine::Component, public IInitializable<> {
public:
    static void DeclareFields(engine::FieldSet<FPSGun>& f);
    // A SingleFireFPSGun or ContinuesFPSGun on the gun's object by its fire type, set up and
    // initialised. Any other fire type: std::out_of_range.
    static FPSGun* CreateFrom(Gun& gun);

    int MaxBullet = 0;
    int CurrentBullet = 0;
    bool Initialized() const override { return initialized_; }
    void Init() override;
    bool Attacking() const { return attacking_; }

    ::Gun* Gun() const { return _gun.Get(); }
    // Copies the gun's first-person data; clearing a set gun: std::logic_error.
    void SetGun(::Gun* gun);
    const ::GunFpsData& GunFpsData() const { return gunFpsData_; }

    ::Magazine* Magazine() const;
    ::BoltCarrier* BoltCarrier() const;
    float FireRate() const;
    bool AbleToReload() const { return CurrentBullet != MaxBullet && !attacking_; }

    engine::Event<> Shooted, DryShooted;

    void StartAttacking();
    void StopAttacking();
    // Refills the magazine; full or attacking: std::logic_error (callers check AbleToReload).
    void Reload();
    virtual void Shoot();
    virtual void DryShoot();

    // Casts the bullet ray from the main camera through the screen centre; the nearest hit's
    // IDamagable is damaged. Returns whether anything was hit.
    static bool CastBullet();

protected:
    virtual void OnStartAttacking() {}
    virtual void OnStopAttacking() {}
    double Now() const;

    engine::Handle<::Gun> _gun;
    double _minTimeBoundForShoot = 0.0;

private:
    ::GunFpsData gunFpsData_;
    bool initialized_ = false;
    bool attacking_ = false;
    friend class ContinuesFPSGun;
};

class SingleFireFPSGun : public FPSGun {
protected:
    void OnStartAttacking() override;
};

class ContinuesFPSGun : public FPSGun {
protected:
    void OnFrame() override;
};

class BulletHoleDamagable : public engine::Component, public IDamagable {
public:
    static void DeclareFields(engine::FieldSet<BulletHoleDamagable>& f);
    void Damage(engine::Transform& parent, const DamageData& damage) override;

private:
    engine::TemplateRef _holeEffect;
};
