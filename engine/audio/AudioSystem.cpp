/*
 * Connects a world's audio sources and listeners to one playback backend. Sources and listeners
 * are held as raw pointers that they add and remove themselves, while the backend is owned here.
 * New voices pass through StartVoice so that Played is raised, and volume and mute are folded into
 * a single master gain. Within a frame the backend advances before sources are pruned, and the
 * listener pose is sent before spatial voices are placed.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/SceneObject.h"

namespace engine {

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
    if (!backend_) backend_ = std::make_unique<SilentAudioBackend>();
    sources_.reserve(64);
}

AudioSystem::~AudioSystem() {
    // Sources outliving the system (a world torn down in an unusual order) must not call back.
    for (AudioSource* s : sources_) s->system_ = nullptr;
}

AudioSystem& AudioSystem::Of(World& world) {
    if (AudioSystem* existing = Find(world)) return *existing;
    return world.AddSystem<AudioSystem>();
}

SilentAudioBackend* AudioSystem::Silent() { return dynamic_cast<SilentAudioBackend*>(backend_.get()); }

void AudioSystem::SetVolume(float volume) {
    // The finite check comes first because clamp would let NaN through: 1.5 becomes 1, NaN or
    // infinity becomes 0.
    volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    ApplyMasterVolume();
}

void AudioSystem::SetMuted(bool muted) {
    muted_ = muted;
    ApplyMasterVolume();
}

void AudioSystem::ApplyMasterVolume() { backend_->SetMasterVolume(muted_ ? 0.0f : volume_); }

AudioListener* AudioSystem::ActiveListener() const { return listeners_.empty() ? nullptr : listeners_.back(); }

AudioVoice AudioSystem::StartVoice(const AudioVoiceDesc& desc) {
    const AudioVoice voice = backend_->Start(desc);
    // A zero voice means the backend refused the clip, so nothing is announced.
    if (voice) Played.Raise(AudioPlayRecord::Of(desc));
    return voice;
}

void AudioSystem::AddSource(AudioSource& source) {
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void AudioSystem::RemoveSource(AudioSource& source) { std::erase(sources_, &source); }

void AudioSystem::AddListener(AudioListener& listener) {
    // Erasing first moves a listener that is added again to the back, where it becomes the active
    // one, and keeps the list free of duplicates.
    std::erase(listeners_, &listener);
    listeners_.push_back(&listener);
}

void AudioSystem::RemoveListener(AudioListener& listener) { std::erase(listeners_, &listener); }

void AudioSystem::BeforeFrame(World& world) {
    backend_->Update(world.GetTime().unscaledDeltaTime);
    for (AudioSource* s : sources_)
        if (!s->Prune() && s->destroyWhenDone_ && !s->Owner().IsBeingDestroyed()) world.Destroy(s->Owner());
}

void AudioSystem::AfterFrame(World&) {
    if (const AudioListener* listener = ActiveListener()) {
        const Transform& t = listener->GetTransform();
        backend_->SetListener(AudioListenerPose{t.Position(), t.Forward(), t.Up()});
    }
    for (AudioSource* s : sources_)
        if (s->_spatialBlend > 0.0f && (s->voice_ || !s->oneShots_.empty())) s->Place();
}

void AudioSystem::OnAppPause(World&, bool paused) { backend_->SetAllPaused(paused); }

} // namespace engine
