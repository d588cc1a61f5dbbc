// Continuous fire of the bench scene's carbine, headless at 30 frames per second with no
// trace open: the time of a frame, and the heap allocations of a steady one per shot fired
// (everything the frame allocates: engine and game alike).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/host/HeadlessHost.h"
#include "engine/render/Screen.h"
#include "game/Register.h"
#include "game/gun/BenchGunStarter.h"
#include "game/gun/GunEvents.h"
#include "game/gun/GunSettings.h"
#include "support/AllocationCounter.h"

namespace {

constexpr float kStep = 1.0f / 30.0f;

std::string DataDir() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return engine::FindDefaultDataDir(ec ? nullptr : self.c_str());
}

void BM_ContinuousFire(benchmark::State& state) {
    GunSettings::unlimitedAmmo = true; // one magazine fires on and on
    engine::Screen::SetSize(1280, 720);
    game::RegisterGameComponents();
    engine::HeadlessHost host(DataDir(), kStep);
    if (!host.Boot() || !host.LoadScene("bench")) {
        state.SkipWithError("the bench scene does not load");
        return;
    }
    engine::SceneObject* bench = host.GetWorld().FindObject("Bench");
    auto* starter = bench ? bench->GetComponent<BenchGunStarter>() : nullptr;
    if (!starter || !host.RunUntil([starter] { return starter->started(); }, 30)) {
        state.SkipWithError("the bench gun does not start");
        return;
    }
    Gun& gun = *starter->gun();
    BoltCarrier& bolt = *gun.BoltCarrier();
    if (SafetySwitch* selector = gun.MSafetySwitchDetails().safetySwitch.Get())
        selector->SetSafetyMode(SafetySwitch::SafetyMode::CONTINUES);
    // Racked by the bolt's own motion: fully back, then home.
    bolt.AutoMoveHandleTo(bolt.maxLocalPosition(), 1.0f, [&bolt] { bolt.ReturnTheHandle(nullptr); });
    host.RunUntil([&bolt] { return bolt.loaded(); }, 120);

    int shots = 0;
    const engine::EventToken counting = GunEvents::Shot.Add([&](const Gun&, const Bullet&) { ++shots; });
    gun.SetCurrentMode(GunMode::SHOOTING); // the trigger held past its firing point
    gun.ShootContinues();
    host.RunFrames(120); // every cartridge out and back at least once

    const int before = shots;
    testing_support::ResetAllocationCount();
    testing_support::ArmAllocationCounter(true);
    for (auto _ : state) host.RunFrames(1);
    testing_support::ArmAllocationCounter(false);
    const int fired = shots - before;
    GunEvents::Shot.Remove(counting);
    GunSettings::unlimitedAmmo = false;

    const double allocations = static_cast<double>(testing_support::AllocationCount());
    state.counters["shots"] = fired;
    state.counters["allocations_per_shot"] = fired > 0 ? allocations / fired : allocations;
    state.counters["allocations_per_frame"] = allocations / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ContinuousFire)->Unit(benchmark::kMicrosecond)->Iterations(600);

} // namespace
