// BenchGunStarter: brings a gun to life in a scene without the workshop (the "bench" scene,
// tests). Before its first frame it initialises the gun, waits until the gun reports
// Initialized, then lets the player handle it (Gun::SetInteraction). Once started, keys work
// the simulation buttons, each only when the gun allows it: F held fires (the fire button, let
// go when F is), L loads, M switches the fire mode, R reloads.
//
// Designer fields: "_gun" (the gun), "_interaction" (the Interaction given once initialised; true).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/data/FieldsFwd.h"
#include "game/gun/Gun.h"
#include "game/gun/ITaskCompleted.h"

class BenchGunStarter : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<BenchGunStarter>& f);

    Gun* gun() const { return _gun.Get(); }
    bool started() const { return started_; }

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    engine::Task Start();

    engine::Handle<Gun> _gun;
    bool _interaction = true;
    bool started_ = false;
    // The fire button's press, held while F is.
    struct FireTask : ITaskCompleted {
        bool held = false;
        void Complete() {
            held = false;
            OnComplete.Raise(this);
        }
    };
    FireTask fire_;
};
