/*
 * Maps playback time into a clip and finds the events that a step of playback crosses. AddEvent
 * keeps the events sorted by time, and CollectEvents relies on that order to report them in the
 * direction of play. The pointers it hands out lead into the clip's own event list, so adding an
 * event while they are held can leave them dangling.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// A huge step over a tiny looping clip would otherwise fire its events thousands of times.
constexpr int kMaxLoopsPerStep = 64;
} // namespace

void AnimationClip::AddEvent(AnimationEvent event) {
    // upper_bound lands behind events of an equal time, so later additions follow earlier ones.
    auto at = std::upper_bound(events_.begin(), events_.end(), event.time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    events_.insert(at, std::move(event));
}

float AnimationClip::SampleTime(double playbackTime, WrapMode mode) const {
    if (length <= 0.0f) return 0.0f;
    if (mode == WrapMode::Loop) {
        // fmod keeps the sign of its input: at length 1, a time of -0.25 stays -0.25 and the next
        // line lifts it to 0.75.
        double t = std::fmod(playbackTime, static_cast<double>(length));
        if (t < 0.0) t += length;
        return static_cast<float>(t);
    }
    return static_cast<float>(std::clamp(playbackTime, 0.0, static_cast<double>(length)));
}

void AnimationClip::CollectEvents(double from, double to, bool loop, bool closeEnd,
                                  std::vector<const AnimationEvent*>& out) const {
    if (events_.empty()) return;
    const bool forward = to >= from;
    auto inRange = [&](double t) {
        if (forward) return t >= from && (t < to || (closeEnd && t == to));
        return t <= from && (t > to || (closeEnd && t == to));
    };

    if (!loop || length <= 0.0f) {
        if (forward) {
            for (const AnimationEvent& e : events_)
                if (inRange(e.time)) out.push_back(&e);
        } else {
            for (auto it = events_.rbegin(); it != events_.rend(); ++it)
                if (inRange(it->time)) out.push_back(&*it);
        }
        return;
    }

    // Looping: event e fires at every e + k * length inside the step. Events at exactly
    // `length` belong to the cycle before, so start one cycle early.
    const double len = length;
    // With length 1, an event at 0.25 and a step from 0.75 to 1.5, k runs from -1 to 1 and only k
    // = 1 gives a time in range, 1.25.
    long long first = static_cast<long long>(std::floor(std::min(from, to) / len)) - 1;
    long long last = static_cast<long long>(std::floor(std::max(from, to) / len));
    if (last - first > kMaxLoopsPerStep) {
        // Drops the cycles farthest from `to`, so the events nearest the end of the step survive.
        if (forward) first = last - kMaxLoopsPerStep;
        else last = first + kMaxLoopsPerStep;
    }
    if (forward) {
        for (long long k = first; k <= last; ++k)
            for (const AnimationEvent& e : events_)
                if (inRange(e.time + k * len)) out.push_back(&e);
    } else {
        for (long long k = last; k >= first; --k)
            for (auto it = events_.rbegin(); it != events_.rend(); ++it)
                if (inRange(it->time + k * len)) out.push_back(&*it);
    }
}

const char* WrapModeName(WrapMode mode) {
    switch (mode) {
    case WrapMode::Once: return "Once";
    case WrapMode::Loop: return "Loop";
    case WrapMode::ClampForever: return "ClampForever";
    }
    return "Once";
}

} // namespace engine
