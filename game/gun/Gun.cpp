/*
 * Runs a gun as a state machine over its parts. An interaction that starts on the trigger, bolt,
 * safety switch or handle picks a mode, the mode decides which part events are listened to, and
 * those events lead back to Mode::NONE, where the parts open again. A trigger activation passes
 * through TriggredToShoot to ShootTheBullet, whose late call reports when the next shot may
 * follow. Bolt moves tilt the gun through the pull and push smoother, which InitMe must have set.
 * The simulated actions lend a part an automatic provider and give it back to the input controller
 * afterwards.
 */
#include "game/gun/Gun.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/anim/Animation.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Fields.h"
#include "engine/host/Trace.h"
#include "engine/math/Euler.h"
#include "game/foundation/FieldChecks.h"
#include "game/foundation/LateCall.h"
#include "game/foundation/Rotations.h"
#include "game/foundation/TransformCoroutine.h"
#include "game/gun/AutoInteractionProviders.h"
#include "game/gun/CartridgePool.h"
#include "game/gun/GunEvents.h"
#include "game/gun/GunSettings.h"
#include "game/interaction/AngularInteractionDetector.h"
#include "game/interaction/Handle.h"
#include "game/interaction/InputController.h"

namespace {
// Below this many degrees between startRotation and endRotation the gun does not tilt.
constexpr float kNoTilt = 0.0001f;
} // namespace

// ---------------------------------------------------------------- designer records

PullWithPushSmoother& Gun::BoltCarrierDetails::pullWithPushSmoother() {
    // Made on first use, so the two tilt ranges have to be set before anyone asks for it.
    if (!_pullWithPushSmoother)
        _pullWithPushSmoother = std::make_unique<PullWithPushSmoother>(
            rotateStartAndEndNormalizedForPull, rotateStartAndEndNormalizedForPush, glm::vec2(0.0f, 1.0f));
    return *_pullWithPushSmoother;
}

void Gun::BoltCarrierDetails::DeclareFields(engine::FieldSet<BoltCarrierDetails>& f) {
    f.Add("boltCarrier", &BoltCarrierDetails::boltCarrier);
    f.AddCustom("rotateStartAndEndNormalizedForPull",
                [](BoltCarrierDetails& self, const engine::Json& j, engine::FieldReader& r) {
                    return ReadChecked(j, self.rotateStartAndEndNormalizedForPull, r,
                                       [](glm::vec2 v) { return v.x < v.y; },
                                       "needs x < y (the tilt ramps up while pulling from x to y)");
                });
    f.AddCustom("rotateStartAndEndNormalizedForPush",
                [](BoltCarrierDetails& self, const engine::Json& j, engine::FieldReader& r) {
                    return ReadChecked(j, self.rotateStartAndEndNormalizedForPush, r,
                                       [](glm::vec2 v) { return v.x > v.y; },
                                       "needs x > y (the tilt ramps down while pushing from x to y)");
                });
    f.Add("startRotation", &BoltCarrierDetails::startRotation);
    f.Add("endRotation", &BoltCarrierDetails::endRotation);
}

void Gun::AimDetails::DeclareFields(engine::FieldSet<AimDetails>& f) {
    f.Add("aimEnter", &AimDetails::aimEnter);
    f.Add("aimExit", &AimDetails::aimExit);
}

void Gun::ReloadDetails::DeclareFields(engine::FieldSet<ReloadDetails>& f) {
    f.Add("reloadClip", &ReloadDetails::reloadClip);
}

void Gun::SafetySwitchDetails::DeclareFields(engine::FieldSet<SafetySwitchDetails>& f) {
    f.Add("nonSafetyType", &SafetySwitchDetails::nonSafetyType);
    f.Add("safetySwitch", &SafetySwitchDetails::safetySwitch);
}

void Gun::ShootDetails::DeclareFields(engine::FieldSet<ShootDetails>& f) {
    // The strict start < end also protects ShootTheBullet, which divides by the length of the
    // lowering interval.
    const auto interval = [](glm::vec2 v) { return v.x >= 0.0f && v.x < v.y; };
    f.AddCustom("gunRisingInterval", [interval](ShootDetails& self, const engine::Json& j, engine::FieldReader& r) {
        return ReadChecked(j, self.gunRisingInterval, r, interval, "needs 0 <= start < end");
    });
    f.AddCustom("gunLoweringInterval", [interval](ShootDetails& self, const engine::Json& j, engine::FieldReader& r) {
        return ReadChecked(j, self.gunLoweringInterval, r, interval, "needs 0 <= start < end");
    });
}

