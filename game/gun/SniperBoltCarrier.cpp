#include "game/gun/SniperBoltCarrier.h"

#include <algorithm>
#include <cmath>

#include "engine/data/Fields.h"
#include "game/foundation/FieldChecks.h"
#include "game/gun/GunEvents.h"
#include "game/interaction/LinerInteractionDetector.h"

namespace {
// The handle turns this many degrees per world unit of vertical drag.
constexpr float kDegreesPerUnit = 750.0f;
// Degrees within which the handle's angle counts as at an end of its turn.
constexpr float kAtEnd = 0.001f;
} // namespace

void SniperBoltCarrier::DeclareFields(engine::FieldSet<SniperBoltCarrier>& f) {
    f.Inherit<BoltCarrier>();
    f.AddCustom("minAndMaxHandleAngle", [](SniperBoltCarrier& self, const engine::Json& j, engine::FieldReader& r) {
        if (!ReadChecked(
                j, self.minAndMaxHandleAngle_, r,
                [](glm::vec2 v) { return v.x > 0.0f && v.x < 360.0f && v.y > 0.0f && v.y < 360.0f && v.x != v.y; },
                "needs two different angles inside 0..360 (down, up)"))
            return false;
        // Every value of the file is read before this runs.
        r.Defer([&self](const engine::ReferenceScope&, engine::FieldReader& rr) {
            for (const std::string& problem : self.ValidateBoltAction()) rr.Error(problem);
        });
        return true;
    });
    f.AddCustom("lockAndUnLockNormalizedOfHandleRot",
                [](SniperBoltCarrier& self, const engine::Json& j, engine::FieldReader& r) {
                    return ReadChecked(j, self.lockAndUnLockNormalizedOfHandleRot, r,
                                       [](glm::vec2 v) { return v.x > 0.0f && v.x < v.y && v.y < 1.0f; },
                                       "needs 0 < x < y < 1 (locked below x, unlocked above y)");
                });
    f.AddCustom("maxUnLockableNormalizedOfHandle",
                [](SniperBoltCarrier& self, const engine::Json& j, engine::FieldReader& r) {
                    return ReadFraction(j, self.maxUnLockableNormalizedOfHandle, r);
                });
    f.Add("rotDirectionTransform", &SniperBoltCarrier::rotDirectionTransform);
    f.Add("rotDirection", &SniperBoltCarrier::rotDirection);
    f.Add("boltUpSound", &SniperBoltCarrier::boltUpSound);
    f.Add("boltDownSound", &SniperBoltCarrier::boltDownSound);
    f.AddProperty("handleLockState", [](const SniperBoltCarrier& self) {
        return engine::Json(std::string(engine::EnumToString(self.LockStateOf())));
    });
    f.AddProperty("normalizedOnHandleRotation",
                  [](const SniperBoltCarrier& self) { return engine::Json(self.normalizedOnHandleRotation()); });
}

std::vector<std::string> SniperBoltCarrier::ValidateBoltAction() const {
    std::vector<std::string> problems;
    if (autoLoadBullet()) problems.push_back("a bolt action needs _autoLoadBullet false: the player works the bolt");
    // Held open short of its forward stop, the bolt could neither close nor turn down.
    if (returnDetails().lockedIfNoBullet)
        problems.push_back("a bolt action needs _returnDetails.lockedIfNoBullet false: held open, it could not close");
    return problems;
}

SniperBoltCarrier::SniperBoltCarrier() = default;
SniperBoltCarrier::~SniperBoltCarrier() { ReleaseRotationDetector(); }

void SniperBoltCarrier::OnCreated() {
    BoltCarrier::OnCreated();
    auto detector = std::make_shared<LinerInteractionDetector>(rotDirection, touchableGO(), interactionProvider());
    detector->SetTargetTransform(rotDirectionTransform.Get());
    detector->SetEnableInteraction(enableInteraction());
    SetLinerDetectorForRotation(std::move(detector));
}

void SniperBoltCarrier::OnDestroyed() {
    ReleaseRotationDetector();
    BoltCarrier::OnDestroyed();
}

void SniperBoltCarrier::ReleaseRotationDetector() { SetLinerDetectorForRotation(nullptr); }

void SniperBoltCarrier::SetLinerDetectorForRotation(std::shared_ptr<LinerInteractionDetector> detector) {
    if (detector == _linerDetectorForRotation) return;
    if (_linerDetectorForRotation)
        _linerDetectorForRotation->OnDetectLinearMove.Remove(this, &SniperBoltCarrier::OnDetectRotation);
    _linerDetectorForRotation = std::move(detector);
    if (_linerDetectorForRotation)
        _linerDetectorForRotation->OnDetectLinearMove.Add(this, &SniperBoltCarrier::OnDetectRotation);
}

