// MusicManager: the background music of the whole run, on a looping audio source kept across
// scene loads. It plays while the "music" setting is 1. PauseMusic fades it out and pauses;
// ResumeMusic (only once fully faded) unpauses and fades it back in. One fade runs at a time:
// a new one stops the old, and the fade-in ends at full volume.
//
// Designer fields: "backgroundMusic" (AudioSource).
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/data/Fields.h"
#include "game/foundation/Singleton.h"

namespace engine {
class AudioSource;
}

class MusicManager : public Singleton<MusicManager> {
public:
    static void DeclareFields(engine::FieldSet<MusicManager>& f);

    void Init();
    void PlayMusic();
    void SetVolume(float volume);
    void PauseMusic();
    void ResumeMusic();
    bool isInit() const { return isInit_; }
    engine::AudioSource* backgroundMusic() const { return _backgroundMusic.Get(); }

protected:
    void OnFirstFrame() override;

private:
    // Eases the volume towards `target` (0 or 1) by the frame time each frame. Fading out pauses
    // the music once the volume is at most 0.1; fading in settles on 1 once within 0.01.
    engine::Task Fade(float target);

    engine::Handle<engine::AudioSource> _backgroundMusic;
    bool isInit_ = false;
    engine::Routine fade_;
};
