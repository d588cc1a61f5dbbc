// ClipLibrary: animation clips and animator controllers by name, as loaded from the
// data folder (data/clips/*.json, data/animators/*.json).
//
// Controllers name their states' clips, so clips load first. Problems are collected, each
// naming its file and field, and loading goes on with the other files.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"

namespace engine {

class ClipLibrary {
public:
    void AddClip(ClipPtr clip);
    void AddController(AnimatorControllerPtr controller);
    ClipPtr FindClip(const std::string& name) const;
    AnimatorControllerPtr FindController(const std::string& name) const;
    std::size_t ClipCount() const { return clips_.size(); }
    std::size_t ControllerCount() const { return controllers_.size(); }

    // Loads every clip in `dataDir`/clips and then every controller in `dataDir`/animators
    // (missing folders hold nothing). Error texts name files relative to `dataDir`'s parent
    // ("data/clips/reload.json: ..."). Returns false when any file failed.
    bool LoadFolder(const std::filesystem::path& dataDir, std::vector<std::string>& errors);

private:
    std::map<std::string, ClipPtr, std::less<>> clips_;
    std::map<std::string, AnimatorControllerPtr, std::less<>> controllers_;
};

} // namespace engine