void SniperBoltCarrier::SetInteractionProvider(IInteractionProvider* provider) {
    if (provider == interactionProvider()) return;
    BoltCarrier::SetInteractionProvider(provider);
    if (_linerDetectorForRotation) _linerDetectorForRotation->SetInteractionProvider(provider);
}

void SniperBoltCarrier::SetEnableInteraction(bool value) {
    BoltCarrier::SetEnableInteraction(value);
    if (_linerDetectorForRotation) _linerDetectorForRotation->SetEnableInteraction(value);
}

// ---------------------------------------------------------------- the handle's turn

float SniperBoltCarrier::normalizedOnHandleRotation() const {
    const engine::Transform* handle = HandleTransform();
    const float span = minAndMaxHandleAngle_.y - minAndMaxHandleAngle_.x;
    if (!handle || span == 0.0f) return 0.0f;
    // An angle set exactly at an end is kept as a rotation and reads back a few millionths of a
    // degree off: it still counts as that end.
    float z = handle->LocalEulerAngles().z;
    if (std::fabs(z - minAndMaxHandleAngle_.x) < kAtEnd) z = minAndMaxHandleAngle_.x;
    if (std::fabs(z - minAndMaxHandleAngle_.y) < kAtEnd) z = minAndMaxHandleAngle_.y;
    return (z - minAndMaxHandleAngle_.x) / span;
}

SniperBoltCarrier::HandleLockState SniperBoltCarrier::LockStateOf() const {
    const float r = normalizedOnHandleRotation();
    if (r < lockAndUnLockNormalizedOfHandleRot.x) return HandleLockState::LOCKED;
    if (r > lockAndUnLockNormalizedOfHandleRot.y) return HandleLockState::UNLOCKED;
    return HandleLockState::NONE;
}

SniperBoltCarrier::HandleLockState SniperBoltCarrier::handleLockState() {
    const HandleLockState state = LockStateOf();
    if (state == HandleLockState::UNLOCKED && playOnceSoundz_) {
        playOnceSoundz_ = false;
        PlayOnce(boltUpSound.Get());
        GunEvents::BoltTurned.Raise(*this, true);
    } else if (state == HandleLockState::NONE) {
        ClearPlaySoundOnce();
    }
    return state;
}

glm::quat SniperBoltCarrier::boltHandleLocalRotation() const {
    const engine::Transform* handle = HandleTransform();
    return handle ? handle->LocalRotation() : glm::quat(1, 0, 0, 0);
}

void SniperBoltCarrier::SetBoltHandleLocalRotation(const glm::quat& rotation) {
    if (engine::Transform* handle = HandleTransform()) handle->SetLocalRotation(rotation);
}

glm::vec3 SniperBoltCarrier::handleRotateMoveDirection() const {
    return _linerDetectorForRotation ? _linerDetectorForRotation->detectDirection() : glm::vec3(0.0f);
}

void SniperBoltCarrier::OnDetectRotation(glm::vec3 move) {
    engine::Transform* handle = HandleTransform();
    if (!handle || normalized() > maxUnLockableNormalizedOfHandle) return; // the bolt is open: it cannot turn
    // Between the smaller and the larger end, whichever of them is the down angle.
    const float lo = std::min(minAndMaxHandleAngle_.x, minAndMaxHandleAngle_.y);
    const float hi = std::max(minAndMaxHandleAngle_.x, minAndMaxHandleAngle_.y);
    glm::vec3 e = handle->LocalEulerAngles();
    e.z = std::min(std::max(e.z + move.y * kDegreesPerUnit, lo), hi);
    // Within the end tolerance the handle is put on the end (and counts as turned fully there).
    if (std::fabs(e.z - minAndMaxHandleAngle_.x) < kAtEnd) e.z = minAndMaxHandleAngle_.x;
    if (std::fabs(e.z - minAndMaxHandleAngle_.y) < kAtEnd) e.z = minAndMaxHandleAngle_.y;
    handle->SetLocalEulerAngles(e);
    if (e.z == minAndMaxHandleAngle_.x && !playOnceSoundz_) {
        playOnceSoundz_ = true;
        PlayOnce(boltDownSound.Get());
        GunEvents::BoltTurned.Raise(*this, false);
    }
}

// ---------------------------------------------------------------- the pull

void SniperBoltCarrier::OnDetectLinearMove(glm::vec3 delta) {
    if (handleLockState() == HandleLockState::UNLOCKED) BoltCarrier::OnDetectLinearMove(delta);
}

void SniperBoltCarrier::OnDetectorInteractionEnd(IInteractable*) {
    // The bolt stays where it is let go. A throw still under way would leave the bolt moving
    // after the let-go (and the gun waiting for its end): it comes to rest once the feed is done.
    AfterFeed([this] { SetCurrentState(State::NONE); });
}

bool SniperBoltCarrier::loaded() const {
    return BoltCarrier::loaded() && LockStateOf() == HandleLockState::LOCKED;
}