void Gun::DeclareFields(engine::FieldSet<Gun>& f) {
    f.Inherit<IComponentBase>();
    f.AddCustom("_defaultCameraDistance", [](Gun& self, const engine::Json& j, engine::FieldReader& r) {
        return ReadPositive(j, self._defaultCameraDistance, r);
    });
    f.Add("_autoInspectPoints", &Gun::_autoInspectPoints);
    f.Add("_aimDetails", &Gun::_aimDetails);
    f.Add("_triggerHolder", &Gun::_triggerHolder);
    f.Add("_bulletProviderHolder", &Gun::_bulletProviderHolder);
    f.Add("_reloadDetails", &Gun::_reloadDetails);
    f.Add("_safetySwitchDetails", &Gun::_safetySwitchDetails);
    f.Add("mAnimation", &Gun::mAnimation);
    f.Add("shootAnimClip", &Gun::shootAnimClip);
    f.AddCustom("_shootDetails", [](Gun& self, const engine::Json& j, engine::FieldReader& r) {
        ShootDetails details;
        if (!engine::FieldTraits<ShootDetails>::Read(j, details, r)) return false;
        // Each interval can be valid alone and the pair still wrong: rising (0, 0.1) with lowering
        // (0.08, 0.3) is refused because 0.1 > 0.08. Equal times, such as 0.1 and 0.1, pass. The
        // local copy keeps a refused record from changing the gun.
        if (details.gunRisingInterval.y > details.gunLoweringInterval.x) {
            r.Error("the rising interval must end before the lowering interval starts, got " + j.dump());
            return false;
        }
        self._shootDetails = details;
        return true;
    });
    f.AddCustom("shootingSpeedFactor", [](Gun& self, const engine::Json& j, engine::FieldReader& r) {
        return ReadPositive(j, self.shootingSpeedFactor, r);
    });
    f.Add("shootSound", &Gun::shootSound);
    f.Add("silencerShoot", &Gun::silencerShoot);
    f.Add("triggerInBackSound", &Gun::triggerInBackSound);
    f.Add("triggerRealseSound", &Gun::triggerRealseSound);
    f.Add("MuzzleFlashParitcle", &Gun::MuzzleFlashParitcle);
    f.Add("SmokeSystemParticle", &Gun::SmokeSystemParticle);
    f.Add("_gunBuilder", &Gun::_gunBuilder);
    f.Add("_refreshables", &Gun::_refreshables);
    f.Add("_savables", &Gun::_savables);
    f.Add("_boltCarrierDetails", &Gun::_boltCarrierDetails);
    f.Add("_handle", &Gun::_handle);
    f.AddCustom("_normalFireRate", [](Gun& self, const engine::Json& j, engine::FieldReader& r) {
        return ReadPositive(j, self._normalFireRate, r);
    });
    f.Add("_fpsDataProvider", &Gun::_fpsDataProvider);

    f.AddProperty("CurrentMode", [](const Gun& self) {
        return engine::Json(std::string(engine::EnumToString(self.CurrentMode())));
    });
    f.AddProperty("Interaction", [](const Gun& self) { return engine::Json(self._interaction); });
    f.AddProperty("Initialized", [](const Gun& self) { return engine::Json(self.Initialized()); });
    f.AddProperty("CanShoot", [](const Gun& self) { return engine::Json(self.CanShoot()); });
    f.AddProperty("CanReload", [](const Gun& self) { return engine::Json(self.CanReload()); });
    f.AddProperty("CanLoad", [](const Gun& self) { return engine::Json(self.CanLoad()); });
    f.AddProperty("CanSwitch", [](const Gun& self) { return engine::Json(self.CanSwitch()); });
    f.AddProperty("IsSilencer", [](const Gun& self) { return engine::Json(self.isSilencer_); });
}

Gun::Gun() {
    // A clip reaches the method by this event name, so a rename here needs the same rename in the
    // clip.
    RegisterAnimationEvent("ReadyToReload", [this] { ReadyToReload(); });
}

Gun::~Gun() = default;

// ---------------------------------------------------------------- set-up

void Gun::SetParts(TriggerHolder* trigger, ::BoltCarrier* bolt, BulletProviderHolder* holder) {
    _triggerHolder = trigger;
    _boltCarrierDetails.boltCarrier = bolt;
    _bulletProviderHolder = holder;
}

void Gun::SetClips(engine::Animation* player, engine::ClipPtr shoot, engine::ClipPtr reload) {
    mAnimation = player;
    shootAnimClip = std::move(shoot);
    _reloadDetails.reloadClip = std::move(reload);
}

void Gun::SetSafetySwitchDetails(SafetySwitch* selector, NonSafetyType type) {
    _safetySwitchDetails.safetySwitch = selector;
    _safetySwitchDetails.nonSafetyType = type;
}

