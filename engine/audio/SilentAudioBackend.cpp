/*
 * Simulates playback by moving a clock for each voice instead of producing sound. Start appends a
 * voice and a play record, the setters edit the stored description, and Update advances the clocks
 * and drops voices that reach their end. Ids only grow and voices are appended, so the list stays
 * sorted, which the lookups depend on.
 */
#include "engine/audio/SilentAudioBackend.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioVoice SilentAudioBackend::Start(const AudioVoiceDesc& desc) {
    if (!desc.clip) return 0;
    const AudioVoice id = nextVoice_++;
    voices_.emplace_back(id, VoiceState{});
    VoiceState& v = voices_.back().second;
    v.desc = desc;
    // Keeps the start inside the clip: 5 seconds into a 2 second clip becomes 2, so the next
    // running Update ends the voice, or wraps it if it loops.
    v.time = std::clamp(static_cast<double>(desc.startTime), 0.0, static_cast<double>(desc.clip->Length()));
    plays_.push_back(AudioPlayRecord::Of(desc));
    return id;
}

namespace {
// Binary search by id, shared by the const and non-const callers. The exact match test is needed
// because lower_bound gives the next larger id when the voice has already gone.
template <typename Voices>
auto FindIn(Voices& voices, AudioVoice voice) {
    auto it = std::lower_bound(voices.begin(), voices.end(), voice,
                               [](const auto& entry, AudioVoice id) { return entry.first < id; });
    return it != voices.end() && it->first == voice ? it : voices.end();
}
} // namespace

SilentAudioBackend::VoiceState* SilentAudioBackend::Find(AudioVoice voice) {
    auto it = FindIn(voices_, voice);
    return it == voices_.end() ? nullptr : &it->second;
}

const SilentAudioBackend::VoiceState* SilentAudioBackend::Find(AudioVoice voice) const {
    auto it = FindIn(voices_, voice);
    return it == voices_.end() ? nullptr : &it->second;
}

void SilentAudioBackend::Stop(AudioVoice voice) {
    if (auto it = FindIn(voices_, voice); it != voices_.end()) voices_.erase(it);
}

void SilentAudioBackend::SetPaused(AudioVoice voice, bool paused) {
    if (VoiceState* v = Find(voice)) v->paused = paused;
}

bool SilentAudioBackend::IsAlive(AudioVoice voice) const { return Find(voice) != nullptr; }

bool SilentAudioBackend::IsPlaying(AudioVoice voice) const {
    const VoiceState* v = Find(voice);
    return v && !v->paused;
}

float SilentAudioBackend::Time(AudioVoice voice) const {
    const VoiceState* v = Find(voice);
    return v ? static_cast<float>(v->time) : 0.0f;
}

void SilentAudioBackend::SetTime(AudioVoice voice, float seconds) {
    if (VoiceState* v = Find(voice))
        v->time = std::clamp(static_cast<double>(seconds), 0.0, static_cast<double>(v->desc.clip->Length()));
}

void SilentAudioBackend::SetVolume(AudioVoice voice, float volume) {
    if (VoiceState* v = Find(voice)) v->desc.volume = volume;
}

void SilentAudioBackend::SetPitch(AudioVoice voice, float pitch) {
    if (VoiceState* v = Find(voice)) v->desc.pitch = pitch;
}

void SilentAudioBackend::SetLoop(AudioVoice voice, bool loop) {
    if (VoiceState* v = Find(voice)) v->desc.loop = loop;
}

void SilentAudioBackend::SetPlacement(AudioVoice voice, const glm::vec3& position, float spatialBlend) {
    if (VoiceState* v = Find(voice)) {
        v->desc.position = position;
        v->desc.spatialBlend = spatialBlend;
    }
}

std::vector<AudioVoice> SilentAudioBackend::LiveVoices() const {
    std::vector<AudioVoice> ids;
    for (const auto& [id, v] : voices_) ids.push_back(id);
    return ids;
}

const AudioVoiceDesc* SilentAudioBackend::Voice(AudioVoice voice) const {
    const VoiceState* v = Find(voice);
    return v ? &v->desc : nullptr;
}

// Advances by real time multiplied by pitch: 0.5 seconds at pitch 2 moves a voice by 1 second. A
// negative pitch counts as 0 and holds the voice still.
void SilentAudioBackend::Update(float realDeltaTime) {
    if (allPaused_ || realDeltaTime <= 0.0f) return;
    for (auto it = voices_.begin(); it != voices_.end();) {
        VoiceState& v = it->second;
        if (!v.paused) v.time += static_cast<double>(realDeltaTime) * std::max(0.0f, v.desc.pitch);
        const double length = v.desc.clip->Length();
        if (v.time >= length) {
            if (v.desc.loop && length > 0.0) {
                // The remainder carries the overshoot into the next pass: 2.3 in a 2 second clip
                // continues at 0.3. The length test above avoids a division by zero, so an empty
                // clip ends even when looping.
                v.time = std::fmod(v.time, length);
            } else {
                // erase returns the next voice, so the increment below must be skipped.
                it = voices_.erase(it);
                continue;
            }
        }
        ++it;
    }
}

} // namespace engine
