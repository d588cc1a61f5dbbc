#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {
// Registers the shell's components (DataManager, ResourceManager, ResourceManagerBuild) and
// installs the loaders that resolve the catalogue and stage tables by name from the current
// data library. Idempotent.
void RegisterShellComponents(engine::ComponentRegistry& registry);
} // namespace game
