// AudioSystem: the world's audio service. It owns the backend, knows the enabled sources and
// listeners, and once a frame
//   BeforeFrame: moves the backend on by the real frame time and lets go of finished voices
//                (a PlayClipAtPoint object is destroyed once its sound has ended);
//   AfterFrame:  puts the listener at the active AudioListener's pose and the spatial voices
//                at their sources' positions, after the game has moved them this frame.
// A world gets a silent one the first time a source or listener asks for it (tests, the
// headless host); the desktop host adds one first with MakeDeviceAudioBackend().
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Event.h"
#include "engine/core/World.h"

namespace engine {

class AudioListener;
class AudioSource;
class SilentAudioBackend;

class AudioSystem final : public WorldSystem {
public:
    // nullptr: the silent backend.
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend = nullptr);
    ~AudioSystem() override;

    // The world's audio system, added with the silent backend if there is none yet.
    static AudioSystem& Of(World& world);
    // The world's audio system, or nullptr.
    static AudioSystem* Find(const World& world) { return world.GetSystem<AudioSystem>(); }

    int Order() const override { return 500; }
    void BeforeFrame(World& world) override;
    void AfterFrame(World& world) override;
    void OnAppPause(World& world, bool paused) override;

    AudioBackend& Backend() { return *backend_; }
    // The backend when it is the silent one (its records), else nullptr.
    SilentAudioBackend* Silent();

    // Global volume (0..1) and mute, over every source.
    float Volume() const { return volume_; }
    void SetVolume(float volume);
    bool Muted() const { return muted_; }
    void SetMuted(bool muted);

    // The listener the world hears through: the most recently enabled AudioListener, or nullptr.
    AudioListener* ActiveListener() const;
    const std::vector<AudioSource*>& Sources() const { return sources_; }

    // Raised for every voice started, by any backend (traces of what was heard).
    Event<const AudioPlayRecord&> Played;

    // ---- used by AudioSource and AudioListener ----
    AudioVoice StartVoice(const AudioVoiceDesc& desc);
    void AddSource(AudioSource& source);
    void RemoveSource(AudioSource& source);
    void AddListener(AudioListener& listener);
    void RemoveListener(AudioListener& listener);

private:
    void ApplyMasterVolume();

    std::unique_ptr<AudioBackend> backend_;
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
    float volume_ = 1.0f;
    bool muted_ = false;
};

} // namespace engine
