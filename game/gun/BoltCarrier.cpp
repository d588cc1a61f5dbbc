/*
 * Moves a gun's bolt handle between two end points and throws, feeds and chambers cartridges as
 * the handle passes set fractions of that travel. The player's drag and the automatic motion both
 * go through SetBoltHandleLocalPosition, which clamps the handle, poses the cartridge and starts a
 * throw or feed beyond the exit point. The Cycle routine runs what takes time: the wait after a
 * throw, a return held up by a feed, and the steps of a motion. feedPending_ and returnLocked_
 * limit how far forward the handle may go; lockedBullet_ tells a cartridge held by the bolt from
 * one still on its way.
 */
#include "game/gun/BoltCarrier.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include <glm/geometric.hpp>

#include "engine/core/World.h"
#include "engine/data/Fields.h"
#include "engine/physics/Rigidbody.h"
#include "game/foundation/FieldChecks.h"
#include "game/foundation/Rotations.h"
#include "game/foundation/TransformCoroutine.h"
#include "game/foundation/Utils.h"
#include "game/gun/GunEvents.h"
#include "game/interaction/LinerInteractionDetector.h"

namespace {
// Handle positions closer than this count as the same point (the travel ends).
constexpr float kCoincide = 0.00001f;
} // namespace

// ---------------------------------------------------------------- designer records

void BoltCarrier::ReturnDetails::DeclareFields(engine::FieldSet<ReturnDetails>& f) {
    f.Add("lockedIfNoBullet", &ReturnDetails::lockedIfNoBullet);
    f.AddCustom("lockedNormalizedOfHandle", [](ReturnDetails& self, const engine::Json& j, engine::FieldReader& r) {
        return ReadFraction(j, self.lockedNormalizedOfHandle, r);
    });
}

void BoltCarrier::LoadBulletDetails::WayPathPoint::DeclareFields(engine::FieldSet<WayPathPoint>& f) {
    f.Add("point", &WayPathPoint::point);
    // A leg with a larger factor takes a larger share of the handle's travel, so the cartridge
    // crosses it more slowly.
    f.AddCustom("speedFactor", [](WayPathPoint& self, const engine::Json& j, engine::FieldReader& r) {
        return ReadPositive(j, self.speedFactor, r);
    });
}

// The sum that turns factors into shares: with factors 1 and 3 the total is 4, and the first leg
// takes the first quarter of the way.
float BoltCarrier::LoadBulletDetails::WayPath::totalFactor() const {
    float total = 0.0f;
    for (const WayPathPoint& p : pathPoints) total += p.speedFactor;
    return total;
}

void BoltCarrier::LoadBulletDetails::WayPath::DeclareFields(engine::FieldSet<WayPath>& f) {
    f.Add("startPoint", &WayPath::startPoint);
    f.AddCustom("pathPoints", [](WayPath& self, const engine::Json& j, engine::FieldReader& r) {
        if (!engine::FieldTraits<std::vector<WayPathPoint>>::Read(j, self.pathPoints, r)) return false;
        if (self.pathPoints.empty()) {
            r.Error("needs at least one way-path point (the last one is the chamber mouth)");
            return false;
        }
        return true;
    });
}

// The last way-path point serves as the chamber mouth. The result is null for an empty path or a
// point whose transform is gone, so callers test it.
engine::Transform* BoltCarrier::LoadBulletDetails::enterPoint() const {
    return wayPath.pathPoints.empty() ? nullptr : wayPath.pathPoints.back().point.Get();
}

void BoltCarrier::LoadBulletDetails::DeclareFields(engine::FieldSet<LoadBulletDetails>& f) {
    f.Add("innerBulletPoint", &LoadBulletDetails::innerBulletPoint);
    f.Add("outerBulletPoint", &LoadBulletDetails::outerBulletPoint);
    f.Add("wayPath", &LoadBulletDetails::wayPath);
    f.Add("enterNormalizedOfBulletLoad", &LoadBulletDetails::enterNormalizedOfBulletLoad);
    f.AddCustom("loadStartAndEndNormalizedOfHandle",
                [](LoadBulletDetails& self, const engine::Json& j, engine::FieldReader& r) {
                    return ReadChecked(j, self.loadStartAndEndNormalizedOfHandle, r,
                                       [](glm::vec2 v) { return v.x > v.y && v.y > 0.0f && v.x < 1.0f; },
                                       "needs 1 > x > y > 0 (the cartridge leaves the lips at x and reaches the "
                                       "chamber mouth at y as the handle closes)");
                });
    f.AddCustom("maxLockNormalized", [](LoadBulletDetails& self, const engine::Json& j, engine::FieldReader& r) {
        return ReadFraction(j, self.maxLockNormalized, r);
    });
}

