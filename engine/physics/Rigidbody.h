// Rigidbody: puts its object under the physics simulation.
//
// The colliders on the body's object and its descendants (up to a nearer body) form its
// shape. Its centre of mass is the middle of their volume (triggers and mesh colliders do not
// count; with none it is the object's origin), so a case whose collider reaches from its
// base to its tip turns about its middle. A dynamic body is moved by gravity, forces and
// contacts, and writes its world position and rotation to the transform after each physics
// step; moving the transform by hand teleports it. A kinematic body follows its transform
// and pushes dynamic bodies. Velocities are in world space: metres per second (of the centre
// of mass), and degrees per second about each axis.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {

class Collider;
class PhysicsWorld;
class Rigidbody;
template <typename T>
class FieldSet;
namespace physics {
struct BodyRecord;
} // namespace physics

enum class ForceMode {
    Force,          // newtons (N·m for torque), acting over the next physics step
    Acceleration,   // like Force but without the mass (m/s², deg/s² for torque)
    Impulse,        // N·s (N·m·s for torque), changing the velocity at once
    VelocityChange, // like Impulse but without the mass (m/s, deg/s for torque)
};

// A contact that began in the last physics step, as the dynamic body that made it sees it.
struct Collision {
    Collider* collider = nullptr;   // what the body struck (nullptr when it cannot be told)
    Rigidbody* rigidbody = nullptr; // the body that collider moves with, if any
    glm::vec3 point{0.0f};          // world space
    glm::vec3 normal{0.0f};         // unit, out of what was struck, towards this body
    float impactSpeed = 0.0f;       // closing speed along the normal just before the contact, m/s
};

class Rigidbody final : public Component {
public:
    ~Rigidbody() override;

    float Mass() const { return _mass; }
    void SetMass(float mass);
    bool IsKinematic() const { return _isKinematic; }
    // Switching to dynamic starts the body at rest; set its velocity afterwards.
    void SetIsKinematic(bool kinematic);
    bool UseGravity() const { return _useGravity; }
    void SetUseGravity(bool useGravity);
    // Velocity lost per second as a rate: v(t) = v0 · e^(−drag·t).
    float Drag() const { return _drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return _angularDrag; }
    void SetAngularDrag(float drag);

    glm::vec3 Velocity() const;
    void SetVelocity(const glm::vec3& velocity);
    glm::vec3 AngularVelocity() const; // degrees per second
    void SetAngularVelocity(const glm::vec3& degreesPerSecond);

    // A kinematic body ignores forces, torques and velocities set on it.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    // A torque in Force mode turns the body over the next step: Δω = I⁻¹ · torque · step.
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void WakeUp();

    // Raised after a physics step for each object this dynamic body came to touch in that
    // step (not again while they stay in contact; triggers never). Kinematic bodies raise none.
    Event<const Collision&> OnCollisionEnter;

    // Designer fields: _mass (above 0), _drag, _angularDrag (not below 0), _useGravity, _isKinematic.
    static void DeclareFields(FieldSet<Rigidbody>& f);

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class PhysicsWorld;
    // Hands the designer values to the simulation if they changed since it last saw them.
    void PushDescription();

    float _mass = 1.0f;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
    bool _useGravity = true;
    bool _isKinematic = false;
    // Velocities kept while the body is out of the simulation (before it is enabled, after it is disabled).
    glm::vec3 velocity_{0.0f};
    glm::vec3 angularVelocity_{0.0f}; // degrees per second
    PhysicsWorld* world_ = nullptr;
    physics::BodyRecord* record_ = nullptr;
};

} // namespace engine
