#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Makes every engine and game component type known to scene and template files
// (the global registry by default). Safe to call more than once.
void RegisterGameComponents();
void RegisterGameComponents(engine::ComponentRegistry& registry);

} // namespace game
