#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// SaveAndRestore, and the save-part factories as resources by name.
void RegisterStorageComponents(engine::ComponentRegistry& registry);

} // namespace game
