/*
 * Derives world poses from the stored local position, rotation and scale by climbing the parent
 * links, which belong to the owning scene object and are asked for on each call. Nothing is
 * cached, so a change to an ancestor shows in the next read and the cost grows with depth. World
 * setters convert their argument into the parent's space and write the local fields, so the parent
 * has to be in place before they run.
 */
#include "engine/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/SceneObject.h"
#include "engine/math/Euler.h"

namespace engine {

Transform* Transform::Parent() const {
    SceneObject* parent = owner_->Parent();
    return parent ? &parent->GetTransform() : nullptr;
}

Transform& Transform::Root() {
    Transform* t = this;
    while (Transform* p = t->Parent()) t = p;
    return *t;
}

std::size_t Transform::ChildCount() const { return owner_->Children().size(); }

Transform* Transform::Child(std::size_t index) const {
    const auto& children = owner_->Children();
    return index < children.size() ? &children[index]->GetTransform() : nullptr;
}

Transform* Transform::FindChild(std::string_view name) const {
    for (SceneObject* child : owner_->Children())
        if (child->Name() == name) return &child->GetTransform();
    return nullptr;
}

void Transform::SetLocalRotation(const glm::quat& rotation) { localRotation_ = glm::normalize(rotation); }

glm::vec3 Transform::LocalEulerAngles() const { return QuatToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { localRotation_ = EulerToQuat(degrees); }

glm::vec3 Transform::Position() const {
    const Transform* parent = Parent();
    // The whole parent matrix applies, scale included: local (1, 0, 0) under an unrotated root at
    // (10, 0, 0) with scale 2 gives (12, 0, 0).
    return parent ? parent->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const glm::vec3& position) {
    const Transform* parent = Parent();
    localPosition_ = parent ? parent->InverseTransformPoint(position) : position;
}

glm::quat Transform::Rotation() const {
    glm::quat r = localRotation_;
    // Each ancestor multiplies from the left, so the object's own rotation acts first and the
    // root's last.
    for (const Transform* p = Parent(); p; p = p->Parent()) r = p->localRotation_ * r;
    return r;
}

void Transform::SetRotation(const glm::quat& rotation) {
    const Transform* parent = Parent();
    // Solves parent * local = rotation for local. With the parent turned 90 degrees about Y and
    // 120 wanted about the same axis, 30 is stored.
    localRotation_ = glm::normalize(parent ? glm::inverse(parent->Rotation()) * rotation : rotation);
}

glm::vec3 Transform::EulerAngles() const { return QuatToEuler(Rotation()); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(EulerToQuat(degrees)); }

void Transform::SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

glm::vec3 Transform::LossyScale() const {
    glm::vec3 s = localScale_;
    for (const Transform* p = Parent(); p; p = p->Parent()) s *= p->localScale_;
    return s;
}

glm::vec3 Transform::Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::Right() const { return Rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::Up() const { return Rotation() * glm::vec3(0, 1, 0); }

glm::mat4 Transform::LocalMatrix() const {
    // Built as T * R * S: a point is scaled, then rotated, then moved.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
    m *= glm::toMat4(localRotation_);
    return glm::scale(m, localScale_);
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    const Transform* parent = Parent();
    return parent ? parent->LocalToWorldMatrix() * LocalMatrix() : LocalMatrix();
}

// Needs nonzero scales along the chain, since a matrix with a zero scale has no inverse.
glm::mat4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(local, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(world, 1.0f));
}
glm::vec3 Transform::TransformDirection(const glm::vec3& local) const { return Rotation() * local; }
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& world) const {
    return glm::inverse(Rotation()) * world;
}
glm::vec3 Transform::TransformVector(const glm::vec3& local) const {
    // With w = 0 the translation column drops out, unlike the w = 1 used for points.
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(local, 0.0f));
}
glm::vec3 Transform::InverseTransformVector(const glm::vec3& world) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(world, 0.0f));
}

void Transform::Translate(const glm::vec3& offset, Space relativeTo) {
    // A Self offset is rotated but not scaled, so its length is in world units.
    SetPosition(Position() + (relativeTo == Space::Self ? TransformDirection(offset) : offset));
}

void Transform::Rotate(const glm::vec3& eulerDegrees, Space relativeTo) {
    const glm::quat turn = EulerToQuat(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world
    // axes.
    if (relativeTo == Space::Self)
        SetLocalRotation(localRotation_ * turn);
    else
        SetRotation(turn * Rotation());
}

void Transform::RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
    const float len = glm::length(axis);
    if (len < 1e-12f) return;
    const glm::quat turn = glm::angleAxis(glm::radians(degrees), axis / len);
    // Swings the arm from the pivot: position (3, 0, 0) about point (1, 0, 0), 90 degrees round
    // +Y, turns arm (2, 0, 0) into (0, 0, -2) and ends at (1, 0, -2).
    SetPosition(point + turn * (Position() - point));
    SetRotation(turn * Rotation());
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 dir = target - Position();
    if (glm::dot(dir, dir) < 1e-12f) return;
    dir = glm::normalize(dir);
    glm::vec3 up = worldUp;
    // An up vector parallel to dir, or zero, defines no roll. World Y replaces it unless dir is
    // itself nearly vertical, then world Z.
    if (glm::length(glm::cross(dir, up)) < 1e-6f) up = glm::abs(dir.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
    SetRotation(glm::quatLookAtLH(dir, up));
}

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
    owner_->SetParent(parent ? &parent->Owner() : nullptr, keepWorldPose);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    // Starts at this transform, so it counts as a child of itself.
    for (const Transform* t = this; t; t = t->Parent())
        if (t == &ancestor) return true;
    return false;
}

} // namespace engine
