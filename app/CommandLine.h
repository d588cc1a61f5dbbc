// The boltworks command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool help = false;
    bool headless = false;
    bool checkData = false;
    std::string scene;   // empty: "Main"
    std::string dataDir; // empty: the shipped data folder
    int frames = -1;     // headless: frames to run (-1: one, or until the replay ends)
    std::string replay;  // headless: a replay script to play
    std::string trace;   // where game events go, as JSON lines
    std::string screenshot; // window: save the frame numbered `frame` to this PNG and exit
    int frame = 1;
    int benchFrames = 0; // window: draw this many frames and print frame-time figures
    float renderScale = -1.0f; // window: the 3D scene's scale, 0 automatic (-1: the player's setting; screenshots 1)
    int windowWidth = 0;  // window: its size in pixels (0: the host's default)
    int windowHeight = 0;
    float frameStep = 1.0f / 30.0f;
    double soakSeconds = 0;  // > 0: play seeded random input for this long (headless)
    bool seedGiven = false;
    unsigned long long seed = 0;  // the soak's seed
    std::string soakReplay;       // where the soak writes the replay it played
};

// Fills `options`; false with `error` set on an unknown option or a bad value.
bool ParseCommandLine(const std::vector<std::string>& args, Options& options, std::string& error);
const char* UsageText();

} // namespace app