// A missing trigger or bolt throws before anything is wired. A missing supply is allowed: the bolt
// then gets nullptr and has nothing to feed from.
engine::Task Gun::InitMe() {
    TriggerHolder* trigger = _triggerHolder.Get();
    ::BoltCarrier* bolt = BoltCarrier();
    if (!trigger) throw std::logic_error("Gun needs its _triggerHolder to initialise");
    if (!bolt) throw std::logic_error("Gun needs _boltCarrierDetails.boltCarrier to initialise");
    BulletProviderHolder* holder = _bulletProviderHolder.Get();
    IBulletProvider* supply = holder ? holder->bulletProvider() : nullptr;
    bolt->SetBulletProvider(supply);
    bolt->SetSpeedFactor(shootingSpeedFactor);
    // The gun's cartridges, made now: a magazine's worth and one for the chamber.
    auto* cartridges = Owner().AddComponent<CartridgePool>();
    // A supply of 30 gives 31 cartridges. No supply, or a negative capacity, counts as 0 and still
    // gives the one for the chamber.
    cartridges->Fill(bolt->BulletTemplate(), (supply ? std::max(supply->maxBullets(), 0) : 0) + 1);
    bolt->SetCartridgePool(cartridges);

    InputController* input = InputController::instance();
    trigger->SetInteractionProvider(input);
    bolt->SetInteractionProvider(input);
    ::Handle* handle = _handle.Get();
    if (handle) handle->SetInteractionProvider(input);

    intractableGroup_.Add(trigger);
    intractableGroup_.Add(bolt);
    if (handle) intractableGroup_.Add(handle);
    if (SafetySwitch* selector = _safetySwitchDetails.safetySwitch.Get()) {
        selector->SetInteractionProvider(input);
        intractableGroup_.Add(selector);
    }

    // The bolt callbacks for the tilt return early while this pointer is null, so racking does not
    // tilt the gun before this step.
    _pullWithPushSmoother = &_boltCarrierDetails.pullWithPushSmoother();
    if (IGunOwned* builder = _gunBuilder.Get()) builder->SetGun(this);
    // Whoever awaits the set-up resumes no earlier than the next frame.
    co_await engine::NextFrame();
}

void Gun::OnEnabled() {
    intractableGroup_.OnInteractionStart.Add(this, &Gun::OnInteractionStart);
    intractableGroup_.OnInteractionEnd.Add(this, &Gun::OnInteractionEnd);
    // A gun disabled in the middle of a shot or a load keeps that mode until here, where the reset
    // opens its parts again. If the mode is NONE already, nothing is raised.
    SetCurrentMode(Mode::NONE);
    if (::BoltCarrier* bolt = BoltCarrier()) {
        // These three serve the tilt and stay for as long as the gun is enabled. The separate
        // move-end listener that finishes LOADING comes and goes with the mode.
        bolt->OnBoltHandleMoved.Add(this, &Gun::OnBoltHandleMoved);
        bolt->OnBoltMoveStart.Add(this, &Gun::OnBoltHandleStart);
        bolt->OnBoltMoveEnd.Add(this, &Gun::OnBoltHandleEnd);
    }
}

void Gun::OnDisabled() {
    intractableGroup_.OnInteractionStart.Remove(this, &Gun::OnInteractionStart);
    intractableGroup_.OnInteractionEnd.Remove(this, &Gun::OnInteractionEnd);
    // Those of the enable step and those the current mode took out: a part held or moving
    // when the gun goes must not call into it afterwards.
    if (::BoltCarrier* bolt = BoltCarrier()) {
        bolt->OnBoltHandleMoved.RemoveAllOf(this);
        bolt->OnBoltMoveStart.RemoveAllOf(this);
        bolt->OnBoltMoveEnd.RemoveAllOf(this);
    }
    if (TriggerHolder* trigger = _triggerHolder.Get()) {
        trigger->OnTriggerReturned.RemoveAllOf(this);
        trigger->OnTriggerActivated.RemoveAllOf(this);
        trigger->OnTriggerDeActivated.RemoveAllOf(this);
    }
    if (smootherWatched_ && _pullWithPushSmoother)
        _pullWithPushSmoother->OnPullingOrPushingStateChanged.Remove(this, &Gun::OnSmootherStateChanged);
    smootherWatched_ = false;
}

void Gun::OnDestroyed() {
    StopTilt();
    fireProvider_.Drop();
    loadProvider_.Drop();
    // The wait is destroyed by hand only when the gun component goes while its object lives on;
    // during the object's own destruction this step is left out.
    if (LateCall* wait = shotWait_.Get(); wait && !Owner().IsBeingDestroyed()) GetWorld().DestroyNow(*wait);
}

// ---------------------------------------------------------------- properties

::Handle* Gun::GunHandle() const { return _handle.Get(); }
engine::Animation* Gun::MAnimation() const { return mAnimation.Get(); }

// References that no longer resolve are skipped, so the result holds no null but may be shorter
// than the designer's list.
std::vector<IRefreshable*> Gun::Refreshables() const {
    std::vector<IRefreshable*> out;
    for (const auto& r : _refreshables)
        if (IRefreshable* p = r.Get()) out.push_back(p);
    return out;
}

std::vector<ISaveable*> Gun::Saveables() const {
    std::vector<ISaveable*> out;
    for (const auto& s : _savables)
        if (ISaveable* p = s.Get()) out.push_back(p);
    return out;
}

void Gun::SetInteraction(bool interaction) {
    // Kept as well as applied, because the return to Mode::NONE sets the group to this value.
    // Without it, a gun switched off during a shot would open its parts again afterwards.
    _interaction = interaction;
    intractableGroup_.SetInteractable(interaction);
}

