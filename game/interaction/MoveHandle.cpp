/*
 * Slides the handle's part between two end points by listening to a linear detector. OnCreated
 * builds the detector and subscribes to it, each reported displacement is added to the part's
 * position and clamped, and teardown unsubscribes. Provider and enable changes go to the base
 * handle first and then to the detector, if there is one.
 */
#include "game/interaction/MoveHandle.h"

#include "engine/data/Fields.h"
#include "game/foundation/Utils.h"
#include "game/interaction/LinerInteractionDetector.h"

void MoveHandle::DeclareFields(engine::FieldSet<MoveHandle>& f) {
    f.Inherit<Handle>();
    f.Add("_minPoint", &MoveHandle::_minPoint);
    f.Add("_maxPoint", &MoveHandle::_maxPoint);
    f.Add("moveDirection", &MoveHandle::moveDirection_);
}

MoveHandle::~MoveHandle() { SetLinearInteractionDetector(nullptr); }

void MoveHandle::OnCreated() {
    auto detector = std::make_shared<LinerInteractionDetector>(moveDirection_, touchableGO(), interactionProvider());
    // While there was no detector, SetEnableInteraction reached only the base, so the current
    // state is copied here.
    detector->SetEnableInteraction(enableInteraction());
    SetLinearInteractionDetector(std::move(detector));
}

void MoveHandle::OnDestroyed() {
    SetLinearInteractionDetector(nullptr);
    Handle::OnDestroyed();
}

void MoveHandle::SetInteractionProvider(IInteractionProvider* provider) {
    Handle::SetInteractionProvider(provider);
    if (_linearInteractionDetector) _linearInteractionDetector->SetInteractionProvider(provider);
}

void MoveHandle::SetEnableInteraction(bool value) {
    Handle::SetEnableInteraction(value);
    if (_linearInteractionDetector) _linearInteractionDetector->SetEnableInteraction(value);
}

void MoveHandle::SetLinearInteractionDetector(std::shared_ptr<ILinearInteractionDetector> detector) {
    // Also makes clearing repeatable: OnDestroyed and the destructor both pass nullptr, and the
    // second call ends here.
    if (detector == _linearInteractionDetector) return;
    // The detector is shared and may outlive this handle, so the subscription must go before the
    // reference is dropped.
    if (_linearInteractionDetector) _linearInteractionDetector->OnDetectLinearMove.Remove(this, &MoveHandle::OnDetectLinearMove);
    _linearInteractionDetector = std::move(detector);
    if (_linearInteractionDetector) _linearInteractionDetector->OnDetectLinearMove.Add(this, &MoveHandle::OnDetectLinearMove);
}

void MoveHandle::OnDetectLinearMove(glm::vec3 delta) {
    engine::Transform* part = handleGo();
    const engine::Transform* min = _minPoint.Get();
    const engine::Transform* max = _maxPoint.Get();
    if (!part || !min || !max) return;
    // An empty result leaves the part where it was. With ends at z = 0 and z = 1, a part at 0.9
    // moved by 0.3 aims for 1.2 and stops at 1.
    if (const auto clamped = Utils::VecClamp(part->Position() + delta, min->Position(), max->Position(), 1.0f))
        part->SetPosition(*clamped);
}
