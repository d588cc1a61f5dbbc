// CapsuleCollider: a capsule around `_center` along a local axis. `_height` is the length from
// cap to cap (at least twice the radius); the scale along the axis scales the height, the
// larger of the other two scales the radius.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

enum class CapsuleDirection { X, Y, Z };

class CapsuleCollider final : public Collider {
public:
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    float Height() const { return _height; }
    void SetHeight(float height);
    CapsuleDirection Direction() const { return _direction; }
    void SetDirection(CapsuleDirection direction);

protected:
    bool BuildShape(physics::ShapeDesc& shape, const glm::vec3& lossyScale) const override;

private:
    float _radius = 0.5f;
    float _height = 2.0f;
    CapsuleDirection _direction = CapsuleDirection::Y;
};

} // namespace engine
