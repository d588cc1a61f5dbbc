#include "game/shell/MusicManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "game/shell/DataManager.h"
#include "game/shell/PersistentKeys.h"

#include <cmath>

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
        if (!music->IsPlaying() && !music->IsPaused()) music->Play();
    } else {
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
    fade_ = StartRoutine(FadeOut());
}

void MusicManager::ResumeMusic() {
    engine::AudioSource* music = _backgroundMusic.Get();
    if (!music || music->Volume() != 0.0f) return;
    fade_.Stop();
    music->UnPause();
    fade_ = StartRoutine(FadeIn());
}

engine::Task MusicManager::FadeOut() {
    for (;;) {
        engine::AudioSource* music = _backgroundMusic.Get();
        if (!music) co_return;
        const float v = music->Volume();
        const float next = v + (0.0f - v) * std::min(1.0f, GetWorld().GetTime().deltaTime);
        if (next <= 0.1f) {
            music->SetVolume(0.0f);
            music->Pause();
            co_return;
        }
        music->SetVolume(next);
        co_await engine::NextFrame();
    }
}

engine::Task MusicManager::FadeIn() {
    for (;;) {
        engine::AudioSource* music = _backgroundMusic.Get();
        if (!music) co_return;
        const float v = music->Volume();
        const float next = v + (1.0f - v) * std::min(1.0f, GetWorld().GetTime().deltaTime);
        if (next >= 0.99f) {
            music->SetVolume(1.0f);
            co_return;
        }
        music->SetVolume(next);
        co_await engine::NextFrame();
    }
}
