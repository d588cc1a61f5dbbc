// Trace: game events as JSON lines, for replays (--trace FILE).
//
// Each line is one object: {"frame": N, "event": "name", ...fields}. Nothing is written
// unless a trace is open; EmitWith builds the fields only then, so callers that raise events
// every frame pay nothing while no trace is open. Numbers are written by nlohmann-json in their shortest exact form,
// so the same replay writes the same bytes.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class Trace {
public:
    // Starts writing to `path` (truncating it); false when the file cannot be opened.
    static bool Open(const std::string& path);
    static void Close();
    static bool IsOpen();
    // Writes one event line for the current frame of the current world.
    static void Emit(std::string_view event, const nlohmann::ordered_json& fields = nlohmann::ordered_json::object());
    // As Emit, with the fields added by `fill(fields)`, which runs only while a trace is open.
    template <typename Fill>
    static void EmitWith(std::string_view event, Fill&& fill) {
        if (!IsOpen()) return;
        nlohmann::ordered_json fields = nlohmann::ordered_json::object();
        fill(fields);
        Emit(event, fields);
    }
};

} // namespace engine
