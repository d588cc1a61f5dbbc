// SphereCollider: a sphere of `_radius` around `_center`; the largest axis of the scale scales it.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider final : public Collider {
public:
    float Radius() const { return _radius; }
    void SetRadius(float radius);

    // Designer fields: the collider's, and _radius (0 or more).
    static void DeclareFields(FieldSet<SphereCollider>& f);

protected:
    bool BuildShape(physics::ShapeDesc& shape, const glm::vec3& lossyScale) const override;

private:
    float _radius = 0.5f;
};

} // namespace engine
