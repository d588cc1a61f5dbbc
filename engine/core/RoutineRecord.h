// Internal: the world's bookkeeping for one running routine (a root task and the task
// chain it awaits). Not part of the public API.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>

#include "engine/core/Routine.h"

namespace engine {

class Component;

struct RoutineRecord {
    World* world = nullptr;
    Component* host = nullptr;
    Task root;
    std::coroutine_handle<> leaf; // the innermost task of the chain: the one to resume
    RoutineWait wait = RoutineWait::None;
    double wakeTime = 0.0;
    std::uint64_t waitFrame = 0;
    std::uint64_t waitSerial = 0;
    std::function<bool()> condition;
    std::uint32_t index = 0;
    std::uint32_t generation = 1;
    bool active = false;
    bool running = false;
    bool stopRequested = false;
};

} // namespace engine
