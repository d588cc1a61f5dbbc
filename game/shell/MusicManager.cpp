/*
 * Starts, stops and fades the background music according to the saved setting. Init runs once,
 * from the first frame of the singleton's current instance. Pausing and resuming each replace the
 * running fade, and the source's volume carries the state between them.
 */
#include "game/shell/MusicManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "game/shell/DataManager.h"
#include "game/shell/PersistentKeys.h"

#include <algorithm>

void MusicManager::DeclareFields(engine::FieldSet<MusicManager>& f) {
    f.Add("backgroundMusic", &MusicManager::_backgroundMusic);
    f.AddMethod("PlayMusic", &MusicManager::PlayMusic);
    f.AddMethod("PauseMusic", &MusicManager::PauseMusic);
    f.AddMethod("ResumeMusic", &MusicManager::ResumeMusic);
}

void MusicManager::OnFirstFrame() {
    if (Instance() == this) Init();
}

void MusicManager::Init() {
    if (isInit_) return;
    isInit_ = true;
    PlayMusic();
}

void MusicManager::PlayMusic() {
    engine::AudioSource* music = _backgroundMusic.Get();
    if (!music) return;
    if (DataManager::GetInt(PersistentKeys::Music.name, PersistentKeys::Music.defaultValue) == 1) {
        // A paused source is left alone, so turning music on does not undo a fade-out; ResumeMusic
        // does that.
        if (!music->IsPlaying() && !music->IsPaused()) music->Play();
    } else {
        // Stopped first, or a running fade would go on changing the volume.
        fade_.Stop();
        music->Stop();
    }
}

void MusicManager::SetVolume(float volume) {
    if (auto* music = _backgroundMusic.Get()) music->SetVolume(volume);
}

void MusicManager::PauseMusic() {
    engine::AudioSource* music = _backgroundMusic.Get();
    if (!music || !music->IsPlaying()) return;
    fade_.Stop();
    fade_ = StartRoutine(Fade(0.0f));
}

void MusicManager::ResumeMusic() {
    engine::AudioSource* music = _backgroundMusic.Get();
    // The exact comparison works because Fade ends by setting the target itself, 0.0. During a
    // fade-out this returns early.
    if (!music || music->Volume() != 0.0f) return;
    fade_.Stop();
    music->UnPause();
    fade_ = StartRoutine(Fade(1.0f));
}

engine::Task MusicManager::Fade(float target) {
    const bool out = target <= 0.0f;
    for (;;) {
        // Looked up again each frame, since the source may vanish between frames.
        engine::AudioSource* music = _backgroundMusic.Get();
        if (!music) co_return;
        const float v = music->Volume();
        // With a frame time of 0.02, fading out goes from 1 to 0.98. The cap at 1 stops a long
        // frame from overshooting.
        const float next = v + (target - v) * std::min(1.0f, GetWorld().GetTime().deltaTime);
        if (out ? next <= 0.1f : next >= 0.99f) {
            music->SetVolume(target);
            if (out) music->Pause();
            co_return;
        }
        music->SetVolume(next);
        co_await engine::NextFrame();
    }
}
