/*
 * Connects the physics components to the data layer. Each DeclareFields lists the names that data
 * may set and the members they fill, with the concrete colliders first inheriting the shared
 * collider fields; RegisterPhysicsComponents adds the types under their names. Numbers with a
 * lower bound go through custom readers that check before assigning, so a rejected value leaves
 * the member as it was.
 */
#include "engine/physics/PhysicsComponents.h"

#include <string>

#include "engine/data/ComponentRegistry.h"
#include "engine/data/Fields.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

namespace {

enum class Sign { NotNegative, Positive };

// A number field that must not be negative, or must be above 0.
template <typename T, typename C>
void AddChecked(FieldSet<T>& f, const char* name, float C::*member, Sign sign) {
    // Captured by value, so the reader stays valid after AddChecked has returned.
    f.AddCustom(name, [member, sign](T& self, const Json& j, FieldReader& r) {
        float value = 0.0f;
        if (!FieldTraits<float>::Read(j, value, r)) return false;
        // The two signs differ only at the boundary: a _mass of 0 is refused, a _drag of 0 is
        // accepted.
        if (sign == Sign::Positive ? !(value > 0.0f) : value < 0.0f) {
            r.Error(std::string(sign == Sign::Positive ? "must be above 0" : "must not be below 0") + ", got " +
                    j.dump());
            return false;
        }
        self.*member = value;
        return true;
    });
}

} // namespace

void Collider::DeclareFields(FieldSet<Collider>& f) {
    f.Add("_center", &Collider::_center);
    f.Add("_isTrigger", &Collider::_isTrigger);
}

void BoxCollider::DeclareFields(FieldSet<BoxCollider>& f) {
    // Brings in _center and _isTrigger, which are declared once for all colliders.
    f.Inherit<Collider>();
    f.AddCustom("_size", [](BoxCollider& self, const Json& j, FieldReader& r) {
        glm::vec3 size(0.0f);
        if (!FieldTraits<glm::vec3>::Read(j, size, r)) return false;
        // One bad component refuses the whole size: (1, -2, 1) fails on y, and x and z are not
        // applied either.
        if (size.x < 0.0f || size.y < 0.0f || size.z < 0.0f) {
            r.Error("must not be below 0 in any component, got " + j.dump());
            return false;
        }
        self._size = size;
        return true;
    });
}

void SphereCollider::DeclareFields(FieldSet<SphereCollider>& f) {
    f.Inherit<Collider>();
    AddChecked(f, "_radius", &SphereCollider::_radius, Sign::NotNegative);
}

void CapsuleCollider::DeclareFields(FieldSet<CapsuleCollider>& f) {
    f.Inherit<Collider>();
    AddChecked(f, "_radius", &CapsuleCollider::_radius, Sign::NotNegative);
    AddChecked(f, "_height", &CapsuleCollider::_height, Sign::NotNegative);
    f.Add("_direction", &CapsuleCollider::_direction);
}

void MeshCollider::DeclareFields(FieldSet<MeshCollider>& f) { f.Inherit<Collider>(); }

void Rigidbody::DeclareFields(FieldSet<Rigidbody>& f) {
    AddChecked(f, "_mass", &Rigidbody::_mass, Sign::Positive);
    AddChecked(f, "_drag", &Rigidbody::_drag, Sign::NotNegative);
    AddChecked(f, "_angularDrag", &Rigidbody::_angularDrag, Sign::NotNegative);
    f.Add("_useGravity", &Rigidbody::_useGravity);
    f.Add("_isKinematic", &Rigidbody::_isKinematic);
}

// The quoted names are what data refers to, so changing one breaks the data that uses it.
void RegisterPhysicsComponents(ComponentRegistry& registry) {
    registry.Add<BoxCollider>("BoxCollider");
    registry.Add<SphereCollider>("SphereCollider");
    registry.Add<CapsuleCollider>("CapsuleCollider");
    registry.Add<MeshCollider>("MeshCollider");
    registry.Add<Rigidbody>("Rigidbody");
}

} // namespace engine