void BoltCarrier::DeclareFields(engine::FieldSet<BoltCarrier>& f) {
    f.Add("_boltHandle", &BoltCarrier::_boltHandle);
    f.Add("_minPoint", &BoltCarrier::_minPoint);
    f.Add("_maxPoint", &BoltCarrier::_maxPoint);
    f.Add("throwToPoints", &BoltCarrier::throwToPoints);
    // Equal values are allowed and give a fixed speed, for which Throw skips the random draw.
    f.AddCustom("throwMinAndMaxSpeed", [](BoltCarrier& self, const engine::Json& j, engine::FieldReader& r) {
        return ReadChecked(j, self.throwMinAndMaxSpeed, r, [](glm::vec2 v) { return v.x >= 0.0f && v.x <= v.y; },
                           "needs 0 <= x <= y");
    });
    f.AddCustom("autoHandleMoveRate", [](BoltCarrier& self, const engine::Json& j, engine::FieldReader& r) {
        return ReadPositive(j, self.autoHandleMoveRate, r);
    });
    f.Add("bulletAngSpeed", &BoltCarrier::bulletAngSpeed);
    f.AddCustom("minExitNormalized", [](BoltCarrier& self, const engine::Json& j, engine::FieldReader& r) {
        return ReadFraction(j, self.minExitNormalized, r);
    });
    f.Add("_returnDetails", &BoltCarrier::_returnDetails);
    f.Add("bulletTemplate", &BoltCarrier::bulletTemplate);
    f.AddCustom("bullet_scale", [](BoltCarrier& self, const engine::Json& j, engine::FieldReader& r) {
        return ReadPositive(j, self.bullet_scale, r);
    });
    f.AddCustom("loadBulletDetails", [](BoltCarrier& self, const engine::Json& j, engine::FieldReader& r) {
        if (!engine::FieldTraits<LoadBulletDetails>::Read(j, self.loadBulletDetails, r)) return false;
        // The rules tie this record to the travel and to the other fields: check them once the
        // references of the file are wired (those read before this one are, by then).
        r.Defer([&self](const engine::ReferenceScope&, engine::FieldReader& rr) {
            for (const std::string& problem : self.Validate()) rr.Error(problem);
        });
        return true;
    });
    f.Add("_autoLoadBullet", &BoltCarrier::_autoLoadBullet);
    f.Add("moveDirection", &BoltCarrier::moveDirection);
    f.Add("boltPullSound", &BoltCarrier::boltPullSound);
    f.Add("boltReleaseSound", &BoltCarrier::boltReleaseSound);

    f.AddProperty("currentState", [](const BoltCarrier& self) {
        return engine::Json(std::string(engine::EnumToString(self._currentState)));
    });
    f.AddProperty("normalized", [](const BoltCarrier& self) { return engine::Json(self.normalized()); });
    f.AddProperty("loaded", [](const BoltCarrier& self) { return engine::Json(self.loaded()); });
    f.AddProperty("lockedBullet", [](const BoltCarrier& self) { return engine::Json(self.lockedBullet_); });
    f.AddProperty("returnLocked", [](const BoltCarrier& self) { return engine::Json(self.returnLocked_); });
    // True for a spent case as well, since it only asks whether a cartridge object is held; loaded
    // is the property that tells whether it can be fired.
    f.AddProperty("hasBullet", [](const BoltCarrier& self) { return engine::Json(self._currentBullet.Get() != nullptr); });
}

// ---------------------------------------------------------------- set-up

BoltCarrier::BoltCarrier() = default;
BoltCarrier::~BoltCarrier() = default;

void BoltCarrier::OnCreated() { Init(); }

// Six significant digits hide float rounding, so 0.95f prints as 0.95 in the messages.
std::string BoltCarrier::Fraction(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return std::string(text);
}

// Returns one message per broken rule; an empty list means the set-up can be used.
std::vector<std::string> BoltCarrier::Validate() const {
    std::vector<std::string> problems;
    const auto fraction = &BoltCarrier::Fraction;
    if (!_boltHandle || !_minPoint || !_maxPoint) {
        problems.push_back("_boltHandle, _minPoint and _maxPoint are required");
        // Returns early because the travel length, and the push start derived from it, mean
        // nothing without these three references.
        return problems;
    }
    if (length() <= 0.0f) problems.push_back("_minPoint and _maxPoint lie on the same spot: the handle has no travel");
    const LoadBulletDetails& d = loadBulletDetails;
    if (!d.innerBulletPoint || !d.outerBulletPoint || !d.wayPath.startPoint || !d.enterPoint())
        problems.push_back("loadBulletDetails needs innerBulletPoint, outerBulletPoint, wayPath.startPoint and a "
                           "way-path point");
    const float x = d.loadStartAndEndNormalizedOfHandle.x;
    const float y = d.loadStartAndEndNormalizedOfHandle.y;
    const float p = pushStartNormalizedOfHandle();
    // A closing handle passes these fractions in this order: exit, cartridge leaves the lips,
    // reaches the mouth, is pushed, locks. For example 0.9 > 0.8 > 0.4 > 0.2 >= 0.1 passes. The
    // test is written as a negated whole so that a NaN among the values also fails it.
    if (!(minExitNormalized > x && x > y && y > p && p >= d.maxLockNormalized && d.maxLockNormalized > 0.0f))
        problems.push_back("needs 1 > minExitNormalized > x > y > p >= maxLockNormalized > 0, got minExitNormalized " +
                           fraction(minExitNormalized) + ", (x, y) (" + fraction(x) + ", " + fraction(y) + "), p " +
                           fraction(p) + " (chamber mouth to seat over the travel), maxLockNormalized " +
                           fraction(d.maxLockNormalized));
    if (_returnDetails.lockedIfNoBullet && !(_returnDetails.lockedNormalizedOfHandle < minExitNormalized))
        problems.push_back("_returnDetails.lockedNormalizedOfHandle must lie before minExitNormalized, or every move "
                           "beyond the exit feeds again");
    return problems;
}

