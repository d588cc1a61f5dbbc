// SilentAudioBackend: plays nothing, but keeps time for its voices as a device would
// (a voice ends after its clip's length ÷ pitch of real time unless it loops) and
// records every voice it starts. Tests and the headless host run on it; traces read
// its records.
#pragma once

#include <utility>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class SilentAudioBackend final : public AudioBackend {
public:
    // Room for the records of a long session and for as many voices at once as a device
    // plays, so that starting a voice allocates nothing.
    SilentAudioBackend() {
        plays_.reserve(1024);
        voices_.reserve(256);
    }

    std::string Name() const override { return "silent"; }
    bool IsSilent() const override { return true; }

    AudioVoice Start(const AudioVoiceDesc& desc) override;
    void Stop(AudioVoice voice) override;
    void SetPaused(AudioVoice voice, bool paused) override;
    bool IsAlive(AudioVoice voice) const override;
    bool IsPlaying(AudioVoice voice) const override;
    float Time(AudioVoice voice) const override;
    void SetTime(AudioVoice voice, float seconds) override;
    void SetVolume(AudioVoice voice, float volume) override;
    void SetPitch(AudioVoice voice, float pitch) override;
    void SetLoop(AudioVoice voice, bool loop) override;
    void SetPlacement(AudioVoice voice, const glm::vec3& position, float spatialBlend) override;
    void SetListener(const AudioListenerPose& pose) override { listener_ = pose; }
    void SetMasterVolume(float volume) override { masterVolume_ = volume; }
    void SetAllPaused(bool paused) override { allPaused_ = paused; }
    void Update(float realDeltaTime) override;
    std::size_t VoiceCount() const override { return voices_.size(); }

    // Every start since construction or the last ClearPlays, in order.
    const std::vector<AudioPlayRecord>& Plays() const { return plays_; }
    void ClearPlays() { plays_.clear(); }
    // Ids of the live voices, oldest first.
    std::vector<AudioVoice> LiveVoices() const;
    // The current settings of a live voice (nullptr when it is not alive).
    const AudioVoiceDesc* Voice(AudioVoice voice) const;
    const AudioListenerPose& Listener() const { return listener_; }
    float MasterVolume() const { return masterVolume_; }
    bool AllPaused() const { return allPaused_; }

private:
    struct VoiceState {
        AudioVoiceDesc desc;
        double time = 0.0;
        bool paused = false;
    };
    VoiceState* Find(AudioVoice voice);
    const VoiceState* Find(AudioVoice voice) const;

    // Live voices by id, oldest (smallest id) first: a flat list, so that voices coming and
    // going reuse its storage.
    std::vector<std::pair<AudioVoice, VoiceState>> voices_;
    std::vector<AudioPlayRecord> plays_;
    AudioListenerPose listener_;
    AudioVoice nextVoice_ = 1;
    float masterVolume_ = 1.0f;
    bool allPaused_ = false;
};

} // namespace engine
