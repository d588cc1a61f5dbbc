/*
 * Moves a magazine handle along a path of up to three corners, first by the player's drag and then
 * by per-frame coroutines. Init builds the path and the drag detector; the detector's start, move
 * and end events then drive the state, the handle and the choice between DropMagazine and
 * ReturnTheMagazine. Progress is not stored: it is worked out from the handle's position on the
 * path, so whatever moves the handle also changes the progress. Coroutine callbacks hold Handles
 * instead of raw pointers, because the holder or the magazine can go away between frames.
 */
#include "game/gun/MagazineHolder.h"

#include <glm/geometric.hpp>

#include "engine/core/World.h"
#include "engine/data/Fields.h"
#include "engine/render/Camera.h"
#include "game/foundation/FieldChecks.h"
#include "game/foundation/Rotations.h"
#include "game/foundation/TransformCoroutine.h"
#include "game/foundation/Utils.h"
#include "game/gun/GunEvents.h"
#include "game/interaction/MultiLinerInteractionDetector.h"

namespace {
// Squared distance, compared with a dot product to avoid a square root: 0.00001 means the handle
// is within about 0.0032 units of its target.
constexpr float kArrivedSq = 0.00001f;
} // namespace

void MagazineHolder::DeclareFields(engine::FieldSet<MagazineHolder>& f) {
    f.Inherit<BulletProviderHolder>();
    f.Add("_touchableGO", &MagazineHolder::_touchableGO);
    f.Add("moveDirectionTarget", &MagazineHolder::moveDirectionTarget);
    f.Add("magazineHandle", &MagazineHolder::magazineHandle);
    f.Add("magHandleOriginalPoint", &MagazineHolder::magHandleOriginalPoint);
    f.Add("magHandleLeavePoint", &MagazineHolder::magHandleLeavePoint);
    f.Add("magHandleMaximumPoint", &MagazineHolder::magHandleMaximumPoint);
    f.Add("magDestroyPoint", &MagazineHolder::magDestroyPoint);
    // The drop multiplies each step by this speed, so at zero the handle would stay in place and
    // the drop would never arrive.
    f.AddCustom("magLeaveSpeed", [](MagazineHolder& self, const engine::Json& j, engine::FieldReader& r) {
        return ReadPositive(j, self.magLeaveSpeed, r);
    });
    f.Add("magOutSound", &MagazineHolder::magOutSound);
    f.Add("magInSound", &MagazineHolder::magInSound);
    f.Add("magDropSound", &MagazineHolder::magDropSound);
    f.Add("magButton", &MagazineHolder::magButton);
    f.Add("magStartRotataion", &MagazineHolder::magStartRotataion);
    f.Add("magEndRotation", &MagazineHolder::magEndRotation);
    f.AddProperty("currentState", [](const MagazineHolder& self) {
        return engine::Json(std::string(engine::EnumToString(self._currentState)));
    });
    f.AddProperty("currentBullets", [](const MagazineHolder& self) {
        const IBulletProvider* p = self.bulletProvider();
        return p ? engine::Json(p->currentBullets()) : engine::Json();
    });
}

MagazineHolder::MagazineHolder() = default;
// Releasing here as well as in OnDestroyed is harmless, because the first call resets the pointer
// and a second returns at once.
MagazineHolder::~MagazineHolder() { ReleaseDetector(); }

void MagazineHolder::OnCreated() { Init(); }
void MagazineHolder::OnDestroyed() {
    runners_.StopAll();
    ReleaseDetector();
}