// True needs a loaded bolt, an idle gun and a selector that is not at LOCK; a gun without a
// selector counts as unlocked. The trigger path does not ask this method, it makes its own checks.
bool Gun::CanShoot() const {
    const ::BoltCarrier* bolt = BoltCarrier();
    const SafetySwitch* selector = _safetySwitchDetails.safetySwitch.Get();
    return bolt && bolt->loaded() && CurrentMode() == Mode::NONE &&
           (!selector || selector->safetyMode() != SafetySwitch::SafetyMode::LOCK);
}

bool Gun::CanReload() const { return CurrentMode() == Mode::NONE; }

bool Gun::CanLoad() const {
    const SafetySwitch* selector = _safetySwitchDetails.safetySwitch.Get();
    return CurrentMode() == Mode::NONE && (!selector || selector->safetyMode() != SafetySwitch::SafetyMode::LOCK);
}

bool Gun::CanSwitch() const { return CurrentMode() == Mode::NONE && _safetySwitchDetails.hasSafetySwitch(); }

// ---------------------------------------------------------------- modes

void Gun::SetCurrentMode(Mode mode) {
    // Setting the current mode again raises no event and touches no subscription, so callers need
    // not check first.
    if (mode == _currentMode) return;
    const Mode last = _currentMode;
    // Stored before the callbacks run, so a listener that asks for CurrentMode already reads the
    // new one.
    _currentMode = mode;
    OnCurrentModeChanged(last, mode);
}

void Gun::OnCurrentModeChanged(Mode lastMode, Mode currentMode) {
    TriggerHolder* trigger = _triggerHolder.Get();
    ::BoltCarrier* bolt = BoltCarrier();
    // Subscriptions are taken out before they are made, so that no path can double them.
    if (currentMode == Mode::NONE) {
        // The only place where a mode change opens the parts again, and only as far as
        // SetInteraction last allowed.
        intractableGroup_.SetInteractable(_interaction);
    } else if (currentMode == Mode::LOADING && bolt) {
        bolt->OnBoltMoveEnd.Remove(this, &Gun::OnBoltMoveEnd);
        bolt->OnBoltMoveEnd.Add(this, &Gun::OnBoltMoveEnd);
    } else if (currentMode == Mode::READING_FOR_SHOOTING && trigger) {
        trigger->OnTriggerReturned.Remove(this, &Gun::OnTriggerReturned);
        trigger->OnTriggerActivated.Remove(this, &Gun::OnTriggerActivated);
        trigger->OnTriggerReturned.Add(this, &Gun::OnTriggerReturned);
        trigger->OnTriggerActivated.Add(this, &Gun::OnTriggerActivated);
    }
    if (lastMode == Mode::LOADING && bolt) {
        bolt->OnBoltMoveEnd.Remove(this, &Gun::OnBoltMoveEnd);
    } else if (lastMode == Mode::READING_FOR_SHOOTING && trigger) {
        // On the way to SHOOTING both listeners go, so a returning trigger cannot end the mode
        // directly. A full press runs READING_FOR_SHOOTING, SHOOTING, READING_FOR_SHOOTING through
        // OnTriggerDeActivated, which adds them again, and then NONE through OnTriggerReturned.
        trigger->OnTriggerReturned.Remove(this, &Gun::OnTriggerReturned);
        trigger->OnTriggerActivated.Remove(this, &Gun::OnTriggerActivated);
    }
    // Listeners are told last, when the subscriptions already match the new mode, so they may
    // change the mode again from inside the event.
    OnModeChanged.Raise(currentMode);
    GunEvents::ModeChanged.Raise(*this, currentMode);
}

void Gun::OnInteractionStart(IInteractable* part) {
    intractableGroup_.SetInteractable(false, {part});
    if (!part) return;
    if (IsMember(part, _triggerHolder.Get()))
        SetCurrentMode(Mode::READING_FOR_SHOOTING);
    else if (IsMember(part, BoltCarrier()))
        SetCurrentMode(Mode::LOADING);
    else if (IsMember(part, _safetySwitchDetails.safetySwitch.Get()))
        SetCurrentMode(Mode::SAFETY_SWITCHING);
    else if (IsMember(part, _handle.Get()))
        SetCurrentMode(Mode::OTHER);
}

// Only the selector and the handle finish with the interaction itself. The trigger and the bolt
// may still be travelling when let go, so their modes wait for OnTriggerReturned and
// OnBoltMoveEnd.
void Gun::OnInteractionEnd(IInteractable* part) {
    if (IsMember(part, _safetySwitchDetails.safetySwitch.Get()) || IsMember(part, _handle.Get()))
        SetCurrentMode(Mode::NONE);
}

// ---------------------------------------------------------------- trigger and shots

void Gun::PlayWithTimeScale(engine::AudioSource* source) {
    if (!source) return;
    // The sound follows slow motion: at a time scale of 0.5 it plays at half pitch.
    source->SetPitch(GetWorld().GetTime().timeScale);
    source->Play();
}

