// Gun: the simulated firearm of the workshop. One component on the gun's root object that
// holds its movable parts (trigger, bolt carrier, optional fire selector and handle, the bullet
// supply) and ties them together: one mode at a time (Gun::Mode), one part handled at a time,
// shots when the trigger passes its firing point (once, or on and on, as the selector says),
// recoil clip, muzzle effects and sounds, the tilt of the whole gun while the bolt is racked,
// and the reload clip. The gun families derive from it.
//
//   NONE --trigger grabbed--> READING_FOR_SHOOTING --past the firing point--> SHOOTING
//   SHOOTING --below the firing point--> READING_FOR_SHOOTING --trigger at rest--> NONE
//   NONE --bolt grabbed--> LOADING --bolt stops--> NONE
//   NONE --selector tapped--> SAFETY_SWITCHING --released--> NONE   (handle: OTHER, likewise)
// Grabbing a part disables the others until the mode is NONE again, when every part follows
// Interaction(). The owner (the workshop, or the bench) calls Init() and waits for Initialized().
//
// Animation events on the gun's object: "ReadyToReload" (put it at the start of the reload clip).
//
// Designer fields: those of IComponentBase, "_defaultCameraDistance", "_autoInspectPoints",
// "_aimDetails", "_triggerHolder" (required), "_bulletProviderHolder", "_reloadDetails",
// "_safetySwitchDetails", "mAnimation", "shootAnimClip", "_shootDetails", "shootingSpeedFactor",
// "shootSound", "silencerShoot", "triggerInBackSound", "triggerRealseSound",
// "MuzzleFlashParitcle", "SmokeSystemParticle", "_gunBuilder", "_refreshables", "_savables",
// "_boltCarrierDetails" (its bolt carrier is required), "_handle", "_normalFireRate",
// "_fpsDataProvider".
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationEventReceiver.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/data/FieldsFwd.h"
#include "engine/fx/ParticleSystem.h"
#include "game/foundation/IComponentBase.h"
#include "game/foundation/SharedContracts.h"
#include "game/gun/BoltCarrier.h"
#include "game/gun/BulletProviderHolder.h"
#include "game/gun/IGunOwned.h"
#include "game/gun/ISaveable.h"
#include "game/gun/ITaskCompleted.h"
#include "game/gun/LentProvider.h"
#include "game/gun/SafetySwitch.h"
#include "game/gun/TriggerHolder.h"
#include "game/interaction/InteractableGroup.h"
#include "game/interaction/PullWithPushSmoother.h"
#include "game/shell/GunDetails.h"

namespace engine {
class Animation;
}
class AutoInteractionProvider;
class Handle;
class LateCall;
class TransformCoroutine;

enum class GunMode {
    NONE = 0,                 // idle; every part may be grabbed (if interaction is on)
    READING_FOR_SHOOTING = 1, // the trigger is held but not past its firing point
    SAFETY_SWITCHING = 2,     // the fire selector is being flipped
    SHOOTING = 3,             // the trigger is past its firing point
    RELOADING = 4,            // a magazine or shell reload is under way
    LOADING = 5,              // the bolt is being racked
    OTHER = 6,                // another part (a handle, a loading gate) is handled
};

// Fire mode of a gun without a fire selector.
enum class GunNonSafetyType { SINGLE = 0, CONTINUES = 1 };

class Gun : public IComponentBase, public IRefreshable, public ISaveable, public engine::AnimationEventReceiver {
public:
    using Mode = GunMode;
    using NonSafetyType = GunNonSafetyType;

    struct BoltCarrierDetails {
        engine::Handle<::BoltCarrier> boltCarrier;
        glm::vec2 rotateStartAndEndNormalizedForPull{0.1f, 0.9f}; // bolt fractions where the tilt ramps up
        glm::vec2 rotateStartAndEndNormalizedForPush{0.8f, 0.2f}; // ... and down again
        glm::vec3 startRotation{0.0f}; // the gun's world Euler angles at rest
        glm::vec3 endRotation{0.0f};   // ... fully tilted
        // Made from the two ranges (result 0..1) on first request.
        PullWithPushSmoother& pullWithPushSmoother();
        static void DeclareFields(engine::FieldSet<BoltCarrierDetails>& f);

