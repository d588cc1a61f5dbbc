/*
 * Drives the hand rig through aiming, shooting and reloading. SetFPSGun must come first, as it
 * hangs the gun on the rig and subscribes to its shots; until then the attack and reload calls do
 * nothing. Aiming and lowering both run through Blend, and their finish callbacks complete the
 * state change. Reloading runs as a routine over several frames, and the Reloading and _aiming
 * flags keep the two activities apart. Callbacks that run later hold a Handle to the hand and
 * check it, since the hand may be gone by then.
 */
#include "game/range/GunHand.h"

#include <stdexcept>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/Fields.h"
#include "engine/render/Camera.h"
#include "game/foundation/LateCall.h"
#include "game/gun/BoltCarrier.h"
#include "game/gun/Magazine.h"
#include "game/range/FPSGun.h"
#include "game/shell/DataManager.h"
#include "game/shell/PersistentKeys.h"

const int GunHand::RELOAD_HASH = engine::Animator::StringToHash("Reload");
const int GunHand::IDLE_STATE_HASH = engine::Animator::StringToHash("Idle");
// The trigger and the state share the name "Reload", hence one hash. It must stay below
// RELOAD_HASH, because statics in a file are initialised in order.
const int GunHand::RELOAD_STATE_HASH = GunHand::RELOAD_HASH;
const int GunHand::FIRE_STATE_HASH = engine::Animator::StringToHash("Fire");

namespace {
void Place(engine::Transform& t, const RelativeTransform& rt) {
    t.SetLocalPosition(rt.position);
    t.SetLocalEulerAngles(rt.eulerAngle);
    t.SetLocalScale(rt.scale);
}
} // namespace

void GunHand::DeclareFields(engine::FieldSet<GunHand>& f) {
    // Captures the member pointer by value, so the stored reader stays valid after this function
    // returns.
    auto relative = [&f](const char* name, RelativeTransform GunHand::*member) {
        f.AddCustom(name, [member](GunHand& h, const engine::Json& j, engine::FieldReader& r) {
            return ReadRelativeTransform(j, h.*member, r);
        });
    };
    relative("_normalRelativeTransform", &GunHand::_normalRelativeTransform);
    relative("_gunRelativeTransform", &GunHand::_gunRelativeTransform);
    relative("_magRelativeTransform", &GunHand::_magRelativeTransform);
    relative("_sliderRelativeTransform", &GunHand::_sliderRelativeTransform);
    f.Add("_gunHolder", &GunHand::_gunHolder);
    f.Add("_magHolder", &GunHand::_magHolder);
    f.Add("_sliderHolder", &GunHand::_sliderHolder);
    f.Add("_anim", &GunHand::_anim);
    f.Add("_normalFieldOfView", &GunHand::_normalFieldOfView);
    f.Add("_disableSetToCopyPos", &GunHand::_disableSetToCopyPos);
    f.Add("wpnCamera", &GunHand::wpnCamera);
    f.AddProperty("Aiming", [](const GunHand& h) { return engine::Json(h.Aiming()); });
    f.AddProperty("Reloading", [](const GunHand& h) { return engine::Json(h.Reloading); });
    f.AddProperty("Raised", [](const GunHand& h) { return engine::Json(h.Raised()); });
    f.AddProperty("FieldOfView", [](const GunHand& h) {
        return engine::Json(h.Camera ? h.Camera->FieldOfView() : 0.0f);
    });
}

// Stored as an int; a value other than 0 means on.
bool GunHand::AutoReload() {
    return DataManager::GetInt(PersistentKeys::AutoReload.name, PersistentKeys::AutoReload.defaultValue) != 0;
}

