// Where counted allocations were made, by source folder, for tests that must tell whose they
// are ("game/gun", "engine/core", ...).
//
//   testing_support::AllocationSites sites;   // records while the counter is armed
//   testing_support::ArmAllocationCounter(true);
//   ... the frames under test ...
//   testing_support::ArmAllocationCounter(false);
//   const auto byFolder = sites.ByFolder();   // {"engine/core": 12, "game/gun": 0, ...}
//
// Each armed allocation's call stack is kept (in storage reserved up front, so recording
// allocates nothing). ByFolder symbolizes the stacks with addr2line and the executable's
// debug information and charges each allocation to the innermost frame, inlined ones
// included, that lies in this checkout outside tests/support: library and system code is
// passed over, so a vector growing inside a game function is the game's. Allocations with
// no such frame count under "elsewhere"; if the stacks cannot be symbolized, ByFolder says so
// under "unsymbolized".
#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace testing_support {

class AllocationSites {
public:
    AllocationSites();
    ~AllocationSites();
    AllocationSites(const AllocationSites&) = delete;
    AllocationSites& operator=(const AllocationSites&) = delete;

    std::size_t Recorded() const;
    // Counts by folder of the source file, relative to the checkout (two levels: "engine/core").
    std::map<std::string, std::size_t> ByFolder() const;
    // Counts by source line ("engine/core/World.cpp:171"), for finding a folder's sites.
    std::map<std::string, std::size_t> ByLine() const;

private:
    std::map<std::string, std::size_t> Count(bool byLine) const;
};

} // namespace testing_support
