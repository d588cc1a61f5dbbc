// Transform: the pose of a scene object relative to its parent.
//
// Every SceneObject embeds one. Local position, rotation and scale are stored; world
// values are composed on demand by walking up the parents. World frame: left-handed,
// +X right, +Y up, +Z forward; angles in degrees; Euler angles rotate about Z, then X,
// then Y and read back in [0, 360) (engine/math/Euler.h).
#pragma once

#include <cstddef>
#include <string_view>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Object.h"

namespace engine {

class SceneObject;

enum class Space { Self, World };

class Transform final : public Object {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}

    SceneObject& Owner() const { return *owner_; }
    Transform* Parent() const;
    Transform& Root();
    std::size_t ChildCount() const;
    Transform* Child(std::size_t index) const;
    // The first direct child with this exact name, or nullptr.
    Transform* FindChild(std::string_view name) const;

    glm::vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(const glm::vec3& position) { localPosition_ = position; }
    glm::quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const glm::quat& rotation);
    glm::vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(const glm::vec3& scale) { localScale_ = scale; }
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& position);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& rotation);
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    void SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);
    // Product of the scales up the chain (ignores shear from rotated, non-uniform parents).
    glm::vec3 LossyScale() const;

    glm::vec3 Forward() const; // R * (0, 0, 1)
    glm::vec3 Right() const;   // R * (1, 0, 0)
    glm::vec3 Up() const;      // R * (0, 1, 0)

    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const;

    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const; // rotation only
    glm::vec3 InverseTransformDirection(const glm::vec3& world) const;
    glm::vec3 TransformVector(const glm::vec3& local) const; // rotation and scale
    glm::vec3 InverseTransformVector(const glm::vec3& world) const;

    void Translate(const glm::vec3& offset, Space relativeTo = Space::Self);
    // Turns by Euler angles (Z, then X, then Y) about the own axes or the world axes.
    void Rotate(const glm::vec3& eulerDegrees, Space relativeTo = Space::Self);
    void RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);
    // Points +Z at `target` with +Y as close to `worldUp` as possible.
    void LookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));

    // Moves the object under `parent` (nullptr: the scene root). With keepWorldPose the
    // world position, rotation and scale stay as they were; otherwise the local values do.
    void SetParent(Transform* parent, bool keepWorldPose = true);
    bool IsChildOf(const Transform& ancestor) const;

private:
    SceneObject* owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
};

} // namespace engine
