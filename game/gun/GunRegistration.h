#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers the gun mechanism's component types and installs the trace writers of GunEvents.
void RegisterGunComponents(engine::ComponentRegistry& registry);

} // namespace game
