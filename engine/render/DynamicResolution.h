// DynamicResolution: picks the scale the 3D scene is drawn at from the frames' wall times, so
// that a renderer too slow for the frame budget draws fewer pixels instead of dropping frames.
//
// It looks at the median of the last kWindow frames since its last change (one stall does not
// move it). Over the budget (with a small margin, so that a display-paced frame of exactly the
// budget is not "slow") it steps the scale down by kStep, not below kMinScale; well under the
// budget (kRaiseBelow of it) for kRaiseWindows windows in a row it steps back up, through the
// same scales it went down by. A step up
// that is slow straight away doubles the windows the next step up waits for, so a frame time
// sitting between two steps settles on the lower one instead of swinging between them.
// Pure: no clock, no GL; the host feeds it the frames' times.
#pragma once

#include <array>

namespace engine {

class DynamicResolution {
public:
    static constexpr float kMinScale = 0.5f;
    static constexpr float kMaxScale = 1.0f;
    static constexpr float kStep = 0.9f;      // each change multiplies (down) or divides (up) by this
    static constexpr int kWindow = 30;         // frames a decision looks at
    static constexpr double kDropAbove = 1.05;  // of the budget
    static constexpr double kRaiseBelow = 0.75; // of the budget
    static constexpr int kRaiseWindows = 2;     // windows under kRaiseBelow before a step up
    static constexpr int kMaxRaiseWindows = 64;

    explicit DynamicResolution(double budgetSeconds = 1.0 / 60.0);

    // One frame's wall time in seconds; returns the scale for the next frame.
    float AddFrame(double seconds);
    float Scale() const { return scale_; }
    // Frames fed since the scale last changed.
    long long FramesSinceChange() const { return sinceChange_; }
    // Back to full scale with no history (a new run).
    void Reset();

private:
    void Change(int level, bool up);

    double budget_;
    int level_ = 0;    // the scale is kStep to this power, kMinScale at the deepest level
    int maxLevel_ = 0;
    std::array<double, kWindow> times_{};
    int count_ = 0;
    float scale_ = kMaxScale;
    int fastWindows_ = 0;             // windows in a row under kRaiseBelow
    int raiseWindows_ = kRaiseWindows; // how many of them a step up needs now
    bool justRaised_ = false;          // the last change was up and no window has been seen since
    long long sinceChange_ = 0;
};

} // namespace engine
