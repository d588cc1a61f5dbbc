/*
 * Forwards raycasts to the physics system of the current world, and reports no hit when there is
 * no world or it has no physics.
 */
#include "engine/physics/Physics.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Transform* RaycastHit::GetTransform() const { return object ? &object->GetTransform() : nullptr; }

// Looks the system up with GetSystem, which, unlike PhysicsWorld::Of, does not add physics to a
// world that has none.
bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, std::uint32_t layerMask) {
    World* world = World::Current();
    // A world without physics has no colliders to hit.
    PhysicsWorld* physics = world ? world->GetSystem<PhysicsWorld>() : nullptr;
    return physics && physics->Raycast(ray, hit, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, std::uint32_t layerMask) {
    std::vector<RaycastHit> hits;
    World* world = World::Current();
    if (PhysicsWorld* physics = world ? world->GetSystem<PhysicsWorld>() : nullptr)
        physics->RaycastAll(ray, hits, maxDistance, layerMask);
    return hits;
}

} // namespace engine
