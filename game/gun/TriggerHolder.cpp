/*
 * Moves a trigger part under the finger and turns its pose into activation events. Init builds a
 * turning or a sliding detector according to `_rotate`; its moves are clamped to the travel and
 * written by UpdateTheAngle or UpdatePosition, which then call UpdateTriggerState. The activation
 * is thus judged from the transform as it stands, not from the drag. Letting go starts a
 * TransformCoroutine that drives the same transform back, with callbacks through the same two
 * methods, so the deactivation is raised during the return. A new touch stops that coroutine
 * first, which keeps finger and spring from writing the transform together.
 */
#include "game/gun/TriggerHolder.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/data/Fields.h"
#include "engine/math/Euler.h"
#include "game/foundation/FieldChecks.h"
#include "game/foundation/TransformCoroutine.h"
#include "game/foundation/Utils.h"
#include "game/interaction/AngularInteractionDetector.h"
#include "game/interaction/LinerInteractionDetector.h"

void TriggerHolder::DeclareFields(engine::FieldSet<TriggerHolder>& f) {
    f.Add("triggerTransform", &TriggerHolder::triggerTransform);
    f.Add("touchableGO", &TriggerHolder::touchableGO);
    f.Add("_rotate", &TriggerHolder::_rotate);
    f.Add("direction", &TriggerHolder::direction);
    // The two angles must differ because NormalizedTrigger divides by their distance. The rest
    // angle may be the larger one, but the travel cannot pass through 0: 350 and 10 mean 340
    // degrees by way of 180, not 20.
    f.AddCustom("minAndMaxLocalAngle", [](TriggerHolder& self, const engine::Json& j, engine::FieldReader& r) {
        return ReadChecked(
            j, self.minAndMaxLocalAngle_, r,
            [](glm::vec2 v) { return v.x >= 0.0f && v.x < 360.0f && v.y >= 0.0f && v.y < 360.0f && v.x != v.y; },
            "needs two different angles in 0..360 (rest, pulled)");
    });
    f.Add("_minPoint", &TriggerHolder::_minPoint);
    f.Add("_maxPoint", &TriggerHolder::_maxPoint);
    f.AddCustom("minShootActivateNormalized",
                [](TriggerHolder& self, const engine::Json& j, engine::FieldReader& r) {
                    return ReadFraction(j, self.minShootActivateNormalized_, r);
                });
    f.AddProperty("NormalizedTrigger", [](const TriggerHolder& self) { return engine::Json(self.NormalizedTrigger()); });
    f.AddProperty("TriggerActivated", [](const TriggerHolder& self) { return engine::Json(self._triggerActivated); });
}

TriggerHolder::TriggerHolder() = default;
TriggerHolder::~TriggerHolder() { ReleaseDetectors(); }

void TriggerHolder::OnCreated() { Init(); }
void TriggerHolder::OnDestroyed() {
    if (TransformCoroutine* runner = springBack_.Get()) runner->StopCoroutineManually();
    ReleaseDetectors();
}

void TriggerHolder::Init() {
    // Building again would replace the detector, losing a drag in progress and a pointer provider
    // set on the old one.
    if (inilized_) return;
    if (_rotate) {
        angularInteractionDetector = std::make_shared<AngularInteractionDetector>(
            triggerTransform.Get(), direction, touchableGO.Get(), _interactionProvider.Get(),
            &AngularInteractionDetector::DEFAULT_MOUSE_POINTER_PROVIDER);
        angularInteractionDetector->SetEnableInteraction(_enableInteraction);
        angularInteractionDetector->OnInteractionStart.Add(this, &TriggerHolder::OnDetectorInteractionStart);
        angularInteractionDetector->OnInteractionEnd.Add(this, &TriggerHolder::OnDetectorInteractionEnd);
        angularInteractionDetector->OnDetectRotate.Add(this, &TriggerHolder::OnDetectRotate);
    } else {
        _linerInteractionDetector =
            std::make_shared<LinerInteractionDetector>(direction, touchableGO.Get(), _interactionProvider.Get());
        _linerInteractionDetector->SetEnableInteraction(_enableInteraction);
        _linerInteractionDetector->OnInteractionStart.Add(this, &TriggerHolder::OnDetectorInteractionStart);
        _linerInteractionDetector->OnDetectLinearMove.Add(this, &TriggerHolder::OnDetectLinearMove);
        _linerInteractionDetector->OnInteractionEnd.Add(this, &TriggerHolder::OnDetectorInteractionEnd);
    }
    inilized_ = true;
}

