#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "engine/core/World.h"

namespace {

struct Ticker : engine::Component {
    int frames = 0;
    engine::Event<int> ticked;
    void OnFrame() override { ticked.Raise(++frames); }
    void OnPhysicsStep() override {}
};

engine::Task Loop(int& counter) {
    while (true) {
        ++counter;
        co_await engine::NextFrame();
    }
}

TEST(SteadyFrameTest, AllocatesNothing) {
    engine::World world;
    int resumed = 0, heard = 0;
    for (int i = 0; i < 200; ++i) {
        auto& o = world.CreateObject("T" + std::to_string(i));
        auto* t = o.AddComponent<Ticker>();
        t->ticked.Add([&heard](int) { ++heard; });
        t->StartRoutine(Loop(resumed));
    }
    for (int i = 0; i < 5; ++i) world.Step(1.0f / 30.0f); // warm up: first frames, list growth
    testing_support::ResetAllocationCount();
    testing_support::ArmAllocationCounter(true);
    for (int i = 0; i < 60; ++i) world.Step(1.0f / 30.0f);
    testing_support::ArmAllocationCounter(false);
    EXPECT_EQ(testing_support::AllocationCount(), 0u);
    EXPECT_EQ(heard, 200 * 65);
    EXPECT_EQ(resumed, 200 * 66);
}

} // namespace
