// HeadlessHost: runs the game's scenes with no window, GPU or audio device, at a fixed frame
// step chosen by the caller. Tests, replays and --headless runs use it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/data/DataLibrary.h"

namespace engine {

class HeadlessHost {
public:
    // `dataDir`: the designer-data folder; `frameStep`: seconds per frame (1/30 by default).
    explicit HeadlessHost(std::string dataDir, float frameStep = 1.0f / 30.0f);
    ~HeadlessHost();

    // Reads the data index and installs the scene list; false (with the problems logged) when it fails.
    bool Boot();
    bool LoadScene(const std::string& name);

    void RunFrames(int frames);
    // Steps frames until `done` returns true or `maxFrames` pass; returns whether `done` held.
    bool RunUntil(const std::function<bool()>& done, int maxFrames);

    World& GetWorld() { return *world_; }
    DataLibrary& Library() { return *library_; }
    float FrameStep() const { return frameStep_; }

private:
    std::unique_ptr<DataLibrary> library_;
    std::unique_ptr<World> world_;
    float frameStep_;
};

// Finds the shipped data folder: "data" beside the executable or in one of its parents.
std::string FindDefaultDataDir(const char* argv0);

} // namespace engine
