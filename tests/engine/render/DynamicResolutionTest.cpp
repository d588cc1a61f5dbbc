#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/render/DynamicResolution.h"

using engine::DynamicResolution;

namespace {

constexpr double kBudget = 1.0 / 60.0;
constexpr double kMs = 0.001;

// A renderer: the frame time it takes at a scale.
using Model = std::function<double(float scale)>;

// Feeds `frames` frames from `model` back into the controller (each frame drawn at the scale
// the one before chose); returns the scale every frame was drawn at.
std::vector<float> Feed(DynamicResolution& dr, const Model& model, int frames) {
    std::vector<float> scales;
    scales.reserve(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const float s = dr.Scale();
        scales.push_back(s);
        dr.AddFrame(model(s));
    }
    return scales;
}

int Changes(const std::vector<float>& scales, std::size_t from = 0) {
    int n = 0;
    for (std::size_t i = from + 1; i < scales.size(); ++i) n += scales[i] != scales[i - 1];
    return n;
}

TEST(DynamicResolution, SettlesWhereTheRendererFitsAndStaysThere) {
    struct Case {
        const char* what;
        Model model;
        float lo, hi; // where the scale must settle
    } cases[] = {
        {"steady slow frames whatever the scale: down to the floor", [](float) { return 40 * kMs; }, 0.5f, 0.5f},
        {"far too slow even at half scale", [](float s) { return 200 * kMs * s * s; }, 0.5f, 0.5f},
        // Pixel-bound: 40 ms at full scale fits the budget at about 0.65 (0.656: 17.2 ms).
        {"pixel-bound slow renderer", [](float s) { return 40 * kMs * s * s; }, 0.6f, 0.7f},
        {"fast frames stay at full scale", [](float) { return 5 * kMs; }, 1.0f, 1.0f},
        {"display-paced frames of exactly the budget", [](float) { return kBudget; }, 1.0f, 1.0f},
        {"frames in the band between the thresholds", [](float) { return 14 * kMs; }, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        DynamicResolution dr(kBudget);
        const std::vector<float> scales = Feed(dr, c.model, 3000);
        EXPECT_GE(dr.Scale(), c.lo) << c.what;
        EXPECT_LE(dr.Scale(), c.hi) << c.what;
        for (std::size_t i = 1; i < scales.size(); ++i) ASSERT_LE(scales[i], scales[i - 1]) << c.what << ": went up at frame " << i;
        EXPECT_EQ(Changes(scales, 1000), 0) << c.what << ": still moving after it settled";
        EXPECT_GE(dr.Scale(), DynamicResolution::kMinScale);
    }
}

TEST(DynamicResolution, StepsDownOneWindowAtATime) {
    DynamicResolution dr(kBudget);
    const std::vector<float> scales = Feed(dr, [](float) { return 40 * kMs; }, 400);
    const int window = DynamicResolution::kWindow;
    EXPECT_FLOAT_EQ(scales[window - 1], 1.0f) << "no decision before a window of frames";
    EXPECT_NEAR(scales[window], 0.9f, 1e-5f);
    EXPECT_NEAR(scales[2 * window], 0.81f, 1e-5f);
    EXPECT_FLOAT_EQ(scales.back(), 0.5f);
}

TEST(DynamicResolution, FastFramesClimbBackToFullScale) {
    DynamicResolution dr(kBudget);
    Feed(dr, [](float) { return 40 * kMs; }, 600);
    ASSERT_FLOAT_EQ(dr.Scale(), 0.5f);
    const std::vector<float> scales = Feed(dr, [](float) { return 5 * kMs; }, 1200);
    EXPECT_FLOAT_EQ(dr.Scale(), 1.0f);
    for (std::size_t i = 1; i < scales.size(); ++i) ASSERT_GE(scales[i], scales[i - 1]) << "frame " << i;
    // Up is slower than down: more than one window of fast frames before the first step.
    const auto firstUp = std::find_if(scales.begin(), scales.end(), [](float s) { return s > 0.5f; }) - scales.begin();
    EXPECT_GE(firstUp, DynamicResolution::kWindow * DynamicResolution::kRaiseWindows);
}

TEST(DynamicResolution, StallsDoNotDropTheScale) {
    struct Case {
        const char* what;
        int every;      // a stall every this many frames
        double stall;   // seconds
    } cases[] = {
        {"one stall", 100000, 0.2},
        {"a loading hitch each second", 60, 0.1},
        {"a few stalls in every window", 7, 0.05},
    };
    for (const Case& c : cases) {
        DynamicResolution dr(kBudget);
        int frame = 0;
        const std::vector<float> scales = Feed(dr, [&](float) { return ++frame % c.every == 5 ? c.stall : 8 * kMs; }, 3000);
        EXPECT_EQ(Changes(scales), 0) << c.what;
        EXPECT_FLOAT_EQ(dr.Scale(), 1.0f) << c.what;
    }
}

TEST(DynamicResolution, DoesNotSwingBetweenTwoSteps) {
    // Too slow at 0.9, fast enough to want to climb at 0.81: a naive controller goes up and
    // down every couple of windows. This one tries the step up ever more rarely.
    DynamicResolution dr(kBudget);
    const std::vector<float> scales = Feed(dr, [](float s) { return s > 0.85f ? 20 * kMs : 10 * kMs; }, 30000);
    std::vector<std::size_t> tries; // frames where it stepped back up to 0.9
    for (std::size_t i = 1; i < scales.size(); ++i)
        if (scales[i] > scales[i - 1]) tries.push_back(i);
    ASSERT_GE(tries.size(), 2u) << "it should try again now and then (the renderer may have got faster)";
    for (std::size_t i = 2; i < tries.size(); ++i)
        EXPECT_GE(tries[i] - tries[i - 1], tries[i - 1] - tries[i - 2]) << "the tries come no closer together";
    std::size_t low = 0;
    for (std::size_t i = scales.size() / 2; i < scales.size(); ++i) low += scales[i] < 0.85f;
    EXPECT_GT(static_cast<double>(low) / static_cast<double>(scales.size() - scales.size() / 2), 0.95);
    EXPECT_GT(*std::min_element(scales.begin(), scales.end()), 0.8f) << "never below the step that fits";
}

} // namespace
