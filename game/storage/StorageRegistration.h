#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// SaveAndRestore, the build slots panel, its tiles, preview follower and bench, and the
// save-part factories as resources by name.
void RegisterStorageComponents(engine::ComponentRegistry& registry);

} // namespace game
