// CapsuleCollider: a capsule around `_center` along a local axis. `_height` is the length from
// cap to cap (at least twice the radius); the scale along the axis scales the height, the
// larger of the other two scales the radius.
#pragma once

#include "engine/data/FieldsFwd.h"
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

    // Designer fields: the collider's, and _radius, _height (0 or more) and _direction ("X", "Y", "Z").
    static void DeclareFields(FieldSet<CapsuleCollider>& f);

protected:
    bool BuildShape(physics::ShapeDesc& shape, const glm::vec3& lossyScale) const override;

private:
    float _radius = 0.5f;
    float _height = 2.0f;
    CapsuleDirection _direction = CapsuleDirection::Y;
};

} // namespace engine

BW_ENUM_NAMES(engine::CapsuleDirection, {"X", engine::CapsuleDirection::X}, {"Y", engine::CapsuleDirection::Y},
              {"Z", engine::CapsuleDirection::Z});