void BoltCarrier::Init() {
    playSoundOnce_ = false;
    // Later calls only reset the sound latch above; the detector in use, and the listeners on it,
    // are left alone.
    if (inilized_) return;
    auto detector =
        std::make_shared<LinerInteractionDetector>(moveDirection, _boltHandle.Get(), _interactionProvider.Get());
    detector->SetEnableInteraction(enableInteraction());
    SetLinearInteractionDetector(std::move(detector));
    inilized_ = true;
}

void BoltCarrier::OnDestroyed() {
    StopEverything();
    // Takes this object's listeners off the detector, which is shared and may live on with another
    // owner.
    SetLinearInteractionDetector(nullptr);
}

// Its routine stops with it, and with it everything it was doing: nothing is pending then.
void BoltCarrier::OnDisabled() { StopEverything(); }

// Forgets all pending work without calling its callbacks: those of the motion, the return, the
// throw wait and AfterFeed are dropped. Callers that wait for one of them get no answer after a
// disable.
void BoltCarrier::StopEverything() {
    cycle_.Stop();
    motion_ = AutoMotion{};
    CancelPendingReturn();
    throwWait_ = ThrowWait{};
    feedPending_ = false;
    afterFeed_ = nullptr;
}

void BoltCarrier::SetLinearInteractionDetector(std::shared_ptr<ILinearInteractionDetector> detector) {
    // Setting the same detector again must not add the listeners a second time, or every movement
    // would be applied twice.
    if (detector.get() == _linearInteractionDetector.get()) return;
    if (_linearInteractionDetector) {
        _linearInteractionDetector->OnInteractionStart.Remove(this, &BoltCarrier::OnDetectorInteractionStart);
        _linearInteractionDetector->OnInteractionEnd.Remove(this, &BoltCarrier::OnDetectorInteractionEnd);
        _linearInteractionDetector->OnDetectLinearMove.Remove(this, &BoltCarrier::OnDetectLinearMove);
    }
    // The old detector has to lose its listeners before this line, because replacing the pointer
    // may destroy it.
    _linearInteractionDetector = std::move(detector);
    if (_linearInteractionDetector) {
        _linearInteractionDetector->OnInteractionStart.Add(this, &BoltCarrier::OnDetectorInteractionStart);
        _linearInteractionDetector->OnInteractionEnd.Add(this, &BoltCarrier::OnDetectorInteractionEnd);
        _linearInteractionDetector->OnDetectLinearMove.Add(this, &BoltCarrier::OnDetectLinearMove);
    }
}

void BoltCarrier::SetEndPoints(engine::Transform* minPoint, engine::Transform* maxPoint) {
    _minPoint = minPoint;
    _maxPoint = maxPoint;
}

void BoltCarrier::SetSounds(engine::AudioSource* pull, engine::AudioSource* release) {
    boltPullSound = pull;
    boltReleaseSound = release;
}

// ---------------------------------------------------------------- IInteractable

void BoltCarrier::SetInteractionProvider(IInteractionProvider* provider) {
    // Stored here as well as passed on, so that a detector built later by Init starts with the
    // same provider.
    _interactionProvider.Reset(provider);
    if (_linearInteractionDetector) _linearInteractionDetector->SetInteractionProvider(provider);
}

bool BoltCarrier::isInInteraction() const {
    return _linearInteractionDetector && _linearInteractionDetector->isInInteraction();
}

bool BoltCarrier::enableInteraction() const { return _enableInteraction; }

void BoltCarrier::SetEnableInteraction(bool value) {
    if (value == _enableInteraction) return;
    _enableInteraction = value;
    if (_linearInteractionDetector) _linearInteractionDetector->SetEnableInteraction(value);
}

// ---------------------------------------------------------------- geometry

engine::Transform* BoltCarrier::HandleTransform() const {
    engine::SceneObject* handle = _boltHandle.Get();
    return handle ? &handle->GetTransform() : nullptr;
}

// A missing transform counts as the local origin, so the geometry below gives a value instead of
// failing.
glm::vec3 BoltCarrier::LocalOf(const engine::Handle<engine::Transform>& t) const {
    const engine::Transform* transform = t.Get();
    return transform ? transform->LocalPosition() : glm::vec3(0.0f);
}

// The end points and the handle are compared by their local positions, so all three must share one
// parent.
float BoltCarrier::length() const { return glm::distance(LocalOf(_minPoint), LocalOf(_maxPoint)); }

glm::vec3 BoltCarrier::direction() const { return Utils::SafeNormalize(LocalOf(_maxPoint) - LocalOf(_minPoint)); }

// The handle's distance from the minimum point as a fraction of the travel: 0.02 along a travel of
// 0.08 gives 0.25. A travel of zero length gives 0, which avoids the division.
float BoltCarrier::normalized() const {
    const float len = length();
    return len > 0.0f ? glm::distance(LocalOf(_minPoint), boltHandleLocalPosition()) / len : 0.0f;
}

glm::vec3 BoltCarrier::exitPosition() const {
    return LocalOf(_minPoint) + (LocalOf(_maxPoint) - LocalOf(_minPoint)) * minExitNormalized;
}

glm::vec3 BoltCarrier::returnLockPosition() const {
    // Callers reach this only behind returnLocked_, which FeedStep sets solely from
    // lockedIfNoBullet, so the throw marks a wrong call and not a normal state.
    if (!_returnDetails.lockedIfNoBullet) throw std::logic_error("This Bolt carrier is not lock type");
    return LocalOf(_minPoint) + (LocalOf(_maxPoint) - LocalOf(_minPoint)) * _returnDetails.lockedNormalizedOfHandle;
}

