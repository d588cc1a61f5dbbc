// BoltCarrier: the bolt (or slide) of a gun. The player pulls its handle back along a straight
// line and lets go; it then runs forward by itself. Past the exit point it throws out the
// cartridge or case the bolt holds and takes a fresh cartridge from the bullet provider, which
// rides forward along a designer-drawn way path into the chamber. A shot on a self-loading
// carrier cycles the handle by itself; a lock-type carrier stays open when the supply is empty.
//
// The handle, _minPoint, _maxPoint and the two chamber points are children of the carrier, so
// their local positions share the carrier's space. A cartridge the carrier holds is its child.
//
// Designer fields: "_boltHandle" (object; also the touchable one), "_minPoint", "_maxPoint",
// "throwToPoints", "throwMinAndMaxSpeed", "autoHandleMoveRate", "bulletAngSpeed" (degrees per
// second), "minExitNormalized", "_returnDetails", "bulletTemplate", "bullet_scale",
// "loadBulletDetails", "_autoLoadBullet", "moveDirection", "boltPullSound", "boltReleaseSound".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/FieldsFwd.h"
#include "game/foundation/InterfaceRef.h"
#include "game/foundation/TransformDirection.h"
#include "game/gun/Bullet.h"
#include "game/gun/CartridgePool.h"
#include "game/gun/IBulletProvider.h"
#include "game/interaction/IInteractable.h"
#include "game/interaction/IInteractionProvider.h"

class BoltCarrier : public engine::Component, public IInteractable {
public:
    enum class State { NONE = 0, MOVING = 1, BULLET_EJECTING = 2, RETURN_LOCKED = 3 };

    // Hold-open behaviour.
    struct ReturnDetails {
        bool lockedIfNoBullet = false;        // the carrier holds open when a feed finds the supply empty
        float lockedNormalizedOfHandle = 0.0f; // the hold-open position as a fraction of the travel
        static void DeclareFields(engine::FieldSet<ReturnDetails>& f);
    };

    // Feed geometry.
    struct LoadBulletDetails {
        struct WayPathPoint {
            engine::Handle<engine::Transform> point;
            float speedFactor = 1.0f; // weight of the leg that ends here
            static void DeclareFields(engine::FieldSet<WayPathPoint>& f);
        };
        // The route of a fresh cartridge from the magazine lips to the chamber mouth.
        struct WayPath {
            engine::Handle<engine::Transform> startPoint;
            std::vector<WayPathPoint> pathPoints;
            float totalFactor() const;
            static void DeclareFields(engine::FieldSet<WayPath>& f);
        };

        engine::Handle<engine::Transform> innerBulletPoint; // the seat of a chambered cartridge
        engine::Handle<engine::Transform> outerBulletPoint; // with the seat: the extraction distance
        WayPath wayPath;
        float enterNormalizedOfBulletLoad = 0.0f; // not used by the carrier
        glm::vec2 loadStartAndEndNormalizedOfHandle{0.7f, 0.4f};
        float maxLockNormalized = 0.2f; // below this handle fraction a fed cartridge is held

        engine::Transform* bottomPoint() const { return wayPath.startPoint.Get(); }
        // The chamber mouth: the last way-path point.
        engine::Transform* enterPoint() const;
        static void DeclareFields(engine::FieldSet<LoadBulletDetails>& f);
    };

    static void DeclareFields(engine::FieldSet<BoltCarrier>& f);

    BoltCarrier();
    ~BoltCarrier() override;

    // ---- events ----
    engine::Event<> OnBoltMoveStart;             // the state becomes MOVING from NONE or RETURN_LOCKED
    engine::Event<> OnBoltMoveEnd;               // the state leaves MOVING for anything but BULLET_EJECTING
    engine::Event<float> OnBoltHandleMoved;      // after every accepted handle move, with `normalized`
    engine::Event<> OnBoltHandleReachedExitPoint; // a move left the handle beyond the exit point, not ejecting

    // ---- IInteractable ----
    IInteractionProvider* interactionProvider() const override { return _interactionProvider.Get(); }
    void SetInteractionProvider(IInteractionProvider* provider) override;
    bool isInInteraction() const override;
    bool enableInteraction() const override;
    void SetEnableInteraction(bool value) override;

    // ---- state ----
    State currentState() const { return _currentState; }
    void SetCurrentState(State state);
    float speedFactor() const { return speedFactor_; }
    void SetSpeedFactor(float factor) { speedFactor_ = factor; }
    IBulletProvider* bulletProvider() const { return bulletProvider_.Get(); }
    void SetBulletProvider(IBulletProvider* provider) { bulletProvider_.Reset(provider); }
    bool lockedBullet() const { return lockedBullet_; }
    bool returnLocked() const { return returnLocked_; }
    bool playSoundOnce() const { return playSoundOnce_; }
    bool inilized() const { return inilized_; }
    Bullet* currentBullet() const { return _currentBullet.Get(); }
    // A throw or feed started by the exit test has not ended yet.
    bool feedPending() const { return feedPending_; }

