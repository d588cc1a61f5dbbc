// ImpactSound: a body that clinks when it lands. On each new contact of the Rigidbody on its
// object (an ejected case striking the bench or the floor) it plays `_clip` through the
// object's own audio source (a fully spatial one is added when the object has none), louder
// the harder the strike: silent below `_minSpeed`, full `_volume` from `_fullSpeed` up.
// Contacts closer together than `_interval` seconds make one sound, so a case rattling to
// rest clinks a few times rather than every step.
//
// Designer fields: "_clip" (an audio clip), "_minSpeed" and "_fullSpeed" (m/s, not below 0),
// "_volume" (0..1), "_interval" (seconds, not below 0).
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/data/Fields.h"

namespace engine {
class AudioSource;
class Rigidbody;
struct Collision;
} // namespace engine

class ImpactSound : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<ImpactSound>& f);

    // The volume a strike at `speed` plays at (0: none).
    float VolumeFor(float speed) const;
    const engine::AudioClipRef& Clip() const { return _clip; }
    float Interval() const { return _interval; }
    int played() const { return played_; }

protected:
    void OnCreated() override;
    void OnDestroyed() override;

private:
    void OnCollision(const engine::Collision& collision);

    engine::AudioClipRef _clip;
    float _minSpeed = 0.3f;
    float _fullSpeed = 2.5f;
    float _volume = 1.0f;
    float _interval = 0.06f;
    engine::Handle<engine::Rigidbody> body_;
    engine::Handle<engine::AudioSource> source_;
    double lastPlayed_ = -1e9;
    int played_ = 0;
};
