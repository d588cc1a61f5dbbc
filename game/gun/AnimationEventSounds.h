// AnimationEventSounds: the sounds of the hand rig's reload clip. It sits on the animator's
// object, and the clip's events "PlayMagOut", "PlayMagIn", "PlaySliderBack" and
// "PlaySliderRel" each start the matching audio source at their key frames. A missing source
// plays nothing.
//
// Designer fields: "magOut", "magIn", "sliderBack", "sliderRelease" (AudioSources).
#pragma once

#include "engine/anim/AnimationEventReceiver.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/data/FieldsFwd.h"

class AnimationEventSounds : public engine::Component, public engine::AnimationEventReceiver {
public:
    static void DeclareFields(engine::FieldSet<AnimationEventSounds>& f);

    AnimationEventSounds();

    void PlayMagIn() { Play(magIn); }
    void PlayMagOut() { Play(magOut); }
    void PlaySliderBack() { Play(sliderBack); }
    void PlaySliderRel() { Play(sliderRelease); }

private:
    static void Play(const engine::Handle<engine::AudioSource>& source);

    engine::Handle<engine::AudioSource> magOut, magIn, sliderBack, sliderRelease;
};
