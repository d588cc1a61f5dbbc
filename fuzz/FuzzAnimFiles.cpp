// Animation clips and animator controllers, parsed from their text.
#include <filesystem>
#include <map>
#include <string>

#include "FuzzTarget.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/ClipLoader.h"

BW_FUZZ_TARGET(clip) {
    std::string error;
    engine::ParseClip(fuzzing::AsText(data, size), "clips/Fuzz.json", error);
    return 0;
}

// The clips are loaded once, on the first input, so later inputs cost only the parse.
BW_FUZZ_TARGET(animator_controller) {
    // States name the shipped clips.
    static const std::map<std::string, engine::ClipPtr> clips = [] {
        std::map<std::string, engine::ClipPtr> loaded;
        // Each clip is keyed by its file name without the extension, so clips/Walk.json would be
        // found as "Walk". A file that does not load is left out, and a state naming it then gets
        // null, the same as an unknown name.
        for (const auto& e : std::filesystem::directory_iterator(fuzzing::ShippedData() / "clips")) {
            std::string error;
            if (auto clip = engine::LoadClipFile(e.path(), error)) loaded[e.path().stem().string()] = clip;
        }
        return loaded;
    }();
    // Needs no capture because the map is static.
    const engine::ClipResolver resolve = [](const std::string& name) -> engine::ClipPtr {
        auto it = clips.find(name);
        return it == clips.end() ? nullptr : it->second;
    };
    std::string error;
    engine::ParseAnimatorController(fuzzing::AsText(data, size), "animators/Fuzz.json", resolve, error);
    return 0;
}