// The fraction at which the closing handle starts to push the cartridge out of the chamber mouth.
// With the mouth 0.02 from the seat and a travel of 0.08 it is 0.25: from there the handle has
// exactly as far to go as the cartridge, so both arrive together.
float BoltCarrier::pushStartNormalizedOfHandle() const {
    const engine::Transform* inner = loadBulletDetails.innerBulletPoint.Get();
    const engine::Transform* enter = loadBulletDetails.enterPoint();
    const float len = length();
    if (!inner || !enter || len <= 0.0f) return 0.0f;
    return glm::distance(inner->Position(), enter->Position()) / len;
}

glm::vec3 BoltCarrier::currentMaxPosition() const { return LocalOf(_maxPoint); }

glm::vec3 BoltCarrier::currentMinPosition() const {
    // Behind the exit point until the feed has ended, whatever the state (a grab sets MOVING).
    if (_currentState == State::BULLET_EJECTING || feedPending_)
        return LocalOf(_minPoint) + direction() * length() * (minExitNormalized - 0.0005f);
    // Comes after the feed test, because only the end of a feed decides whether the lock still
    // applies.
    if (returnLocked_) return returnLockPosition();
    return LocalOf(_minPoint);
}

// Needs the handle at rest in state NONE, so a chambered cartridge cannot be fired while the bolt
// moves or is locked back. A spent case still in the chamber does not count.
bool BoltCarrier::loaded() const {
    const Bullet* bullet = _currentBullet.Get();
    return _currentState == State::NONE && lockedBullet_ && bullet && !bullet->shooted();
}

glm::vec3 BoltCarrier::minLocalPosition() const { return LocalOf(_minPoint); }
glm::vec3 BoltCarrier::maxLocalPosition() const { return LocalOf(_maxPoint); }
glm::vec3 BoltCarrier::minPosition() const { return _minPoint ? _minPoint->Position() : glm::vec3(0.0f); }
glm::vec3 BoltCarrier::maxPosition() const { return _maxPoint ? _maxPoint->Position() : glm::vec3(0.0f); }

glm::vec3 BoltCarrier::boltHandlePosition() const {
    const engine::Transform* handle = HandleTransform();
    return handle ? handle->Position() : glm::vec3(0.0f);
}

glm::vec3 BoltCarrier::boltHandleLocalPosition() const {
    const engine::Transform* handle = HandleTransform();
    return handle ? handle->LocalPosition() : glm::vec3(0.0f);
}

glm::vec3 BoltCarrier::handleMoveDirection() const {
    return _linearInteractionDetector ? _linearInteractionDetector->detectDirection() : glm::vec3(0.0f);
}

bool BoltCarrier::Coincides(const glm::vec3& a, const glm::vec3& b) const { return glm::distance(a, b) <= kCoincide; }

// ---------------------------------------------------------------- the central step

void BoltCarrier::SetBoltHandleLocalPosition(const glm::vec3& position) {
    engine::Transform* handle = HandleTransform();
    if (!handle) return;
    // The limits are read at each call, since a feed or a return lock moves the front one between
    // steps.
    const std::optional<glm::vec3> clamped = Utils::VecClamp(position, currentMinPosition(), currentMaxPosition(), 1.0f);
    if (!clamped) return; // off the pull line: ignored entirely
    // The handle is placed before the cartridge is posed, because the pose is worked out from the
    // handle's new position.
    handle->SetLocalPosition(*clamped);
    if (_currentBullet) UpdateBulletPose();
    // The state test keeps a handle moving beyond the exit from throwing again during a throw.
    // After the feed the state is MOVING, and then the unlocked cartridge blocks a second feed. If
    // nothing was fed, the next move beyond the exit asks the bullet provider again.
    if (_currentState != State::BULLET_EJECTING && normalized() > minExitNormalized) {
        // A fed cartridge still on its way is left alone; so is one whose feed has not ended yet.
        if ((lockedBullet_ || !_currentBullet) && !feedPending_) LoadBulletAndEjectShellOrBullet(nullptr);
        // Raised for every move that ends beyond the exit outside an ejection, not once for each
        // pull, so listeners must accept repeats.
        OnBoltHandleReachedExitPoint.Raise();
    }
    OnBoltHandleMoved.Raise(normalized());
}

// Has two cases. A locked cartridge follows the handle by local offset; a fed one is placed in
// world space from the handle's fraction until it locks.
void BoltCarrier::UpdateBulletPose() {
    Bullet* bullet = _currentBullet.Get();
    if (!bullet) return;
    engine::Transform& t = bullet->GetTransform();
    if (lockedBullet_) {
        // The cartridge or case rides on the bolt face over the extraction distance.
        const glm::vec3 d = boltHandleLocalPosition() - LocalOf(_minPoint);
        const float extraction = glm::distance(LocalOf(loadBulletDetails.outerBulletPoint),
                                               LocalOf(loadBulletDetails.innerBulletPoint));
        // With an extraction distance of 0.03 a handle 0.02 back carries the cartridge along; at
        // 0.04 the cartridge keeps the local position it had and waits there to be thrown.
        if (glm::length(d) <= extraction) t.SetLocalPosition(LocalOf(loadBulletDetails.innerBulletPoint) + d);
        return;
    }
    const float len = length();
    const float u =
        std::clamp(len > 0.0f ? glm::distance(boltHandleLocalPosition(), LocalOf(_minPoint)) / len : 0.0f, 0.0f, 1.0f);
    glm::vec3 p(0.0f);
    glm::quat r(1, 0, 0, 0);
    CalculateBulletPointForHandleNormalized(u, p, r);
    t.SetPositionAndRotation(p, r);
    // From this step on the branch above takes over, so the chambered event comes once for each
    // cartridge. The push leaves the cartridge u x length from its seat, which is also the offset
    // used above, so it does not jump when the push line runs along the travel.
    if (u < loadBulletDetails.maxLockNormalized) {
        lockedBullet_ = true;
        GunEvents::CartridgeChambered.Raise(*this, *bullet);
    }
}

