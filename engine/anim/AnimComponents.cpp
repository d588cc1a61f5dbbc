/*
 * Makes the two animation components known by name and gives Resources the loaders that turn a
 * clip or controller name into a parsed object. Both loaders use ReadDataFile to find and read the
 * JSON, then pass the text to their own parser, with one error string carried through every stage.
 * A controller's parser looks up its clips through Resources in turn, so it relies on the clip
 * loader installed just before it.
 */
#include "engine/anim/AnimComponents.h"

#include <filesystem>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ClipLoader.h"
#include "engine/anim/JsonFields.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/DataLibrary.h"

namespace engine {

namespace {

// Reads data/<folder>/<name>.json of the current library; false with `error` set when it cannot.
bool ReadDataFile(const std::string& folder, const std::string& name, std::string& shown, std::string& text,
                  std::string& error) {
    const DataLibrary* library = DataLibrary::Current();
    if (!library) {
        error = "no data folder is loaded to find \"" + name + "\" in";
        return false;
    }
    const std::string relative = folder + "/" + name + ".json";
    // Filled in before the read, because the failure message below and the parsers both need it.
    // Without a library it stays as the caller passed it.
    shown = library->DisplayPath(relative);
    if (!ReadFileText(std::filesystem::path(library->DataDir()) / relative, text)) {
        // Any folder other than "clips" is reported as an animator controller.
        error = "unknown " + std::string(folder == "clips" ? "clip" : "animator controller") + " \"" + name +
                "\" (" + shown + " cannot be read)";
        return false;
    }
    return true;
}

} // namespace

void InstallAnimResources() {
    Resources<const AnimationClip>::SetLoader("clip", [](const std::string& name, std::string& error) -> ClipPtr {
        std::string shown, text;
        if (!ReadDataFile("clips", name, shown, text, error)) return nullptr;
        return ParseClip(text, shown, error);
    });
    Resources<const AnimatorController>::SetLoader(
        "animator controller", [](const std::string& name, std::string& error) -> AnimatorControllerPtr {
            std::string shown, text;
            if (!ReadDataFile("animators", name, shown, text, error)) return nullptr;
            return ParseAnimatorController(
                text, shown, [](const std::string& clip) { return Resources<const AnimationClip>::Find(clip); },
                error);
        });
}

void RegisterAnimComponents(ComponentRegistry& registry) {
    registry.Add<Animation>("Animation");
    registry.Add<Animator>("Animator");
    InstallAnimResources();
}

} // namespace engine
