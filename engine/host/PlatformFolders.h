// The platform's folders the engine's modules use, supplied by the host (they come from SDL).
#pragma once

namespace engine {

// Installs SDL's per-user preference folder for Boltworks as the persistent-data folder's
// platform default (BOLTWORKS_DATA_DIR still wins when set). Safe to call more than once.
void InstallPlatformDataFolder();

} // namespace engine
