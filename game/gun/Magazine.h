// Magazine: a detachable magazine. Its counter starts full before its first frame; a
// reload always fills it. The cartridge shown at its lips (dummyBullet) hides once the last
// cartridge has been taken and shows again after a reload that leaves any.
//
// Designer fields: "_maxBullets", "dummyBullet" (scene object, may be absent).
#pragma once

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "game/gun/BulletProvider.h"

class Magazine : public BulletProvider {
public:
    static void DeclareFields(engine::FieldSet<Magazine>& f);

    int currentBullets() const override { return _currentBullets; }
    void SetCurrentBullets(int count) override { _currentBullets = count; }
    int maxBullets() const override { return _maxBullets; }
    int maxReloadableBullet() const override { return maxBullets(); }
    void Reload(int bulletsCount) override;
    bool TakeBullet() override;

    engine::SceneObject* DummyBullet() const { return dummyBullet.Get(); }
    void SetDummyBullet(engine::SceneObject* dummy) { dummyBullet = dummy; }

protected:
    void OnFirstFrame() override;

private:
    engine::Handle<engine::SceneObject> dummyBullet;
    int _currentBullets = 0;
};
