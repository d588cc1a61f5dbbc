#include "engine/persist/DataFolder.h"

#include "engine/persist/DurableFile.h"

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace engine {

namespace {
// SDL's preference folder never changes within a run, so it is asked for once.
std::filesystem::path PlatformPrefFolder() {
    static const std::filesystem::path folder = [] {
        char* raw = SDL_GetPrefPath("Boltworks", "Boltworks");
        if (!raw) return std::filesystem::path{};
        std::filesystem::path result(raw);
        SDL_free(raw);
        return result;
    }();
    return folder;
}
} // namespace

std::filesystem::path PersistentDataFolder() {
    std::filesystem::path folder;
    if (const char* env = std::getenv("BOLTWORKS_DATA_DIR"); env && *env) {
        folder = std::filesystem::absolute(env);
    } else {
        folder = PlatformPrefFolder();
        if (folder.empty())
            throw PersistError(std::string("persistent-data folder: the platform gave none: ") + SDL_GetError());
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw PersistError("persistent-data folder: cannot create " + folder.string() + ": " + ec.message());
    folder = folder.lexically_normal();
    if (!folder.has_filename() && folder.has_parent_path()) folder = folder.parent_path(); // drop a trailing '/'
    return folder;
}

} // namespace engine
