// GunHand: the first-person hand rig of the range. It holds the first-person gun on its animated
// gun holder, raises it to the eye (the aimed pose and field of view of the gun's first-person
// data, blended in over a few frames) and lowers it again, and plays the rig's "Fire" state at
// every shot and its "Reload" state for a reload, which refills the gun near its end. A dry shot
// (trigger pulled on an empty magazine) reloads by itself when the "auto reload" setting is on.
// Aiming and reloading exclude each other: a reload first lowers the gun.
//
// Animator: states "Idle", "Reload", "Fire"; trigger "Reload".
// Designer fields: "_normalRelativeTransform", "_gunHolder", "_magHolder", "_sliderHolder",
// "_gunRelativeTransform", "_magRelativeTransform", "_sliderRelativeTransform", "_anim",
// "_normalFieldOfView", "_disableSetToCopyPos", "wpnCamera".
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/data/FieldsFwd.h"
#include "game/foundation/TransformCoroutine.h"
#include "game/gun/RelativeTransform.h"

namespace engine {
class Animator;
class Camera;
} // namespace engine
class FPSGun;

class GunHand : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<GunHand>& f);
    static const int RELOAD_HASH, IDLE_STATE_HASH, RELOAD_STATE_HASH, FIRE_STATE_HASH;

    engine::Handle<engine::Camera> Camera;
    engine::Handle<engine::Camera> wpnCamera;

    ::FPSGun* FPSGun() const { return _fpsGun.Get(); }
    // Once, never with none: std::logic_error otherwise (the first gun stays).
    void SetFPSGun(::FPSGun* gun);

    bool Aiming() const { return _aiming; }
    // The gun is at the eye: the raise has finished and no lowering has begun.
    bool Raised() const { return _raised; }
    void SetAiming(bool aiming);
    bool Reloading = false;
    engine::Event<bool> AimStateChanged;

    const RelativeTransform& NormalRelativeTransform() const { return _normalRelativeTransform; }
    float NormalFieldOfView() const { return _normalFieldOfView; }
    const RelativeTransform& AimRelativeTransform() const;
    float AimFieldOfView() const;
    RelativeTransform& GunRelativeTransform() { return _gunRelativeTransform; }

    bool TryStartAiming();
    bool TryStopAiming();
    void Reload();
    void StartAttacking();
    void StopAttacking();

    // The "auto reload" setting (key-value store, default on): a dry shot starts a reload.
    static bool AutoReload();

protected:
    void OnDestroyed() override;

private:
    void OnShooted();
    void OnDryShooted();
    void Blend(const RelativeTransform& to, float fov, float speed, std::function<void()> done);
    bool InIdle() const;
    engine::Task ReloadRoutine();

    RelativeTransform _normalRelativeTransform;
    engine::Handle<engine::SceneObject> _gunHolder, _magHolder, _sliderHolder;
    RelativeTransform _gunRelativeTransform, _magRelativeTransform, _sliderRelativeTransform;
    engine::Handle<engine::Animator> _anim;
    float _normalFieldOfView = 60.0f;
    bool _disableSetToCopyPos = false;

    engine::Handle<::FPSGun> _fpsGun;
    engine::Handle<TransformCoroutine> aimTween_;
    bool _aiming = false;
    bool _raised = false;
    engine::Routine reload_;
    engine::Handle<engine::Component> dryWait_;
};
