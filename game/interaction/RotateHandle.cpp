/*
 * Flips the handle's part between two stored rotations whenever its angular detector reports the
 * start of an interaction. OnCreated installs the detector, whose start event launches a coroutine
 * that turns the part; the coroutine's callback then records the new state. The handle to that
 * coroutine doubles as the busy flag, and teardown stops it before releasing the detector.
 */
#include "game/interaction/RotateHandle.h"

#include <stdexcept>

#include "engine/core/Transform.h"
#include "engine/data/Fields.h"
#include "engine/math/Euler.h"

void RotateHandle::DeclareFields(engine::FieldSet<RotateHandle>& f) {
    f.Inherit<Handle>();
    f.AddCustom("_minRot_maxRot", [](RotateHandle& h, const engine::Json& j, engine::FieldReader& r) {
        std::vector<glm::vec3> rotations;
        if (!engine::FieldTraits<std::vector<glm::vec3>>::Read(j, rotations, r)) return false;
        // Exactly two entries are required because a flip reads index 0 or 1 without a further
        // check. Reading into a local first keeps the old rotations when the input is rejected.
        if (rotations.size() != 2) {
            r.Error("expected two Euler-angle triples [[x, y, z], [x, y, z]], got " + std::to_string(rotations.size()));
            return false;
        }
        h._minRot_maxRot = std::move(rotations);
        return true;
    });
    f.Add("_direction", &RotateHandle::_direction);
}

RotateHandle::~RotateHandle() { Release(); }

void RotateHandle::OnCreated() {
    SetAngularInteractionDetector(std::make_shared<::AngularInteractionDetector>(
        handleGo(), _direction, touchableGO(), interactionProvider(),
        &::AngularInteractionDetector::DEFAULT_MOUSE_POINTER_PROVIDER));
    // Must follow the installation above, which sets the pointer used here. It passes on an
    // enabled state chosen before the detector existed.
    _angularInteractionDetector->SetEnableInteraction(enableInteraction());
}

void RotateHandle::OnDestroyed() {
    // Stops a flip still in progress, so it does not go on turning the part after this handle is
    // destroyed.
    if (TransformCoroutine* runner = flipRunner_.Get()) runner->StopCoroutineManually();
    Release();
    Handle::OnDestroyed();
}

// Undoes both subscriptions before dropping the shared detector, which others may still hold.
// OnDestroyed and the destructor both call this; the second call finds no detector and returns.
void RotateHandle::Release() {
    if (!_angularInteractionDetector) return;
    _angularInteractionDetector->OnDetectRotate.Remove(this, &RotateHandle::OnDetectRotate);
    _angularInteractionDetector->OnInteractionStart.Remove(this, &RotateHandle::OnDetectorInteractionStart);
    _angularInteractionDetector.reset();
}

void RotateHandle::SetAngularInteractionDetector(std::shared_ptr<::AngularInteractionDetector> detector) {
    // Both checks run before any subscription, so a rejected detector is left without listeners
    // from this handle.
    if (!detector) throw std::logic_error("RotateHandle: the angular detector cannot be none");
    if (_angularInteractionDetector) throw std::logic_error("RotateHandle: the angular detector is already set");
    detector->OnDetectRotate.Add(this, &RotateHandle::OnDetectRotate);
    detector->OnInteractionStart.Add(this, &RotateHandle::OnDetectorInteractionStart);
    _angularInteractionDetector = std::move(detector);
}

void RotateHandle::SetInteractionProvider(IInteractionProvider* provider) {
    Handle::SetInteractionProvider(provider);
    if (_angularInteractionDetector) _angularInteractionDetector->SetInteractionProvider(provider);
}

void RotateHandle::SetEnableInteraction(bool value) {
    Handle::SetEnableInteraction(value);
    if (_angularInteractionDetector) _angularInteractionDetector->SetEnableInteraction(value);
}

void RotateHandle::OnDetectRotate(float /*degrees*/) {}

void RotateHandle::OnDetectorInteractionStart(IInteractable* /*detector*/) {
    engine::Transform* part = handleGo();
    // A live runner means a flip is under way, so the touch is dropped rather than queued.
    if (flipRunner_ || !part) return;
    TransformCoroutine* runner = TransformCoroutine::Create(&Owner(), true);
    flipRunner_ = runner;
    // The target is the state the part is not in. With rotations [[0, 0, 0], [0, 90, 0]] and
    // isRotated_ false, index 1 is chosen and the 90 degree turn takes 90 / 200 = 0.45 seconds.
    const bool toSecond = !isRotated_;
    const glm::quat target = engine::EulerToQuat(_minRot_maxRot[toSecond ? 1 : 0]);
    // isRotated_ changes only in the callback, so a flip stopped early keeps the old state. The
    // lambda holds an engine handle instead of a raw `this`, so it can test whether the component
    // still exists.
    runner->RotateTransform(
        *part, target,
        [self = engine::Handle<RotateHandle>(this), toSecond] {
            if (self) self->isRotated_ = toSecond;
        },
        nullptr, 200.0f, engine::Space::Self);
}
