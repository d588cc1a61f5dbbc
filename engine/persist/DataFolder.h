// The persistent-data folder: where preferences, key-value files and saved builds live.
//
// It is the folder named by the environment variable BOLTWORKS_DATA_DIR when that is set
// and not empty (tests, replays, several profiles side by side), else the platform's
// per-user preference folder for this game. The folder is created when missing.
#pragma once

#include <filesystem>
#include <functional>

namespace engine {

// Full path of the persistent-data folder; throws PersistError when it cannot be made.
std::filesystem::path PersistentDataFolder();

// The platform's per-user folder for the game, installed by the host (SDL's preference path);
// an empty result means the platform has none. Without a provider, BOLTWORKS_DATA_DIR is needed.
using PlatformDataFolderProvider = std::function<std::filesystem::path()>;
void SetPlatformDataFolderProvider(PlatformDataFolderProvider provider);

} // namespace engine
