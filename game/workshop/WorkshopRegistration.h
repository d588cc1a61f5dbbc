/*
 * Declares the call that adds the workshop components to a registry.
 */
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {
void RegisterWorkshopComponents(engine::ComponentRegistry& registry);
}
