/*
 * Keeps one process-wide file handle and appends events to it as JSON lines; a null handle is what
 * every method takes to mean closed.
 */
#include "engine/host/Trace.h"

#include <cstdio>

#include "engine/core/World.h"

namespace engine {

namespace {
std::FILE* g_file = nullptr;
}

bool Trace::Open(const std::string& path) {
    Close();
    g_file = std::fopen(path.c_str(), "wb");
    return g_file != nullptr;
}

void Trace::Close() {
    if (g_file) std::fclose(g_file);
    g_file = nullptr;
}

bool Trace::IsOpen() { return g_file != nullptr; }

void Trace::Emit(std::string_view event, const nlohmann::ordered_json& fields) {
    if (!g_file) return;
    nlohmann::ordered_json line;
    const World* world = World::Current();
    line["frame"] = world ? world->GetTime().frameCount : 0;
    line["event"] = event;
    // A field called "frame" or "event" replaces the value set above.
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    const std::string text = line.dump() + "\n";
    std::fwrite(text.data(), 1, text.size(), g_file);
    // Flushing per line means a later crash loses no earlier events.
    std::fflush(g_file);
}

} // namespace engine
