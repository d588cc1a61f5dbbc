// AudioClips: the clips of the game by name, read on first use from one folder.
//
// A clip named "bolt_pull" is the file <folder>/bolt_pull.wav, or bolt_pull.ogg when there is
// no WAV. Clips added in code (tests, generated sounds) take precedence over files.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

class AudioClips {
public:
    AudioClips() = default;
    explicit AudioClips(std::filesystem::path folder) : folder_(std::move(folder)) {}

    const std::filesystem::path& Folder() const { return folder_; }
    // Changes the folder; clips already loaded stay.
    void SetFolder(std::filesystem::path folder) { folder_ = std::move(folder); }

    // The named clip, loading it if needed. Throws AudioClipError naming the file (or the files
    // looked for) when there is no such clip or its file cannot be read.
    AudioClipRef Get(std::string_view name);
    // As Get, but returns nullptr and puts the message in `error` (when given) instead of throwing.
    AudioClipRef TryGet(std::string_view name, std::string* error = nullptr);
    // Adds or replaces a clip under its own name.
    void Add(AudioClipRef clip);
    // Forgets loaded clips, so the next Get reads the file again.
    void Clear() { clips_.clear(); }

    // Names of the clip files in the folder and of the clips added, sorted, without duplicates.
    std::vector<std::string> Names() const;
    // Loads every clip file of the folder; one message per file that cannot be read.
    std::vector<std::string> LoadAll();

private:
    std::filesystem::path folder_;
    std::map<std::string, AudioClipRef, std::less<>> clips_;
};

} // namespace engine