    // ---- geometry (local positions are in the carrier's space) ----
    float length() const;
    glm::vec3 direction() const;
    float normalized() const;
    glm::vec3 exitPosition() const;
    // Throws std::logic_error("This Bolt carrier is not lock type") on a carrier that does not hold open.
    glm::vec3 returnLockPosition() const;
    float pushStartNormalizedOfHandle() const;
    virtual glm::vec3 currentMaxPosition() const;
    virtual glm::vec3 currentMinPosition() const;
    // At rest, holding a cartridge that has not been fired.
    virtual bool loaded() const;
    glm::vec3 minLocalPosition() const;
    glm::vec3 maxLocalPosition() const;
    glm::vec3 minPosition() const;
    glm::vec3 maxPosition() const;
    glm::vec3 boltHandlePosition() const;
    glm::vec3 boltHandleLocalPosition() const;
    // The central step: clamps to the travel, moves the handle and any held cartridge, runs the
    // exit test and reports the move.
    void SetBoltHandleLocalPosition(const glm::vec3& position);
    glm::vec3 handleMoveDirection() const;
    // What the player touches to work the bolt: the handle (a variant may name another part).
    virtual engine::SceneObject* touchableGO() const { return _boltHandle.Get(); }
    bool autoLoadBullet() const { return _autoLoadBullet; }
    const ReturnDetails& returnDetails() const { return _returnDetails; }
    const LoadBulletDetails& loadDetails() const { return loadBulletDetails; }
    float enterNormalizedOfBullet() const { return loadBulletDetails.enterNormalizedOfBulletLoad; }
    ILinearInteractionDetector* linearInteractionDetector() const { return _linearInteractionDetector.get(); }
    void SetLinearInteractionDetector(std::shared_ptr<ILinearInteractionDetector> detector);

    // ---- operations ----
    // Builds the drag detector once; runs when the component is created.
    virtual void Init();
    // The designer rules that tie several fields together, broken ones described (empty: all
    // hold). Data files are checked against them when they load (and by --check-data).
    std::vector<std::string> Validate() const;
    // Throws std::logic_error("Interaction Should be Started before call this function") unless held.
    void SetHandlerPosition(const glm::vec3& worldPoint);
    void AutoMoveHandleTo(const glm::vec3& localTarget, float speed, std::function<void()> OnFinished);
    // Runs the handle forward once the carrier is free (after a feed in progress).
    void ReturnTheHandle(std::function<void()> OnFinished);
    // The gun fires: returns the fired cartridge (or nullptr when not loaded); a self-loading
    // carrier then cycles itself.
    Bullet* TakeBulletToShoot();
    // Throws std::logic_error("The Bolt Carrier is not Lock Type") on a carrier that does not hold open.
    void UnlockReturnLocked();
    // Throws out the held cartridge or case, if any, then feeds; OnFinished gets whether one was fed.
    void LoadBulletAndEjectShellOrBullet(std::function<void(bool)> OnFinished);
    // Throws std::logic_error("Current Should Be loaded to Eject shell") when nothing is held.
    void EjectShellOrBullet(std::function<void()> OnFinished);
    // Throws a fresh spent case from the magazine lips, touching nothing else (the range's guns).
    void EjectShellOrBulletCorFPS();
    void CalculateBulletPointForHandleNormalized(float normalized, glm::vec3& position, glm::quat& rotation) const;

    // Designer setters for code-built carriers (tests, tools).
    void SetBoltHandle(engine::SceneObject* handle) { _boltHandle = handle; }
    void SetEndPoints(engine::Transform* minPoint, engine::Transform* maxPoint);
    void SetThrowToPoints(std::vector<engine::Handle<engine::Transform>> points) { throwToPoints = std::move(points); }
    void SetThrowMinAndMaxSpeed(glm::vec2 speeds) { throwMinAndMaxSpeed = speeds; }
    void SetAutoHandleMoveRate(float rate) { autoHandleMoveRate = rate; }
    void SetMinExitNormalized(float value) { minExitNormalized = value; }
    void SetReturnDetails(const ReturnDetails& details) { _returnDetails = details; }
    void SetBulletTemplate(engine::TemplateRef ref) { bulletTemplate = std::move(ref); }
    const engine::TemplateRef& BulletTemplate() const { return bulletTemplate; }
    void SetBulletScale(float scale) { bullet_scale = scale; }
    // Where fed cartridges come from and thrown ones go back to (none: each feed instantiates
    // the template and each throw destroys its cartridge two seconds later).
    void SetCartridgePool(CartridgePool* pool) { cartridgePool_ = pool; }
    LoadBulletDetails& MutableLoadDetails() { return loadBulletDetails; }
    void SetAutoLoadBullet(bool value) { _autoLoadBullet = value; }
    void SetSounds(engine::AudioSource* pull, engine::AudioSource* release);

protected:
    void OnCreated() override;
    void OnDisabled() override;
    void OnDestroyed() override;

