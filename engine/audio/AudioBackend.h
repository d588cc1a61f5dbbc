// AudioBackend: where voices play. Sources talk to a backend through AudioSystem.
//
// A voice is one playing instance of a clip. The silent backend (tests, headless runs)
// keeps time for its voices and records every start; the device backend (OpenAL Soft)
// plays them through the sound card. MakeDeviceAudioBackend opens the device and falls
// back to the silent backend when there is none, saying so once per run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/audio/AudioClip.h"

namespace engine {

// Names one voice of a backend; 0 is no voice. Ids are not reused within a backend's life.
using AudioVoice = std::uint64_t;

struct AudioVoiceDesc {
    AudioClipRef clip;
    std::string sourcePath;    // path of the playing object, for records and messages
    float volume = 1.0f;       // 0..1
    float pitch = 1.0f;        // playback rate; 0 holds the voice still
    bool loop = false;
    float spatialBlend = 0.0f; // 0: heard as is (2D); 1: placed at `position`
    glm::vec3 position{0.0f};  // world position of the source
    float startTime = 0.0f;    // seconds into the clip
    bool oneShot = false;      // started by PlayOneShot or PlayClipAtPoint
    std::uint64_t frame = 0;   // world frame in which it started
};

// One start of a voice: what the silent backend records and what traces print.
struct AudioPlayRecord {
    std::string clip;
    std::string source;
    float volume = 1.0f;
    float pitch = 1.0f;
    glm::vec3 position{0.0f};
    float spatialBlend = 0.0f;
    bool loop = false;
    bool oneShot = false;
    float startTime = 0.0f;
    std::uint64_t frame = 0;

    static AudioPlayRecord Of(const AudioVoiceDesc& desc);
};

// Pose of the listener in world space (left-handed, +Z forward).
struct AudioListenerPose {
    glm::vec3 position{0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // "silent", or "OpenAL (<device name>)".
    virtual std::string Name() const = 0;
    virtual bool IsSilent() const = 0;

    // Starts a voice; 0 when it cannot (no clip, no free voice).
    virtual AudioVoice Start(const AudioVoiceDesc& desc) = 0;
    // Ends a voice; unknown or finished voices are ignored.
    virtual void Stop(AudioVoice voice) = 0;
    virtual void SetPaused(AudioVoice voice, bool paused) = 0;
    // Started, not stopped and not finished (a paused voice is alive).
    virtual bool IsAlive(AudioVoice voice) const = 0;
    // Alive and not paused.
    virtual bool IsPlaying(AudioVoice voice) const = 0;
    // Seconds into the clip; 0 for a voice that is not alive.
    virtual float Time(AudioVoice voice) const = 0;
    virtual void SetTime(AudioVoice voice, float seconds) = 0;
    virtual void SetVolume(AudioVoice voice, float volume) = 0;
    virtual void SetPitch(AudioVoice voice, float pitch) = 0;
    virtual void SetLoop(AudioVoice voice, bool loop) = 0;
    virtual void SetPlacement(AudioVoice voice, const glm::vec3& position, float spatialBlend) = 0;

    virtual void SetListener(const AudioListenerPose& pose) = 0;
    // Gain applied to every voice (global volume and mute).
    virtual void SetMasterVolume(float volume) = 0;
    // Holds every voice still while the application is paused.
    virtual void SetAllPaused(bool paused) = 0;

    // Once a frame, with the real frame time: finished voices are released
    // (the silent backend also moves its voices on by dt × pitch).
    virtual void Update(float realDeltaTime) = 0;
    // Voices alive now.
    virtual std::size_t VoiceCount() const = 0;
};

// Opens the sound device (`deviceName` empty: the default one) with OpenAL Soft. Without a
// device it returns the silent backend and logs a warning, once per run.
std::unique_ptr<AudioBackend> MakeDeviceAudioBackend(std::string_view deviceName = {});

namespace detail {
// Lets the next fallback log its warning again (tests).
void ResetAudioFallbackNotice();
} // namespace detail

} // namespace engine