// Maps the handle's fraction u to a world pose. With (x, y) = (0.8, 0.4) and p = 0.2, the
// cartridge waits at the start point above 0.8, travels the path down to 0.4, rests in the chamber
// mouth down to 0.2, and is pushed home below that.
void BoltCarrier::CalculateBulletPointForHandleNormalized(float u, glm::vec3& position, glm::quat& rotation) const {
    const LoadBulletDetails& d = loadBulletDetails;
    const float x = d.loadStartAndEndNormalizedOfHandle.x;
    const float y = d.loadStartAndEndNormalizedOfHandle.y;
    const engine::Transform* start = d.wayPath.startPoint.Get();
    const engine::Transform* enter = d.enterPoint();
    if (!start || !enter) return;
    if (u > x) {
        position = start->Position();
        rotation = start->Rotation();
        return;
    }
    if (u >= y) {
        // Along the way path: t runs from 0 to 1 as the handle closes from x to y.
        const float t = 1.0f - (u - y) / (x - y);
        // With factors 1 and 3 and u halfway between x and y, t is 0.5 and this is 2. The first
        // leg ends at 1, so the second is used with f = (2 - 1) / 3, a third of the way along it.
        const float total = d.wayPath.totalFactor() * t;
        float sum = 0.0f;
        const engine::Transform* from = start;
        for (const auto& p : d.wayPath.pathPoints) {
            const engine::Transform* to = p.point.Get();
            sum += p.speedFactor;
            if (sum > total && to) {
                const float f =
                    p.speedFactor > 0.0f ? std::clamp((total - (sum - p.speedFactor)) / p.speedFactor, 0.0f, 1.0f) : 1.0f;
                position = glm::mix(from->Position(), to->Position(), f);
                rotation = Nlerp(from->Rotation(), to->Rotation(), f);
                return;
            }
            // A point that no longer exists still uses up its share of the travel. The next leg
            // starts from the last point that exists, and its clamped f keeps the cartridge there
            // until that share has passed.
            if (to) from = to;
        }
        // Reached at u = y, where t is 1 and no running sum is greater than the total.
        position = enter->Position();
        rotation = enter->Rotation();
        return;
    }
    rotation = enter->Rotation();
    const float p = pushStartNormalizedOfHandle();
    if (u >= p) {
        position = enter->Position();
        return;
    }
    // The handle pushes the cartridge from the chamber mouth into its seat.
    const engine::Transform* inner = d.innerBulletPoint.Get();
    // Moves the cartridge by as much as the handle has closed since p. With p = 0.2, u = 0.05 and
    // a travel of 0.1 that is 0.015 of the 0.02 to the seat, and at u = 0 the whole distance.
    position = inner ? TransformCoroutine::MoveTowards(enter->Position(), inner->Position(), (p - u) * length())
                     : enter->Position();
}

// ---------------------------------------------------------------- throw and feed

void BoltCarrier::LoadBulletAndEjectShellOrBullet(std::function<void(bool)> OnFinished) {
    _currentState = State::BULLET_EJECTING;
    // Set apart from the state because a grab may overwrite BULLET_EJECTING before the feed has
    // come. With nothing held, the feed runs within this call and clears the flag again.
    feedPending_ = true;
    if (lockedBullet_ && _currentBullet)
        ThrowHeld(true, std::move(OnFinished), nullptr);
    else
        FeedStep(std::move(OnFinished));
}

void BoltCarrier::EjectShellOrBullet(std::function<void()> OnFinished) {
    // Only a locked cartridge or case can be ejected; one still travelling from the magazine also
    // counts as a wrong call. The end of the wait does not change the state, so it stays
    // BULLET_EJECTING until the next motion or grab.
    if (!lockedBullet_ || !_currentBullet) throw std::logic_error("Current Should Be loaded to Eject shell");
    ThrowHeld(false, nullptr, std::move(OnFinished));
}

// The throw: the held cartridge or case flies out now, and 0.3 / speedFactor seconds of game
// time later (not before the next frame) the feed step or the caller's callback follows.
void BoltCarrier::ThrowHeld(bool feedAfter, std::function<void(bool)> onFed, std::function<void()> onThrown) {
    Bullet* bullet = _currentBullet.Get();
    _currentState = State::BULLET_EJECTING;
    // Raised before the throw, so listeners see the cartridge still in its place on the bolt and
    // without its throwing speed.
    GunEvents::CartridgeThrown.Raise(*this, *bullet);
    Throw(*bullet);
    SetCurrentBullet(nullptr);
    lockedBullet_ = false;
    const engine::Time& time = GetWorld().GetTime();
    throwWait_.active = true;
    // A speed factor of 2 shortens the wait to 0.15 s, in step with the faster handle.
    throwWait_.due = time.time + 0.3 / speedFactor_;
    throwWait_.startFrame = time.frameCount;
    throwWait_.feed = feedAfter;
    throwWait_.onFed = std::move(onFed);
    throwWait_.onThrown = std::move(onThrown);
    EnsureCycle();
}

