/*
 * Runs tweens and late calls in a small world, one fixed frame at a time, and checks what moved,
 * which callbacks ran and when the runner went away. The fixture owns the world, a host object for
 * the runners, a part to move and two counters raised by the Finish and Tick callbacks. Moves,
 * rotations, lerps and per-frame calls make their first step inside the starting call, so n frames
 * later n + 1 steps have been made; a delay, even of zero, waits for a later frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/math/Euler.h"
#include "game/foundation/LateCall.h"
#include "game/foundation/TransformCoroutine.h"
#include "support/AllocationCounter.h"

namespace {

// The expected positions below are worked out from this step: a speed of 3 units per second moves
// 0.1 a frame, 30 degrees per second turns 1 degree.
constexpr float kDt = 1.0f / 30.0f;

struct TweenTest : ::testing::Test {
    engine::World world;
    engine::SceneObject& host = world.CreateObject("Host");
    engine::Transform& part = world.CreateObject("Part").GetTransform();
    int finished = 0;
    int ticks = 0;

    TweenTest() { world.Step(kDt); } // the frame time is 1/30 s from here on, as inside a game frame

    TransformCoroutine::Action Finish() {
        return [this] { ++finished; };
    }
    TransformCoroutine::Action Tick() {
        return [this] { ++ticks; };
    }
    int RunnersOnHost() const {
        std::vector<TransformCoroutine*> runners;
        host.GetComponents(runners);
        return static_cast<int>(runners.size());
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kDt);
    }
};

TEST_F(TweenTest, MoveThatAlreadyArrivedFinishesInsideTheCall) {
    part.SetPosition({1, 2, 3});
    engine::Handle<TransformCoroutine> runner = TransformCoroutine::Create(&host, true);
    // The part is 0.05 away, 0.0025 squared, which is under the 0.01 tolerance. The target is
    // written exactly and no step is taken, hence one finish and no tick.
    runner->MoveTransform(part, {1, 2, 3.05f}, Finish(), Tick(), 1.0f, 0.01f);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(part.Position(), glm::vec3(1, 2, 3.05f));
    EXPECT_TRUE(runner.IsEmpty()) << "the runner is gone when the call returns";
}

TEST_F(TweenTest, MoveToleranceIsASquaredDistance) {
    // 0.01 snaps within 0.1 units: at 0.09 at once, at 0.11 only after a step.
    const struct {
        float start;
        // 0.09 squared is 0.0081, under the limit. 0.11 squared is 0.0121, so the call first steps
        // 0.6 / 30 = 0.02 to reach 0.09, and the next frame snaps.
        int framesToFinish;
    } cases[] = {{0.09f, 0}, {0.11f, 1}};
    for (const auto& c : cases) {
        finished = 0;
        part.SetPosition({0, 0, -c.start});
        TransformCoroutine::Create(&host, true)->MoveTransform(part, {0, 0, 0}, Finish(), nullptr, 0.6f, 0.01f);
        Frames(c.framesToFinish);
        EXPECT_EQ(finished, 1) << c.start;
        EXPECT_EQ(part.Position(), glm::vec3(0.0f)) << c.start;
    }
}

TEST_F(TweenTest, MoveGoesAtConstantSpeedTickingEachStep) {
    part.SetPosition({0, 0, 0});
    // Without a host the runner lives on an object of its own, named LateCall, which the last
    // check expects to be gone.
    TransformCoroutine::Create(nullptr, true)->MoveTransform(part, {0, 0, 1}, Finish(), Tick(), 3.0f, 0.0001f);
    EXPECT_NEAR(part.Position().z, 0.1f, 1e-5f); // first step inside the call
    Frames(8);
    EXPECT_NEAR(part.Position().z, 0.9f, 1e-5f);
    EXPECT_EQ(finished, 0);
    // The first of these frames makes the tenth step and arrives at 1. Arrival is checked ahead of
    // a step, so the second frame finishes without an eleventh tick.
    Frames(2);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(ticks, 10);
    EXPECT_EQ(world.FindObject("LateCall"), nullptr) << "a runner's own object goes with it";
}

TEST_F(TweenTest, RotationsSnapWithinTheirTolerances) {
    // Quaternion: within 0.1 degrees at once.
    part.SetLocalRotation(engine::EulerToQuat({0, 30.05f, 0}));
    TransformCoroutine::Create(&host, true)
        ->RotateTransform(part, engine::EulerToQuat({0, 30, 0}), Finish(), Tick(), 10.0f, engine::Space::Self);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(ticks, 0);

    // Euler: within 3 degrees of angle-space distance at once, beyond that it steps.
    part.SetLocalEulerAngles({0, 32.5f, 0});
    TransformCoroutine::Create(&host, true)
        ->RotateTransform(part, glm::vec3(0, 30, 0), Finish(), Tick(), 10.0f, engine::Space::Self);
    EXPECT_EQ(finished, 2);
    EXPECT_NEAR(part.LocalEulerAngles().y, 30.0f, 1e-3f);
    part.SetLocalEulerAngles({0, 34.5f, 0});
    TransformCoroutine::Create(&host, true)
        ->RotateTransform(part, glm::vec3(0, 30, 0), Finish(), Tick(), 30.0f, engine::Space::Self);
    EXPECT_EQ(finished, 2);
    EXPECT_NEAR(part.LocalEulerAngles().y, 33.5f, 1e-3f);
    Frames(2); // 32.5, then within 3: snap
    EXPECT_EQ(finished, 3);
    EXPECT_NEAR(part.LocalEulerAngles().y, 30.0f, 1e-3f);
}

TEST_F(TweenTest, EulerRotationDoesNotWrapAndQuaternionTakesTheShortArc) {
    part.SetLocalEulerAngles({0, 350, 0});
    TransformCoroutine::Create(&host, true)
        ->RotateTransform(part, glm::vec3(0, 10, 0), nullptr, nullptr, 30.0f, engine::Space::Self);
    EXPECT_NEAR(part.LocalEulerAngles().y, 349.0f, 1e-3f); // back through 340 degrees

    // A second transform, because the runner above has not finished and still drives part.
    engine::Transform& other = world.CreateObject("Other").GetTransform();
    other.SetLocalEulerAngles({0, 350, 0});
    TransformCoroutine::Create(&host, true)
        ->RotateTransform(other, engine::EulerToQuat({0, 10, 0}), nullptr, nullptr, 30.0f, engine::Space::Self);
    EXPECT_NEAR(other.LocalEulerAngles().y, 351.0f, 1e-3f); // forwards through 20 degrees
}

TEST_F(TweenTest, LerpNormalizedAtThirtyFramesPerSecond) {
    std::vector<float> values;
    // Each step covers 10 / 30, a third, of the gap left to 1.1: 0.3667, 0.6111, 0.7741, 0.8827,
    // 0.9551. The sixth would be 1.0034; past 1 the value is reported as exactly 1 and the routine
    // ends, so the remaining frames add nothing.
    TransformCoroutine::Create(&host, true)
        ->LerpNormalized([&](float v) { values.push_back(v); }, Finish(), 10.0f, 0.0f, 1.1f);
    Frames(10);
    ASSERT_EQ(values.size(), 6u);
    EXPECT_NEAR(values[0], 0.3667f, 1e-3f);
    EXPECT_NEAR(values[4], 0.9551f, 1e-3f);
    for (std::size_t i = 1; i < 5; ++i) EXPECT_GT(values[i], values[i - 1]);
    EXPECT_EQ(values[5], 1.0f);
    EXPECT_EQ(finished, 1);

    // With a target of at most 1 the value only approaches 1 and the routine never ends by itself.
    values.clear();
    TransformCoroutine::Create(&host, true)
        ->LerpNormalized([&](float v) { values.push_back(v); }, Finish(), 10.0f, 0.0f, 1.0f);
    Frames(20);
    EXPECT_EQ(finished, 1);
    // One value from the call and one from each of the 20 frames; the gap is then (2/3)^21, about
    // 0.0002, still short of 1.
    EXPECT_EQ(values.size(), 21u);
    EXPECT_LT(values.back(), 1.0f);
    EXPECT_EQ(RunnersOnHost(), 1);
}

TEST_F(TweenTest, EveryFrameCallsUntilTerminatedAndNeedsATerminateFunction) {
    int frames = 0;
    // The terminate function is asked before the frame action, so one that is true from the start
    // finishes in the call with no action run.
    TransformCoroutine::Create(&host, true)->CallCoroutineForEveryFrame([] { return true; }, [&] { ++frames; }, Finish());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(frames, 0);

    bool stop = false;
    TransformCoroutine::Create(&host, true)->CallCoroutineForEveryFrame([&] { return stop; }, [&] { ++frames; }, Finish());
    Frames(2);
    EXPECT_EQ(frames, 3);
    stop = true;
    Frames(1);
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(frames, 3);

    std::vector<std::string> errors;
    engine::Log::SetSink([&](engine::LogLevel, std::string_view m) { errors.emplace_back(m); });
    TransformCoroutine::Create(&host, true)->CallCoroutineForEveryFrame(nullptr, [&] { ++frames; }, Finish());
    // The sink holds a reference to the local errors, so it is taken off before the ASSERT, which
    // leaves the test early when it fails.
    engine::Log::SetSink(nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Terminate Action important to Call this Coroutine"), std::string::npos) << errors[0];
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(frames, 3);
}

TEST_F(TweenTest, StoppingLeavesTheTransformAndCallsNothing) {
    part.SetPosition({0, 0, 0});
    engine::Handle<TransformCoroutine> runner = TransformCoroutine::Create(&host, true);
    runner->MoveTransform(part, {0, 0, 10}, Finish(), nullptr, 3.0f, 0.0001f);
    Frames(2);
    runner->StopCoroutineManually();
    EXPECT_TRUE(runner.IsEmpty());
    const glm::vec3 stoppedAt = part.Position();
    Frames(5);
    EXPECT_EQ(part.Position(), stoppedAt);
    EXPECT_EQ(finished, 0);
    if (runner) runner->StopCoroutineManually(); // the owner's guard: stopping a removed runner does nothing
}

TEST_F(TweenTest, TwoRunnersOnOneObjectEachRemoveOnlyThemselves) {
    engine::Transform& second = world.CreateObject("Second").GetTransform();
    part.SetPosition({0, 0, 0});
    second.SetPosition({0, 0, 0});
    TransformCoroutine::Create(&host, true)->MoveTransform(part, {0, 0, 0.3f}, Finish(), nullptr, 3.0f, 0.0001f);
    TransformCoroutine::Create(&host, true)->MoveTransform(second, {0, 0, 0.6f}, Finish(), nullptr, 3.0f, 0.0001f);
    EXPECT_EQ(RunnersOnHost(), 2);
    // By now part has stepped to 0.1, 0.2 and 0.3 and finished on the third frame, while second
    // has made four steps to 0.4.
    Frames(3);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(RunnersOnHost(), 1);
    EXPECT_NEAR(second.Position().z, 0.4f, 1e-5f);
    Frames(3);
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(RunnersOnHost(), 0);
    EXPECT_TRUE(host.IsAlive());
}

TEST_F(TweenTest, DestroyedTransformEndsTheMoveWithoutCallback) {
    engine::Handle<TransformCoroutine> runner = TransformCoroutine::Create(&host, true);
    runner->MoveTransform(part, {0, 0, 10}, Finish(), nullptr, 1.0f, 0.0001f);
    // The part's object dies while the runner still targets it, and the runner has to notice on
    // its next frame. The reference part is dead from here on and must not be read.
    world.DestroyNow(part.Owner());
    Frames(3);
    EXPECT_EQ(finished, 0);
}

TEST_F(TweenTest, DelayCountsScaledTime) {
    TransformCoroutine::Create(&host, true)->Delay(0.1f, Finish());
    Frames(2);
    EXPECT_EQ(finished, 0);
    world.SetTimeScale(0.0f);
    Frames(10);
    EXPECT_EQ(finished, 0);
    world.SetTimeScale(1.0f);
    Frames(2);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(RunnersOnHost(), 0);

    TransformCoroutine::Create(&host, true)->Delay(0.0f, Finish());
    EXPECT_EQ(finished, 1) << "even a zero delay waits for the next frame";
    Frames(1);
    EXPECT_EQ(finished, 2);
}

TEST_F(TweenTest, LateCallWaitsForItsConditionThenGoesAtTheEndOfTheFrame) {
    bool ready = false;
    LateCall::Create(nullptr)->Call([&] { return ready; }, Finish());
    Frames(3);
    EXPECT_EQ(finished, 0);
    ready = true;
    Frames(1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(world.FindObject("LateCall"), nullptr);

    LateCall* stays = LateCall::Create(&host);
    stays->Call(nullptr, Finish());
    Frames(2);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(host.GetComponent<LateCall>(), stays) << "without a condition the component stays";

    LateCall::Create(&host)->Call([] { return true; }, Finish());
    EXPECT_EQ(finished, 2) << "the condition is first checked inside Call";
}

// A kept late call armed again from its own callback, as a gun arms it at every shot.
TEST_F(TweenTest, AKeptLateCallStaysAndIsArmedAgainWithoutAllocating) {
    LateCall* kept = LateCall::CreateKept(host);
    int frame = 0, calls = 0;
    std::function<void()> arm;
    arm = [&] {
        const int due = frame + 2;
        // frame is captured by reference so the condition sees it advance; due is captured by
        // value because it is a local of arm, which has returned by the time the condition is
        // checked again.
        kept->Call([&frame, due] { return frame >= due; }, [&] {
            ++calls;
            arm();
        });
    };
    arm();
    EXPECT_TRUE(kept->pending());
    for (int i = 0; i < 6; ++i) {
        // Raised before the step so that the condition sees the new number: armed for 2, then 4,
        // then 6.
        ++frame;
        world.Step(kDt);
    }
    EXPECT_EQ(calls, 3) << "every second frame";
    EXPECT_EQ(host.GetComponent<LateCall>(), kept) << "it stays on its object";

    // Counting starts after six warm-up frames, so what the first arming may allocate is left out.
    // Frames 7 to 26 fire at 8, 10 and so on to 26, ten more calls.
    testing_support::ResetAllocationCount();
    testing_support::ArmAllocationCounter(true);
    for (int i = 0; i < 20; ++i) {
        ++frame;
        world.Step(kDt);
    }
    testing_support::ArmAllocationCounter(false);
    EXPECT_EQ(calls, 13);
    EXPECT_EQ(testing_support::AllocationCount(), 0u);

    kept->Call([] { return true; }, Finish());
    EXPECT_EQ(finished, 1) << "checked first inside Call, like any late call";
    EXPECT_FALSE(kept->pending());
    kept->Call([] { return false; }, Finish());
    // frame is 26, so this fires inside Call. The two frames after it show that neither the
    // replaced wait nor this one fires again.
    kept->Call([&] { return frame > 0; }, Tick()); // replaces the wait before it
    Frames(2);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(ticks, 1);
    kept->Call([] { return false; }, Finish());
    kept->SetEnabled(false);
    EXPECT_FALSE(kept->pending()) << "disabled, it drops its wait";
}

} // namespace

namespace {

// A component that stops the runners it started when it goes, as the gun's parts do.
struct RunnerOwner : engine::Component {
    TransformCoroutineSet runners;
    void OnDestroyed() override { runners.StopAll(); }
};

TEST_F(TweenTest, AnOwnerStopsItsRunnersWhenItOrItsObjectGoes) {
    for (const bool wholeObject : {false, true}) {
        engine::SceneObject& object = world.CreateObject("Owner");
        auto* owner = object.AddComponent<RunnerOwner>();
        // The two runners pull the same part in opposite directions, so a single one left behind
        // would show as drift in the three frames below.
        owner->runners.Create(object)->MoveTransform(part, {0, 0, 5}, Finish(), nullptr, 1.0f, 0.0001f);
        owner->runners.Create(object)->MoveTransform(part, {0, 0, -5}, Finish(), nullptr, 1.0f, 0.0001f);
        Frames(1);
        const glm::vec3 where = part.Position();
        if (wholeObject)
            world.DestroyNow(object); // its runners go in the same walk
        else
            world.DestroyNow(*owner);
        Frames(3);
        EXPECT_EQ(part.Position(), where) << (wholeObject ? "object" : "component");
        EXPECT_EQ(finished, 0);
        // Only the component case can be asked for leftovers, since in the other the object itself
        // is gone.
        if (!wholeObject) {
            std::vector<TransformCoroutine*> left;
            object.GetComponents(left);
            EXPECT_TRUE(left.empty());
        }
    }
}

} // namespace
