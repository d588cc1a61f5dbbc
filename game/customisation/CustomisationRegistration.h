// Registers the customisation's component types (builders, build panel, strips, explorer).
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {
void RegisterCustomisationComponents(engine::ComponentRegistry& registry);
}