void Gun::OnTriggerActivated() {
    if (TriggerHolder* trigger = _triggerHolder.Get()) {
        // The release is listened for before the shot, because the coming SHOOTING mode adds no
        // trigger listener of its own and nothing else would lead out of it. Removing first keeps
        // a second activation from doubling it.
        trigger->OnTriggerDeActivated.Remove(this, &Gun::OnTriggerDeActivated);
        trigger->OnTriggerDeActivated.Add(this, &Gun::OnTriggerDeActivated);
    }
    TriggredToShoot();
    PlayWithTimeScale(triggerInBackSound.Get());
}

void Gun::OnTriggerDeActivated() {
    if (TriggerHolder* trigger = _triggerHolder.Get())
        trigger->OnTriggerDeActivated.Remove(this, &Gun::OnTriggerDeActivated);
    // Leaving SHOOTING is what stops continuous fire, since the callback in ShootContinues checks
    // for that mode. It also makes the gun listen for the trigger's return.
    SetCurrentMode(Mode::READING_FOR_SHOOTING);
    PlayWithTimeScale(triggerRealseSound.Get());
}

void Gun::OnTriggerReturned() { SetCurrentMode(Mode::NONE); }

void Gun::OnBoltMoveEnd() {
    if (::BoltCarrier* bolt = BoltCarrier()) bolt->OnBoltMoveEnd.Remove(this, &Gun::OnBoltMoveEnd);
    SetCurrentMode(Mode::NONE);
}

void Gun::TriggredToShoot() {
    // Comes before the shot because continuous fire goes on only in this mode. It is set even when
    // the selector is at LOCK or the chamber is empty, and holds until the trigger is released.
    SetCurrentMode(Mode::SHOOTING);
    // A fitted selector decides alone; nonSafetyType counts only for a gun without one.
    if (const SafetySwitch* selector = _safetySwitchDetails.safetySwitch.Get()) {
        switch (selector->safetyMode()) {
        case SafetySwitch::SafetyMode::CONTINUES:
            ShootContinues();
            break;
        case SafetySwitch::SafetyMode::SINGLE:
            ShootTheBullet(nullptr);
            break;
        case SafetySwitch::SafetyMode::LOCK:
            break; // safe: the trigger clicks, nothing fires
        }
        return;
    }
    if (_safetySwitchDetails.nonSafetyType == NonSafetyType::CONTINUES)
        ShootContinues();
    else
        ShootTheBullet(nullptr);
}

// Fires one shot and passes itself on as that shot's completion callback, so the burst is a chain
// of calls and not a loop. The chain ends when the trigger is released, the chamber stays empty or
// the gun is gone.
void Gun::ShootContinues() {
    const ::BoltCarrier* bolt = BoltCarrier();
    if (!bolt || !bolt->loaded()) return;
    // A handle and not a bare pointer, because the callback may run after the gun has been
    // destroyed.
    const engine::Handle<Gun> self(this);
    ShootTheBullet([self] {
        if (self && self->CurrentMode() == Mode::SHOOTING) self->ShootContinues();
    });
}

void Gun::ShootTheBullet(std::function<void()> onFinished) {
    ::BoltCarrier* bolt = BoltCarrier();
    Bullet* chambered = bolt && bolt->loaded() ? bolt->currentBullet() : nullptr;
    // With nothing to fire, no event is raised and no effect plays, and onFinished runs inside
    // this call and not later.
    if (!chambered) {
        if (onFinished) onFinished();
        return;
    }
    // Told before the bolt takes the cartridge: a self-loading bolt may throw the case at once.
    GunEvents::Shot.Raise(*this, *chambered);
    bolt->TakeBulletToShoot();

    engine::Animation* player = mAnimation.Get();
    const std::string_view clipName = shootAnimClip ? std::string_view(shootAnimClip->name) : std::string_view();
    const glm::vec2 rising = _shootDetails.gunRisingInterval;
    const glm::vec2 lowering = _shootDetails.gunLoweringInterval;
    if (player && !clipName.empty()) {
        engine::AnimationState* state = player->GetState(clipName);
        // A shot while the gun sinks back restarts the rise from the height it has reached.
        if (state && player->IsPlaying() && state->Time() > lowering.x) {
            const float t = state->Time();
            player->Stop();
            // Turns the progress of sinking into the matching point of the rise. With rising (0,
            // 0.1), lowering (0.2, 0.6) and t = 0.3, p is 0.25, so three quarters of the height
            // remain and the clip restarts at 0.1 * 0.75 = 0.075. The clamp covers a time past the
            // end of the lowering, which restarts the rise from its beginning.
            const float p = std::clamp((t - lowering.x) / (lowering.y - lowering.x), 0.0f, 1.0f);
            state->SetTime(rising.x + (rising.y - rising.x) * (1.0f - p));
        }
    }
    PlayMuzzleFlashAtShootIfCan();
    if (player && !clipName.empty()) player->Play(clipName);

    // The gun may fire again once the rise is over and the bolt has cycled. One kept late call
    // serves every shot; a shot while it still waits for the last one gets a late call of its own.
    LateCall* wait = shotWait_.Get();
    if (!wait) {
        wait = LateCall::CreateKept(Owner());
        shotWait_ = wait;
    }
    if (wait->pending()) wait = LateCall::Create(&Owner());
    const engine::Handle<Gun> self(this);
    // The gun gone, there is nothing to wait for (onFinished checks it too).
    wait->Call([self] { return !self || self->ShotCycleOver(); }, std::move(onFinished));
    PlaySoundAtShootIfCan();
}

