// Engine core costs: one frame call per component, one routine resume, one event handler
// call, one instantiate-and-destroy cycle, and the heap allocations of a steady frame, of a
// raise and of the world's bookkeeping in that cycle (all of which must be zero).
#include <benchmark/benchmark.h>

#include "support/AllocationCounter.h"
#include "engine/core/World.h"

namespace {

constexpr int kCount = 10000;
constexpr float kDt = 1.0f / 30.0f;

struct Ticker : engine::Component {
    int frames = 0;
    void OnFrame() override { ++frames; }
};

struct Idle : engine::Component {};

engine::Task Loop(int& counter) {
    while (true) {
        ++counter;
        co_await engine::NextFrame();
    }
}

// A counter that reads as the time per item when each iteration handles `items`.
benchmark::Counter TimePerItem(const benchmark::State& state, int items) {
    return benchmark::Counter(static_cast<double>(state.iterations()) * items,
                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Runs the timed loop with the allocation counter armed; returns the allocations per iteration.
template <typename F>
double CountedLoop(benchmark::State& state, F&& body) {
    testing_support::ResetAllocationCount();
    testing_support::ArmAllocationCounter(true);
    for (auto _ : state) body();
    testing_support::ArmAllocationCounter(false);
    return static_cast<double>(testing_support::AllocationCount()) / static_cast<double>(state.iterations());
}

// One frame with 10 000 components that have a frame call; the figure is per component.
void BM_FrameCallPerComponent(benchmark::State& state) {
    engine::World world;
    for (int i = 0; i < kCount; ++i) world.CreateObject("T").AddComponent<Ticker>();
    world.Step(kDt);
    for (auto _ : state) world.Step(kDt);
    state.SetItemsProcessed(state.iterations() * kCount);
    state.counters["ns_per_component"] = TimePerItem(state, kCount);
}
BENCHMARK(BM_FrameCallPerComponent)->Unit(benchmark::kMicrosecond);

// 10 000 components without a frame call cost nothing per frame.
void BM_FrameWithIdleComponents(benchmark::State& state) {
    engine::World world;
    for (int i = 0; i < kCount; ++i) world.CreateObject("I").AddComponent<Idle>();
    world.Step(kDt);
    world.Step(kDt);
    for (auto _ : state) world.Step(kDt);
}
BENCHMARK(BM_FrameWithIdleComponents)->Unit(benchmark::kMicrosecond);

// One frame resuming 10 000 routines waiting for the next frame; the figure is per routine.
void BM_RoutineResume(benchmark::State& state) {
    engine::World world;
    auto* host = world.CreateObject("Host").AddComponent<Idle>();
    int counter = 0;
    for (int i = 0; i < kCount; ++i) host->StartRoutine(Loop(counter));
    world.Step(kDt);
    for (auto _ : state) world.Step(kDt);
    state.SetItemsProcessed(state.iterations() * kCount);
    state.counters["ns_per_resume"] = TimePerItem(state, kCount);
}
BENCHMARK(BM_RoutineResume)->Unit(benchmark::kMicrosecond);

// Heap allocations per steady frame with both populations above.
void BM_SteadyFrameAllocations(benchmark::State& state) {
    engine::World world;
    int counter = 0;
    for (int i = 0; i < kCount; ++i) {
        auto* t = world.CreateObject("T").AddComponent<Ticker>();
        t->StartRoutine(Loop(counter));
    }
    for (int i = 0; i < 3; ++i) world.Step(kDt);
    state.counters["allocations_per_frame"] = CountedLoop(state, [&] { world.Step(kDt); });
}
BENCHMARK(BM_SteadyFrameAllocations)->Unit(benchmark::kMicrosecond);

struct Hearer : engine::Component {
    int heard = 0;
    void Hear(int) { ++heard; }
};

// One raise of an event with 1 000 member handlers; the figure is per handler.
void BM_RaisePerHandler(benchmark::State& state) {
    constexpr int kHandlers = 1000;
    engine::World world;
    engine::Event<int> ev;
    for (int i = 0; i < kHandlers; ++i) ev.Add(world.CreateObject("H").AddComponent<Hearer>(), &Hearer::Hear);
    ev.Raise(0);
    state.counters["allocations_per_raise"] = CountedLoop(state, [&] { ev.Raise(1); });
    state.counters["ns_per_handler"] = TimePerItem(state, kHandlers);
}
BENCHMARK(BM_RaisePerHandler)->Unit(benchmark::kMicrosecond);

// Build a small tree as instantiation does, run its lifecycle for a frame, destroy it. The
// allocation figure counts everything but the building itself (the objects' own memory).
void BM_InstantiateDestroyCycle(benchmark::State& state) {
    engine::World world;
    std::size_t bookkeeping = 0;
    auto cycle = [&] {
        world.BeginConstruction();
        auto& root = world.CreateObject("Root");
        auto& child = world.CreateObject("Child", &root);
        root.AddComponent<Ticker>();
        child.AddComponent<Ticker>();
        child.AddComponent<Idle>();
        testing_support::ResetAllocationCount();
        testing_support::ArmAllocationCounter(true);
        world.EndConstruction();
        world.Step(kDt);
        world.Destroy(root);
        world.Step(kDt);
        testing_support::ArmAllocationCounter(false);
        bookkeeping += testing_support::AllocationCount();
    };
    for (int i = 0; i < 3; ++i) cycle();
    bookkeeping = 0;
    for (auto _ : state) cycle();
    state.counters["bookkeeping_allocations_per_cycle"] =
        static_cast<double>(bookkeeping) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_InstantiateDestroyCycle)->Unit(benchmark::kMicrosecond);

} // namespace
