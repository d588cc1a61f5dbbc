/*
 * Drives a source's voices in the audio backend: the main voice and the overlapping one-shots. A
 * play passes CanPlay, which also registers the source with its world's audio system; Describe
 * then captures the settings and StartVoice returns an id, 0 if nothing started. Volume, pitch and
 * placement changes are stored first and then pushed to the running voices through ForEachVoice.
 * Prune drops the ids of finished voices, and disabling stops everything before the link to the
 * system is cut.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Fields.h"

namespace engine {

namespace {
// std::clamp would let NaN through, so non-finite values become 0 first.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// Reads a number field that must lie in [lo, hi].
auto RangedField(float AudioSource::*member, float lo, float hi) {
    return [member, lo, hi](AudioSource& source, const Json& j, FieldReader& r) {
        float value = 0.0f;
        if (!FieldTraits<float>::Read(j, value, r)) return false;
        // Written as a negated range test so that NaN, which fails both comparisons, is rejected
        // too. The member is left unchanged on failure.
        if (!(value >= lo && value <= hi)) {
            std::ostringstream message;
            message << "must be between " << lo << " and " << hi << ", got " << j.dump();
            r.Error(message.str());
            return false;
        }
        source.*member = value;
        return true;
    };
}
} // namespace

void AudioSource::DeclareFields(FieldSet<AudioSource>& f) {
    f.Add("_clip", &AudioSource::_clip);
    f.AddCustom("_volume", RangedField(&AudioSource::_volume, 0.0f, 1.0f));
    f.AddCustom("_pitch", RangedField(&AudioSource::_pitch, 0.0f, 3.0f));
    f.Add("_loop", &AudioSource::_loop);
    f.Add("_playOnAwake", &AudioSource::_playOnAwake);
    f.AddCustom("_spatialBlend", RangedField(&AudioSource::_spatialBlend, 0.0f, 1.0f));
    // What replay probes and traces can read.
    f.AddProperty("clip", [](const AudioSource& s) { return s._clip ? Json(s._clip->Name()) : Json(); });
    f.AddProperty("volume", [](const AudioSource& s) { return Json(s._volume); });
    f.AddProperty("pitch", [](const AudioSource& s) { return Json(s._pitch); });
    f.AddProperty("loop", [](const AudioSource& s) { return Json(s._loop); });
    f.AddProperty("spatialBlend", [](const AudioSource& s) { return Json(s._spatialBlend); });
    f.AddProperty("isPlaying", [](const AudioSource& s) { return Json(s.IsPlaying()); });
    f.AddProperty("isPaused", [](const AudioSource& s) { return Json(s.IsPaused()); });
    f.AddProperty("time", [](const AudioSource& s) { return Json(s.Time()); });
}

template <typename F>
void AudioSource::ForEachVoice(F&& fn) {
    // The main voice passes scale 1, so callers can use one formula for both kinds. The callback
    // must not add or remove one-shots, as the list is being walked.
    if (voice_) fn(voice_, 1.0f);
    for (const OneShot& s : oneShots_) fn(s.voice, s.volumeScale);
}

AudioSystem* AudioSource::System() {
    // Registers on first need, so a play made before OnEnabled has run still finds the system. The
    // pointer is then reused until OnDisabled clears it.
    if (!system_ && IsActiveAndEnabled()) {
        system_ = &AudioSystem::Of(GetWorld());
        system_->AddSource(*this);
    }
    return system_;
}

bool AudioSource::CanPlay(const char* call) {
    if (!IsActiveAndEnabled()) {
        // Warns once in the source's life, however many calls fail.
        if (!warnedInactive_) {
            warnedInactive_ = true;
            Log::Warning("audio: " + Path() + ": " + call + " on a source that is not active and enabled plays nothing");
        }
        return false;
    }
    // A true result means system_ is set; Play and PlayOneShot dereference it without another
    // test.
    return System() != nullptr;
}

AudioVoiceDesc AudioSource::Describe(AudioClipRef clip, float volume, bool loop, float startTime, bool oneShot) {
    AudioVoiceDesc d;
    d.clip = std::move(clip);
    d.sourcePath = Path();
    // Covers one-shots, whose scale may exceed 1: volume 0.5 with scale 3 gives 1.5, which starts
    // at 1.
    d.volume = Clamp01(volume);
    d.pitch = _pitch;
    d.loop = loop;
    d.spatialBlend = _spatialBlend;
    d.position = GetTransform().Position();
    d.startTime = startTime;
    d.oneShot = oneShot;
    d.frame = GetWorld().GetTime().frameCount;
    return d;
}

void AudioSource::SetClip(AudioClipRef clip) {
    // Setting the same clip again leaves it playing. One-shots hold their own clips and carry on
    // either way.
    if (clip == _clip) return;
    if (voice_ && system_) system_->Backend().Stop(voice_);
    voice_ = 0;
    _clip = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    _volume = Clamp01(volume);
    if (!system_) return;
    // Each one-shot's scale is applied to the new volume, not to its last result. With scale 3,
    // volume 0.5 is capped at 1, and lowering the volume to 0.2 gives 0.6.
    ForEachVoice([&](AudioVoice v, float scale) { system_->Backend().SetVolume(v, Clamp01(_volume * scale)); });
}

void AudioSource::SetPitch(float pitch) {
    // There is no upper limit here, while the designer field accepts at most 3.
    _pitch = std::isfinite(pitch) ? std::max(0.0f, pitch) : 0.0f;
    if (!system_) return;
    ForEachVoice([&](AudioVoice v, float) { system_->Backend().SetPitch(v, _pitch); });
}

void AudioSource::SetLoop(bool loop) {
    _loop = loop;
    // Only the main voice follows; one-shots are started without looping and stay so.
    if (voice_ && system_) system_->Backend().SetLoop(voice_, loop);
}

void AudioSource::SetSpatialBlend(float blend) {
    _spatialBlend = Clamp01(blend);
    Place();
}

void AudioSource::Place() {
    if (!system_) return;
    const glm::vec3 position = GetTransform().Position();
    ForEachVoice([&](AudioVoice v, float) { system_->Backend().SetPlacement(v, position, _spatialBlend); });
}

void AudioSource::Play() {
    if (!_clip || !CanPlay("Play")) return;
    AudioBackend& backend = system_->Backend();
    if (voice_) backend.Stop(voice_);
    // The source leaves its paused state as a whole, so held one-shots must be released too, or
    // they would stay still while IsPaused says false. The old main voice was just stopped and
    // needs no release.
    if (paused_) {
        paused_ = false;
        for (const OneShot& s : oneShots_) backend.SetPaused(s.voice, false);
    }
    voice_ = system_->StartVoice(Describe(_clip, _volume, _loop, startTime_, destroyWhenDone_));
    // The start time serves one play: after SetTime(2) on a stopped source, the first Play begins
    // at 2 s and the next at 0.
    startTime_ = 0.0f;
}

void AudioSource::PlayOneShot(AudioClipRef clip, float volumeScale) {
    if (!clip || !CanPlay("PlayOneShot")) return;
    // The scale is stored without an upper cap so that SetVolume can reapply it later; negative or
    // non-finite scales become 0.
    const float scale = std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 0.0f;
    const AudioVoice v = system_->StartVoice(Describe(std::move(clip), _volume * scale, false, 0.0f, true));
    if (!v) return;
    // A few overlapping one-shots are kept without growing the list again.
    if (oneShots_.capacity() == 0) oneShots_.reserve(4);
    oneShots_.push_back({v, scale});
}

void AudioSource::Stop() {
    // The backend is told before the ids are cleared, since they are the only handle on the
    // voices.
    if (system_) ForEachVoice([&](AudioVoice v, float) { system_->Backend().Stop(v); });
    voice_ = 0;
    oneShots_.clear();
    paused_ = false;
    startTime_ = 0.0f;
}

void AudioSource::Pause() {
    if (paused_) return;
    paused_ = true;
    if (system_) ForEachVoice([&](AudioVoice v, float) { system_->Backend().SetPaused(v, true); });
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    if (system_) ForEachVoice([&](AudioVoice v, float) { system_->Backend().SetPaused(v, false); });
}

bool AudioSource::IsPlaying() const {
    if (!system_ || paused_) return false;
    const AudioBackend& backend = system_->Backend();
    if (voice_ && backend.IsPlaying(voice_)) return true;
    // One-shots count as well, so this can be true after the main voice has ended.
    return std::any_of(oneShots_.begin(), oneShots_.end(), [&](const OneShot& s) { return backend.IsPlaying(s.voice); });
}

float AudioSource::Time() const {
    // A voice that has ended but is not yet pruned reads as stopped and reports the pending start
    // time.
    if (voice_ && system_ && system_->Backend().IsAlive(voice_)) return system_->Backend().Time(voice_);
    return startTime_;
}

void AudioSource::SetTime(float seconds) {
    const float t = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    // Without a living main voice the time is kept for the next Play, even if one-shots are
    // sounding.
    if (voice_ && system_ && system_->Backend().IsAlive(voice_))
        system_->Backend().SetTime(voice_, t);
    else
        startTime_ = t;
}

bool AudioSource::Prune() {
    if (!system_) return false;
    const AudioBackend& backend = system_->Backend();
    // Ids are not reused, so a stale id cannot match a newer voice. Paused voices are alive and
    // are kept.
    if (voice_ && !backend.IsAlive(voice_)) voice_ = 0;
    std::erase_if(oneShots_, [&](const OneShot& s) { return !backend.IsAlive(s.voice); });
    return voice_ != 0 || !oneShots_.empty();
}

void AudioSource::OnEnabled() {
    System();
    if (_playOnAwake && _clip) Play();
}

void AudioSource::OnDisabled() {
    // Must come before system_ is cleared, because Stop reaches the backend through it.
    Stop();
    if (system_) system_->RemoveSource(*this);
    system_ = nullptr;
}

void AudioSource::PlayClipAtPoint(AudioClipRef clip, const glm::vec3& position, float volume) {
    World* world = World::Current();
    if (!clip || !world) return;
    SceneObject& object = world->CreateObject("One shot audio");
    object.GetTransform().SetPosition(position);
    // _playOnAwake is false by default, so adding the component starts nothing before its fields
    // are filled in below.
    auto* source = object.AddComponent<AudioSource>();
    source->_clip = std::move(clip);
    source->_volume = Clamp01(volume);
    source->_spatialBlend = 1.0f;
    // Set before Play, which passes this flag on as the voice's oneShot mark.
    source->destroyWhenDone_ = true;
    source->Play();
    // No voice started, so there is no end of sound to wait for and the object goes at once.
    if (source->voice_ == 0) world->Destroy(object);
}

} // namespace engine
