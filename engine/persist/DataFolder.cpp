/*
 * Finds the persistent-data folder afresh on each call and makes sure it exists. A non-empty
 * environment variable wins and the provider is then not asked; otherwise one must have been
 * installed first.
 */
#include "engine/persist/DataFolder.h"

#include "engine/persist/DurableFile.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace engine {

namespace {
// A local static is built on first use, so a provider can be installed even during static
// initialisation.
PlatformDataFolderProvider& Provider() {
    static PlatformDataFolderProvider provider;
    return provider;
}
} // namespace

void SetPlatformDataFolderProvider(PlatformDataFolderProvider provider) { Provider() = std::move(provider); }

std::filesystem::path PersistentDataFolder() {
    std::filesystem::path folder;
    if (const char* env = std::getenv("BOLTWORKS_DATA_DIR"); env && *env) {
        folder = std::filesystem::absolute(env);
    } else {
        if (!Provider())
            throw PersistError("persistent-data folder: no platform folder is known; set BOLTWORKS_DATA_DIR");
        folder = Provider()();
        if (folder.empty()) throw PersistError("persistent-data folder: the platform gave none");
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw PersistError("persistent-data folder: cannot create " + folder.string() + ": " + ec.message());
    folder = folder.lexically_normal();
    // After normalising, "/data/game/" has an empty filename, and its parent is "/data/game".
    if (!folder.has_filename() && folder.has_parent_path()) folder = folder.parent_path(); // drop a trailing '/'
    return folder;
}

} // namespace engine
