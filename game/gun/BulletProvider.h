// BulletProvider: the component base of the cartridge supplies (Magazine, SimpleBulletProvider).
// It carries the counting rules of IBulletProvider; subclasses keep the counter.
//
// Designer field: "_maxBullets" (capacity, not below 0).
#pragma once

#include "engine/core/Component.h"
#include "engine/data/FieldsFwd.h"
#include "game/gun/IBulletProvider.h"

class BulletProvider : public engine::Component, public IBulletProvider {
public:
    static void DeclareFields(engine::FieldSet<BulletProvider>& f);

    int currentBullets() const override = 0;
    virtual void SetCurrentBullets(int count) = 0;
    int maxBullets() const override = 0;
    int maxReloadableBullet() const override = 0;
    void Reload(int bulletsCount) override;
    bool TakeBullet() override;
    void SetMaxBullets(int count) { _maxBullets = count; }

protected:
    int _maxBullets = 0;
};

// Reads a whole-number designer field that must not be below 0.
bool ReadCount(const engine::Json& j, int& out, engine::FieldReader& r);
