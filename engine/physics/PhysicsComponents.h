// Registration of engine/physics with the data layer: the component types designer files may
// name ("BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider", "Rigidbody").
#pragma once

namespace engine {

class ComponentRegistry;

void RegisterPhysicsComponents(ComponentRegistry& registry);

} // namespace engine
