// SimpleBulletProvider: a fixed tube or internal magazine. Its counter starts full before
// its first frame; one reload adds at most `_maxReloadableBullet` cartridges.
//
// Designer fields: "_maxBullets", "_maxReloadableBullet" (not below 0).
#pragma once

#include "game/gun/BulletProvider.h"

class SimpleBulletProvider : public BulletProvider {
public:
    static void DeclareFields(engine::FieldSet<SimpleBulletProvider>& f);

    int currentBullets() const override { return _currentBullets; }
    void SetCurrentBullets(int count) override { _currentBullets = count; }
    int maxBullets() const override { return _maxBullets; }
    int maxReloadableBullet() const override { return _maxReloadableBullet; }
    void SetMaxReloadableBullet(int count) { _maxReloadableBullet = count; }

protected:
    void OnFirstFrame() override { _currentBullets = maxBullets(); }

private:
    int _maxReloadableBullet = 0;
    int _currentBullets = 0;
};
