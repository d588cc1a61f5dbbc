// Continuous fire on the bench, with no trace open, once it is steady: what each shot
// allocates, charged to the source folder that asked for the memory. Nothing may allocate.
#include <cstdlib>
#include <iostream>

#include "BenchFixture.h"
#include "support/AllocationCounter.h"
#include "support/AllocationSites.h"

namespace gun_test {
namespace {

class SteadyFire : public BenchFixture, public ::testing::WithParamInterface<float> {
protected:
    SteadyFire() : BenchFixture(GetParam()) {}
    int FramesFor(float seconds) const { return static_cast<int>(seconds / GetParam()); }
};

TEST_P(SteadyFire, AShotAllocatesNothing) {
    GunSettings::unlimitedAmmo = true; // fire on and on from the one magazine
    events.Stop();                     // its lines would count
    int shots = 0;
    const engine::EventToken counting = GunEvents::Shot.Add([&](const Gun&, const Bullet&) { ++shots; });
    RackBolt();
    TapSelector();
    PullTrigger();
    Frames(FramesFor(4.0f)); // every cartridge out and back at least once, every list at its size

    testing_support::AllocationSites sites;
    const int before = shots;
    testing_support::ResetAllocationCount();
    testing_support::ArmAllocationCounter(true);
    Frames(FramesFor(5.0f));
    testing_support::ArmAllocationCounter(false);
    const int fired = shots - before;
    const std::size_t total = testing_support::AllocationCount();
    const auto byFolder = sites.ByFolder();
    if (std::getenv("BW_ALLOCATION_LINES"))
        for (const auto& [line, count] : sites.ByLine()) std::cout << "  " << line << " " << count << "\n";
    GunEvents::Shot.Remove(counting);
    GunSettings::unlimitedAmmo = false;

    ASSERT_GT(fired, 20) << "the gun kept firing";
    EXPECT_EQ(gun->CurrentMode(), GunMode::SHOOTING);
    std::cout << "[ steady fire at 1/" << static_cast<int>(1.0f / GetParam() + 0.5f) << " s ] " << fired
              << " shots, " << static_cast<double>(total) / fired << " allocations a shot:";
    for (const auto& [folder, count] : byFolder) {
        std::cout << " " << folder << " " << static_cast<double>(count) / fired;
    }
    std::cout << "\n";
    ASSERT_EQ(byFolder.count("unsymbolized"), 0u) << "addr2line and the debug information are needed";
    EXPECT_EQ(total, 0u) << "allocations while firing (BW_ALLOCATION_LINES=1 lists their lines)";
}

INSTANTIATE_TEST_SUITE_P(FrameSteps, SteadyFire, ::testing::Values(1.0f / 30.0f, 1.0f / 60.0f));

} // namespace
} // namespace gun_test
