// AudioClip: a sound held in memory as 16-bit samples, mono or stereo.
//
// Clips come from WAV or Ogg Vorbis files read with libsndfile (AudioClip::Load) or are
// built from samples (tests, generated tones). A clip never changes once made; sources
// and backends share it through std::shared_ptr.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

// A clip file that is missing or cannot be read; the message names the file.
class AudioClipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AudioClip {
public:
    // `samples` are interleaved when `channels` is 2. Throws AudioClipError on a bad rate or channel count.
    AudioClip(std::string name, int sampleRate, int channels, std::vector<std::int16_t> samples);

    // Reads a WAV or Ogg file. The clip's name is `name`, or the file name without its extension.
    // Throws AudioClipError naming the file when it is missing, unreadable, empty or not mono/stereo.
    static std::shared_ptr<AudioClip> Load(const std::filesystem::path& file, std::string name = {});

    const std::string& Name() const { return name_; }
    int SampleRate() const { return sampleRate_; }
    int Channels() const { return channels_; }
    std::size_t FrameCount() const { return samples_.size() / static_cast<std::size_t>(channels_); }
    // Length in seconds at pitch 1.
    float Length() const { return static_cast<float>(FrameCount()) / static_cast<float>(sampleRate_); }
    const std::vector<std::int16_t>& Samples() const { return samples_; }
    // Unique for the run; backends key their uploaded copies by it.
    std::uint64_t Serial() const { return serial_; }

private:
    std::string name_;
    int sampleRate_;
    int channels_;
    std::vector<std::int16_t> samples_;
    std::uint64_t serial_;
};

// Clips never change once made, so sources and designer fields share them freely.
using AudioClipRef = std::shared_ptr<AudioClip>;

} // namespace engine
