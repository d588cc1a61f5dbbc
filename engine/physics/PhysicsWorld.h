// PhysicsWorld: the world system that runs the physics of one World.
//
// It keeps the Bullet scene of the world's enabled colliders and rigid bodies. In each
// physics step (after the components' OnPhysicsStep) it picks up moved, rescaled and
// re-parented transforms, advances the simulation by the fixed step and writes dynamic
// bodies' poses back to their transforms. Raycasts pick up moved transforms first too.
// Gravity is (0, -9.81, 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"

namespace engine {

class Collider;
class Rigidbody;
namespace physics {
class BulletScene;
struct ColliderRecord;
struct BodyRecord;
struct RayHit;
} // namespace physics

class PhysicsWorld final : public WorldSystem {
public:
    static constexpr int kOrder = 300;

    // The world's physics, added on first use.
    static PhysicsWorld& Of(World& world);

    PhysicsWorld();
    ~PhysicsWorld() override;

    int Order() const override { return kOrder; }
    void PhysicsStep(World& world, float fixedDt) override;

    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Physics::kInfinity,
                 std::uint32_t layerMask = Physics::kAllLayers);
    // Clears `hits`, then fills it nearest first; returns the count.
    std::size_t RaycastAll(const Ray& ray, std::vector<RaycastHit>& hits, float maxDistance = Physics::kInfinity,
                           std::uint32_t layerMask = Physics::kAllLayers);

    // Brings the simulation up to date with the transforms (done by steps and raycasts).
    void SyncTransforms();
    // Advances the simulation by dt without a world frame (PhysicsStep calls it).
    void Simulate(float dt);

    glm::vec3 Gravity() const;
    void SetGravity(const glm::vec3& gravity);

    std::size_t ColliderCount() const { return colliders_.size(); }
    std::size_t BodyCount() const { return bodies_.size(); }

private:
    friend class Collider;
    friend class Rigidbody;

    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);
    void SyncBody(physics::BodyRecord& record);
    void SyncCollider(physics::ColliderRecord& record);
    Rigidbody* BodyFor(const Collider& collider) const;
    bool Fill(const physics::RayHit& in, RaycastHit& out) const;

    std::unique_ptr<physics::BulletScene> scene_;
    std::vector<std::unique_ptr<physics::ColliderRecord>> colliders_;
    std::vector<std::unique_ptr<physics::BodyRecord>> bodies_;
    // Records of components that left, for those that join next: a component leaving and
    // joining again (an object pooled and woken) costs no allocation.
    std::vector<std::unique_ptr<physics::ColliderRecord>> spareColliders_;
    std::vector<std::unique_ptr<physics::BodyRecord>> spareBodies_;
    std::vector<physics::RayHit> scratch_;
    struct PendingCollision {
        Handle<Rigidbody> body;
        Handle<Collider> collider;
        Handle<Rigidbody> otherBody;
        glm::vec3 point{0.0f}, normal{0.0f};
        float speed = 0.0f;
    };
    std::vector<PendingCollision> collisions_; // kept between steps so a steady step does not allocate
};

} // namespace engine
