/*
 * Moves playback time on by one step and gathers the events between the old and new time; looping
 * clips pass the raw span on, others have it cut to the clip's bounds.
 */
#include "engine/anim/ClipPlayback.h"

#include <algorithm>

namespace engine {

double ClipPlayback::NormalizedTime() const {
    const float length = Length();
    return length > 0.0f ? time_ / length : 0.0;
}

void ClipPlayback::SetNormalizedTime(double normalized) { SetTime(normalized * Length()); }

bool ClipPlayback::Step(float dt, std::vector<const AnimationEvent*>* events) {
    const double from = time_;
    const double to = time_ + static_cast<double>(dt) * speed_;
    time_ = to;
    if (!clip_) return false;

    if (wrapMode_ == WrapMode::Loop && clip_->length > 0.0f) {
        if (events) clip_->CollectEvents(from, to, true, false, *events);
        return false;
    }

    const double length = clip_->length;
    if (to >= from) {
        const bool reach = to >= length;
        // Stops the end events from firing again when the last step landed exactly on the length;
        // beyond it, the test on from is enough.
        const bool alreadyFired = endReached_ && from >= length;
        // A step from 0.4 to 0.7 in a clip of length 0.5 collects 0.4 to 0.5, with reach true.
        if (events && from <= length && !alreadyFired)
            clip_->CollectEvents(from, std::min(to, length), false, reach, *events);
        if (reach) endReached_ = true;
        return reach;
    }
    const bool reach = to <= 0.0;
    const bool alreadyFired = endReached_ && from <= 0.0;
    if (events && from >= 0.0 && !alreadyFired)
        clip_->CollectEvents(std::min(from, length), std::max(to, 0.0), false, reach, *events);
    if (reach) endReached_ = true;
    return reach;
}

} // namespace engine
