// AnimationClip: keyframed curves for an object and its descendants, plus animation events.
//
// A clip is designer data (data/clips/*.json, read by ClipLoader; the format is in
// docs/data-format.md, "Animation clips"). Each curve names a target by its path below
// the animated object ("" is the object itself, "Mag/Follower" a grandchild) and one
// property:
//   localPosition, localScale, localEulerAngles   three channels (x, y, z), or one with ".x"/".y"/".z"
//   localRotation                                 four channels, a quaternion (x, y, z, w)
//   a component's float property                  one channel, by component type and property
//                                                 name, resolved through AnimatedPropertyRegistry
// Playback time is mapped into the clip by its wrap mode, and events fire when playback
// crosses their time (CollectEvents).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Curve.h"

namespace engine {

enum class WrapMode {
    Once,         // stops at the end and rewinds to 0
    Loop,         // starts again from 0; playback time keeps counting up
    ClampForever, // holds the last frame and keeps playing until stopped
};

enum class ClipProperty {
    LocalPosition,
    LocalRotation,    // quaternion keys
    LocalEulerAngles, // Euler keys in degrees (Z, then X, then Y), interpolated as angles
    LocalScale,
    Float,            // component property through the registry
};

struct ClipCurve {
    std::string path;
    ClipProperty property = ClipProperty::LocalPosition;
    int axis = -1;              // vector properties: -1 all three channels, 0..2 a single axis
    std::string componentType;  // Float only
    std::string propertyName;   // Float only
    std::vector<Curve> channels; // 3 (vector), 4 (quaternion) or 1 (single axis, float)
};

struct AnimationEvent {
    float time = 0.0f;
    std::string function;        // handler name on the animated object's components
    std::string stringParameter; // optional arguments for handlers that want them
    float floatParameter = 0.0f;
    int intParameter = 0;

    static AnimationEvent At(float time, std::string function) {
        AnimationEvent e;
        e.time = time;
        e.function = std::move(function);
        return e;
    }
};

class AnimationClip {
public:
    std::string name;
    float length = 0.0f;
    WrapMode wrapMode = WrapMode::Once;
    std::vector<ClipCurve> curves;

    // Events sorted by time (equal times keep their file order).
    const std::vector<AnimationEvent>& Events() const { return events_; }
    void AddEvent(AnimationEvent event);

    // Clip time (0..length) for a playback time under a wrap mode.
    float SampleTime(double playbackTime, WrapMode mode) const;

    // Appends, in playback order, the events crossed by a step from `from` to `to`.
    // `loop` treats the clip as repeating (times are unwrapped playback times); otherwise
    // only clip times are considered. A forward step covers [from, to), a backward one
    // (to, from]; `closeEnd` also covers `to` itself, for the step on which clamped
    // playback reaches its end. Equal `from` and `to` cross nothing unless `closeEnd`.
    void CollectEvents(double from, double to, bool loop, bool closeEnd,
                       std::vector<const AnimationEvent*>& out) const;

private:
    std::vector<AnimationEvent> events_;
};

using ClipPtr = std::shared_ptr<const AnimationClip>;

const char* WrapModeName(WrapMode mode);

} // namespace engine
