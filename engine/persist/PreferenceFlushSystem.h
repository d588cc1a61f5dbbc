// PreferenceFlushSystem: puts the preference store's pending changes on disk at the end of
// every frame (so they are there before the next frame starts), when the application goes
// to the background, and when the world shuts down. Changes made within one frame are
// written together, in one crash-safe rewrite.
#pragma once

#include "engine/core/World.h"

namespace engine {

class PreferenceFlushSystem : public WorldSystem {
public:
    int Order() const override { return 1000; } // after every other system's end of frame
    void EndOfFrame(World&) override { Flush(); }
    void OnAppPause(World&, bool paused) override {
        if (paused) Flush();
    }
    void OnWorldShutdown(World&) override { Flush(); }

private:
    static void Flush();
};

} // namespace engine
