#include "game/gun/ImpactSound.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "game/foundation/FieldChecks.h"

namespace {
// Room kept for overlapping clinks however short the interval.
constexpr float kMostOverlapping = 64.0f;
} // namespace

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

// The body and the voice are the object's own for its whole life, so a pooled case that is
// put away and fed again subscribes and allocates nothing per shot.
void ImpactSound::OnCreated() {
    body_ = Owner().GetComponent<engine::Rigidbody>();
    if (engine::Rigidbody* body = body_.Get()) body->OnCollisionEnter.Add(this, &ImpactSound::OnCollision);
    engine::AudioSource* source = Owner().GetComponent<engine::AudioSource>();
    if (!source) {
        source = Owner().AddComponent<engine::AudioSource>();
        source->SetSpatialBlend(1.0f);
    }
    // At most one clink an interval, each as long as the clip: room for as many as can sound at
    // once (and one that ended this frame), so a case rattling to rest allocates nothing.
    if (_clip && _interval > 0.0f) {
        const float overlapping = std::ceil(_clip->Length() / _interval) + 1.0f;
        source->ReserveOneShots(static_cast<std::size_t>(std::min(overlapping, kMostOverlapping)));
    }
    source_ = source;
}

void ImpactSound::OnDestroyed() {
    if (engine::Rigidbody* body = body_.Get()) body->OnCollisionEnter.Remove(this, &ImpactSound::OnCollision);
    body_ = nullptr;
}

void ImpactSound::OnCollision(const engine::Collision& collision) {
    if (!IsActiveAndEnabled()) return;
    const float volume = VolumeFor(collision.impactSpeed);
    engine::AudioSource* source = source_.Get();
    if (volume <= 0.0f || !_clip || !source) return;
    const double now = GetWorld().GetTime().time;
    if (now - lastPlayed_ < _interval) return;
    lastPlayed_ = now;
    ++played_;
    // The case is where it struck: its own source plays the clink there.
    source->PlayOneShot(_clip, volume);
}
