/*
 * Copies voice requests into records that keep no hold on the clip, and picks the backend that
 * voices play on. The one process-wide flag behind the fallback warning is shared by the factory
 * and the reset function.
 */
#include "engine/audio/AudioBackend.h"

#include <atomic>

#include "engine/audio/OpenAlAudioBackend.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
std::atomic<bool>& FallbackNoticed() {
    static std::atomic<bool> noticed{false};
    return noticed;
}
} // namespace

AudioPlayRecord AudioPlayRecord::Of(const AudioVoiceDesc& d) {
    // Positional initializers: their order must match the fields of AudioPlayRecord. A null clip
    // gives an empty name.
    return AudioPlayRecord{d.clip ? d.clip->Name() : std::string(), d.sourcePath, d.volume, d.pitch, d.position,
                           d.spatialBlend, d.loop, d.oneShot, d.startTime, d.frame};
}

std::unique_ptr<AudioBackend> MakeDeviceAudioBackend(std::string_view deviceName) {
    std::string error;
    if (auto device = OpenAlAudioBackend::Open(deviceName, error)) {
        Log::Info("audio: playing on " + device->Name());
        return device;
    }
    // exchange tests and sets in one step, so two threads failing together still log once.
    if (!FallbackNoticed().exchange(true)) Log::Warning("audio: " + error + "; the game runs without sound");
    return std::make_unique<SilentAudioBackend>();
}

namespace detail {
void ResetAudioFallbackNotice() { FallbackNoticed().store(false); }
} // namespace detail

} // namespace engine
