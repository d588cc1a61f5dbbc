// SniperBoltCarrier: a bolt action. The handle must be turned up before the bolt can be
// pulled, stays wherever the player lets go (no return of its own), and the gun counts as
// loaded only with the handle turned down again.
//
// One drag drives two detectors on the handle: the carrier's linear one along the bore (the
// pull, passed on only while the handle is UNLOCKED) and a turning one along `rotDirection` of
// `rotDirectionTransform`, whose world y movement turns the handle about its local z axis by
// 750 degrees per unit, only while the bolt is closed to within maxUnLockableNormalizedOfHandle.
//
//   turn fraction r = (z angle - down) / (up - down)
//   r < lock (x): LOCKED      lock <= r <= unlock: NONE      r > unlock (y): UNLOCKED
// The up sound plays once per unlock and the down sound once per lock, alternately.
//
// Designer fields: those of BoltCarrier, "minAndMaxHandleAngle" (down, up; degrees about the
// handle's local z, inside 0..360), "lockAndUnLockNormalizedOfHandleRot" (0 < x < y < 1),
// "maxUnLockableNormalizedOfHandle" (0..1), "rotDirectionTransform", "rotDirection",
// "boltUpSound", "boltDownSound".
#pragma once

#include <memory>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>

#include "game/gun/BoltCarrier.h"

class LinerInteractionDetector;

class SniperBoltCarrier : public BoltCarrier {
public:
    enum class HandleLockState { NONE = 0, LOCKED = 1, UNLOCKED = 2 };

    static void DeclareFields(engine::FieldSet<SniperBoltCarrier>& f);

    SniperBoltCarrier();
    ~SniperBoltCarrier() override;

    void SetInteractionProvider(IInteractionProvider* provider) override;
    void SetEnableInteraction(bool value) override;
    // At rest with an unfired cartridge held, and the handle turned down.
    bool loaded() const override;

    // Where the handle's turn stands. Reading it has effects: on UNLOCKED the up sound plays
    // (once per unlock); on NONE the carrier's pull-sound flag is cleared.
    HandleLockState handleLockState();
    // The same classification without the effects.
    HandleLockState LockStateOf() const;
    // 0 with the handle down, 1 with it up.
    float normalizedOnHandleRotation() const;
    glm::quat boltHandleLocalRotation() const;
    void SetBoltHandleLocalRotation(const glm::quat& rotation);
    // The turning detector's world direction.
    glm::vec3 handleRotateMoveDirection() const;
    LinerInteractionDetector* linerDetectorForRotation() const { return _linerDetectorForRotation.get(); }
    void SetLinerDetectorForRotation(std::shared_ptr<LinerInteractionDetector> detector);
    bool playOnceSoundz() const { return playOnceSoundz_; }
    glm::vec2 minAndMaxHandleAngle() const { return minAndMaxHandleAngle_; }
    // The rules of a bolt action's carrier fields, broken ones described (empty: they hold).
    std::vector<std::string> ValidateBoltAction() const;

    // Designer setters for code-built carriers (tests, tools); set before the carrier is created.
    void SetHandleTurn(glm::vec2 downAndUp, glm::vec2 lockAndUnlock, engine::Transform* reference,
                       TransformDirection turnDirection) {
        minAndMaxHandleAngle_ = downAndUp;
        lockAndUnLockNormalizedOfHandleRot = lockAndUnlock;
        rotDirectionTransform = reference;
        rotDirection = turnDirection;
    }
    void SetTurnSounds(engine::AudioSource* up, engine::AudioSource* down) {
        boltUpSound = up;
        boltDownSound = down;
    }

protected:
    void OnCreated() override;
    void OnDestroyed() override;
    void OnDetectLinearMove(glm::vec3 delta) override;
    void OnDetectorInteractionEnd(IInteractable* detector) override;

private:
    void OnDetectRotation(glm::vec3 move);
    void ReleaseRotationDetector();

    glm::vec2 minAndMaxHandleAngle_{10.0f, 95.0f};
    glm::vec2 lockAndUnLockNormalizedOfHandleRot{0.1f, 0.9f};
    float maxUnLockableNormalizedOfHandle = 0.01f;
    engine::Handle<engine::Transform> rotDirectionTransform;
    TransformDirection rotDirection = TransformDirection::UP;
    engine::Handle<engine::AudioSource> boltUpSound, boltDownSound;

    bool playOnceSoundz_ = true;
    std::shared_ptr<LinerInteractionDetector> _linerDetectorForRotation;
};

BW_ENUM_NAMES(SniperBoltCarrier::HandleLockState, {"NONE", SniperBoltCarrier::HandleLockState::NONE},
              {"LOCKED", SniperBoltCarrier::HandleLockState::LOCKED},
              {"UNLOCKED", SniperBoltCarrier::HandleLockState::UNLOCKED});
