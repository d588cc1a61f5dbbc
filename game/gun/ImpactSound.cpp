#include "game/gun/ImpactSound.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "game/foundation/FieldChecks.h"

void ImpactSound::DeclareFields(engine::FieldSet<ImpactSound>& f) {
    f.Add("_clip", &ImpactSound::_clip);
    f.AddCustom("_minSpeed", [](ImpactSound& self, const engine::Json& j, engine::FieldReader& r) {
        return ReadNotNegative(j, self._minSpeed, r);
    });
    f.AddCustom("_fullSpeed", [](ImpactSound& self, const engine::Json& j, engine::FieldReader& r) {
        return ReadNotNegative(j, self._fullSpeed, r);
    });
    f.AddCustom("_volume", [](ImpactSound& self, const engine::Json& j, engine::FieldReader& r) {
        return ReadFraction(j, self._volume, r);
    });
    f.AddCustom("_interval", [](ImpactSound& self, const engine::Json& j, engine::FieldReader& r) {
        return ReadNotNegative(j, self._interval, r);
    });
    f.AddProperty("played", [](const ImpactSound& self) { return engine::Json(self.played_); });
}

float ImpactSound::VolumeFor(float speed) const {
    if (speed < _minSpeed || _minSpeed >= _fullSpeed) return speed >= _fullSpeed ? _volume : 0.0f;
    return _volume * std::clamp((speed - _minSpeed) / (_fullSpeed - _minSpeed), 0.0f, 1.0f);
}

void ImpactSound::OnEnabled() {
    body_ = Owner().GetComponent<engine::Rigidbody>();
    if (engine::Rigidbody* body = body_.Get()) body->OnCollisionEnter.Add(this, &ImpactSound::OnCollision);
}

void ImpactSound::OnDisabled() {
    if (engine::Rigidbody* body = body_.Get()) body->OnCollisionEnter.Remove(this, &ImpactSound::OnCollision);
    body_ = nullptr;
}

void ImpactSound::OnCollision(const engine::Collision& collision) {
    const float volume = VolumeFor(collision.impactSpeed);
    if (volume <= 0.0f || !_clip) return;
    const double now = GetWorld().GetTime().time;
    if (now - lastPlayed_ < _interval) return;
    lastPlayed_ = now;
    ++played_;
    engine::AudioSource::PlayClipAtPoint(_clip, collision.point, volume);
}