void TriggerHolder::ReleaseDetectors() {
    if (angularInteractionDetector) {
        // The removals mirror the Add calls in Init. The detector is held by shared_ptr, so it
        // could outlive this object, and a handler left behind would then be called on a destroyed
        // TriggerHolder.
        angularInteractionDetector->OnInteractionStart.Remove(this, &TriggerHolder::OnDetectorInteractionStart);
        angularInteractionDetector->OnInteractionEnd.Remove(this, &TriggerHolder::OnDetectorInteractionEnd);
        angularInteractionDetector->OnDetectRotate.Remove(this, &TriggerHolder::OnDetectRotate);
        angularInteractionDetector.reset();
    }
    if (_linerInteractionDetector) {
        _linerInteractionDetector->OnInteractionStart.Remove(this, &TriggerHolder::OnDetectorInteractionStart);
        _linerInteractionDetector->OnDetectLinearMove.Remove(this, &TriggerHolder::OnDetectLinearMove);
        _linerInteractionDetector->OnInteractionEnd.Remove(this, &TriggerHolder::OnDetectorInteractionEnd);
        _linerInteractionDetector.reset();
    }
}

IInteractable* TriggerHolder::ActiveDetector() const {
    if (_rotate) return angularInteractionDetector.get();
    return _linerInteractionDetector.get();
}

void TriggerHolder::SetInteractionProvider(IInteractionProvider* provider) {
    _interactionProvider.Reset(provider);
    if (IInteractable* detector = ActiveDetector()) detector->SetInteractionProvider(provider);
}

void TriggerHolder::SetEnableInteraction(bool value) {
    _enableInteraction = value;
    if (IInteractable* detector = ActiveDetector()) detector->SetEnableInteraction(value);
}

bool TriggerHolder::isInInteraction() const {
    const IInteractable* detector = ActiveDetector();
    return detector && detector->isInInteraction();
}

IMousePointerProvider* TriggerHolder::mousePointerProvider() const {
    return angularInteractionDetector ? angularInteractionDetector->mousePointerProvider() : nullptr;
}

void TriggerHolder::SetMousePointerProvider(IMousePointerProvider* provider) {
    // The provider is not stored here: a call before Init has no effect, and Init starts with the
    // default pointer.
    if (angularInteractionDetector) angularInteractionDetector->SetMousePointerProvider(provider);
}

glm::vec3 TriggerHolder::triggerRotDirection() const {
    return angularInteractionDetector ? angularInteractionDetector->detectDirection() : glm::vec3(0.0f);
}

glm::vec3 TriggerHolder::triggerPivot() const {
    const engine::Transform* pivot = angularInteractionDetector ? angularInteractionDetector->pivotTrans() : nullptr;
    return pivot ? pivot->Position() : glm::vec3(0.0f);
}

glm::vec3 TriggerHolder::MoveDirection() const {
    if (!_minPoint || !_maxPoint) return glm::vec3(0.0f);
    return _maxPoint->Position() - _minPoint->Position();
}

float TriggerHolder::currentAngle() const {
    const engine::Transform* t = triggerTransform.Get();
    return t ? t->LocalEulerAngles().x : 0.0f;
}

// Absolute differences let the rest angle be the larger one: with rest 350 and pulled 330, an
// angle of 336 gives 14 / 20 = 0.7. The sliding form measures the world distance from the rest
// point. A missing part or zero travel reads as 0.
float TriggerHolder::NormalizedTrigger() const {
    if (_rotate) {
        const float span = std::fabs(minAndMaxLocalAngle_.y - minAndMaxLocalAngle_.x);
        return span > 0.0f ? std::fabs(currentAngle() - minAndMaxLocalAngle_.x) / span : 0.0f;
    }
    const engine::Transform* t = triggerTransform.Get();
    if (!t || !_minPoint || !_maxPoint) return 0.0f;
    const float span = glm::distance(_maxPoint->Position(), _minPoint->Position());
    return span > 0.0f ? glm::distance(t->Position(), _minPoint->Position()) / span : 0.0f;
}

void TriggerHolder::SetTriggerActivated(bool activated) {
    if (activated == _triggerActivated) return;
    // Stored before the event goes out, so a listener that reads TriggerActivated sees the new
    // state, and one that sets the same state again ends at the test above.
    _triggerActivated = activated;
    if (activated)
        OnTriggerActivated.Raise();
    else
        OnTriggerDeActivated.Raise();
}

