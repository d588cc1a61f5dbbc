/*
 * Checks ComputeCanvasScale, which reduces canvas settings and a screen size to one factor. A
 * table drives the mode that compares the screen with a reference resolution, and a second test
 * covers the fixed factor. Input that gives no usable ratio is expected to yield 1.
 */
#include "engine/ui/CanvasScaling.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(CanvasScaling, ScaleWithScreenSize) {
    struct Case {
        const char* name;
        glm::vec2 screen;
        ScreenMatchMode mode;
        // 0 follows the width ratio and 1 the height ratio. For 800 x 1280 against 1280 x 720
        // these are 800 / 1280 = 0.625 and 1280 / 720 = 1.78.
        float match;
        float expected;
    } cases[] = {
        {"reference size", {1280, 720}, ScreenMatchMode::MatchWidthOrHeight, 0.5f, 1.0f},
        {"double size", {2560, 1440}, ScreenMatchMode::MatchWidthOrHeight, 0.0f, 2.0f},
        {"portrait, match width", {800, 1280}, ScreenMatchMode::MatchWidthOrHeight, 0.0f, 0.625f},
        {"portrait, match height", {800, 1280}, ScreenMatchMode::MatchWidthOrHeight, 1.0f, 1280.0f / 720.0f},
        // Half way between in log space: the geometric mean of the two.
        {"portrait, half way", {800, 1280}, ScreenMatchMode::MatchWidthOrHeight, 0.5f,
         std::sqrt(0.625f * (1280.0f / 720.0f))},
        {"match clamps above 1", {800, 1280}, ScreenMatchMode::MatchWidthOrHeight, 3.0f, 1280.0f / 720.0f},
        {"expand keeps the reference visible", {800, 1280}, ScreenMatchMode::Expand, 0.0f, 0.625f},
        {"shrink fills the screen", {800, 1280}, ScreenMatchMode::Shrink, 0.0f, 1280.0f / 720.0f},
        {"empty screen", {0, 0}, ScreenMatchMode::MatchWidthOrHeight, 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasScaleSettings s;
        s.scaleMode = ScaleMode::ScaleWithScreenSize;
        s.referenceResolution = {1280, 720};
        s.screenMatchMode = c.mode;
        s.matchWidthOrHeight = c.match;
        EXPECT_NEAR(ComputeCanvasScale(s, c.screen), c.expected, 1e-5f);
    }
}

TEST(CanvasScaling, ConstantPixelSizeIgnoresTheScreenAndRejectsBadFactors) {
    // The scale mode stays at its default here, so this test also relies on that default using
    // scaleFactor.
    CanvasScaleSettings s;
    s.scaleFactor = 1.5f;
    EXPECT_FLOAT_EQ(ComputeCanvasScale(s, {100, 100}), 1.5f);
    for (float bad : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        s.scaleFactor = bad;
        EXPECT_FLOAT_EQ(ComputeCanvasScale(s, {100, 100}), 1.0f) << bad;
    }
    CanvasScaleSettings r;
    r.scaleMode = ScaleMode::ScaleWithScreenSize;
    // A zero reference width would put a zero under the width ratio, so the expected answer is the
    // neutral 1.
    r.referenceResolution = {0, 720};
    EXPECT_FLOAT_EQ(ComputeCanvasScale(r, {1280, 720}), 1.0f);
}

} // namespace
} // namespace engine
