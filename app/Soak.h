// Soak: seeded random input played into the headless game for a set time — taps on whatever
// buttons the current screen shows, taps and drags anywhere, pinches, keys, waits and now and
// then a jump to another scene — so that crashes, leaks and memory growth show up in runs
// nobody scripted. Every action is played as a replay step and written to a replay script as
// it goes, so a run that fails can be played again exactly with --replay.
#pragma once

#include <cstdint>
#include <string>

namespace app {

struct SoakOptions {
    double seconds = 60.0;        // wall-clock time to run for
    std::uint64_t seed = 0;       // the generator's seed; the same seed plays the same actions
    std::string replayOut;        // where the played replay goes
    std::string scene = "Main";   // the first scene
    std::string dataDir;          // the designer-data folder
    int sceneJumpEvery = 40;      // on average, one jump to a random scene per this many actions
};

// Runs the soak; prints the seed first and a summary line at the end:
//   soak: {"seed":..,"actions":..,"frames":..,"sceneLoads":..,"rssAfterWarmUp":..,"rssMax":..,...}
// Returns 0, or 1 when the game could not start or a played step failed.
int RunSoak(const SoakOptions& options);

} // namespace app
