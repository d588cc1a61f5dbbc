// Registers every engine component type (colliders, cameras, renderers, audio sources...)
// that designer files may name.
#pragma once

namespace engine {
class ComponentRegistry;
void RegisterEngineComponents(ComponentRegistry& registry);
} // namespace engine
