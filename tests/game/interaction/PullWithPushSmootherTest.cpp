#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "game/interaction/PullWithPushSmoother.h"

namespace {

TEST(PullWithPushSmootherTest, PullAndPushRampsFollowTheTable) {
    PullWithPushSmoother smoother({0.1f, 0.9f}, {0.8f, 0.2f}, {0.0f, 1.0f});
    std::vector<std::optional<bool>> changes;
    smoother.OnPullingOrPushingStateChanged.Add(
        [&](PullWithPushSmoother* s) { changes.push_back(s->pulling()); });
    const struct {
        float input;
        std::optional<bool> pulling;
        float result;
    } table[] = {
        {0.05f, std::nullopt, 0.0f}, // below the pull start: nothing
        {0.1f, true, 0.0f},          // the pull starts
        {0.5f, true, 0.5f},
        {0.9f, true, 1.0f},
        {0.85f, true, 1.0f},  // above 0.8 a return is not yet a push
        {0.7f, false, 1.0f},  // the push starts at 0.7 with the result at 1
        {0.45f, false, 0.5f},
        {0.2f, false, 0.0f},
        {0.6f, true, 0.0f},   // pulling again from 0
        {0.75f, true, 0.5f},  // half way from 0.6 to the pull end 0.9
    };
    for (const auto& row : table) {
        smoother.Update(row.input);
        EXPECT_EQ(smoother.pulling(), row.pulling) << row.input;
        EXPECT_NEAR(smoother.resultNormalized(), row.result, 1e-5f) << row.input;
        EXPECT_FLOAT_EQ(smoother.normalized(), row.input);
    }
    EXPECT_EQ(changes, (std::vector<std::optional<bool>>{true, false, true}));
}

TEST(PullWithPushSmootherTest, ReversalSmallerThanTheLowBoundChangesNothing) {
    PullWithPushSmoother smoother({0.1f, 0.9f}, {0.8f, 0.2f});
    smoother.Update(0.1f);
    smoother.Update(0.5f);
    smoother.Update(0.4995f); // back by 0.0005 < 0.001
    EXPECT_EQ(smoother.pulling(), true);
    EXPECT_NEAR(smoother.resultNormalized(), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(smoother.lastNormalized(), 0.5f);

    smoother.SetChangeDetectLowBound(0.0001f);
    smoother.Update(0.4995f);
    EXPECT_EQ(smoother.pulling(), false);
    EXPECT_FLOAT_EQ(smoother.pushOrPullStartNormalized(), 0.4995f);
    EXPECT_NEAR(smoother.reslutStartNormalized(), 0.5f, 1e-6f);
}

TEST(PullWithPushSmootherTest, ResultRangeAndAZeroSpanRamp) {
    PullWithPushSmoother smoother({0.5f, 0.5f}, {0.8f, 0.2f}, {0.25f, 0.75f});
    smoother.SetResultNormalized(0.6f);
    smoother.Update(0.5f);
    smoother.Update(0.6f); // the pull's ramp has no length: t = 0, the result stays
    EXPECT_NEAR(smoother.resultNormalized(), 0.6f, 1e-6f);
    smoother.Update(0.3f);
    smoother.Update(0.2f); // push ramp from 0.3 to 0.2 ends at the result minimum
    EXPECT_NEAR(smoother.resultNormalized(), 0.25f, 1e-6f);
    EXPECT_EQ(smoother.pulling(), false);
}

} // namespace
