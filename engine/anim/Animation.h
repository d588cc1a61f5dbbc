// Animation: the clip player of one object. It holds clips under names, plays them on the
// object and its descendants, and fires their events on the object's components
// (AnimationEventReceiver).
//
// Play(name) starts a clip and stops the others; a clip that is already playing goes on
// from where it is. Stop rewinds. A clip's time can be read and written at any moment, and
// Play after SetTime starts from that time. A clip that plays once and reaches its end
// shows its last frame, stops and rewinds, so its time reads 0 afterwards. Clips run on
// scaled game time and are stepped by the AnimationSystem after the late-frame calls.
//
// Designer fields: "_clip" (the default clip, by name), "_clips" (more clips, by name),
// "_playAutomatically" (play the default clip whenever the player is enabled; true).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/ClipPlayback.h"
#include "engine/anim/PoseBlender.h"
#include "engine/core/Component.h"

namespace engine {

template <typename T>
class FieldSet;

class AnimationState {
public:
    const std::string& Name() const { return name_; }
    const ClipPtr& Clip() const { return playback_.Clip(); }
    float Length() const { return playback_.Length(); }

    // Playback time in seconds (a looping clip keeps counting past its length).
    float Time() const { return static_cast<float>(playback_.Time()); }
    void SetTime(float time) { playback_.SetTime(time); }
    float NormalizedTime() const { return static_cast<float>(playback_.NormalizedTime()); }
    void SetNormalizedTime(float normalized) { playback_.SetNormalizedTime(normalized); }
    float Speed() const { return playback_.Speed(); }
    void SetSpeed(float speed) { playback_.SetSpeed(speed); }
    WrapMode GetWrapMode() const { return playback_.GetWrapMode(); }
    void SetWrapMode(WrapMode mode) { playback_.SetWrapMode(mode); }
    // Share of the blend while cross-fading (1 when playing alone).
    float Weight() const { return weight_; }
    void SetWeight(float weight) { weight_ = weight; }
    bool Enabled() const { return enabled_; }

private:
    friend class Animation;
    std::string name_;
    ClipPlayback playback_;
    bool enabled_ = false;
    float weight_ = 1.0f;
    float fadeTarget_ = 1.0f; // weight being faded towards
    float fadeSpeed_ = 0.0f;  // weight per second; 0 when not fading
};

class Animation : public Component, public AnimationDriver {
public:
    static void DeclareFields(FieldSet<Animation>& f);

    // Adds a clip under a name, replacing a clip of that name.
    void AddClip(ClipPtr clip, const std::string& name);
    void AddClip(const ClipPtr& clip) {
        if (clip) AddClip(clip, clip->name);
    }
    // Removes the clip of that name (stopping it).
    void RemoveClip(std::string_view name);
    // Removes every state that plays this clip.
    void RemoveClip(const ClipPtr& clip);
    int GetClipCount() const { return static_cast<int>(states_.size()); }

    // The state of a clip by name; nullptr when there is none.
    AnimationState* GetState(std::string_view name);
    const AnimationState* GetState(std::string_view name) const;
    AnimationState* operator[](std::string_view name) { return GetState(name); }

    const ClipPtr& Clip() const { return _clip; }
    void SetClip(ClipPtr clip) { _clip = std::move(clip); }
    bool PlayAutomatically() const { return _playAutomatically; }
    void SetPlayAutomatically(bool play) { _playAutomatically = play; }

    // Plays the default clip; false (with a warning) when there is none.
    bool Play();
    // Plays a clip by name and stops the others; false (with a warning) for an unknown name.
    bool Play(std::string_view name);
    // Fades the named clip in and the others out over `fadeLength` seconds.
    bool CrossFade(std::string_view name, float fadeLength = 0.3f);
    // Stops every clip and rewinds it.
    void Stop();
    void Stop(std::string_view name);
    void Rewind(std::string_view name);

    bool IsPlaying() const;
    bool IsPlaying(std::string_view name) const;

    // Applies the pose of the playing clips at their present times, without advancing them.
    void Sample();
    // Steps by dt seconds now (the AnimationSystem calls this with the frame's scaled time).
    void Advance(float dt);
    void AdvanceFrame(const engine::Time& time) override { Advance(time.deltaTime); }

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    AnimationState* Find(std::string_view name) const;
    void StopState(AnimationState& state);
    void ApplyPose(float dt, std::vector<const AnimationEvent*>* events, std::vector<AnimationState*>* finished);

    ClipPtr _clip;
    std::vector<ClipPtr> _clips;
    bool _playAutomatically = true;

    std::vector<std::unique_ptr<AnimationState>> states_;
    PoseBlender blender_;
    std::vector<AnimatorSample> samples_;
    std::vector<AnimationState*> finishedScratch_; // Advance's, kept for its outermost call
    int advancing_ = 0;
    std::vector<std::string> warnedEvents_;
};

} // namespace engine