// The condition that the late call of a shot waits for: the gun has finished rising and the bolt
// is ready. Both are read fresh from the parts, so it holds no state of its own.
bool Gun::ShotCycleOver() const {
    const engine::Animation* player = mAnimation.Get();
    const engine::AnimationState* state =
        player && shootAnimClip ? player->GetState(std::string_view(shootAnimClip->name)) : nullptr;
    const float t = state ? state->Time() : 0.0f;
    // With a rise that ends at 0.1, a time of 0.05 still waits and 0.12 is done. A time of
    // practically zero counts as done too, which covers a gun without a player or shoot clip and a
    // clip whose time is back at the start.
    const bool clipDone = t > _shootDetails.gunRisingInterval.y || t < 0.000000000001f;
    const ::BoltCarrier* bolt = BoltCarrier();
    // After the last round the bolt never becomes loaded again, so a bolt at rest also counts;
    // otherwise the wait would not end.
    return clipDone && (!bolt || bolt->loaded() || bolt->currentState() == ::BoltCarrier::State::NONE);
}

void Gun::PlayMuzzleFlashAtShootIfCan() {
    if (GunSettings::smokeFx)
        if (engine::ParticleSystem* smoke = SmokeSystemParticle.Get()) smoke->Play();
    // A silencer hides the muzzle flash only; the smoke above depends on its own setting.
    if (isSilencer_) return;
    for (const auto& flash : MuzzleFlashParitcle)
        if (engine::ParticleSystem* p = flash.Get()) p->Play();
}

void Gun::PlaySoundAtShootIfCan() {
    engine::AudioSource* source = isSilencer_ ? silencerShoot.Get() : shootSound.Get();
    // Without a source for the current silencer state there is neither a sound nor a trace entry.
    if (!source) return;
    source->SetPitch(GetWorld().GetTime().timeScale);
    source->PlayOneShot(source->Clip());
    engine::Trace::EmitWith("shotSound", [&](auto& j) {
        j["gun"] = Path();
        j["clip"] = source->Clip() ? source->Clip()->Name() : std::string();
        j["silenced"] = isSilencer_;
    });
}

// ---------------------------------------------------------------- tilt while racking

glm::quat Gun::StartRotation() const { return engine::EulerToQuat(_boltCarrierDetails.startRotation); }
glm::quat Gun::EndRotation() const { return engine::EulerToQuat(_boltCarrierDetails.endRotation); }

// Gives the share of the way from startRotation to endRotation: for a span of 10 degrees, a gun 4
// degrees from the start has a tilt of 0.4. The result has no sign and no upper limit, so 15
// degrees gives 1.5.
float Gun::TiltOf(const glm::quat& rotation) const {
    const float span = AngleBetween(EndRotation(), StartRotation());
    // Avoids a division by a span of zero. The tilt then reads 0, so OnBoltHandleEnd starts no
    // settle-back either.
    if (span < kNoTilt) return 0.0f;
    return AngleBetween(rotation, StartRotation()) / span;
}

// Stops the routine and removes the smoother listener together, because the routine's own end
// condition, which would remove that listener, no longer runs. Calling it with nothing active does
// nothing.
void Gun::StopTilt() {
    if (TransformCoroutine* runner = tiltRunner_.Get()) runner->StopCoroutineManually();
    tiltRunner_.Reset();
    if (smootherWatched_ && _pullWithPushSmoother)
        _pullWithPushSmoother->OnPullingOrPushingStateChanged.Remove(this, &Gun::OnSmootherStateChanged);
    smootherWatched_ = false;
}

void Gun::OnBoltHandleMoved(float normalized) {
    // Only racking by hand tilts the gun; handle moves in other modes, such as SHOOTING, leave its
    // rotation alone.
    if (CurrentMode() != Mode::LOADING || !_pullWithPushSmoother) return;
    _pullWithPushSmoother->Update(normalized);
    const float t = _pullWithPushSmoother->resultNormalized();
    // The angles are mixed one by one: a result of 0.5 between (0, 0, 0) and (0, 0, 10) gives (0,
    // 0, 5).
    GetTransform().SetEulerAngles(glm::mix(_boltCarrierDetails.startRotation, _boltCarrierDetails.endRotation, t));
}

void Gun::OnSmootherStateChanged(PullWithPushSmoother* smoother) {
    // The direction may be unset, which is not a push: only an explicit false counts. The flag
    // stays up until OnBoltHandleStart clears it.
    if (smoother && smoother->pulling().has_value() && !*smoother->pulling()) pushBegan_ = true;
}

