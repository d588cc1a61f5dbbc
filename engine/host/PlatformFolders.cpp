#include "engine/host/PlatformFolders.h"

#include <SDL.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/persist/DataFolder.h"

namespace engine {

void InstallPlatformDataFolder() {
    SetPlatformDataFolderProvider([] {
        // The folder never changes within a run, so SDL is asked once.
        static const std::filesystem::path folder = [] {
            char* raw = SDL_GetPrefPath("Boltworks", "Boltworks");
            if (!raw) {
                Log::Error(std::string("persistent-data folder: ") + SDL_GetError());
                return std::filesystem::path{};
            }
            std::filesystem::path result(raw);
            SDL_free(raw);
            return result;
        }();
        return folder;
    });
}

} // namespace engine
