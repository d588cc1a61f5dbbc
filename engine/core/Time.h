// Time: the clocks every component reads through World::GetTime().
#pragma once

#include <cstdint>

namespace engine {

struct Time {
    float deltaTime = 0.0f;         // scaled length of this frame (the fixed step inside a physics step)
    float unscaledDeltaTime = 0.0f; // real length of this frame
    double time = 0.0;              // scaled seconds since the world started (game time)
    double unscaledTime = 0.0;      // real seconds since the world started
    float fixedDeltaTime = 0.02f;   // length of one physics step
    float timeScale = 1.0f;         // 0 pauses scaled time, physics and scaled waits
    std::uint64_t frameCount = 0;   // frames begun so far; the first frame is 1
    bool inPhysicsStep = false;
};

} // namespace engine