void TriggerHolder::UpdateTriggerState() {
    // Both tests are strict and share the firing point, so resting exactly on it changes nothing.
    const float t = minShootActivateNormalized_;
    // With the default travel of 0 to 20 and firing point of 0.7 the boundary lies at 14 degrees:
    // 15 gives 0.75 and activates, 13 gives 0.65 and deactivates.
    const float f = NormalizedTrigger();
    if (!_triggerActivated && f > t)
        SetTriggerActivated(true);
    else if (_triggerActivated && f < t)
        SetTriggerActivated(false);
}

void TriggerHolder::UpdateTheAngle(float angle) {
    engine::Transform* t = triggerTransform.Get();
    if (!t) return;
    const glm::vec3 e = t->LocalEulerAngles();
    t->SetLocalEulerAngles({angle, e.y, e.z});
    UpdateTriggerState();
}

void TriggerHolder::UpdatePosition(const glm::vec3& point, bool world) {
    engine::Transform* t = triggerTransform.Get();
    if (!t) return;
    if (world)
        t->SetPosition(point);
    else
        t->SetLocalPosition(point);
    UpdateTriggerState();
}

void TriggerHolder::OnDetectRotate(float delta) {
    // Clamped between the smaller and the larger end, whichever of them is the rest angle.
    const float lo = std::min(minAndMaxLocalAngle_.x, minAndMaxLocalAngle_.y);
    const float hi = std::max(minAndMaxLocalAngle_.x, minAndMaxLocalAngle_.y);
    // Movement past an end is dropped, not remembered: at 18 degrees in 0 to 20, a turn of +5
    // stops at 20, and a following -5 leads to 15 at once.
    UpdateTheAngle(std::min(std::max(currentAngle() + delta, lo), hi));
}

void TriggerHolder::OnDetectLinearMove(glm::vec3 delta) {
    const engine::Transform* t = triggerTransform.Get();
    if (!t || !_minPoint || !_maxPoint) return;
    if (const auto point = Utils::VecClamp(t->Position() + delta, _maxPoint->Position(), _minPoint->Position(), 10.0f))
        UpdatePosition(*point, true);
}

void TriggerHolder::OnDetectorInteractionStart(IInteractable*) {
    if (TransformCoroutine* runner = springBack_.Get()) runner->StopCoroutineManually();
    springBack_.Reset();
    OnInteractionStart.Raise(this);
}

void TriggerHolder::OnDetectorInteractionEnd(IInteractable*) {
    engine::Transform* t = triggerTransform.Get();
    if (t) {
        TransformCoroutine* runner = TransformCoroutine::Create(&Owner(), true);
        springBack_ = runner;
        // The callbacks capture this handle instead of a bare `this` and test it on entry, so they
        // do nothing once the trigger is gone.
        const engine::Handle<TriggerHolder> self(this);
        if (_rotate) {
            const glm::vec3 e = t->LocalEulerAngles();
            runner->RotateTransform(
                *t, engine::EulerToQuat({minAndMaxLocalAngle_.x, e.y, e.z}),
                [self] {
                    if (self) self->OnTriggerReturned.Raise();
                },
                [self] {
                    // Writes back the angle it has just read; the point is the UpdateTriggerState
                    // call inside, which notices the angle falling below the firing point.
                    if (self) self->UpdateTheAngle(self->currentAngle());
                },
                200.0f, engine::Space::Self);
        } else if (_minPoint) {
            // The target is the rest point's local position, so the trigger and `_minPoint` need
            // the same parent for the part to land on that point. Dragging and NormalizedTrigger
            // work with world positions instead.
            runner->MoveTransformLocal(
                *t, _minPoint->LocalPosition(),
                [self] {
                    if (!self || !self->triggerTransform) return;
                    // Tested before the return is announced, so a deactivation still due comes
                    // ahead of OnTriggerReturned.
                    self->UpdatePosition(self->triggerTransform->Position(), true);
                    self->OnTriggerReturned.Raise();
                },
                [self] {
                    if (self && self->triggerTransform) self->UpdatePosition(self->triggerTransform->Position(), true);
                },
                0.05f, 0.00001f);
        }
    }
    // Raised once the spring-back has been set up, without waiting for OnTriggerReturned, so
    // listeners may still find the trigger activated here.
    OnInteractionEnd.Raise(this);
}