void MagazineHolder::Init() {
    // A second run would add the same corners again and subscribe every handler twice.
    if (inilized_) return;
    // The order of these calls sets the direction of progress: 0 is the seat and 1 the maximum
    // point. A marker that is not set adds no corner, and the drag code needs at least two.
    if (magHandleOriginalPoint) _transformPath.AddTransform(*magHandleOriginalPoint);
    if (magHandleLeavePoint) _transformPath.AddTransform(*magHandleLeavePoint);
    if (magHandleMaximumPoint) _transformPath.AddTransform(*magHandleMaximumPoint);
    const engine::Handle<MagazineHolder> self(this);
    // The detector projects each drag on this line, so the sign of the direction does not matter.
    linearInteractionDetector_ = std::make_shared<MultiLinerInteractionDetector>(
        _touchableGO.Get(), _interactionProvider.Get(),
        [self] { return self ? -self->MoveDirectionProvider() : glm::vec3(0.0f); });
    // Without a moveDirectionTarget the touchable object's own transform serves as the reference.
    engine::Transform* reference = moveDirectionTarget.Get();
    if (!reference && _touchableGO) reference = &_touchableGO->GetTransform();
    linearInteractionDetector_->SetTargetTransform(reference);
    // SetEnableInteraction may have been called before the detector existed; the value it stored
    // is handed over here.
    linearInteractionDetector_->SetEnableInteraction(_enableInteraction);
    linearInteractionDetector_->OnInteractionStart.Add(this, &MagazineHolder::OnDetectorInteractionStart);
    linearInteractionDetector_->OnInteractionEnd.Add(this, &MagazineHolder::OnDetectorInteractionEnd);
    linearInteractionDetector_->OnDetectMove.Add(this, &MagazineHolder::OnDetectMove);
    inilized_ = true;
}

// Unsubscribes before dropping the pointer: the detector is shared, so another owner could keep it
// alive and still raise events at this holder. Afterwards the null checks in the other methods
// take over.
void MagazineHolder::ReleaseDetector() {
    if (!linearInteractionDetector_) return;
    linearInteractionDetector_->OnInteractionStart.Remove(this, &MagazineHolder::OnDetectorInteractionStart);
    linearInteractionDetector_->OnInteractionEnd.Remove(this, &MagazineHolder::OnDetectorInteractionEnd);
    linearInteractionDetector_->OnDetectMove.Remove(this, &MagazineHolder::OnDetectMove);
    linearInteractionDetector_.reset();
}

// ---------------------------------------------------------------- IInteractable

void MagazineHolder::SetInteractionProvider(IInteractionProvider* provider) {
    _interactionProvider.Reset(provider);
    if (linearInteractionDetector_) linearInteractionDetector_->SetInteractionProvider(provider);
}

bool MagazineHolder::isInInteraction() const {
    return linearInteractionDetector_ && linearInteractionDetector_->isInInteraction();
}

// The detector's own flag wins once it exists, since SetCurrentState can switch the detector off
// without touching _enableInteraction. After SetEnableInteraction(true) and a drop, the field
// still holds true while the detector has been told false.
bool MagazineHolder::enableInteraction() const {
    return linearInteractionDetector_ ? linearInteractionDetector_->enableInteraction() : _enableInteraction;
}

void MagazineHolder::SetEnableInteraction(bool value) {
    _enableInteraction = value;
    if (linearInteractionDetector_) linearInteractionDetector_->SetEnableInteraction(value);
}

// Entering AUTO_MOVING blocks the drag so that the player and the coroutine do not both move the
// handle. Leaving that state does not unblock it; that takes a call to SetEnableInteraction(true).
void MagazineHolder::SetCurrentState(State state) {
    _currentState = state;
    if (state == State::AUTO_MOVING && linearInteractionDetector_) linearInteractionDetector_->SetEnableInteraction(false);
}

// ---------------------------------------------------------------- path

Magazine* MagazineHolder::magazine() const { return dynamic_cast<Magazine*>(_bulletProvider.Get()); }

float MagazineHolder::LeavePointNormalized() const {
    // Seat and leave point are neighbouring corners, so their straight distance over the total
    // length is the fraction along the path. With 0.03 units between them and a total of 0.10 the
    // result is 0.3. A missing marker or a path without length gives 0, which also avoids the
    // division by zero.
    const float total = _transformPath.TotalLength();
    if (!magHandleOriginalPoint || !magHandleLeavePoint || total <= 0.0f) return 0.0f;
    return glm::distance(magHandleOriginalPoint->Position(), magHandleLeavePoint->Position()) / total;
}