void Gun::OnBoltHandleStart() {
    if (!_pullWithPushSmoother) return;
    // Whatever tilt routine runs (a settle-back from the last rack) would fight the new move.
    StopTilt();
    // The smoother takes over the tilt the gun has now, so a rack begun during a settle-back goes
    // on from there without a jump.
    _pullWithPushSmoother->SetResultNormalized(TiltOf(GetTransform().Rotation()));
    const ::BoltCarrier* bolt = BoltCarrier();
    // At 0.98 or less the move starts with a pull, and OnBoltHandleMoved alone supplies the tilt.
    if (!bolt || bolt->normalized() <= 0.98f) return;
    // The bolt starts from fully back: lean the gun over until the push begins.
    pushBegan_ = false;
    _pullWithPushSmoother->OnPullingOrPushingStateChanged.Add(this, &Gun::OnSmootherStateChanged);
    smootherWatched_ = true;
    const engine::Handle<Gun> self(this);
    TransformCoroutine* runner = TransformCoroutine::Create(&Owner(), true);
    tiltRunner_ = runner;
    runner->CallCoroutineForEveryFrame(
        [self] {
            // A gun that is gone ends the routine here; the step below uses self without a check
            // of its own.
            if (!self) return true;
            if (!self->pushBegan_) return false;
            if (self->smootherWatched_ && self->_pullWithPushSmoother)
                self->_pullWithPushSmoother->OnPullingOrPushingStateChanged.Remove(self.Get(),
                                                                                   &Gun::OnSmootherStateChanged);
            self->smootherWatched_ = false;
            return true;
        },
        [self] {
            engine::Transform& t = self->GetTransform();
            // Covers a share of the remaining angle each frame, so the motion slows towards the
            // end: at 0.02 s a frame the share is 0.2.
            const glm::quat next = Nlerp(t.Rotation(), self->EndRotation(), self->GetWorld().GetTime().deltaTime * 10.0f);
            t.SetRotation(next);
            // Keeps the smoother level with the lean, so that the push starts from the angle
            // reached and not from an old result.
            self->_pullWithPushSmoother->SetResultNormalized(self->TiltOf(next));
        },
        nullptr);
}

void Gun::OnBoltHandleEnd() {
    // Up to 3 percent of the span counts as rest: with 10 degrees between the poses, 0.3 degrees
    // or less is left as it is.
    if (std::fabs(TiltOf(GetTransform().Rotation())) <= 0.03f) return;
    // Settle back to the rest pose.
    StopTilt();
    const engine::Handle<Gun> self(this);
    TransformCoroutine* runner = TransformCoroutine::Create(&Owner(), true);
    tiltRunner_ = runner;
    runner->CallCoroutineForEveryFrame(
        [self] { return !self || AngleBetween(self->GetTransform().Rotation(), self->StartRotation()) < 0.1f; },
        [self] {
            engine::Transform& t = self->GetTransform();
            t.SetRotation(Nlerp(t.Rotation(), self->StartRotation(), self->GetWorld().GetTime().deltaTime * 20.0f));
        },
        nullptr);
}

// ---------------------------------------------------------------- reload

void Gun::ReadyToReload() {
    // Without a supply the bolt has nothing to feed from while the reload runs. ReloadFinished
    // connects it again.
    if (::BoltCarrier* bolt = BoltCarrier()) bolt->SetBulletProvider(nullptr);
    OnReloadStart.Raise();
    GunEvents::ReloadStarted.Raise(*this);
}

void Gun::ReloadAnimation() {
    engine::Animation* player = mAnimation.Get();
    const engine::ClipPtr clip = _reloadDetails.reloadClip;
    // With nothing to play, the reload still runs to its end, so the supply is connected, the mode
    // goes back to NONE and listeners hear the finish.
    if (!player || !clip) {
        engine::Log::Error(Path() + ": Gun: no reload clip or animation player; the reload ends at once");
        ReloadFinished();
        return;
    }
    // The clip is on the player only for the length of the reload; the callback below removes it
    // by name.
    player->AddClip(clip, clip->name);
    player->Play(clip->name);
    const engine::Handle<Gun> self(this);
    // A copy of its own for the callback, which runs later and must not depend on this call's
    // local clip pointer.
    const std::string name = clip->name;
    LateCall::Create(&Owner())->Call(
        [self] {
            const engine::Animation* p = self ? self->mAnimation.Get() : nullptr;
            // Asks about the player as a whole and not this one clip. A player or gun that is gone
            // also ends the wait, and the callback then does only what is still possible.
            return !p || !p->IsPlaying();
        },
        [self, name] {
            if (!self) return;
            if (engine::Animation* p = self->mAnimation.Get()) p->RemoveClip(name);
            self->ReloadFinished();
        });
}

void Gun::ReloadFinished() {
    if (::BoltCarrier* bolt = BoltCarrier()) {
        BulletProviderHolder* holder = _bulletProviderHolder.Get();
        // Looked up now and not remembered from before, so a supply exchanged during the reload is
        // the one the bolt feeds from.
        bolt->SetBulletProvider(holder ? holder->bulletProvider() : nullptr);
    }
    SetCurrentMode(Mode::NONE);
    // Raised after the supply and the mode are back, so a listener finds a gun that can be used at
    // once.
    OnReloadFinished.Raise();
    GunEvents::ReloadFinished.Raise(*this);
}