    virtual void OnDetectLinearMove(glm::vec3 delta);
    virtual void OnDetectorInteractionEnd(IInteractable* detector);
    virtual void OnDetectorInteractionStart(IInteractable* detector);

    // For the variants.
    void SetInilized(bool value) { inilized_ = value; }
    void ClearPlaySoundOnce() { playSoundOnce_ = false; }
    // Runs `action` now when no feed is pending, else right after the pending feed step; a
    // grab, a later call or the carrier's end drops a waiting one.
    void AfterFeed(std::function<void()> action);
    void PlayOnce(engine::AudioSource* source);
    engine::Transform* HandleTransform() const;
    glm::vec3 LocalOf(const engine::Handle<engine::Transform>& t) const;
    // Two handle positions closer than the travel's end tolerance.
    bool Coincides(const glm::vec3& a, const glm::vec3& b) const;
    // A number as Validate's messages write it.
    static std::string Fraction(float value);

    // Designer fields.
    engine::Handle<engine::SceneObject> _boltHandle;
    engine::Handle<engine::Transform> _minPoint, _maxPoint;
    std::vector<engine::Handle<engine::Transform>> throwToPoints;
    glm::vec2 throwMinAndMaxSpeed{1.5f, 2.5f};
    float autoHandleMoveRate = 1.0f;
    glm::vec3 bulletAngSpeed{0.0f};
    float minExitNormalized = 0.85f;
    ReturnDetails _returnDetails;
    engine::TemplateRef bulletTemplate;
    float bullet_scale = 1.0f;
    LoadBulletDetails loadBulletDetails;
    bool _autoLoadBullet = true;
    TransformDirection moveDirection = TransformDirection::BACKWARD;
    engine::Handle<engine::AudioSource> boltPullSound, boltReleaseSound;

private:
    // What the carrier runs by itself. Its own routine (Cycle) steps these once a frame; a
    // motion's first step runs inside the call that starts it. Nothing is handed to another
    // component, so everything stops with the carrier.
    enum class Motion { None, Pull, Move };
    struct AutoMotion {
        Motion kind = Motion::None;
        glm::vec3 target{0.0f}; // Move: where the handle goes (Pull: always _maxPoint)
        float speed = 1.0f;
        float threshold = 0.0f;   // Move: arrived below this squared distance
        bool isReturn = false;    // a return: the state comes to rest when it arrives
        std::uint64_t stepped = 0; // the frame of the last step
        std::function<void()> onFinished;
    };
    struct ThrowWait {
        bool active = false;
        double due = 0.0;            // game time at which it ends
        std::uint64_t startFrame = 0; // it ends no earlier than the next frame
        bool feed = false;           // the feed step follows (else onThrown runs)
        std::function<void(bool)> onFed;
        std::function<void()> onThrown;
    };

    engine::Task Cycle();
    void EnsureCycle();
    void StopEverything();
    void StartMotion(Motion kind, const glm::vec3& target, float speed, bool isReturn,
                     std::function<void()> onFinished);
    void StepMotion();
    void FinishMotion();
    void StartReturn();
    void ThrowHeld(bool feedAfter, std::function<void(bool)> onFed, std::function<void()> onThrown);
    void EndThrowWait();
    void FeedStep(std::function<void(bool)> OnFinished);
    Bullet* NewCartridge(const glm::vec3& position, const glm::quat& rotation);
    void UpdateBulletPose();
    void SetCurrentBullet(Bullet* bullet);
    void Throw(Bullet& bullet);
    void StopAutoMove();
    void CancelPendingReturn();
    void CurrentStateChanged(State last, State current);

    float speedFactor_ = 1.0f;
    InterfaceRef<IBulletProvider> bulletProvider_;
    bool lockedBullet_ = false;
    bool returnLocked_ = false;
    bool playSoundOnce_ = false;
    bool inilized_ = false;
    // A throw or feed started by the exit test has not finished yet: no second feed may start,
    // the handle stays behind the exit point and a return waits.
    bool feedPending_ = false;
    AutoMotion motion_;
    bool returnPending_ = false; // a return waits for the pending feed
    std::function<void()> afterFeed_; // AfterFeed's action, waiting for the pending feed
    std::function<void()> returnFinished_;
    ThrowWait throwWait_;
    engine::Routine cycle_;
    engine::Handle<CartridgePool> cartridgePool_;
    engine::Handle<Bullet> _currentBullet;
    State _currentState = State::NONE;
    bool _enableInteraction = false;
    InterfaceRef<IInteractionProvider> _interactionProvider;
    std::shared_ptr<ILinearInteractionDetector> _linearInteractionDetector;
    std::minstd_rand random_{1u};
};

BW_ENUM_NAMES(BoltCarrier::State, {"NONE", BoltCarrier::State::NONE}, {"MOVING", BoltCarrier::State::MOVING},
              {"BULLET_EJECTING", BoltCarrier::State::BULLET_EJECTING},
              {"RETURN_LOCKED", BoltCarrier::State::RETURN_LOCKED});