bool MagazineHolder::ableToDropMagazine() const {
    if (!magazineHandle || _transformPath.CornerCount() < 2) return false;
    // Calculate fills all four outputs, but only the fraction n matters here. A handle exactly on
    // the leave point does not count as beyond it.
    glm::vec3 direction, corrected;
    float n = 0.0f;
    glm::quat angle;
    _transformPath.Calculate(magazineHandle->Position(), direction, n, angle, corrected);
    return n > LeavePointNormalized();
}

glm::vec3 MagazineHolder::MoveDirectionProvider() const {
    // The direction points from the seat towards the maximum point: DropMagazine adds it and
    // ReturnTheMagazine subtracts it. Without a handle or a real path it is zero, which means no
    // movement.
    if (!magazineHandle || _transformPath.CornerCount() < 2) return glm::vec3(0.0f);
    return _transformPath.GetDirection(magazineHandle->Position());
}

glm::quat MagazineHolder::GetMagHandleRotationForProgressPosition(const glm::vec3& worldPoint) const {
    // Both automatic moves call this with the position they have just set, so the rotation matches
    // the handle's place on the path.
    glm::vec3 direction, corrected;
    float n = 0.0f;
    glm::quat angle(1, 0, 0, 0);
    _transformPath.Calculate(worldPoint, direction, n, angle, corrected);
    return angle;
}

// ---------------------------------------------------------------- the player's drag

void MagazineHolder::PlayAtCamera(const engine::Handle<engine::AudioSource>& source) const {
    // The source only lends its clip, which is played at the main camera, so the gun's distance
    // from the camera has no effect on it. Without a source, clip or camera nothing plays.
    const engine::AudioSource* s = source.Get();
    const engine::Camera* camera = engine::Camera::Main();
    if (s && s->Clip() && camera) engine::AudioSource::PlayClipAtPoint(s->Clip(), camera->GetTransform().Position());
}

void MagazineHolder::StopReturn() {
    if (TransformCoroutine* runner = returnRunner_.Get()) runner->StopCoroutineManually();
    returnRunner_.Reset();
}

void MagazineHolder::OnDetectorInteractionStart(IInteractable*) {
    // A magazine grabbed while sliding home stays under the finger.
    StopReturn();
    // Set before the event is raised, so listeners already read INTERACTION.
    SetCurrentState(State::INTERACTION);
    if (OnInteractionStart.HasListeners()) {
        OnInteractionStart.Raise(this);
        PlayAtCamera(magOutSound);
    }
    MagButtonPressed();
}

void MagazineHolder::OnDetectMove(glm::vec3 move) {
    engine::Transform* handle = magazineHandle.Get();
    if (!handle || _transformPath.CornerCount() < 2) return;
    glm::vec3 direction, p;
    float n = 0.0f;
    glm::quat r(1, 0, 0, 0);
    // The drag is added to the current position and the sum is put back on the path, so p and r
    // keep the handle on its track even when the finger strays sideways.
    _transformPath.Calculate(handle->Position() + move, direction, n, r, p);
    // Near the ends the marker's own position and rotation are used, so the handle lands exactly
    // on it. On a path 0.1 units long, the last 0.0001 units snap to the maximum point.
    if (n >= 0.999f && magHandleMaximumPoint)
        handle->SetPositionAndRotation(magHandleMaximumPoint->Position(), magHandleMaximumPoint->Rotation());
    else if (n <= 0.0f && magHandleOriginalPoint)
        handle->SetPositionAndRotation(magHandleOriginalPoint->Position(), magHandleOriginalPoint->Rotation());
    else
        handle->SetPositionAndRotation(p, r);
}

