/*
 * Turns a tap on the selector's touchable object into an animated lever turn. A drag start from
 * the interaction provider picks the next mode, looks up the rotation of its position point and
 * starts a coroutine towards it; the coroutine's completion stores the mode and then tells the
 * caller. The provider is listened to only while interaction is enabled, so both setters and the
 * teardown must keep the subscription in step with that flag.
 */
#include "game/gun/SafetySwitch.h"

#include <stdexcept>

#include "engine/audio/AudioSource.h"
#include "engine/data/Fields.h"
#include "engine/render/Camera.h"
#include "game/foundation/FieldChecks.h"
#include "game/foundation/TransformCoroutine.h"

void SafetySwitch::DeclareFields(engine::FieldSet<SafetySwitch>& f) {
    f.AddCustom("positionPoints", [](SafetySwitch& self, const engine::Json& j, engine::FieldReader& r) {
        if (!engine::FieldTraits<std::vector<engine::Handle<engine::Transform>>>::Read(j, self.positionPoints, r))
            return false;
        if (self.positionPoints.size() < 2 || self.positionPoints.size() > 3) {
            r.Error("needs 2 or 3 position points (LOCK, fire or CONTINUES, SINGLE), got " +
                    std::to_string(self.positionPoints.size()));
            return false;
        }
        return true;
    });
    f.Add("_switchType", &SafetySwitch::_switchType);
    f.Add("saftySwitchSound", &SafetySwitch::saftySwitchSound);
    f.AddCustom("speed", [](SafetySwitch& self, const engine::Json& j, engine::FieldReader& r) {
        return ReadPositive(j, self.speed, r);
    });
    f.Add("_touchableGO", &SafetySwitch::_touchableGO);
    f.AddProperty("safetyMode", [](const SafetySwitch& self) {
        return engine::Json(std::string(engine::EnumToString(self.safetyMode_)));
    });
}

void SafetySwitch::Subscribe(IInteractionProvider* provider, bool subscribe) {
    if (!provider) return;
    if (subscribe)
        provider->OnDragStart.Add(this, &SafetySwitch::OnDragStart);
    else
        provider->OnDragStart.Remove(this, &SafetySwitch::OnDragStart);
}

void SafetySwitch::SetInteractionProvider(IInteractionProvider* provider) {
    if (provider == _interactionProvider.Get()) return;
    // The old provider has to be let go before Reset, after which _interactionProvider no longer
    // leads to it and the listener would stay behind.
    if (_enableInteraction) Subscribe(_interactionProvider.Get(), false);
    _interactionProvider.Reset(provider);
    if (_enableInteraction) Subscribe(provider, true);
}

void SafetySwitch::SetEnableInteraction(bool value) {
    // An unchanged value stops here, so that adding and removing the listener strictly alternate.
    if (value == _enableInteraction) return;
    _enableInteraction = value;
    Subscribe(_interactionProvider.Get(), value);
}

void SafetySwitch::OnDestroyed() {
    turns_.StopAll();
    if (_enableInteraction) Subscribe(_interactionProvider.Get(), false);
}

SafetySwitch::SafetyMode SafetySwitch::NextMode() const {
    switch (safetyMode_) {
    case SafetyMode::LOCK:
        if (_switchType == SwitchType::SINGLE) return SafetyMode::SINGLE;
        return SafetyMode::CONTINUES; // three positions, or a safe/continuous lever
    case SafetyMode::CONTINUES:
        return _switchType == SwitchType::CONTINUES ? SafetyMode::LOCK : SafetyMode::SINGLE;
    case SafetyMode::SINGLE:
        return SafetyMode::LOCK;
    }
    // Only a value outside the enum gets here, and it goes back to safe.
    return SafetyMode::LOCK;
}

glm::quat SafetySwitch::GetRotationForMode(SafetyMode mode) const {
    std::size_t index = 0;
    // The enum value is the point index only on a three-position lever. With two positions the
    // fire mode is point 1 whatever its value: SINGLE is 2 but still maps to 1.
    if (_switchType == SwitchType::SINGLE_AND_CONTINUES)
        index = static_cast<std::size_t>(mode); // LOCK 0, CONTINUES 1, SINGLE 2
    else
        index = mode == SafetyMode::LOCK ? 0 : 1;
    // An index past the list and an unset point both end as null, so they throw alike.
    const engine::Transform* point = index < positionPoints.size() ? positionPoints[index].Get() : nullptr;
    if (!point) throw std::logic_error("This Safety Mode Doesn't exist");
    return point->Rotation();
}

void SafetySwitch::SetMode(SafetyMode mode, std::function<void()> OnFinished) {
    // Looked up before the runner is created, so a missing point throws with no turn begun.
    const glm::quat target = GetRotationForMode(mode);
    TransformCoroutine* runner = turns_.Create(Owner());
    // At speed 1 the lever turns 100 degrees per second, so a 45-degree step takes 0.45 seconds.
    runner->RotateTransform(
        GetTransform(), target,
        [self = engine::Handle<SafetySwitch>(this), mode, OnFinished = std::move(OnFinished)] {
            if (!self) return;
            // Stored before OnFinished runs, so a callback that asks for safetyMode() gets the new
            // mode.
            self->safetyMode_ = mode;
            if (OnFinished) OnFinished();
        },
        nullptr, speed * 100.0f, engine::Space::World);
}

void SafetySwitch::MoveToNextMode(std::function<void(SafetyMode)> OnFinished) {
    const SafetyMode next = NextMode();
    GetRotationForMode(next); // a missing point fails before the click
    // With no sound or no main camera the click is skipped and the lever turns all the same.
    if (saftySwitchSound)
        if (engine::Camera* camera = engine::Camera::Main())
            engine::AudioSource::PlayClipAtPoint(saftySwitchSound, camera->GetTransform().Position());
    SetMode(next, [next, OnFinished = std::move(OnFinished)] {
        if (OnFinished) OnFinished(next);
    });
}

void SafetySwitch::OnDragStart(engine::SceneObject* go) {
    // The null test comes before the comparison because a null object would otherwise match an
    // unset _touchableGO.
    if (!_enableInteraction || !go || go != _touchableGO.Get()) return;
    // Resolve the target first: a missing position point must not leave the gun switching.
    GetRotationForMode(NextMode());
    OnInteractionStart.Raise(this);
    std::function<void(SafetyMode)> completion;
    // With no listeners the completion stays empty, which MoveToNextMode accepts.
    if (OnSafetyModeChanged.HasListeners()) completion = OnSafetyModeChanged.Snapshot();
    MoveToNextMode(std::move(completion));
    // This closes the tap, not the turn: a listener that needs the new mode has to wait for
    // OnSafetyModeChanged.
    OnInteractionEnd.Raise(this);
}
