/*
 * Registers the audio components and sets the loader that turns sound names into clips. The loader
 * asks for the current library on each call, so a change of library needs no new install.
 */
#include "engine/audio/AudioComponents.h"

#include <filesystem>

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/DataLibrary.h"

namespace engine {

void InstallAudioClipLoader() {
    Resources<AudioClip>::SetLoader("sound", [](const std::string& name, std::string& error) -> AudioClipRef {
        const DataLibrary* library = DataLibrary::Current();
        // This AudioClips lives for one call, so its cache does not outlast the lookup.
        AudioClips clips(std::filesystem::path(library ? library->DataDir() : "data") / "sounds");
        return clips.TryGet(name, &error);
    });
}

void RegisterAudioComponents(ComponentRegistry& registry) {
    registry.Add<AudioSource>("AudioSource");
    registry.Add<AudioListener>("AudioListener");
    InstallAudioClipLoader();
}

} // namespace engine
