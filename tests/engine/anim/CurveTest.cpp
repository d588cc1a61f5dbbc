/*
 * Checks the value a curve gives at a time, and how a clip turns playback time into a time within
 * its own length. Curves are built directly from keyframes, with no scene or component involved. A
 * segment runs straight between its keys unless one of them gives a tangent, which bends it into a
 * cubic.
 */
#include <gtest/gtest.h>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Curve.h"

namespace engine {
namespace {

struct CurveCase {
    const char* what;
    Curve curve;
    float time;
    float expected;
};

// The slopes are 2 and then -4, so time 0.25 gives 0.5 and time 1.5 gives 2 - 2 = 0.
Curve Linear3() { return Curve({Keyframe::Linear(0.0f, 0.0f), Keyframe::Linear(1.0f, 2.0f), Keyframe::Linear(2.0f, -2.0f)}); }
// Flat tangents at both ends: the segment is a smoothstep from 0 to 1.
Curve Ease() { return Curve({Keyframe::Smooth(0.0f, 0.0f, 0.0f, 0.0f), Keyframe::Smooth(1.0f, 1.0f, 0.0f, 0.0f)}); }

TEST(Curve, SamplingTable) {
    Keyframe steepOut = Keyframe::Linear(0.0f, 0.0f);
    steepOut.hasOutTangent = true;
    steepOut.outTangent = 4.0f; // the other end keeps the straight slope (1)
    const Curve oneSided({steepOut, Keyframe::Linear(1.0f, 1.0f)});

    // With flat tangents the value is 3u^2 - 2u^3: at u = 0.25 that is 0.1875 - 0.03125 = 0.15625,
    // and 0.75 mirrors it at 1 - 0.15625.
    const CurveCase cases[] = {
        {"linear on a key", Linear3(), 1.0f, 2.0f},
        {"linear inside the first segment", Linear3(), 0.25f, 0.5f},
        {"linear inside the second segment", Linear3(), 1.5f, 0.0f},
        {"before the first key holds the first value", Linear3(), -3.0f, 0.0f},
        {"after the last key holds the last value", Linear3(), 10.0f, -2.0f},
        {"flat tangents: midpoint", Ease(), 0.5f, 0.5f},
        {"flat tangents: quarter is eased in", Ease(), 0.25f, 0.15625f},
        {"flat tangents: three quarters", Ease(), 0.75f, 0.84375f},
        // h00*0 + h10*4 + h01*1 + h11*1 at u = 0.5: 0.125*4 + 0.5 - 0.125 = 0.875
        {"one tangent given, the other straight", oneSided, 0.5f, 0.875f},
        {"a single key is constant", Curve({Keyframe::Linear(0.3f, 7.0f)}), 5.0f, 7.0f},
        {"an empty curve reads 0", Curve(), 0.5f, 0.0f},
    };
    for (const CurveCase& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-5f) << c.what;
}

TEST(Curve, AddKeyKeepsTimeOrderAndReplacesEqualTimes) {
    Curve curve;
    curve.AddKey(Keyframe::Linear(1.0f, 10.0f));
    curve.AddKey(Keyframe::Linear(0.0f, 0.0f));
    curve.AddKey(Keyframe::Linear(1.0f, 20.0f));
    ASSERT_EQ(curve.Keys().size(), 2u);
    // Midway from 0 to the replacing key's 20. Had the first key's 10 stayed, this would read 5.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 10.0f);
}

TEST(AnimationClip, SampleTimeByWrapMode) {
    AnimationClip clip;
    clip.length = 2.0f;
    // With a length of 2, Loop wraps into the range from 0 up to but not including 2: 6.0 is three
    // whole rounds and gives 0, and -0.5 counts back from the end to 1.5. Once and ClampForever
    // hold the time between 0 and 2 instead.
    struct Case {
        WrapMode mode;
        double playback;
        float expected;
    } const cases[] = {
        {WrapMode::Loop, 2.5, 0.5f},   {WrapMode::Loop, 6.0, 0.0f},   {WrapMode::Loop, -0.5, 1.5f},
        {WrapMode::Once, 2.5, 2.0f},   {WrapMode::Once, -1.0, 0.0f},  {WrapMode::ClampForever, 9.0, 2.0f},
        {WrapMode::ClampForever, 1.25, 1.25f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(clip.SampleTime(c.playback, c.mode), c.expected)
            << WrapModeName(c.mode) << " at " << c.playback;
}

} // namespace
} // namespace engine