void MagazineHolder::OnDetectorInteractionEnd(IInteractable*) {
    // The choice is made before OnInteractionEnd is raised, so after a drop its listeners already
    // see AUTO_MOVING.
    if (ableToDropMagazine())
        DropMagazine();
    else
        ReturnTheMagazine();
    OnInteractionEnd.Raise(this);
    MagButtonReleased();
}

// ---------------------------------------------------------------- automatic moves

void MagazineHolder::DropMagazine() {
    SetCurrentState(State::AUTO_MOVING);
    if (linearInteractionDetector_) linearInteractionDetector_->SetEnableInteraction(false);
    engine::Transform* handle = magazineHandle.Get();
    engine::Transform* max = magHandleMaximumPoint.Get();
    if (!handle || !max) return;
    const engine::Handle<MagazineHolder> self(this);
    TransformCoroutine* runner = runners_.Create(Owner());
    runner->CallCoroutineForEveryFrame(
        [self] {
            // Returning true ends the move when something it needs has gone. The step below
            // dereferences the same handles without checks and relies on this test.
            if (!self || !self->magazineHandle || !self->magHandleMaximumPoint) return true;
            const glm::vec3 d = self->magazineHandle->Position() - self->magHandleMaximumPoint->Position();
            return glm::dot(d, d) < kArrivedSq;
        },
        [self] {
            engine::Transform& h = *self->magazineHandle;
            const glm::vec3 maxPoint = self->magHandleMaximumPoint->Position();
            const glm::vec3 d = self->MoveDirectionProvider();
            // The direction is asked for again on each step, so the handle follows bends in the
            // path. At speed 0.6 and a frame of 0.02 s the step is 0.012 units.
            glm::vec3 next = h.Position() + d * self->GetWorld().GetTime().deltaTime * self->magLeaveSpeed;
            // Short of the maximum point, next - maxPoint runs along -d and the angle is near 0;
            // past it the angle is near 180. With the maximum at 0.10, a step to 0.095 is kept and
            // one to 0.105 is pulled back to 0.10.
            if (Utils::Angle(-d, next - maxPoint) > 95.0f) next = maxPoint; // the step would overshoot
            h.SetPosition(next);
            h.SetRotation(self->GetMagHandleRotationForProgressPosition(next));
        },
        [self] {
            if (!self) return;
            Magazine* mag = self->magazine();
            engine::Transform* destroy = self->magDestroyPoint.Get();
            // Shared by both endings below: at once when there is no magazine or destroy point,
            // otherwise after the flight. The state changes first, so listeners of both events
            // read LEAVED.
            auto leave = [self] {
                if (!self) return;
                self->SetCurrentState(State::LEAVED);
                GunEvents::MagazineOut.Raise(*self); // before the gun's handler refills it
                self->OnMagazineLeaved.Raise();
                self->PlayAtCamera(self->magDropSound);
            };
            if (!mag || !destroy) {
                leave();
                return;
            }
            // Detached from the handle, so that the gun's further movement does not carry the
            // magazine along during its flight.
            mag->Owner().SetParent(nullptr, true);
            TransformCoroutine* fly = self->runners_.Create(self->Owner());
            fly->MoveTransform(mag->GetTransform(), destroy->Position(), leave, nullptr, self->magLeaveSpeed, 0.0001f);
        });
}

