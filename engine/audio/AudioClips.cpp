/*
 * Looks clips up by name in a map and falls back to files in the folder, caching what it loads.
 * Get does the work and throws; TryGet turns that exception into a null result and a message.
 * LoadAll runs TryGet over Names, so one bad file does not keep the rest from loading.
 */
#include "engine/audio/AudioClips.h"

#include <algorithm>
#include <system_error>

namespace engine {

namespace {
// Order matters: Get tries these in turn, so the first one found wins. The match is
// case-sensitive.
constexpr const char* kExtensions[] = {".wav", ".ogg"};

bool IsClipFile(const std::filesystem::path& p) {
    const std::string ext = p.extension().string();
    return std::any_of(std::begin(kExtensions), std::end(kExtensions), [&](const char* e) { return ext == e; });
}
} // namespace

AudioClipRef AudioClips::Get(std::string_view name) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second;
    if (name.empty()) throw AudioClipError("audio clip: empty name");
    std::error_code ec;
    for (const char* ext : kExtensions) {
        const std::filesystem::path file = folder_ / (std::string(name) + ext);
        if (!std::filesystem::exists(file, ec)) continue;
        // If this throws, nothing is cached and the next extension is not tried, so a broken WAV
        // hides an Ogg of the same name. A later Get reads the file again.
        AudioClipRef clip = AudioClip::Load(file, std::string(name));
        clips_.emplace(std::string(name), clip);
        return clip;
    }
    throw AudioClipError("audio clip '" + std::string(name) + "': no such file " + (folder_ / name).string() +
                         ".wav (or .ogg)");
}

AudioClipRef AudioClips::TryGet(std::string_view name, std::string* error) {
    try {
        return Get(name);
    } catch (const AudioClipError& e) {
        if (error) *error = e.what();
        return nullptr;
    }
}

void AudioClips::Add(AudioClipRef clip) {
    if (!clip) return;
    // Holders of a replaced clip keep it alive through their own reference; only later lookups see
    // the new one.
    clips_.insert_or_assign(clip->Name(), std::move(clip));
}

std::vector<std::string> AudioClips::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, clip] : clips_) names.push_back(name);
    std::error_code ec;
    // With the error code, a missing folder yields an empty range instead of an exception, leaving
    // just the cached names.
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec))
        if (entry.is_regular_file(ec) && IsClipFile(entry.path())) names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    // unique drops only adjacent equals, hence the sort. A folder with a.wav and a.ogg lists "a"
    // once.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::vector<std::string> AudioClips::LoadAll() {
    std::vector<std::string> errors;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder_, ec)) {
        errors.push_back("audio clip folder '" + folder_.string() + "': not found");
        return errors;
    }
    // Names returns a copy, so Get can insert into the map during this loop.
    for (const std::string& name : Names()) {
        std::string error;
        if (!TryGet(name, &error)) errors.push_back(std::move(error));
    }
    return errors;
}

} // namespace engine
