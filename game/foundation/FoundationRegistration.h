/*
 * Declares the one call that registers the foundation components by name.
 */
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {
void RegisterFoundationComponents(engine::ComponentRegistry& registry);
}