// Both refusals come before anything is subscribed or moved, so a rejected call leaves the rig as
// it was.
void GunHand::SetFPSGun(::FPSGun* gun) {
    if (!gun || _fpsGun) throw std::logic_error("GunHand: the gun is given once, and never as none");
    gun->Shooted.Add(this, &GunHand::OnShooted);
    gun->DryShooted.Add(this, &GunHand::OnDryShooted);
    if (engine::SceneObject* holder = _gunHolder.Get()) {
        gun->Owner().SetParent(holder, false);
        Place(gun->GetTransform(), _gunRelativeTransform);
    }
    // With the flag set, the magazine and the bolt carrier keep their places on the gun instead of
    // moving to the hand's animated holders.
    if (!_disableSetToCopyPos) {
        if (engine::SceneObject* holder = _magHolder.Get())
            if (::Magazine* magazine = gun->Magazine()) {
                magazine->Owner().SetParent(holder, false);
                Place(magazine->GetTransform(), _magRelativeTransform);
            }
        if (engine::SceneObject* holder = _sliderHolder.Get())
            if (::BoltCarrier* bolt = gun->BoltCarrier()) {
                bolt->Owner().SetParent(holder, false);
                Place(bolt->GetTransform(), _sliderRelativeTransform);
            }
    }
    _fpsGun = gun;
}

// Ends the tween and the pending dry-shot wait along with the hand.
void GunHand::OnDestroyed() {
    if (TransformCoroutine* t = aimTween_.Get()) t->StopCoroutineManually();
    if (engine::Component* wait = dryWait_.Get()) GetWorld().Destroy(*wait);
}

// The static fallback lets a reference be returned even before a gun is set.
const RelativeTransform& GunHand::AimRelativeTransform() const {
    static const RelativeTransform none;
    return _fpsGun ? _fpsGun->GunFpsData().zoomRelativeTransform : none;
}

float GunHand::AimFieldOfView() const { return _fpsGun ? _fpsGun->GunFpsData().zoomFieldOfView : _normalFieldOfView; }

// Raises the event only on a real change, so repeated calls with the same value stay silent.
void GunHand::SetAiming(bool aiming) {
    if (aiming == _aiming) return;
    _aiming = aiming;
    AimStateChanged.Raise(aiming);
}

void GunHand::Blend(const RelativeTransform& to, float fov, float speed, std::function<void()> done) {
    // One tween at a time: two running together would both write the pose and field of view each
    // frame.
    if (TransformCoroutine* old = aimTween_.Get()) old->StopCoroutineManually();
    TransformCoroutine* runner = TransformCoroutine::Create(&Owner(), true);
    aimTween_ = runner;
    engine::Transform& t = GetTransform();
    // Starts from the present pose, not the nominal one, so a blend that interrupts another
    // continues without a jump.
    const glm::vec3 fromPos = t.LocalPosition();
    const glm::quat fromRot = t.LocalRotation();
    const glm::vec3 toPos = to.position;
    const glm::quat toRot = engine::EulerToQuat(to.eulerAngle);
    // Without a camera the start equals the target, and the field of view part has nothing to
    // change.
    const float fromFov = Camera ? Camera->FieldOfView() : fov;
    const engine::Handle<GunHand> self(this);
    runner->LerpNormalized(
        [self, fromPos, fromRot, toPos, toRot, fromFov, fov](float v) {
            if (!self) return;
            engine::Transform& tr = self->GetTransform();
            tr.SetLocalPosition(fromPos + (toPos - fromPos) * v);
            // Only the rotation is capped at v = 1. Position and field of view follow v beyond it:
            // from 60 to 45, a v of 1.1 gives 43.5.
            tr.SetLocalRotation(glm::normalize(glm::slerp(fromRot, toRot, std::min(v, 1.0f))));
            if (engine::Camera* c = self->Camera.Get()) c->SetFieldOfView(fromFov + (fov - fromFov) * v);
        },
        [self, done = std::move(done)] {
            if (!self) return;
            self->aimTween_ = nullptr;
            if (done) done();
        },
        speed, 0.0f, 1.1f);
}

