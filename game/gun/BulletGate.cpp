/*
 * Turns a finished drag on the gate's touchable object into a flip of its hinge. A drag start that
 * names that object raises OnInteractionStart and adds a one-time drag-end listener; the drag end
 * then flips the state and raises OnInteractionEnd. The two setters for provider and enabling each
 * keep the drag-start listener in step with the other's value.
 */
#include "game/gun/BulletGate.h"

#include "engine/data/Fields.h"
#include "game/gun/GunEvents.h"

void BulletGate::DeclareFields(engine::FieldSet<BulletGate>& f) {
    f.Add("gateHandle", &BulletGate::gateHandle);
    f.AddCustom("openAndCloseEulerAngle", [](BulletGate& self, const engine::Json& j, engine::FieldReader& r) {
        std::vector<glm::vec3> angles;
        if (!engine::FieldTraits<std::vector<glm::vec3>>::Read(j, angles, r)) return false;
        // SetOpen indexes entries 0 and 1 without a check, so any other count is refused and the
        // previous pair stays.
        if (angles.size() != 2) {
            r.Error("expected two Euler-angle triples [open, closed], got " + std::to_string(angles.size()));
            return false;
        }
        self.openAndCloseEulerAngle = std::move(angles);
        return true;
    });
    f.Add("touchableGO", &BulletGate::touchableGO_);
    f.AddProperty("open", [](const BulletGate& self) {
        return self._open ? engine::Json(*self._open) : engine::Json();
    });
}

void BulletGate::OnCreated() { SetOpen(false); }

void BulletGate::OnDestroyed() {
    if (IInteractionProvider* provider = _interactionProvider.Get()) {
        provider->OnDragStart.Remove(this, &BulletGate::OnDragStart);
        if (endSubscribed_) provider->OnDragEnd.Remove(this, &BulletGate::OnDragEnd);
    }
}

void BulletGate::SetOpen(bool open) {
    // An unset value equals neither true nor false, so the first SetOpen(false) at creation passes
    // and puts the hinge at its closed angles.
    if (_open == open) return;
    const bool wasSet = _open.has_value();
    _open = open;
    if (engine::Transform* hinge = gateHandle.Get()) hinge->SetLocalEulerAngles(openAndCloseEulerAngle[open ? 0 : 1]);
    if (wasSet) GunEvents::GateMoved.Raise(*this, open); // not the first closing at creation
}

void BulletGate::SetInteractionProvider(IInteractionProvider* provider) {
    if (provider == _interactionProvider.Get()) return;
    if (_enableInteraction) {
        if (IInteractionProvider* old = _interactionProvider.Get()) old->OnDragStart.Remove(this, &BulletGate::OnDragStart);
        if (provider) provider->OnDragStart.Add(this, &BulletGate::OnDragStart);
    }
    _interactionProvider.Reset(provider);
}

void BulletGate::SetEnableInteraction(bool value) {
    if (value == _enableInteraction) return;
    _enableInteraction = value;
    if (IInteractionProvider* provider = _interactionProvider.Get()) {
        if (value)
            provider->OnDragStart.Add(this, &BulletGate::OnDragStart);
        else
            provider->OnDragStart.Remove(this, &BulletGate::OnDragStart);
    }
}

void BulletGate::OnDragStart(engine::SceneObject* go) {
    if (!_enableInteraction || !go || go != touchableGO_.Get()) return;
    OnInteractionStart.Raise(this);
    // The flag keeps a repeated drag start from adding the end listener twice, which would flip
    // the gate more than once for one release.
    if (IInteractionProvider* provider = _interactionProvider.Get(); provider && !endSubscribed_) {
        provider->OnDragEnd.Add(this, &BulletGate::OnDragEnd);
        endSubscribed_ = true;
    }
}

void BulletGate::OnDragEnd(glm::vec2) {
    if (IInteractionProvider* provider = _interactionProvider.Get(); provider && endSubscribed_)
        provider->OnDragEnd.Remove(this, &BulletGate::OnDragEnd);
    endSubscribed_ = false;
    SetOpen(!_open.value_or(false)); // unset counts as closed
    OnInteractionEnd.Raise(this);
}
