/*
 * Turns a stream of frame times into a render scale. AddFrame fills a window, compares its median
 * with the budget and moves at most one level through Change, which derives the scale from the
 * level. Windows do not overlap.
 */
#include "engine/render/DynamicResolution.h"

#include <algorithm>

namespace engine {

namespace {
float ScaleAt(int level) {
    float scale = DynamicResolution::kMaxScale;
    for (int i = 0; i < level; ++i) scale *= DynamicResolution::kStep;
    return std::max(scale, DynamicResolution::kMinScale);
}
} // namespace

// Finds the first level at the floor: 0.9 to the 6th is about 0.53, to the 7th about 0.48 and held
// at 0.5, so maxLevel_ becomes 7.
DynamicResolution::DynamicResolution(double budgetSeconds) : budget_(budgetSeconds) {
    while (ScaleAt(maxLevel_) > kMinScale) ++maxLevel_;
}

float DynamicResolution::AddFrame(double seconds) {
    ++sinceChange_;
    times_[static_cast<std::size_t>(count_++)] = seconds;
    if (count_ < kWindow) return scale_;
    count_ = 0;
    std::array<double, kWindow> sorted = times_;
    auto middle = sorted.begin() + kWindow / 2;
    std::nth_element(sorted.begin(), middle, sorted.end());
    const double median = *middle;
    // Read before it is cleared, so only the first window after a raise can count against it.
    const bool failedRaise = justRaised_;
    justRaised_ = false;
    if (median > budget_ * kDropAbove) {
        fastWindows_ = 0;
        // A step up that was too slow at once: wait longer before the next one.
        if (failedRaise) raiseWindows_ = std::min(raiseWindows_ * 2, kMaxRaiseWindows);
        if (level_ < maxLevel_) Change(level_ + 1, false);
        return scale_;
    }
    if (median < budget_ * kRaiseBelow) {
        if (++fastWindows_ >= raiseWindows_ && level_ > 0) {
            fastWindows_ = 0;
            Change(level_ - 1, true);
        }
        return scale_;
    }
    fastWindows_ = 0;
    return scale_;
}

void DynamicResolution::Change(int level, bool up) {
    level_ = level;
    scale_ = ScaleAt(level);
    justRaised_ = up;
    sinceChange_ = 0;
}

void DynamicResolution::Reset() { *this = DynamicResolution(budget_); }

} // namespace engine
