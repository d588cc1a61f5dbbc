// MeshRenderer: draws its object's MeshFilter mesh with a list of materials, one per sub-mesh
// (the last material also covers any further sub-meshes; a missing material draws nothing).
// With no materials at all it draws each sub-mesh with the material its file gave it (meshes
// read from glTF files). It casts a shadow from the main light and receives shadows unless
// told otherwise (opaque materials only cast).
//
// Materials are shared objects. SharedMaterial()/SetSharedMaterial() read and assign the
// first slot as it is. Material() gives the renderer's own material: on first use the
// first slot's material is replaced by a copy named "<name> (Instance)" that only this
// renderer holds, and that copy is returned from then on. SetMaterial() assigns a material
// object as it is (the renderer then shares it; nullptr leaves the slot empty), so a later
// Material() makes a fresh copy of it; assigning the renderer's own copy back keeps it its own.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace engine {

template <typename T>
class FieldSet;

class MeshRenderer : public Renderer {
public:
    static void DeclareFields(FieldSet<MeshRenderer>& f);

    std::shared_ptr<engine::Material> Material();
    void SetMaterial(std::shared_ptr<engine::Material> material);
    const std::shared_ptr<engine::Material>& SharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<engine::Material> material) { SetMaterial(std::move(material)); }
    const std::vector<std::shared_ptr<engine::Material>>& SharedMaterials() const { return _materials; }
    void SetSharedMaterials(std::vector<std::shared_ptr<engine::Material>> materials);
    // Own copies of every slot (made on first use, like Material()).
    const std::vector<std::shared_ptr<engine::Material>>& Materials();

    // The mesh's bounds in world space (empty bounds at the object's position with no mesh).
    Bounds WorldBounds() const;

    bool CastShadows() const { return _castShadows; }
    void SetCastShadows(bool on) { _castShadows = on; }
    bool ReceiveShadows() const { return _receiveShadows; }
    void SetReceiveShadows(bool on) { _receiveShadows = on; }

    void CollectDraws(DrawCollector& out) const override;

private:
    std::shared_ptr<engine::Material> OwnCopy(std::size_t slot);

    std::vector<std::shared_ptr<engine::Material>> _materials; // by name
    std::vector<const engine::Material*> owned_;                 // slots holding this renderer's own copies
    bool _castShadows = true;
    bool _receiveShadows = true;
};

} // namespace engine