void BoltCarrier::EndThrowWait() {
    // The wait is moved out and cleared before anything is called, because the feed or the
    // callback may start another throw that fills throwWait_ anew.
    ThrowWait wait = std::move(throwWait_);
    throwWait_ = ThrowWait{};
    if (wait.feed)
        FeedStep(std::move(wait.onFed));
    else if (wait.onThrown)
        wait.onThrown();
}

void BoltCarrier::Throw(Bullet& bullet) {
    // One of the throw targets that still exist, uniformly.
    glm::vec3 target = bullet.GetTransform().Position();
    const auto live = static_cast<std::size_t>(
        std::count_if(throwToPoints.begin(), throwToPoints.end(), [](const auto& t) { return t.Get() != nullptr; }));
    if (live > 0) {
        // Draws an index among the existing targets only, and the loop counts it down on those
        // alone. With targets A, a destroyed one and C, live is 2, and an index of 1 passes A,
        // skips the gap and picks C.
        std::uniform_int_distribution<std::size_t> pick(0, live - 1);
        std::size_t k = pick(random_);
        for (const auto& t : throwToPoints)
            if (t && k-- == 0) {
                target = t->Position();
                break;
            }
    }
    const glm::vec3 dir = Utils::SafeNormalize(target - bullet.GetTransform().Position());
    std::uniform_real_distribution<float> speeds(throwMinAndMaxSpeed.x, throwMinAndMaxSpeed.y);
    // A range of 2 to 4 with a speed factor of 1.5 gives a throw between 3 and 6.
    const float speed = (throwMinAndMaxSpeed.y > throwMinAndMaxSpeed.x ? speeds(random_) : throwMinAndMaxSpeed.x) *
                        speedFactor_;
    if (engine::Rigidbody* body = bullet.rigid()) {
        // The body must stop being kinematic first, since physics does not move a kinematic body
        // by its velocity.
        body->SetIsKinematic(false);
        body->SetVelocity(dir * speed);
        body->SetAngularVelocity(bulletAngSpeed);
    }
    // A cartridge owned by the pool goes back to it after 2 seconds; destroying it would take it
    // away from the pool. One made without the pool is destroyed after the same time.
    CartridgePool* pool = cartridgePool_.Get();
    if (pool && pool->Owns(bullet))
        pool->ReleaseAfter(bullet, 2.0f);
    else
        GetWorld().Destroy(bullet.Owner(), 2.0f);
}

void BoltCarrier::FeedStep(std::function<void(bool)> OnFinished) {
    // Both holds on the handle are released first, so it can close again whatever the provider
    // answers. The return lock is set again below only when no bullet could be taken.
    feedPending_ = false;
    returnLocked_ = false;
    IBulletProvider* provider = bulletProvider_.Get();
    if (provider && provider->TakeBullet()) {
        const engine::Transform* start = loadBulletDetails.wayPath.startPoint.Get();
        Bullet* bullet = NewCartridge(start ? start->Position() : GetTransform().Position(),
                                      start ? start->Rotation() : GetTransform().Rotation());
        if (bullet) {
            // Multiplies the scale the cartridge arrives with, so NewCartridge must hand out
            // pooled ones at the template's scale, or they would change size with every reuse.
            bullet->GetTransform().SetLocalScale(bullet->GetTransform().LocalScale() * bullet_scale);
            SetCurrentBullet(bullet);
            lockedBullet_ = false;
            GunEvents::CartridgeFed.Raise(*this, *bullet);
        }
    } else {
        returnLocked_ = _returnDetails.lockedIfNoBullet;
    }
    // The state changes before the callbacks, so they find the feed finished and may start a
    // motion of their own.
    SetCurrentState(State::MOVING);
    // The slot is emptied before the action runs, so the action can queue another one.
    if (afterFeed_) std::exchange(afterFeed_, nullptr)();
    if (OnFinished) OnFinished(_currentBullet.Get() != nullptr);
}

// Runs the action now when no feed is pending, otherwise at the end of the feed. There is a single
// slot: a new call replaces the waiting action, and a grab or a disable drops it.
void BoltCarrier::AfterFeed(std::function<void()> action) {
    afterFeed_ = nullptr;
    if (!feedPending_) {
        if (action) action();
        return;
    }
    afterFeed_ = std::move(action);
}

void BoltCarrier::SetCurrentBullet(Bullet* bullet) {
    if (Bullet* old = _currentBullet.Get(); old && old != bullet) old->Owner().SetParent(nullptr, true);
    _currentBullet = bullet;
    // Parenting to the carrier is what lets UpdateBulletPose place a locked cartridge with
    // carrier-local points.
    if (bullet) bullet->Owner().SetParent(&Owner(), true);
}

// A cartridge at the scene root at this pose, as fresh as an instance of the template.
Bullet* BoltCarrier::NewCartridge(const glm::vec3& position, const glm::quat& rotation) {
    if (CartridgePool* pool = cartridgePool_.Get()) return pool->Take(position, rotation);
    return CartridgePool::Instantiate(bulletTemplate, position, rotation, nullptr, *this);
}

