/*
 * Declares the registration call; a forward declaration suffices for its reference parameter.
 */
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {
void RegisterInteractionComponents(engine::ComponentRegistry& registry);
}
