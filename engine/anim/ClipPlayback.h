// ClipPlayback: the running time of one clip, stepped by frames.
//
// Shared by the clip player (Animation) and the animator's states. Playback time is
// unwrapped: a looping clip keeps counting up (normalized time passes 1, 2, ...), a
// clamped one counts past its length while it holds the last frame. Stepping reports the
// events the step crossed, each exactly once; setting the time fires nothing.
#pragma once

#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine {

class ClipPlayback {
public:
    ClipPlayback() = default;
    ClipPlayback(ClipPtr clip, WrapMode wrapMode) : clip_(std::move(clip)), wrapMode_(wrapMode) {}

    const ClipPtr& Clip() const { return clip_; }
    WrapMode GetWrapMode() const { return wrapMode_; }
    void SetWrapMode(WrapMode mode) { wrapMode_ = mode; }
    float Length() const { return clip_ ? clip_->length : 0.0f; }

    double Time() const { return time_; }
    void SetTime(double time) {
        time_ = time;
        endReached_ = false;
    }
    // Time ÷ length (0 for a clip of no length).
    double NormalizedTime() const;
    void SetNormalizedTime(double normalized);
    float Speed() const { return speed_; }
    void SetSpeed(float speed) { speed_ = speed; }

    // Advances by dt × speed and appends the crossed events. Returns true when clamped
    // playback is at or past its end (its start, when playing backwards) after the step.
    bool Step(float dt, std::vector<const AnimationEvent*>* events);
    // Clip time to sample at.
    float SampleTime() const { return clip_ ? clip_->SampleTime(time_, wrapMode_) : 0.0f; }

private:
    ClipPtr clip_;
    WrapMode wrapMode_ = WrapMode::Once;
    double time_ = 0.0;
    float speed_ = 1.0f;
    bool endReached_ = false; // clamped playback has fired the events at its end
};

} // namespace engine