// ---------------------------------------------------------------- simulation buttons

void Gun::FireManually(ITaskCompleted* task) {
    TriggerHolder* trigger = _triggerHolder.Get();
    if (!trigger) return;
    // Remembered for OnManualFireReturned, which has to restore the mouse pointer provider only if
    // the rotating branch replaced it.
    manualFireRotates_ = trigger->Rotate();
    if (manualFireRotates_) {
        auto* provider = AutoInteractionProvider::Create<AutoInteractionProviderForFire>(GetWorld(), trigger, 100.0f, 3.0f);
        AutoInteractionProvider::InstallOn(*trigger, *provider);
        trigger->SetMousePointerProvider(provider);
        fireProvider_.Lend(provider);
        // Started last, once the trigger has been connected and the provider lent, so that the
        // first simulated input finds both in place.
        provider->Start(nullptr);
    } else {
        auto* provider = AutoInteractionProvider::Create<AutoLinearInteractionProviderForFire>(GetWorld(), trigger, 1.0f);
        AutoInteractionProvider::InstallOn(*trigger, *provider);
        fireProvider_.Lend(provider);
        provider->Start(nullptr);
    }
    if (task) {
        // Repeated calls with the same task keep a single listener, so its completion lets go of
        // the trigger once.
        task->OnComplete.Remove(this, &Gun::OnFireTaskCompleted);
        task->OnComplete.Add(this, &Gun::OnFireTaskCompleted);
    }
    trigger->OnTriggerReturned.Remove(this, &Gun::OnManualFireReturned);
    trigger->OnTriggerReturned.Add(this, &Gun::OnManualFireReturned);
}

void Gun::OnFireTaskCompleted(ITaskCompleted* task) {
    if (task) task->OnComplete.Remove(this, &Gun::OnFireTaskCompleted);
    // The simulated finger lets go: the trigger springs back.
    AutoInteractionProvider* provider = fireProvider_.Get();
    // If the provider has already gone, both casts give null and nothing happens.
    if (auto* rotating = dynamic_cast<AutoInteractionProviderForFire*>(provider))
        rotating->End();
    else if (auto* sliding = dynamic_cast<AutoLinearInteractionProviderForFire*>(provider))
        sliding->End();
}

// Runs when the trigger is fully back, not when the simulated finger lets go, because the provider
// is needed until then.
void Gun::OnManualFireReturned() {
    TriggerHolder* trigger = _triggerHolder.Get();
    if (!trigger) return;
    trigger->OnTriggerReturned.Remove(this, &Gun::OnManualFireReturned);
    // Real input is restored before the simulated provider is dropped, so the trigger does not
    // keep a provider that is on its way out.
    trigger->SetInteractionProvider(InputController::instance());
    if (manualFireRotates_) trigger->SetMousePointerProvider(&AngularInteractionDetector::DEFAULT_MOUSE_POINTER_PROVIDER);
    fireProvider_.Drop();
}

// Racks the bolt with a simulated hand. The provider stays lent until the bolt reports the end of
// its move, and OnManualLoadEnded then gives the bolt back to real input.
void Gun::LoadManually() {
    ::BoltCarrier* bolt = BoltCarrier();
    if (!bolt) return;
    auto* provider = AutoInteractionProvider::Create<AutoInteractionProviderForLoad>(GetWorld(), bolt);
    AutoInteractionProvider::InstallOn(*bolt, *provider);
    bolt->OnBoltMoveEnd.Remove(this, &Gun::OnManualLoadEnded);
    // Added before Start, so that the end of the move cannot be missed.
    bolt->OnBoltMoveEnd.Add(this, &Gun::OnManualLoadEnded);
    loadProvider_.Lend(provider);
    provider->Start(nullptr, 200.0f);
}

void Gun::OnManualLoadEnded() {
    ::BoltCarrier* bolt = BoltCarrier();
    if (!bolt) return;
    bolt->OnBoltMoveEnd.Remove(this, &Gun::OnManualLoadEnded);
    bolt->SetInteractionProvider(InputController::instance());
    loadProvider_.Drop();
}

void Gun::SwitchFireModeManually() {
    SafetySwitch* selector = _safetySwitchDetails.safetySwitch.Get();
    if (!selector) return;
    auto* provider = AutoInteractionProvider::Create<AutoInteractionProviderForSwitch>(GetWorld(), selector);
    AutoInteractionProvider::InstallOn(*selector, *provider);
    provider->Start(); // one tap: the whole interaction happens inside
    // Since the tap is over when Start returns, input can be restored right here, with no listener
    // for an end as firing and loading need.
    selector->SetInteractionProvider(InputController::instance());
    provider->Drop();
}

// ---------------------------------------------------------------- persistence

void Gun::Save() {
    // Runs in the order of the designer's list and skips entries that no longer resolve; Refresh
    // does the same.
    for (ISaveable* s : Saveables()) s->Save();
}

void Gun::Refresh() {
    for (IRefreshable* r : Refreshables()) r->Refresh();
}