void MagazineHolder::ReturnTheMagazine() {
    engine::Transform* handle = magazineHandle.Get();
    engine::Transform* orig = magHandleOriginalPoint.Get();
    if (!handle || !orig) return;
    // Only one return may move the handle at a time.
    StopReturn();
    const engine::Handle<MagazineHolder> self(this);
    TransformCoroutine* runner = runners_.Create(Owner());
    // Kept so that StopReturn can end the slide when the player grabs the magazine again.
    returnRunner_ = runner;
    runner->CallCoroutineForEveryFrame(
        [self] {
            if (!self || !self->magazineHandle || !self->magHandleOriginalPoint) return true;
            const glm::vec3 d = self->magazineHandle->Position() - self->magHandleOriginalPoint->Position();
            return glm::dot(d, d) < kArrivedSq;
        },
        [self] {
            engine::Transform& h = *self->magazineHandle;
            const glm::vec3 seat = self->magHandleOriginalPoint->Position();
            const glm::vec3 d = self->MoveDirectionProvider();
            // There is no speed factor here, so the slide covers 0.02 units in a frame of 0.02 s.
            glm::vec3 next = h.Position() - d * self->GetWorld().GetTime().deltaTime;
            // Here d points away from the seat, so next - seat lies along d until the step passes
            // the seat and the difference turns round.
            if (Utils::Angle(d, next - seat) > 90.0f) next = seat; // the step would overshoot
            h.SetPosition(next);
            h.SetRotation(self->GetMagHandleRotationForProgressPosition(next));
        },
        [self] {
            if (!self) return;
            // Cleared before the event, so a listener that starts another return does not have its
            // new runner forgotten.
            self->returnRunner_.Reset();
            self->SetCurrentState(State::NONE);
            self->OnReturnReturned.Raise();
        });
}

void MagazineHolder::BringBack(float speed, bool refill, std::function<void()> OnFinished) {
    Magazine* mag = magazine();
    engine::Transform* handle = magazineHandle.Get();
    // With no magazine or no handle nothing starts, and OnFinished is not called.
    if (!mag || !handle) return;
    const engine::Handle<MagazineHolder> self(this);
    const engine::Handle<Magazine> magHandle(mag);
    TransformCoroutine* runner = runners_.Create(Owner());
    runner->MoveTransform(
        mag->GetTransform(), handle->Position(),
        [self, magHandle, refill, OnFinished = std::move(OnFinished)] {
            if (!self || !magHandle || !self->magazineHandle) return;
            // The state and the parent are set before MagazineIn and OnFinished, so both find the
            // magazine back under the handle. OnMagazineLoaded comes last, and only for a load
            // without a refill.
            self->SetCurrentState(State::NONE);
            magHandle->Owner().SetParent(&self->magazineHandle->Owner(), true);
            GunEvents::MagazineIn.Raise(*self);
            if (OnFinished) OnFinished();
            if (!refill) self->OnMagazineLoaded.Raise();
        },
        nullptr, speed, 0.0001f);
}

void MagazineHolder::ReloadMagazine(std::function<void()> OnFinished) {
    // The supply is reloaded before the flight starts, so it is done by the time MagazineIn is
    // raised.
    if (IBulletProvider* provider = bulletProvider()) provider->Reload(-1);
    BringBack(3.0f, true, std::move(OnFinished));
    const engine::Handle<MagazineHolder> self(this);
    TransformCoroutine* sound = runners_.Create(Owner());
    sound->Delay(magLeaveSpeed, [self] {
        if (self) self->PlayAtCamera(self->magInSound);
    });
}

void MagazineHolder::LoadMagazine(std::function<void()> OnFinished) { BringBack(5.0f, false, std::move(OnFinished)); }

// ---------------------------------------------------------------- release button

void MagazineHolder::TurnButtonTowards(const engine::Handle<engine::Transform>& marker) {
    engine::SceneObject* button = magButton.Get();
    const engine::Transform* target = marker.Get();
    // Either part may be left unset; the button then stays as it is.
    if (!button || !target) return;
    engine::Transform& t = button->GetTransform();
    // Each call makes a single step, limited to 1000 times the frame time, and works in local
    // rotation so the button turns relative to its parent.
    t.SetLocalRotation(RotateTowards(t.LocalRotation(), target->LocalRotation(), 1000.0f * GetWorld().GetTime().deltaTime));
}

void MagazineHolder::MagButtonPressed() { TurnButtonTowards(magEndRotation); }
void MagazineHolder::MagButtonReleased() { TurnButtonTowards(magStartRotataion); }
