#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {
// The shooting range's component types.
void RegisterRangeComponents(engine::ComponentRegistry& registry);
} // namespace game
