// OpenAlAudioBackend: plays voices on the sound device through OpenAL Soft.
//
// Each clip is uploaded once into an OpenAL buffer; voices take sources from a pool of up
// to kMaxSources (when all are busy the oldest non-looping voice is cut). The game's world
// is left-handed and OpenAL's is right-handed, so z is mirrored on the way in. A voice with
// spatial blend 0 plays at the listener; with blend b it sits at listener + b·(source −
// listener), attenuated by inverse distance with a reference distance of 1 m.
#pragma once

#include <memory>

#include "engine/audio/AudioBackend.h"

namespace engine {

class OpenAlAudioBackend final : public AudioBackend {
public:
    static constexpr int kMaxSources = 64;

    // Opens the device (`deviceName` empty: the default device). Returns nullptr and sets
    // `error` when there is none.
    static std::unique_ptr<OpenAlAudioBackend> Open(std::string_view deviceName, std::string& error);
    ~OpenAlAudioBackend() override;

    std::string Name() const override;
    bool IsSilent() const override { return false; }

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
    void SetListener(const AudioListenerPose& pose) override;
    void SetMasterVolume(float volume) override;
    void SetAllPaused(bool paused) override;
    void Update(float realDeltaTime) override;
    std::size_t VoiceCount() const override;

    // What OpenAL holds for a live voice, read back from the source (tests of the device path).
    struct SourceState {
        float gain = 0.0f;
        float pitch = 0.0f;
        bool looping = false;
        bool relative = false;
        glm::vec3 position{0.0f}; // in OpenAL's right-handed frame
    };
    bool ReadSource(AudioVoice voice, SourceState& out) const;
    float ListenerGain() const;

private:
    struct Impl;
    explicit OpenAlAudioBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
