/*
 * Carries a body's settings and velocities between its component and the Bullet scene. Enabling
 * joins the world's PhysicsWorld; disabling or destruction leaves it. While record_ is set,
 * velocity calls and setting changes reach the scene; without one, the values are only kept in the
 * members, and forces and torques are dropped. Settings go through PushDescription, which leaves
 * the scene alone when nothing differs.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/BulletScene.h"
#include "engine/physics/internal/Records.h"

namespace engine {

Rigidbody::~Rigidbody() {
    if (world_) world_->Remove(*this);
}

void Rigidbody::OnEnabled() { PhysicsWorld::Of(GetWorld()).Add(*this); }

void Rigidbody::OnDisabled() {
    if (world_) world_->Remove(*this);
}

void Rigidbody::PushDescription() {
    if (!record_) return;
    physics::BodyDesc desc;
    desc.mass = _mass;
    desc.kinematic = _isKinematic;
    desc.useGravity = _useGravity;
    // Bullet keeps (1 - damping)^t of the velocity, so this form yields e^(-drag·t): drag 1 gives
    // damping 0.632, leaving 0.368 of the speed after one second. Negative drag counts as 0.
    desc.linearDamping = 1.0f - std::exp(-std::max(_drag, 0.0f));
    desc.angularDamping = 1.0f - std::exp(-std::max(_angularDrag, 0.0f));
    const physics::BodyDesc& last = record_->desc;
    // SetBodyDesc takes the body out of the Bullet world, adds it again and wakes it, so an
    // unchanged description stops here.
    if (desc.mass == last.mass && desc.kinematic == last.kinematic && desc.useGravity == last.useGravity &&
        desc.linearDamping == last.linearDamping && desc.angularDamping == last.angularDamping)
        return;
    record_->desc = desc;
    world_->scene_->SetBodyDesc(record_->body, desc);
}

void Rigidbody::SetMass(float mass) {
    _mass = mass;
    PushDescription();
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (_isKinematic == kinematic) return;
    _isKinematic = kinematic;
    // The scene zeroes its own velocities on a mode change; the saved copies are cleared to agree
    // with it.
    velocity_ = glm::vec3(0.0f);
    angularVelocity_ = glm::vec3(0.0f);
    PushDescription();
}

void Rigidbody::SetUseGravity(bool useGravity) {
    _useGravity = useGravity;
    PushDescription();
}

void Rigidbody::SetDrag(float drag) {
    _drag = drag;
    PushDescription();
}

void Rigidbody::SetAngularDrag(float drag) {
    _angularDrag = drag;
    PushDescription();
}

glm::vec3 Rigidbody::Velocity() const {
    return record_ ? world_->scene_->LinearVelocity(record_->body) : velocity_;
}

void Rigidbody::SetVelocity(const glm::vec3& velocity) {
    if (_isKinematic) return;
    velocity_ = velocity;
    if (record_) world_->scene_->SetLinearVelocity(record_->body, velocity);
}

// Bullet works in radians per second, the component in degrees.
glm::vec3 Rigidbody::AngularVelocity() const {
    return record_ ? glm::degrees(world_->scene_->AngularVelocity(record_->body)) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& degreesPerSecond) {
    if (_isKinematic) return;
    angularVelocity_ = degreesPerSecond;
    if (record_) world_->scene_->SetAngularVelocity(record_->body, glm::radians(degreesPerSecond));
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (!record_ || _isKinematic) return;
    physics::BulletScene& scene = *world_->scene_;
    const float inverseMass = scene.InverseMass(record_->body);
    // Read from the scene, which replaces a mass of 0 or less with 0.001. Multiplying by it
    // cancels the later division: at mass 2, an acceleration of 3 becomes a force of 6.
    const float mass = inverseMass > 0.0f ? 1.0f / inverseMass : 0.0f;
    switch (mode) {
    case ForceMode::Force: scene.ApplyForce(record_->body, force); break;
    case ForceMode::Acceleration: scene.ApplyForce(record_->body, force * mass); break;
    case ForceMode::Impulse: scene.ApplyImpulse(record_->body, force); break;
    case ForceMode::VelocityChange: scene.ApplyImpulse(record_->body, force * mass); break;
    }
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    if (!record_ || _isKinematic) return;
    physics::BulletScene& scene = *world_->scene_;
    physics::BulletScene::Body* body = record_->body;
    switch (mode) {
    case ForceMode::Force: scene.ApplyTorque(body, torque); break;
    case ForceMode::Impulse: scene.ApplyTorqueImpulse(body, torque); break;
    // Changing the angular velocity directly bypasses the inertia: 90 deg/s² over a 0.02 s step
    // adds 1.8 deg/s at once.
    case ForceMode::Acceleration:
        // An angular acceleration held for one step.
        scene.SetAngularVelocity(body, scene.AngularVelocity(body) +
                                           glm::radians(torque) * GetWorld().GetTime().fixedDeltaTime);
        break;
    case ForceMode::VelocityChange:
        scene.SetAngularVelocity(body, scene.AngularVelocity(body) + glm::radians(torque));
        break;
    }
}

// Without a record the answer is false.
bool Rigidbody::IsSleeping() const { return record_ && world_->scene_->IsSleeping(record_->body); }

void Rigidbody::WakeUp() {
    if (record_) world_->scene_->WakeUp(record_->body);
}

} // namespace engine
