// Internal to the engine: how the engine runs a call into game code. An exception that
// escapes the call is logged once as "object/path: Call: message" and goes no further, so the
// frame goes on. Game code does not include this header.
#pragma once

#include <exception>

namespace engine {
class Object;
}

namespace engine::detail {

// Logs an exception that escaped `call` on `where` (nullptr: the world itself).
void LogCallException(const Object* where, const char* call, const char* what);

// Runs fn, logging any exception with the object's path and the call's name.
template <typename F>
void Guarded(const Object* where, const char* call, F&& fn) {
    try {
        fn();
    } catch (const std::exception& ex) {
        LogCallException(where, call, ex.what());
    } catch (...) {
        LogCallException(where, call, "unknown exception");
    }
}

} // namespace engine::detail
