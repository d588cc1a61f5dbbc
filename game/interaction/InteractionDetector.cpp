/*
 * Claims one drag at a time and manages the subscriptions around it. The two setters look after
 * the drag-start subscription; OnDragStart filters by object, and InteractionStart and
 * InteractionEnd add and remove the movement and end subscriptions. isInInteraction_ marks the
 * claim and blocks both a second claim and a provider change. WorldPointsAtTarget serves derived
 * classes that turn the pixels of OnDrag into world motion.
 */
#include "game/interaction/InteractionDetector.h"

#include <stdexcept>

#include <glm/geometric.hpp>

#include "engine/render/Camera.h"

InteractionDetector::InteractionDetector(engine::SceneObject* touchableGO, IInteractionProvider* provider)
    : touchableGO_(touchableGO) {
    // Just stores the provider, since detection is still disabled; the start subscription comes
    // with SetEnableInteraction(true).
    SetInteractionProvider(provider);
}

InteractionDetector::~InteractionDetector() {
    // Never throws: a detector destroyed mid-drag (its gun unloaded with a finger down) just lets go.
    if (IInteractionProvider* provider = _interactionProvider.Get()) Unsubscribe(*provider);
}

void InteractionDetector::Unsubscribe(IInteractionProvider& provider) {
    provider.OnDragStart.Remove(this, &InteractionDetector::OnDragStart);
    provider.OnDrag.Remove(this, &InteractionDetector::OnDrag);
    provider.OnDragEnd.Remove(this, &InteractionDetector::OnDragEnd);
}

void InteractionDetector::Dispose() { SetInteractionProvider(nullptr); }

void InteractionDetector::SetInteractionProvider(IInteractionProvider* provider) {
    // Checked before anything changes: a switch during a claim would leave OnDrag and OnDragEnd
    // subscribed to the old provider.
    if (isInInteraction_) throw std::logic_error("Interaction provider cannot be changed when in interaction");
    if (IInteractionProvider* old = _interactionProvider.Get())
        old->OnDragStart.Remove(this, &InteractionDetector::OnDragStart);
    _interactionProvider = provider;
    if (provider && _enableInteraction) provider->OnDragStart.Add(this, &InteractionDetector::OnDragStart);
}

void InteractionDetector::SetEnableInteraction(bool value) {
    if (value == _enableInteraction) return;
    _enableInteraction = value;
    IInteractionProvider* provider = _interactionProvider.Get();
    if (!provider) return;
    // Only the start subscription changes, so a drag already claimed goes on moving the part until
    // it ends.
    if (value)
        provider->OnDragStart.Add(this, &InteractionDetector::OnDragStart);
    else
        provider->OnDragStart.Remove(this, &InteractionDetector::OnDragStart);
}

engine::Transform* InteractionDetector::targetTransform() const {
    if (!_targetTransform)
        if (engine::SceneObject* touchable = touchableGO_.Get()) _targetTransform = &touchable->GetTransform();
    return _targetTransform.Get();
}

void InteractionDetector::OnDragStart(engine::SceneObject* touchedGo) {
    // The null test matters once the touchable object is destroyed, because a drag that hit
    // nothing would then compare equal to it.
    if (!touchedGo || touchedGo != touchableGO_.Get() || isInInteraction_) return;
    InteractionStart();
}

void InteractionDetector::OnDragEnd(glm::vec2 /*velocity*/) {
    if (isInInteraction_) InteractionEnd();
}

void InteractionDetector::InteractionStart() {
    isInInteraction_ = true;
    if (IInteractionProvider* provider = _interactionProvider.Get()) {
        provider->OnDragEnd.Add(this, &InteractionDetector::OnDragEnd);
        provider->OnDrag.Add(this, &InteractionDetector::OnDrag);
    }
    OnInteractionStart.Raise(this);
}

void InteractionDetector::InteractionEnd() {
    // The flag and subscriptions are cleared before the event, so a listener may change the
    // provider from it without the exception.
    isInInteraction_ = false;
    if (IInteractionProvider* provider = _interactionProvider.Get()) {
        provider->OnDragEnd.Remove(this, &InteractionDetector::OnDragEnd);
        provider->OnDrag.Remove(this, &InteractionDetector::OnDrag);
    }
    OnInteractionEnd.Raise(this);
}

bool InteractionDetector::WorldPointsAtTarget(glm::vec2 pointer, glm::vec2 delta, glm::vec3& previous,
                                              glm::vec3& current) const {
    const engine::Camera* camera = engine::Camera::Main();
    const engine::Transform* target = targetTransform();
    if (!camera || !target) return false;
    // One depth serves both points, so their difference reflects the pointer's movement and not a
    // change of depth.
    const float depth = glm::distance(camera->GetTransform().Position(), target->Position());
    current = camera->ScreenToWorldPoint(glm::vec3(pointer, depth));
    // With the pointer at (300, 200) and a delta of (10, -5), the earlier screen point is (290,
    // 205).
    previous = camera->ScreenToWorldPoint(glm::vec3(pointer - delta, depth));
    return true;
}
