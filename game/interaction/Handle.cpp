/*
 * Follows a provider's drags for one touchable object and reports them as grab and release events.
 * The start subscription exists while the handle is enabled and has a provider; the end
 * subscription is added by OnDragStart when it accepts a grab and removed by OnDragEnd. The
 * isInInteraction_ flag links the two.
 */
#include "game/interaction/Handle.h"

#include "engine/data/Fields.h"

void Handle::DeclareFields(engine::FieldSet<Handle>& f) {
    f.Add("handleGo", &Handle::handleGo_);
    f.Add("touchableGO", &Handle::touchableGO_);
}

Handle::~Handle() { UnsubscribeAll(); }

void Handle::OnDestroyed() { UnsubscribeAll(); }

void Handle::UnsubscribeAll() {
    if (IInteractionProvider* provider = _interactionProvider.Get()) {
        provider->OnDragStart.Remove(this, &Handle::OnDragStart);
        provider->OnDragEnd.Remove(this, &Handle::OnDragEnd);
    }
    // Destruction comes here twice, from OnDestroyed and from the destructor; with the reference
    // cleared, the second call finds no provider and does nothing.
    _interactionProvider.Reset();
}

void Handle::SetInteractionProvider(IInteractionProvider* provider) {
    if (_interactionProvider == provider) return;
    IInteractionProvider* old = _interactionProvider.Get();
    if (_enableInteraction && old) old->OnDragStart.Remove(this, &Handle::OnDragStart);
    _interactionProvider = provider;
    if (_enableInteraction && provider) provider->OnDragStart.Add(this, &Handle::OnDragStart);
}

void Handle::SetEnableInteraction(bool value) {
    if (value == _enableInteraction) return;
    // Disabling while held removes just the start subscription, so the current grab still finishes
    // through OnDragEnd.
    _enableInteraction = value;
    IInteractionProvider* provider = _interactionProvider.Get();
    if (!provider) return;
    if (value)
        provider->OnDragStart.Add(this, &Handle::OnDragStart);
    else
        provider->OnDragStart.Remove(this, &Handle::OnDragStart);
}

void Handle::OnDragStart(engine::SceneObject* touched) {
    // A second start while held would subscribe the end twice; a drag belongs to one grab.
    if (!_enableInteraction || isInInteraction_ || !touched || touched != touchableGO_.Get()) return;
    // Set before the event, so a listener already reads the handle as held.
    isInInteraction_ = true;
    OnInteractionStart.Raise(this);
    if (IInteractionProvider* provider = _interactionProvider.Get()) provider->OnDragEnd.Add(this, &Handle::OnDragEnd);
}

void Handle::OnDragEnd(glm::vec2 /*velocity*/) {
    if (IInteractionProvider* provider = _interactionProvider.Get()) provider->OnDragEnd.Remove(this, &Handle::OnDragEnd);
    isInInteraction_ = false;
    OnInteractionEnd.Raise(this);
}