// Throws out a spent case made for the purpose, without touching the handle, the state or the
// current cartridge.
void BoltCarrier::EjectShellOrBulletCorFPS() {
    const engine::Transform* start = loadBulletDetails.wayPath.startPoint.Get();
    Bullet* bullet = NewCartridge(start ? start->Position() : GetTransform().Position(),
                                  start ? start->Rotation() : GetTransform().Rotation());
    if (!bullet) return;
    bullet->SetShooted(true);
    Throw(*bullet);
    // The torque comes after Throw, which has made the body non-kinematic and set its angular
    // velocity.
    if (engine::Rigidbody* body = bullet->rigid()) body->AddTorque(glm::vec3(880.0f, 5880.0f, 570.0f));
}

// ---------------------------------------------------------------- state

void BoltCarrier::SetCurrentState(State state) {
    if (state == _currentState) return;
    const State last = _currentState;
    _currentState = state;
    CurrentStateChanged(last, state);
}

// A throw in the middle of a movement is part of it: going from MOVING to BULLET_EJECTING raises
// no end, and coming back raises no start.
void BoltCarrier::CurrentStateChanged(State last, State current) {
    if (last == State::MOVING && current != State::BULLET_EJECTING) OnBoltMoveEnd.Raise();
    if (current == State::MOVING && (last == State::NONE || last == State::RETURN_LOCKED)) OnBoltMoveStart.Raise();
}

// ---------------------------------------------------------------- automatic motion

void BoltCarrier::EnsureCycle() {
    // Keeps a single routine running. An inactive carrier starts none, so work begun then does not
    // advance by itself.
    if (!cycle_.IsRunning() && IsActiveAndEnabled()) cycle_ = StartRoutine(Cycle());
}

// The order within a frame matters. A throw wait that ends here runs the feed, which lets a
// waiting return start in the same frame. StartReturn takes its first step at once, and the
// stepped test prevents a second one in that frame.
engine::Task BoltCarrier::Cycle() {
    for (;;) {
        co_await engine::NextFrame();
        const engine::Time& time = GetWorld().GetTime();
        if (throwWait_.active && time.frameCount > throwWait_.startFrame && time.time >= throwWait_.due) EndThrowWait();
        if (returnPending_ && !feedPending_) StartReturn();
        if (motion_.kind != Motion::None && motion_.stepped != time.frameCount) StepMotion();
    }
}

// The motion's finish callback is dropped, not called.
void BoltCarrier::StopAutoMove() { motion_ = AutoMotion{}; }

void BoltCarrier::CancelPendingReturn() {
    returnPending_ = false;
    returnFinished_ = nullptr;
}

void BoltCarrier::StartMotion(Motion kind, const glm::vec3& target, float speed, bool isReturn,
                              std::function<void()> onFinished) {
    motion_.kind = kind;
    motion_.target = target;
    motion_.speed = speed;
    // Compared with a squared distance: at a speed factor of 1 it means within about 0.00045 units
    // of the target, at 2 about 0.0009, so the tolerance grows with the length of a step.
    motion_.threshold = speedFactor_ * speedFactor_ * 0.0000002f;
    motion_.isReturn = isReturn;
    motion_.onFinished = std::move(onFinished);
    EnsureCycle();
    // The first step is taken now, so a motion that begins at its target finishes, and calls back,
    // inside this call.
    StepMotion();
}

// One step: arrived (squared distance below the threshold) or at most one frame's travel on.
void BoltCarrier::StepMotion() {
    motion_.stepped = GetWorld().GetTime().frameCount;
    const bool pull = motion_.kind == Motion::Pull;
    // A pull looks up the maximum point at every step and ignores the stored target; the other
    // motions keep the target they were given.
    const glm::vec3 target = pull ? LocalOf(_maxPoint) : motion_.target;
    const float threshold = pull ? speedFactor_ * 0.0000001f : motion_.threshold;
    const glm::vec3 d = boltHandleLocalPosition() - target;
    if (glm::dot(d, d) < threshold) {
        FinishMotion();
        return;
    }
    const float speed = pull ? 1.0f : motion_.speed;
    // For example 0.02 s at a rate of 0.5, speed 1 and speed factor 2 gives a step of 0.02 units.
    const float step = GetWorld().GetTime().deltaTime * autoHandleMoveRate * speed * speedFactor_;
    // Goes through the central step, so automatic motion throws, feeds and chambers like a drag.
    // The clamp there may hold the handle during a feed, and the motion then keeps trying until it
    // is let through.
    SetBoltHandleLocalPosition(TransformCoroutine::MoveTowards(boltHandleLocalPosition(), target, step));
}

void BoltCarrier::FinishMotion() {
    AutoMotion done = std::move(motion_);
    motion_ = AutoMotion{}; // a callback may start the next one
    if (done.kind == Motion::Pull) {
        // Closes the small gap the threshold leaves, so the return starts from the exact end of
        // the travel.
        SetBoltHandleLocalPosition(LocalOf(_maxPoint));
        ReturnTheHandle(nullptr); // on the way back the exit test throws the case and feeds
        return;
    }
    SetBoltHandleLocalPosition(done.target);
    // Set before the callback, so a caller told that the handle is back can already find loaded()
    // true. A motion that is not a return leaves the state at MOVING.
    if (done.isReturn) SetCurrentState(returnLocked_ ? State::RETURN_LOCKED : State::NONE);
    if (done.onFinished) done.onFinished();
}

