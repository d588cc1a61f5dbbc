// AudioSource: plays clips from a scene object.
//
// A source has one main voice (Play, Stop, Pause, UnPause, Time) and any number of
// overlapping one-shots (PlayOneShot), which take the source's volume and pitch and follow
// later changes to them. Disabling or destroying the source stops all of its voices.
// PlayClipAtPoint plays a clip from a temporary object at a world point that destroys itself
// when the sound has ended.
//
// Designer fields: "_clip" (a sound name), "_volume" (0..1, default 1), "_pitch" (≥ 0,
// default 1), "_loop" (default false), "_playOnAwake" (plays each time the source is
// enabled; default false), "_spatialBlend" (0: heard as is, 1: placed at the object; default 0).
// Probes read "clip", "volume", "pitch", "loop", "spatialBlend", "isPlaying", "isPaused", "time".
#pragma once

#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Component.h"
#include "engine/data/FieldsFwd.h"

namespace engine {

class AudioSystem;

class AudioSource : public Component {
public:
    static void DeclareFields(FieldSet<AudioSource>& f);

    const AudioClipRef& Clip() const { return _clip; }
    // A different clip stops the main voice.
    void SetClip(AudioClipRef clip);
    float Volume() const { return _volume; }
    // Clamped to 0..1; playing voices follow.
    void SetVolume(float volume);
    float Pitch() const { return _pitch; }
    // At least 0 (0 holds the sound still); playing voices follow.
    void SetPitch(float pitch);
    bool Loop() const { return _loop; }
    void SetLoop(bool loop);
    bool PlayOnAwake() const { return _playOnAwake; }
    void SetPlayOnAwake(bool playOnAwake) { _playOnAwake = playOnAwake; }
    float SpatialBlend() const { return _spatialBlend; }
    // Clamped to 0..1.
    void SetSpatialBlend(float blend);

    // Starts the clip from the beginning (or from the time set while stopped), cutting the
    // previous play. Does nothing without a clip or while the source is not active and enabled.
    void Play();
    // Plays `clip` once over whatever else the source is playing, at volume × volumeScale.
    void PlayOneShot(AudioClipRef clip, float volumeScale = 1.0f);
    // Room for `count` one-shots sounding at once, so that playing that many allocates nothing.
    void ReserveOneShots(std::size_t count) { oneShots_.reserve(count); }
    // Stops the main voice and every one-shot.
    void Stop();
    void Pause();
    void UnPause();
    // Some voice of this source is sounding (a paused source is not playing).
    bool IsPlaying() const;
    bool IsPaused() const { return paused_; }
    // Seconds into the main voice's clip; while stopped, where the next Play starts.
    float Time() const;
    void SetTime(float seconds);

    // Plays `clip` once at `position` of the current world from an object of its own, fully
    // placed at that point, which is destroyed when the sound ends.
    static void PlayClipAtPoint(AudioClipRef clip, const glm::vec3& position, float volume = 1.0f);

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class AudioSystem;
    struct OneShot {
        AudioVoice voice;
        float volumeScale;
    };

    AudioSystem* System();
    AudioVoiceDesc Describe(AudioClipRef clip, float volume, bool loop, float startTime, bool oneShot);
    bool CanPlay(const char* call);
    // Called by the system each frame: drops finished voices; true while any voice is alive.
    bool Prune();
    void Place();
    template <typename F>
    void ForEachVoice(F&& fn);

    AudioClipRef _clip;
    float _volume = 1.0f;
    float _pitch = 1.0f;
    bool _loop = false;
    bool _playOnAwake = false;
    float _spatialBlend = 0.0f;

    AudioSystem* system_ = nullptr; // set while registered with the world's audio system
    AudioVoice voice_ = 0;
    std::vector<OneShot> oneShots_;
    float startTime_ = 0.0f;
    bool paused_ = false;
    bool destroyWhenDone_ = false;
    bool warnedInactive_ = false;
};

} // namespace engine
