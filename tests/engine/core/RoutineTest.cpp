/*
 * Starts coroutine routines on a component, advances the world with Step, and checks in which
 * frame each part of the body ran. The bodies push short marks, often with the frame number, into
 * a trace, or bump counters. StartRoutine runs the first part at once; later parts run inside Step
 * when the awaited condition is met. The captures of a body live in its lambda object and not in
 * the coroutine, so the lambda has to stay alive while its routine is suspended.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"

using engine::Task;
using engine::World;

namespace {

struct Host : engine::Component {};

struct RoutineTest : ::testing::Test {
    std::vector<std::string> trace;
    World world;
    // Members are initialised in declaration order, so world exists by the time host is made from
    // it.
    Host* host = world.CreateObject("Host").AddComponent<Host>();
    static constexpr float kDt = 1.0f / 30.0f;

    // Is 0 until the first Step, so a mark ending in 0 was made inside StartRoutine.
    std::string Frame() const { return std::to_string(world.GetTime().frameCount); }
};

TEST_F(RoutineTest, FirstStepRunsInsideStartAndNextFrameResumesOncePerFrame) {
    auto body = [this]() -> Task {
        trace.push_back("a" + Frame());
        co_await engine::NextFrame();
        trace.push_back("b" + Frame());
        co_await engine::NextFrame();
        trace.push_back("c" + Frame());
    };
    auto r = host->StartRoutine(body());
    EXPECT_EQ(trace, (std::vector<std::string>{"a0"}));
    EXPECT_TRUE(r.IsRunning());
    world.Step(kDt);
    world.Step(kDt);
    EXPECT_EQ(trace, (std::vector<std::string>{"a0", "b1", "c2"}));
    EXPECT_FALSE(r.IsRunning());
}

TEST_F(RoutineTest, ParentResumesInTheFrameTheChildEnds) {
    auto child = [this]() -> Task {
        trace.push_back("child start " + Frame());
        co_await engine::NextFrame();
        trace.push_back("child end " + Frame());
    };
    auto parent = [&, this]() -> Task {
        trace.push_back("parent start " + Frame());
        // The child starts at once within this await, and its end resumes the parent in the same
        // frame, so nesting adds no delay.
        co_await child();
        trace.push_back("parent after " + Frame());
    };
    host->StartRoutine(parent());
    world.Step(kDt);
    EXPECT_EQ(trace, (std::vector<std::string>{"parent start 0", "child start 0", "child end 1", "parent after 1"}));
}

TEST_F(RoutineTest, ChildThatFinishesSynchronouslyCostsNoFrame) {
    // co_return alone makes this a coroutine that finishes without waiting, so the parent gets to
    // its mark without a Step.
    auto child = []() -> Task { co_return; };
    auto parent = [&, this]() -> Task {
        co_await child();
        trace.push_back("done " + Frame());
    };
    host->StartRoutine(parent());
    EXPECT_EQ(trace, (std::vector<std::string>{"done 0"}));
}

TEST_F(RoutineTest, WaitsTable) {
    struct Case {
        const char* name;
        std::function<Task(std::vector<std::string>&)> body;
        float timeScale;
        int expectedFrame; // frame in which the wait ends (-1: never within 20 frames)
    };
    auto scaled = [](std::vector<std::string>& t) -> Task {
        co_await engine::WaitSeconds(0.1);
        t.push_back("done");
    };
    auto real = [](std::vector<std::string>& t) -> Task {
        co_await engine::WaitRealSeconds(0.1);
        t.push_back("done");
    };
    auto zero = [](std::vector<std::string>& t) -> Task {
        co_await engine::WaitSeconds(0);
        t.push_back("done");
    };
    // A frame is 1/30 s, so 0.1 s takes 3 frames, and 6 at half speed, where a frame adds 1/60 s.
    // The real wait counts the unscaled time given to Step, which is why it ends while paused.
    const Case cases[] = {
        {"scaled seconds at 30 fps", scaled, 1.0f, 3},
        {"scaled seconds at half speed", scaled, 0.5f, 6},
        {"scaled seconds while paused", scaled, 0.0f, -1},
        {"real seconds while paused", real, 0.0f, 3},
        {"zero seconds waits a frame", zero, 1.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        auto* h = w.CreateObject("H").AddComponent<Host>();
        w.SetTimeScale(c.timeScale);
        std::vector<std::string> t;
        h->StartRoutine(c.body(t));
        int endedAt = -1;
        for (int f = 1; f <= 20 && endedAt < 0; ++f) {
            w.Step(kDt);
            if (!t.empty()) endedAt = f;
        }
        EXPECT_EQ(endedAt, c.expectedFrame);
    }
}

TEST_F(RoutineTest, EndOfFrameResumesAfterLateFrameInTheSameFrame) {
    struct Late : engine::Component {
        std::vector<std::string>* t;
        void OnLateFrame() override { t->push_back("late " + std::to_string(GetWorld().GetTime().frameCount)); }
    };
    auto* late = world.CreateObject("L").AddComponent<Late>();
    late->t = &trace;
    world.Step(kDt); // late joins its list
    // Drops the mark of frame 1, so the list below holds frame 2 alone.
    trace.clear();
    auto body = [this]() -> Task {
        co_await engine::NextFrame();
        trace.push_back("resumed " + Frame());
        co_await engine::EndOfFrame();
        trace.push_back("end " + Frame());
    };
    host->StartRoutine(body());
    world.Step(kDt);
    EXPECT_EQ(trace, (std::vector<std::string>{"resumed 2", "late 2", "end 2"}));
}

TEST_F(RoutineTest, WaitUntilChecksOncePerFrame) {
    int checks = 0;
    bool open = false;
    auto body = [&]() -> Task {
        co_await engine::WaitUntil([&] {
            ++checks;
            return open;
        });
        trace.push_back("through " + Frame());
    };
    host->StartRoutine(body());
    world.Step(kDt);
    world.Step(kDt);
    open = true;
    world.Step(kDt);
    // One check in each of the three steps; StartRoutine itself makes none.
    EXPECT_EQ(checks, 3);
    EXPECT_EQ(trace, (std::vector<std::string>{"through 3"}));
}

TEST_F(RoutineTest, RoutinesStopWithoutCallbacksOnDisableDeactivateDestroyAndByHandle) {
    // The last entry is empty because stopping by handle needs r, which the loop does itself when
    // i is 3; the index there must match this order.
    const std::function<void(Host&)> stops[] = {
        [](Host& h) { h.SetEnabled(false); },
        [](Host& h) { h.Owner().SetActive(false); },
        [](Host& h) { h.GetWorld().DestroyNow(h.Owner()); },
        [](Host&) {},
    };
    for (std::size_t i = 0; i < std::size(stops); ++i) {
        SCOPED_TRACE(i);
        World w;
        auto* h = w.CreateObject("H").AddComponent<Host>();
        int steps = 0;
        bool cleaned = false;
        // Its destructor shows that the suspended coroutine was destroyed and not merely left
        // unresumed.
        struct Guard {
            bool* flag;
            ~Guard() { *flag = true; }
        };
        auto body = [&]() -> Task {
            Guard g{&cleaned};
            while (true) {
                ++steps;
                co_await engine::NextFrame();
            }
        };
        auto r = h->StartRoutine(body());
        w.Step(kDt);
        stops[i](*h);
        if (i == 3) r.Stop();
        w.Step(kDt);
        w.Step(kDt);
        // One pass ran in StartRoutine and one in the first Step. From here on the test uses r and
        // not h, which dangles once the object is destroyed.
        EXPECT_EQ(steps, 2);
        EXPECT_FALSE(r.IsRunning());
        EXPECT_TRUE(cleaned); // the frame was destroyed, locals unwound
        r.Stop();             // stopping again does nothing
    }
}

TEST_F(RoutineTest, HostDestroyedInsideItsOwnStepFinishesTheStepAndResumesNoMore) {
    int after = 0;
    auto body = [&]() -> Task {
        co_await engine::NextFrame();
        // The coroutine is running here, so its frame must not be freed before it suspends again.
        // The counter is a local of the test and stays valid once the host is gone.
        world.DestroyNow(host->Owner());
        ++after; // the rest of this step still runs
        co_await engine::NextFrame();
        ++after;
    };
    auto r = host->StartRoutine(body());
    world.Step(kDt);
    world.Step(kDt);
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(r.IsRunning());
}

TEST_F(RoutineTest, StartingOnAnInactiveHostDoesNothing) {
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    host->SetEnabled(false);
    bool ran = false;
    auto body = [&]() -> Task {
        // Would be set inside StartRoutine if the start were accepted, so no Step is needed to
        // check.
        ran = true;
        co_return;
    };
    auto r = host->StartRoutine(body());
    engine::Log::SetSink({});
    EXPECT_FALSE(ran);
    EXPECT_FALSE(r.IsRunning());
}

TEST_F(RoutineTest, ExceptionEndsTheRoutineAndIsLoggedWithThePath) {
    std::vector<std::string> errors;
    engine::Log::SetSink([&](engine::LogLevel, std::string_view line) { errors.emplace_back(line); });
    auto child = []() -> Task {
        co_await engine::NextFrame();
        throw std::runtime_error("jammed");
    };
    auto parent = [&]() -> Task {
        // The child's exception comes out of this await and ends the parent too, yet a single
        // error is logged for both.
        co_await child();
        trace.push_back("never");
    };
    auto r = host->StartRoutine(parent());
    world.Step(kDt);
    engine::Log::SetSink({});
    EXPECT_TRUE(trace.empty());
    EXPECT_FALSE(r.IsRunning());
    EXPECT_EQ(errors, (std::vector<std::string>{"Host: routine: jammed"}));
}

} // namespace
