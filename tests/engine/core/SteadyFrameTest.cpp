#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "engine/core/World.h"

namespace {

constexpr float kDt = 1.0f / 30.0f;

struct Ticker : engine::Component {
    int frames = 0;
    engine::Event<int> ticked;
    void OnFrame() override { ticked.Raise(++frames); }
    void OnPhysicsStep() override {}
};

struct Idle : engine::Component {};

engine::Task Loop(int& counter) {
    while (true) {
        ++counter;
        co_await engine::NextFrame();
    }
}

// Counts the heap allocations made inside `fn`.
template <typename F>
std::size_t AllocationsOf(F&& fn) {
    testing_support::ResetAllocationCount();
    testing_support::ArmAllocationCounter(true);
    fn();
    testing_support::ArmAllocationCounter(false);
    return testing_support::AllocationCount();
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
    for (int i = 0; i < 5; ++i) world.Step(kDt); // warm up: first frames, list growth
    EXPECT_EQ(AllocationsOf([&] {
                  for (int i = 0; i < 60; ++i) world.Step(kDt);
              }),
              0u);
    EXPECT_EQ(heard, 200 * 65);
    EXPECT_EQ(resumed, 200 * 66);
}

struct Hearer : engine::Component {
    int heard = 0;
    void Hear(int) { ++heard; }
};

// A raise copies nothing to the heap, from the first one on: many handlers, a nested raise,
// a handler removed during the raise and one skipped because its target is destroyed in it.
TEST(SteadyFrameTest, RaisingAllocatesNothing) {
    engine::World world;
    for (int i = 0; i < 3; ++i) { // warm up the world's destruction bookkeeping, not the event
        world.DestroyNow(world.CreateObject("WarmUp"));
        world.Step(kDt);
    }
    engine::Event<int> ev;
    std::vector<Hearer*> hearers;
    for (int i = 0; i < 300; ++i) {
        hearers.push_back(world.CreateObject("H").AddComponent<Hearer>());
        ev.Add(hearers.back(), &Hearer::Hear);
    }
    ev.Add([&](int depth) {
        if (depth == 0) ev.Raise(1);
    });
    engine::EventToken removed;
    ev.Add([&](int depth) {
        if (depth == 0) ev.Remove(removed);
    });
    removed = ev.Add([](int) {});
    auto& doomed = world.CreateObject("Doomed");
    ev.Add(&doomed, &engine::SceneObject::SetActive); // the int argument converts to bool
    ev.Add([&](int depth) {
        if (depth == 0) world.DestroyNow(doomed);
    });
    EXPECT_EQ(AllocationsOf([&] { ev.Raise(0); }), 0u);
    EXPECT_EQ(AllocationsOf([&] {
                  for (int i = 0; i < 100; ++i) ev.Raise(0);
              }),
              0u);
    EXPECT_EQ(hearers[0]->heard, 2 * 101);
    EXPECT_EQ(ev.ListenerCount(), 300u + 3u);
}

// Building a tree, running its lifecycle and destroying it allocates nothing beyond the memory
// of the objects themselves, once the world's bookkeeping has grown.
TEST(SteadyFrameTest, InstantiateAndDestroyChurnAllocatesNothingBeyondTheObjects) {
    engine::World world;
    auto cycle = [&] {
        world.BeginConstruction(); // as template instantiation does
        auto& root = world.CreateObject("Root");
        auto& child = world.CreateObject("Child", &root);
        auto& leaf = world.CreateObject("Leaf", &child);
        root.AddComponent<Ticker>();
        child.AddComponent<Ticker>();
        child.AddComponent<Idle>();
        leaf.AddComponent<Idle>();
        return AllocationsOf([&] {
            world.EndConstruction(); // created and enabled calls
            world.Step(kDt);         // first frames and frame calls
            child.SetActive(false);
            child.SetActive(true);
            world.DestroyNow(leaf);
            world.Destroy(root); // at the end of the frame
            world.Step(kDt);     // destruction; memory released after the frame
        });
    };
    for (int i = 0; i < 5; ++i) cycle();
    std::size_t total = 0;
    for (int i = 0; i < 20; ++i) total += cycle();
    EXPECT_EQ(total, 0u);
    EXPECT_TRUE(world.Roots().empty());
}

} // namespace
