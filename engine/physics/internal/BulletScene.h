// BulletScene: the engine's own thin layer over a Bullet dynamics world.
//
// It knows nothing of scene objects. It holds parts (one collision shape each, with a
// layer, a trigger flag and an opaque user pointer) and bodies (rigid bodies). A part
// stands alone at a world pose, or is attached to a body at a pose local to it; the
// parts of one body form its compound shape. A body's pose is the frame its parts are
// placed in; it turns about the middle of its solid parts' volume, and its linear velocity
// is that point's. Rays filter by the parts' layers.
//
// Bullet stays in BulletScene.cpp: this header includes none of it, so PhysicsWorld and
// the tests use the layer through plain GLM types.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine::physics {

struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

enum class ShapeKind { Box, Sphere, Capsule, Mesh };

// A collision shape with every scale already applied.
struct ShapeDesc {
    ShapeKind kind = ShapeKind::Box;
    glm::vec3 halfExtents{0.5f}; // box
    float radius = 0.5f;         // sphere, capsule
    float height = 2.0f;         // capsule: end to end, caps included
    int axis = 1;                // capsule: 0 X, 1 Y, 2 Z
    // mesh: triangles as index triples into vertices; scale is applied to the vertices
    const std::vector<glm::vec3>* vertices = nullptr;
    const std::vector<std::uint32_t>* indices = nullptr;
    glm::vec3 meshScale{1.0f};
};

struct BodyDesc {
    float mass = 1.0f;
    bool kinematic = false;
    bool useGravity = true;
    float linearDamping = 0.0f;  // fraction of velocity lost per second, 0..1
    float angularDamping = 0.0f; // the same for angular velocity
};

// A contact that began in the last step, seen from a dynamic body that took part in it (a
// contact between two dynamic bodies is reported once from each).
struct ContactBegan {
    void* body = nullptr;      // user pointer of that body
    void* otherPart = nullptr; // user pointer of the part it met (nullptr when it cannot be told)
    void* otherBody = nullptr; // user pointer of the other body, if the part belongs to one
    glm::vec3 point{0.0f};     // on the body's surface, world space
    glm::vec3 normal{0.0f};    // unit, out of the other object towards the body
    float speed = 0.0f;        // closing speed along the normal just before the step, m/s
};

struct RayHit {
    void* part = nullptr; // user pointer of the part that was hit
    void* body = nullptr; // user pointer of its body, if attached to one
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

class BulletScene {
public:
    struct Part;
    struct Body;

    // Contacts a step can report before its lists grow.
    static constexpr std::size_t kContactsReserved = 256;

    BulletScene();
    ~BulletScene();
    BulletScene(const BulletScene&) = delete;
    BulletScene& operator=(const BulletScene&) = delete;

    void SetGravity(const glm::vec3& gravity);
    glm::vec3 Gravity() const;

    // ---- parts ----
    Part* CreatePart(void* user);
    void DestroyPart(Part* part);
    // Replaces the shape. Returns false, leaving the part without a shape (never hit, never
    // colliding), when the description has no volume or no triangles.
    bool SetShape(Part* part, const ShapeDesc& shape);
    bool HasShape(const Part* part) const;
    void ClearShape(Part* part);
    void SetLayer(Part* part, int layer);
    void SetTrigger(Part* part, bool trigger);
    // Moves the part to stand alone at a world pose (body == nullptr) or to be attached to
    // `body` at a pose local to the body.
    void Place(Part* part, Body* body, const Pose& pose);
    Body* AttachedBody(const Part* part) const;

    // ---- bodies ----
    Body* CreateBody(void* user, const BodyDesc& desc, const Pose& pose);
    void DestroyBody(Body* body); // its parts stay, standing alone at their current world poses
    void SetBodyDesc(Body* body, const BodyDesc& desc);
    const BodyDesc& GetBodyDesc(const Body* body) const;
    Pose BodyPose(const Body* body) const;
    // Teleports a dynamic body, or sets where a kinematic body moves to in the next step.
    void SetBodyPose(Body* body, const Pose& pose);
    glm::vec3 LinearVelocity(const Body* body) const;
    void SetLinearVelocity(Body* body, const glm::vec3& velocity);
    glm::vec3 AngularVelocity(const Body* body) const; // radians per second
    void SetAngularVelocity(Body* body, const glm::vec3& velocity);
    // Force and torque act over the next step; impulses change velocity at once.
    void ApplyForce(Body* body, const glm::vec3& force);
    void ApplyTorque(Body* body, const glm::vec3& torque);
    void ApplyImpulse(Body* body, const glm::vec3& impulse);
    void ApplyTorqueImpulse(Body* body, const glm::vec3& impulse);
    float InverseMass(const Body* body) const;
    // Inverse inertia in world axes, applied to a vector.
    glm::vec3 ApplyInverseInertia(const Body* body, const glm::vec3& v) const;
    bool IsSleeping(const Body* body) const;
    void WakeUp(Body* body);

    // ---- queries and stepping ----
    // Nearest hit along a unit direction within maxDistance (may be infinite) on the layers of mask.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, std::uint32_t layerMask,
                 RayHit& hit) const;
    // Every part the ray crosses, one hit each, nearest first.
    void RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, std::uint32_t layerMask,
                    std::vector<RayHit>& hits) const;
    void Step(float dt);
    // The contacts that began in the last Step: pairs of objects that touch now and did not
    // after the step before. Triggers make none.
    const std::vector<ContactBegan>& NewContacts() const;

    std::size_t PartCount() const { return partCount_; }
    std::size_t BodyCount() const { return bodyCount_; }

private:
    struct Impl;
    void Detach(Part* part);
    void Recentre(Body* body);
    void RefreshBody(Body* body);
    float RayLength(const glm::vec3& origin, float maxDistance) const;

    std::unique_ptr<Impl> impl_;
    std::size_t partCount_ = 0;
    std::size_t bodyCount_ = 0;
};

} // namespace engine::physics
