/*
 * Plays a reload sound for each named animation event: the constructor ties the four names to the
 * Play methods, which start the audio source wired to the matching field.
 */
#include "game/gun/AnimationEventSounds.h"

#include "engine/data/Fields.h"

void AnimationEventSounds::DeclareFields(engine::FieldSet<AnimationEventSounds>& f) {
    f.Add("magOut", &AnimationEventSounds::magOut);
    f.Add("magIn", &AnimationEventSounds::magIn);
    f.Add("sliderBack", &AnimationEventSounds::sliderBack);
    f.Add("sliderRelease", &AnimationEventSounds::sliderRelease);
}

// The handlers belong to this component's own table, so they never outlive it.
AnimationEventSounds::AnimationEventSounds() {
    // These names must equal the event names in the clip, so renaming one means changing both.
    RegisterAnimationEvent("PlayMagIn", [this] { PlayMagIn(); });
    RegisterAnimationEvent("PlayMagOut", [this] { PlayMagOut(); });
    RegisterAnimationEvent("PlaySliderBack", [this] { PlaySliderBack(); });
    RegisterAnimationEvent("PlaySliderRel", [this] { PlaySliderRel(); });
}

void AnimationEventSounds::Play(const engine::Handle<engine::AudioSource>& source) {
    // The handle is resolved at each event, so a source replaced later is picked up.
    if (engine::AudioSource* s = source.Get()) s->Play();
}
