// PullWithPushSmoother: turns a value the player pushes back and forth (the bolt's travel)
// into a smoothed result that ramps to its maximum while pulling and to its minimum while
// pushing, and never jumps when the direction reverses.
//
// A pull carries the result from wherever it was to the maximum as the input travels to the
// pull end; a push carries it to the minimum as the input returns to the push end. Movement
// against the current direction changes nothing until it exceeds `changeDetectLowBound`, and
// a reversal is only recognised at or below the push range's start.
#pragma once

#include <optional>

#include <glm/vec2.hpp>

#include "engine/core/Event.h"

class PullWithPushSmoother {
public:
    // x: input where a first pull is recognised / a reversal may happen; y: input where the
    // pull's / push's ramp reaches its end. The result runs between resultMinAndMax.x and .y.
    PullWithPushSmoother(glm::vec2 pullStartAndEndNormalized, glm::vec2 pushStartAndEndNormalized,
                         glm::vec2 resultMinAndMaxNormalized = glm::vec2(0.0f, 1.0f));
    PullWithPushSmoother(const PullWithPushSmoother&) = delete;
    PullWithPushSmoother& operator=(const PullWithPushSmoother&) = delete;

    void Update(float normalized);

    glm::vec2 pullStartAndEndNormalized() const { return pull_; }
    glm::vec2 pushStartAndEndNormalized() const { return push_; }
    glm::vec2 resultMinAndMaxNormalized() const { return result_; }
    float changeDetectLowBound() const { return changeDetectLowBound_; }
    void SetChangeDetectLowBound(float bound) { changeDetectLowBound_ = bound; }
    // Unset until the first pull; true while pulling, false while pushing.
    std::optional<bool> pulling() const { return pulling_; }
    // Storing a different value (unset included) raises OnPullingOrPushingStateChanged.
    void SetPulling(std::optional<bool> pulling);
    float resultNormalized() const { return resultNormalized_; }
    void SetResultNormalized(float value) { resultNormalized_ = value; }
    float normalized() const { return normalized_; }
    void SetNormalized(float value) { normalized_ = value; }
    float lastNormalized() const { return lastNormalized_; }
    float pushOrPullStartNormalized() const { return pushOrPullStartNormalized_; }
    float reslutStartNormalized() const { return reslutStartNormalized_; }

    engine::Event<PullWithPushSmoother*> OnPullingOrPushingStateChanged;

private:
    void BeginRamp(bool pulling, float n);

    glm::vec2 pull_, push_, result_;
    float changeDetectLowBound_ = 0.001f;
    std::optional<bool> pulling_;
    float resultNormalized_ = 0.0f;
    float normalized_ = 0.0f;
    float lastNormalized_ = 0.0f;
    float pushOrPullStartNormalized_ = 0.0f;
    float reslutStartNormalized_ = 0.0f;
};
