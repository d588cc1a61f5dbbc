/*
 * Keeps clips and controllers in two maps keyed by the name stored in each asset, and fills them
 * from a data folder. LoadFolder lists the JSON files of each subfolder, parses them and stores
 * what succeeds, so a failure leaves the other files loaded. Controllers are parsed with a
 * resolver that looks into the clip map, which is why that map is filled first.
 */
#include "engine/anim/ClipLibrary.h"

#include <algorithm>

#include "engine/anim/ClipLoader.h"
#include "engine/anim/JsonFields.h"

namespace engine {

void ClipLibrary::AddClip(ClipPtr clip) {
    // A null clip is ignored, and a clip whose name is already present replaces the earlier entry.
    if (clip) clips_[clip->name] = std::move(clip);
}

void ClipLibrary::AddController(AnimatorControllerPtr controller) {
    if (controller) controllers_[controller->name] = std::move(controller);
}

ClipPtr ClipLibrary::FindClip(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
}

AnimatorControllerPtr ClipLibrary::FindController(const std::string& name) const {
    auto it = controllers_.find(name);
    return it == controllers_.end() ? nullptr : it->second;
}

namespace {

// Lists one folder without descending into subfolders; a missing or unopenable folder gives an
// empty list.
std::vector<std::filesystem::path> JsonFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end()); // the same order, and so the same messages, everywhere
    return files;
}

} // namespace

bool ClipLibrary::LoadFolder(const std::filesystem::path& dataDir, std::vector<std::string>& errors) {
    // The caller's list may already hold errors, so success means that this call added none.
    const std::size_t before = errors.size();
    const std::filesystem::path shownRoot = dataDir.filename();
    auto shown = [&](const std::filesystem::path& file) {
        // For a dataDir of game/data, the file game/data/clips/run.json is shown as
        // data/clips/run.json, with forward slashes on every platform.
        return (shownRoot / file.lexically_relative(dataDir)).generic_string();
    };
    for (const auto& file : JsonFiles(dataDir / "clips")) {
        std::string text, error;
        if (!ReadFileText(file, text)) {
            errors.push_back(shown(file) + ": cannot be read");
            continue;
        }
        auto clip = ParseClip(text, shown(file), error);
        if (!clip) {
            errors.push_back(error);
            continue;
        }
        AddClip(std::move(clip));
    }
    // Also finds clips added before this call, not just those read from this folder.
    const ClipResolver resolve = [this](const std::string& name) { return FindClip(name); };
    for (const auto& file : JsonFiles(dataDir / "animators")) {
        std::string text, error;
        if (!ReadFileText(file, text)) {
            errors.push_back(shown(file) + ": cannot be read");
            continue;
        }
        auto controller = ParseAnimatorController(text, shown(file), resolve, error);
        if (!controller) {
            errors.push_back(error);
            continue;
        }
        AddController(std::move(controller));
    }
    return errors.size() == before;
}

} // namespace engine
