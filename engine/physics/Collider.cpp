/*
 * Ties a collider to the physics world while it is enabled; its setters only record new values,
 * which the world picks up at its next synchronisation.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/Records.h"

namespace engine {

Collider::~Collider() {
    if (world_) world_->Remove(*this);
}

void Collider::OnEnabled() { PhysicsWorld::Of(GetWorld()).Add(*this); }

void Collider::OnDisabled() {
    if (world_) world_->Remove(*this);
}

// No ShapeChanged here: the centre goes into the pose, which SyncCollider compares each time.
void Collider::SetCenter(const glm::vec3& center) { _center = center; }

void Collider::SetIsTrigger(bool trigger) { _isTrigger = trigger; }

Rigidbody* Collider::AttachedRigidbody() const { return record_ ? record_->body : nullptr; }

void Collider::ShapeChanged() {
    if (record_) record_->shapeDirty = true;
}

} // namespace engine
