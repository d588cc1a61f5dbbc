// Collider: the base of the shapes that rays hit and rigid bodies collide with.
//
// A collider follows its object's world pose and lossy scale; the physics world picks up
// changes before each physics step and before each raycast. It takes part while it is
// enabled and its object is active in the hierarchy. A collider on a rigid body's object
// or below it moves with that body (see Rigidbody.h); any other collider is static.
// Layers come from the object (SceneObject::Layer, 0..31) and are read at query time.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
template <typename T>
class FieldSet;
namespace physics {
struct ColliderRecord;
struct ShapeDesc;
} // namespace physics

class Collider : public Component {
public:
    ~Collider() override;

    // The shape's centre in the object's local space (scaled with the object).
    glm::vec3 Center() const { return _center; }
    void SetCenter(const glm::vec3& center);
    // Trigger colliders are hit by rays but push nothing.
    bool IsTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool trigger);
    // The rigid body this collider moves with, as of the last synchronisation; nullptr if static.
    Rigidbody* AttachedRigidbody() const;

    // Designer fields: _center, _isTrigger.
    static void DeclareFields(FieldSet<Collider>& f);

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    // Fills `shape` with this collider's shape at the given lossy scale; false when it has none.
    virtual bool BuildShape(physics::ShapeDesc& shape, const glm::vec3& lossyScale) const = 0;
    // Call after changing what BuildShape reads: the shape is rebuilt at the next synchronisation.
    void ShapeChanged();

    glm::vec3 _center{0.0f};
    bool _isTrigger = false;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    physics::ColliderRecord* record_ = nullptr;
};

} // namespace engine
