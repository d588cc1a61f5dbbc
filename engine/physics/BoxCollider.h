// BoxCollider: an oriented box of `_size` around `_center`, in the object's local space.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider final : public Collider {
public:
    glm::vec3 Size() const { return _size; }
    void SetSize(const glm::vec3& size);

    // Designer fields: the collider's, and _size (no component below 0).
    static void DeclareFields(FieldSet<BoxCollider>& f);

protected:
    bool BuildShape(physics::ShapeDesc& shape, const glm::vec3& lossyScale) const override;

private:
    glm::vec3 _size{1.0f};
};

} // namespace engine