    private:
        std::unique_ptr<PullWithPushSmoother> _pullWithPushSmoother;
    };
    struct AimDetails {
        engine::ClipPtr aimEnter, aimExit;
        static void DeclareFields(engine::FieldSet<AimDetails>& f);
    };
    struct ReloadDetails {
        engine::ClipPtr reloadClip;
        static void DeclareFields(engine::FieldSet<ReloadDetails>& f);
    };
    struct SafetySwitchDetails {
        NonSafetyType nonSafetyType = NonSafetyType::SINGLE;
        engine::Handle<SafetySwitch> safetySwitch;
        bool hasSafetySwitch() const { return safetySwitch.Get() != nullptr; }
        static void DeclareFields(engine::FieldSet<SafetySwitchDetails>& f);
    };
    struct ShootDetails {
        glm::vec2 gunRisingInterval{0.0f, 0.05f};   // recoil clip seconds in which the gun rises
        glm::vec2 gunLoweringInterval{0.05f, 0.2f}; // ... and sinks back
        static void DeclareFields(engine::FieldSet<ShootDetails>& f);
    };

    // The scripted fingers of the simulation buttons (AutoInteractionProviders.h).
    class AutoInteractionProviderForFire;
    class AutoLinearInteractionProviderForFire;
    class AutoInteractionProviderForLoad;
    class AutoInteractionProviderForSwitch;

    static void DeclareFields(engine::FieldSet<Gun>& f);

    Gun();
    ~Gun() override;

    // ---- events ----
    engine::Event<> OnReloadStart;
    engine::Event<> OnReloadFinished;
    engine::Event<Mode> OnModeChanged;

    // ---- properties ----
    virtual Mode CurrentMode() const { return _currentMode; }
    // A different mode is stored and its change runs; the same mode does nothing.
    virtual void SetCurrentMode(Mode mode);
    bool Interaction() const { return _interaction; }
    // Stores the flag and enables or disables every part accordingly.
    void SetInteraction(bool interaction);
    // A silencer is fitted to this gun (written by its dependent parts).
    bool IsSilencer() const { return isSilencer_; }
    void SetIsSilencer(bool silencer) { isSilencer_ = silencer; }

    float NormalFireRate() const { return _normalFireRate; }
    const ::GunDetails& GunDetails() const { return _gunDetails; }
    void SetGunDetails(const ::GunDetails& details) { _gunDetails = details; }
    engine::Component* AutoInspectPoints() const { return _autoInspectPoints.Get(); }
    engine::Component* FpsDataProvider() const { return _fpsDataProvider.Get(); }
    const AimDetails& MAimDetails() const { return _aimDetails; }
    const ShootDetails& MShootDetails() const { return _shootDetails; }
    TriggerHolder* MTriggerHolder() const { return _triggerHolder.Get(); }
    float DefaultCameraDistance() const { return _defaultCameraDistance; }
    const SafetySwitchDetails& MSafetySwitchDetails() const { return _safetySwitchDetails; }
    const ReloadDetails& MReloadDetails() const { return _reloadDetails; }
    BulletProviderHolder* BulletProvideHolder() const { return _bulletProviderHolder.Get(); }
    IGunOwned* Builder() const { return _gunBuilder.Get(); }
    ::BoltCarrier* BoltCarrier() const { return _boltCarrierDetails.boltCarrier.Get(); }
    BoltCarrierDetails& MBoltCarrierDetails() { return _boltCarrierDetails; }
    std::vector<IRefreshable*> Refreshables() const;
    std::vector<ISaveable*> Saveables() const;
    InteractableGroup& intractableGroup() { return intractableGroup_; }
    ::Handle* GunHandle() const;
    float ShootingSpeedFactor() const { return shootingSpeedFactor; }
    engine::Animation* MAnimation() const;

    // ---- conditions of the simulation buttons ----
    bool CanShoot() const;
    virtual bool CanReload() const;
    virtual bool CanLoad() const;
    virtual bool CanSwitch() const;

    // ---- operations ----
    // Starts the reload's first half: the bolt stops feeding and OnReloadStart is raised.
    void ReadyToReload();
    void Save() override;
    void Refresh() override;
    void PlayMuzzleFlashAtShootIfCan();
    void PlaySoundAtShootIfCan();
    // One shot after another for as long as the trigger stays past its firing point and a
    // cartridge is chambered (paced by the recoil clip and the bolt's cycle).
    void ShootContinues();
    // The simulation panel's buttons: each works its part through a scripted finger, so limits,
    // sounds and modes are those of a drag. They rely on the part not being held.
    // Fire: pulls the trigger past its firing point and holds it until `task` completes.
    void FireManually(ITaskCompleted* task);
    // Load: racks the bolt once.
    virtual void LoadManually();
    // Fire mode: one tap on the selector (nothing without one).
    void SwitchFireModeManually();
    // Reload; the families say what it does.
    virtual void ReloadManually() {}

