/*
 * Decodes sound files into 16-bit samples and builds checked, numbered clips from them. Load
 * rejects what it can tell from the file's header, reads the frames, then hands them to the
 * constructor, which checks rate, channels and sample count for clips from either origin. A failed
 * check throws, so no half-made clip gets out.
 */
#include "engine/audio/AudioClip.h"

#include <atomic>
#include <system_error>

#include <sndfile.h>

namespace engine {

namespace {
std::uint64_t NextSerial() {
    // Relaxed order is enough: callers need distinct numbers, not ordering with other memory.
    // Counting starts at 1, so no clip has serial 0.
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

std::string Quoted(const std::filesystem::path& file) { return "'" + file.string() + "'"; }

struct SndFileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
} // namespace

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<std::int16_t> samples)
    : name_(std::move(name)), sampleRate_(sampleRate), channels_(channels), samples_(std::move(samples)),
      serial_(NextSerial()) {
    // Load does not check the rate itself and relies on this test.
    if (sampleRate_ <= 0)
        throw AudioClipError("audio clip '" + name_ + "': sample rate " + std::to_string(sampleRate_) +
                             " is not positive");
    if (channels_ != 1 && channels_ != 2)
        throw AudioClipError("audio clip '" + name_ + "': " + std::to_string(channels_) +
                             " channels; clips are mono or stereo");
    // The channel test must come first, or zero channels would divide by zero here. Three stereo
    // samples are 1.5 frames and are refused; an empty list passes, giving a clip of length 0.
    if (samples_.size() % static_cast<std::size_t>(channels_) != 0)
        throw AudioClipError("audio clip '" + name_ + "': sample count is not a whole number of frames");
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& file, std::string name) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        throw AudioClipError("audio clip file " + Quoted(file) + ": not found");
    if (name.empty()) name = file.stem().string();

    SF_INFO info{};
    // The unique_ptr closes the file on each throw below as well as on success.
    std::unique_ptr<SNDFILE, SndFileCloser> sf(sf_open(file.c_str(), SFM_READ, &info));
    if (!sf)
        throw AudioClipError("audio clip file " + Quoted(file) + ": cannot be read as a WAV or Ogg sound (" +
                             sf_strerror(nullptr) + ")");
    // Tested before the buffer is sized, since a negative count cast to size_t would become
    // enormous.
    if (info.frames <= 0) throw AudioClipError("audio clip file " + Quoted(file) + ": holds no samples");
    if (info.channels != 1 && info.channels != 2)
        throw AudioClipError("audio clip file " + Quoted(file) + ": " + std::to_string(info.channels) +
                             " channels; clips are mono or stereo");

    std::vector<std::int16_t> samples(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    // Counts are in frames, not samples: 100 stereo frames fill 200 shorts.
    const sf_count_t read = sf_readf_short(sf.get(), samples.data(), info.frames);
    if (read <= 0)
        throw AudioClipError("audio clip file " + Quoted(file) + ": its samples cannot be decoded (" +
                             sf_strerror(sf.get()) + ")");
    // A file cut short reads fewer frames than its header promised; keep what is there.
    samples.resize(static_cast<std::size_t>(read) * static_cast<std::size_t>(info.channels));
    return std::make_shared<AudioClip>(std::move(name), info.samplerate, info.channels, std::move(samples));
}

} // namespace engine