// _aiming turns true at the start of the raise, _raised only when the blend finishes. A second
// call during the raise or the lowering is refused, because _aiming is true throughout.
bool GunHand::TryStartAiming() {
    if (_aiming || Reloading) return false;
    SetAiming(true);
    // Copied, since the finish callback reads it frames later.
    const RelativeTransform aim = AimRelativeTransform();
    const engine::Handle<GunHand> self(this);
    Blend(aim, AimFieldOfView(), 10.0f, [self, aim] {
        if (!self) return;
        self->_raised = true;
        // Going by the code, a set isPerspective switches wpnCamera to orthographic with ortoSize;
        // TryStopAiming undoes it under the same condition.
        if (!aim.isPerspective) return;
        if (engine::Camera* w = self->wpnCamera.Get()) {
            w->SetOrthographic(true);
            w->SetOrthographicSize(aim.ortoSize);
        }
    });
    return true;
}

// _raised drops at once, but _aiming stays true until the gun is back in its normal pose.
// ReloadRoutine relies on this to wait for the end of the lowering.
bool GunHand::TryStopAiming() {
    if (!_aiming) return false;
    _raised = false;
    if (AimRelativeTransform().isPerspective)
        if (engine::Camera* w = wpnCamera.Get()) w->SetOrthographic(false);
    const engine::Handle<GunHand> self(this);
    Blend(_normalRelativeTransform, _normalFieldOfView, 7.0f, [self] {
        if (self) self->SetAiming(false);
    });
    return true;
}

// A rig without an animator counts as idle, so it can still reload.
bool GunHand::InIdle() const {
    const engine::Animator* anim = _anim.Get();
    return !anim || anim->GetCurrentAnimatorStateInfo(0).nameHash == IDLE_STATE_HASH;
}

void GunHand::Reload() {
    ::FPSGun* gun = _fpsGun.Get();
    if (Reloading || !gun || !gun->AbleToReload()) return;
    // A request made outside the idle state is dropped, not queued; OnDryShooted does its own
    // waiting for that reason.
    if (!InIdle()) return;
    reload_ = StartRoutine(ReloadRoutine());
}

engine::Task GunHand::ReloadRoutine() {
    // Set before the lowering, so that TryStartAiming refuses and the wait below cannot be
    // prolonged by a new raise.
    Reloading = true;
    if (_aiming) TryStopAiming();
    while (_aiming) co_await engine::NextFrame();
    if (::FPSGun* gun = _fpsGun.Get(); gun && gun->Attacking()) gun->StopAttacking();
    engine::Animator* anim = _anim.Get();
    if (anim) anim->SetTrigger(RELOAD_HASH);
    // Waits until the Reload state is 90 percent through. The handle is tested again after each
    // frame, so losing the animator ends the wait.
    while (anim && _anim) {
        const auto info = anim->GetCurrentAnimatorStateInfo(0);
        if (info.nameHash == RELOAD_STATE_HASH && info.normalizedTime >= 0.9) break;
        co_await engine::NextFrame();
    }
    // The gun is looked up and asked again because frames have passed since Reload checked it.
    if (::FPSGun* gun = _fpsGun.Get(); gun && gun->AbleToReload()) gun->Reload();
    Reloading = false;
}

void GunHand::StartAttacking() {
    if (Reloading) return;
    if (::FPSGun* gun = _fpsGun.Get()) gun->StartAttacking();
}

// Not blocked by Reloading, unlike StartAttacking, so releasing the trigger reaches the gun at any
// time.
void GunHand::StopAttacking() {
    if (::FPSGun* gun = _fpsGun.Get()) gun->StopAttacking();
}

void GunHand::OnShooted() {
    if (engine::Animator* anim = _anim.Get()) anim->Play(FIRE_STATE_HASH, 0, 0.0f);
}

void GunHand::OnDryShooted() {
    // dryWait_ allows one pending wait, so repeated dry shots do not stack up reloads.
    if (!AutoReload() || dryWait_) return;
    LateCall* wait = LateCall::Create(&Owner());
    dryWait_ = wait;
    const engine::Handle<GunHand> self(this);
    // Holds the reload back until the gun can take it and the animator is idle again. A vanished
    // hand also ends the wait, and the call then does nothing.
    wait->Call([self] { return !self || (self->_fpsGun && self->_fpsGun->AbleToReload() && self->InIdle()); },
               [self] {
                   if (self) self->Reload();
               });
}