    // The recoil's rise is over (or the clip is not playing) and the bolt has cycled: the gun
    // may fire again.
    bool ShotCycleOver() const;
    // r(R): how far the gun is tilted, 0 at startRotation, 1 at endRotation (0 when they are equal).
    float TiltOf(const glm::quat& rotation) const;

    // Designer setters for code-built guns (tests, tools).
    void SetParts(TriggerHolder* trigger, ::BoltCarrier* bolt, BulletProviderHolder* holder);
    void SetSafetySwitchDetails(SafetySwitch* selector, NonSafetyType type);
    void SetShootingSpeedFactor(float factor) { shootingSpeedFactor = factor; }
    void SetClips(engine::Animation* player, engine::ClipPtr shoot, engine::ClipPtr reload);

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;
    engine::Task InitMe() override;

    virtual void OnInteractionStart(IInteractable* part);
    virtual void OnInteractionEnd(IInteractable* part);
    // Fires the chambered cartridge; onFinished (may be empty) runs when the gun may fire again.
    virtual void ShootTheBullet(std::function<void()> onFinished);
    virtual void ReloadAnimation();
    virtual void ReloadFinished();
    virtual void OnCurrentModeChanged(Mode lastMode, Mode currentMode);
    virtual void TriggredToShoot();

    bool IsMember(IInteractable* part, IInteractable* member) const { return part && part == member; }

    // Designer fields.
    float _defaultCameraDistance = 1.25f;
    engine::Handle<engine::Component> _autoInspectPoints;
    AimDetails _aimDetails;
    engine::Handle<TriggerHolder> _triggerHolder;
    engine::Handle<BulletProviderHolder> _bulletProviderHolder;
    ReloadDetails _reloadDetails;
    SafetySwitchDetails _safetySwitchDetails;
    engine::Handle<engine::Animation> mAnimation;
    engine::ClipPtr shootAnimClip;
    ShootDetails _shootDetails;
    float shootingSpeedFactor = 1.0f;
    engine::Handle<engine::AudioSource> shootSound, silencerShoot, triggerInBackSound, triggerRealseSound;
    std::vector<engine::Handle<engine::ParticleSystem>> MuzzleFlashParitcle;
    engine::Handle<engine::ParticleSystem> SmokeSystemParticle;
    engine::Handle<IGunOwned> _gunBuilder;
    std::vector<engine::Handle<IRefreshable>> _refreshables;
    std::vector<engine::Handle<ISaveable>> _savables;
    ::GunDetails _gunDetails;
    BoltCarrierDetails _boltCarrierDetails;
    engine::Handle<::Handle> _handle;
    float _normalFireRate = 0.1f;
    engine::Handle<engine::Component> _fpsDataProvider;

private:
    void OnTriggerActivated();
    void OnTriggerDeActivated();
    void OnTriggerReturned();
    void OnBoltMoveEnd();
    void OnBoltHandleMoved(float normalized);
    void OnBoltHandleStart();
    void OnBoltHandleEnd();
    void OnSmootherStateChanged(PullWithPushSmoother* smoother);
    void StopTilt();
    void OnFireTaskCompleted(ITaskCompleted* task);
    void OnManualFireReturned();
    void OnManualLoadEnded();
    void PlayWithTimeScale(engine::AudioSource* source);
    glm::quat StartRotation() const;
    glm::quat EndRotation() const;

    InteractableGroup intractableGroup_;
    bool _interaction = false;
    Mode _currentMode = Mode::NONE;
    PullWithPushSmoother* _pullWithPushSmoother = nullptr;
    bool isSilencer_ = false;
    engine::Handle<TransformCoroutine> tiltRunner_;
    engine::Handle<LateCall> shotWait_; // kept: armed at every shot
    bool pushBegan_ = false;
    bool smootherWatched_ = false;
    LentProvider<AutoInteractionProvider> fireProvider_, loadProvider_;
    bool manualFireRotates_ = false;
};

BW_ENUM_NAMES(GunMode, {"NONE", GunMode::NONE}, {"READING_FOR_SHOOTING", GunMode::READING_FOR_SHOOTING},
              {"SAFETY_SWITCHING", GunMode::SAFETY_SWITCHING}, {"SHOOTING", GunMode::SHOOTING},
              {"RELOADING", GunMode::RELOADING}, {"LOADING", GunMode::LOADING}, {"OTHER", GunMode::OTHER});
BW_ENUM_NAMES(GunNonSafetyType, {"SINGLE", GunNonSafetyType::SINGLE}, {"CONTINUES", GunNonSafetyType::CONTINUES});
