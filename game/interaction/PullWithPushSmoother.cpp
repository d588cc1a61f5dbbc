/*
 * Runs a two-direction ramp: each update may start a pull or push, then interpolates the result
 * from where that ramp began towards the maximum or minimum.
 */
#include "game/interaction/PullWithPushSmoother.h"

#include <algorithm>
#include <cmath>

PullWithPushSmoother::PullWithPushSmoother(glm::vec2 pullStartAndEndNormalized, glm::vec2 pushStartAndEndNormalized,
                                           glm::vec2 resultMinAndMaxNormalized)
    : pull_(pullStartAndEndNormalized), push_(pushStartAndEndNormalized), result_(resultMinAndMaxNormalized) {}

void PullWithPushSmoother::SetPulling(std::optional<bool> pulling) {
    if (pulling == pulling_) return;
    pulling_ = pulling;
    OnPullingOrPushingStateChanged.Raise(this);
}

// The event fires inside SetPulling, so its listeners still see the previous ramp's start values.
// Starting from the current result is what prevents a jump on reversal.
void PullWithPushSmoother::BeginRamp(bool pulling, float n) {
    SetPulling(pulling);
    lastNormalized_ = n;
    pushOrPullStartNormalized_ = n;
    reslutStartNormalized_ = resultNormalized_;
}

void PullWithPushSmoother::Update(float n) {
    normalized_ = n;
    if (!pulling_) {
        lastNormalized_ = n;
        if (n < pull_.x) return;
        BeginRamp(true, n);
    }
    const bool pulling = *pulling_;
    // lastNormalized_ stays put during small counter-movements, so a slow reversal adds up until
    // it passes the bound.
    if (pulling && (lastNormalized_ - n) > changeDetectLowBound_ && n <= push_.x)
        BeginRamp(false, n);
    else if (!pulling && (n - lastNormalized_) > changeDetectLowBound_ && n <= push_.x)
        BeginRamp(true, n);

    float span = 0.0f, target = 0.0f;
    // After BeginRamp `n` equals lastNormalized_, so the update that starts a ramp leaves the
    // result unchanged.
    if (*pulling_ && n > lastNormalized_) {
        span = pull_.y - pushOrPullStartNormalized_;
        target = result_.y;
    } else if (!*pulling_ && n < lastNormalized_) {
        span = pushOrPullStartNormalized_ - push_.y;
        target = result_.x;
    } else {
        return;
    }
    // A zero or negative span holds the result at the ramp's start. With a pull from 0.2 to 0.8
    // and a result starting at 0, n = 0.5 gives t = 0.3 / 0.6 = 0.5; with a maximum of 1 the
    // result is 0.5.
    const float t = span < 0.00000000001f ? 0.0f : std::clamp(std::fabs((n - pushOrPullStartNormalized_) / span), 0.0f, 1.0f);
    resultNormalized_ = reslutStartNormalized_ + (target - reslutStartNormalized_) * t;
    lastNormalized_ = n;
}