void BoltCarrier::AutoMoveHandleTo(const glm::vec3& target, float speed, std::function<void()> OnFinished) {
    // Replaces a motion in progress, whose callback is then not called.
    StopAutoMove();
    SetCurrentState(State::MOVING);
    StartMotion(Motion::Move, target, speed, false, std::move(OnFinished));
}

void BoltCarrier::ReturnTheHandle(std::function<void()> OnFinished) {
    // A newer request replaces a waiting one, and the older callback is dropped.
    CancelPendingReturn();
    returnFinished_ = std::move(OnFinished);
    returnPending_ = true;
    // The return waits for a pending feed, not for a state: a grab during the throw sets MOVING
    // while the feed is still to come.
    if (!feedPending_)
        StartReturn();
    else
        EnsureCycle();
}

void BoltCarrier::StartReturn() {
    returnPending_ = false;
    // Moved to a local first, because the motion may finish at once and its callback may ask for
    // another return.
    std::function<void()> done = std::move(returnFinished_);
    returnFinished_ = nullptr;
    // The target is fixed here, after any feed, when returnLocked_ is already decided: the lock
    // position after an empty feed, otherwise the closed one.
    const glm::vec3 target = returnLocked_ ? returnLockPosition() : LocalOf(_minPoint);
    StopAutoMove();
    SetCurrentState(State::MOVING);
    StartMotion(Motion::Move, target, 1.0f, true, std::move(done));
}

Bullet* BoltCarrier::TakeBulletToShoot() {
    if (!loaded()) return nullptr;
    Bullet* bullet = _currentBullet.Get();
    // Marking the cartridge makes loaded() false, so it cannot be taken twice. The spent case
    // stays the current cartridge until the handle passes the exit point.
    bullet->SetShooted(true);
    // Without automatic loading the state stays NONE and the handle stays closed until someone
    // works it.
    if (!_autoLoadBullet) return bullet;
    SetCurrentState(State::MOVING);
    StopAutoMove();
    StartMotion(Motion::Pull, glm::vec3(0.0f), 1.0f, false, nullptr);
    return bullet;
}

void BoltCarrier::UnlockReturnLocked() {
    if (!_returnDetails.lockedIfNoBullet) throw std::logic_error("The Bolt Carrier is not Lock Type");
    returnLocked_ = false;
    // A held handle only loses its lock here; the return follows when it is let go.
    if (_currentState == State::RETURN_LOCKED && !isInInteraction()) {
        SetCurrentState(State::MOVING);
        ReturnTheHandle(nullptr);
    }
}

// ---------------------------------------------------------------- the player's drag

void BoltCarrier::SetHandlerPosition(const glm::vec3& worldPoint) {
    if (!isInInteraction()) throw std::logic_error("Interaction Should be Started before call this function");
    // The point is turned into the carrier's local space and used as the handle's local position,
    // so the handle must be a direct child of the carrier.
    SetBoltHandleLocalPosition(GetTransform().InverseTransformPoint(worldPoint));
}

void BoltCarrier::PlayOnce(engine::AudioSource* source) {
    if (!source) return;
    // The pitch follows the time scale, so at half speed the sound plays at half pitch, matching
    // slow motion.
    source->SetPitch(GetWorld().GetTime().timeScale);
    source->PlayOneShot(source->Clip());
}

void BoltCarrier::OnDetectLinearMove(glm::vec3 delta) {
    engine::Transform* handle = HandleTransform();
    if (!handle) return;
    // The movement is added in world space and then converted, and the central step keeps the
    // result on the travel.
    SetBoltHandleLocalPosition(GetTransform().InverseTransformPoint(handle->Position() + delta));
    const glm::vec3 now = boltHandleLocalPosition();
    // playSoundOnce_ is a latch between the two ends. The release sound needs a pull sound before
    // it, and holding the handle against either end does not repeat the sound.
    if (Coincides(now, LocalOf(_minPoint)) && playSoundOnce_) {
        playSoundOnce_ = false;
        PlayOnce(boltReleaseSound.Get());
    }
    if (Coincides(now, currentMaxPosition()) && !playSoundOnce_) {
        playSoundOnce_ = true;
        PlayOnce(boltPullSound.Get());
    }
}

void BoltCarrier::OnDetectorInteractionStart(IInteractable*) {
    // Overwrites even BULLET_EJECTING. The throw wait goes on regardless, and feedPending_ keeps
    // the handle back until the feed has ended.
    SetCurrentState(State::MOVING);
    StopAutoMove();
    // A return still waiting for a feed would run the handle forward under the finger.
    CancelPendingReturn();
    afterFeed_ = nullptr;
    OnInteractionStart.Raise(this);
}

void BoltCarrier::OnDetectorInteractionEnd(IInteractable*) {
    if (OnInteractionEnd.HasListeners()) {
        playSoundOnce_ = false;
        OnInteractionEnd.Raise(this);
        if (!Coincides(boltHandleLocalPosition(), LocalOf(_minPoint)))
            if (engine::AudioSource* release = boltReleaseSound.Get()) {
                release->SetPitch(GetWorld().GetTime().timeScale);
                release->Play();
            }
    }
    // A grab sets MOVING, so letting go normally starts a return even from the closed position;
    // its first step then finds the handle arrived and settles the state.
    if (_currentState != State::NONE) ReturnTheHandle(nullptr);
}
