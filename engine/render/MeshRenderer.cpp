/*
 * Keeps a renderer's material slots and turns its object's mesh into draws. `owned_` runs
 * alongside `_materials`: a slot is the renderer's own when both hold the same pointer, and
 * OwnCopy makes that so before a material is handed out for changing. The setters drop marks that
 * no longer hold, while CollectDraws reads the slots as they are and copies nothing.
 */
#include "engine/render/MeshRenderer.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/render/MeshFilter.h"

namespace engine {

std::shared_ptr<Material> MeshRenderer::OwnCopy(std::size_t slot) {
    if (slot >= _materials.size() || !_materials[slot]) return nullptr;
    owned_.resize(_materials.size(), nullptr);
    // The marks are bare pointers, used only for comparing. A slot whose mark differs still holds
    // a shared material and is copied once; later calls find the pointers equal and return that
    // same copy.
    if (owned_[slot] != _materials[slot].get()) {
        _materials[slot] = _materials[slot]->MakeInstance();
        owned_[slot] = _materials[slot].get();
    }
    return _materials[slot];
}

std::shared_ptr<Material> MeshRenderer::Material() { return OwnCopy(0); }

void MeshRenderer::SetMaterial(std::shared_ptr<engine::Material> material) {
    if (_materials.empty()) _materials.resize(1);
    // Giving the renderer back its own copy keeps it its own; any other material is shared.
    if (!owned_.empty() && owned_[0] != material.get()) owned_[0] = nullptr;
    _materials[0] = std::move(material);
}

const std::shared_ptr<Material>& MeshRenderer::SharedMaterial() const {
    static const std::shared_ptr<engine::Material> none;
    return _materials.empty() ? none : _materials[0];
}

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<engine::Material>> materials) {
    _materials = std::move(materials);
    // The marks must go with the old list: a new material could be allocated at a freed copy's
    // address and pass for the renderer's own.
    owned_.clear();
}

const std::vector<std::shared_ptr<Material>>& MeshRenderer::Materials() {
    for (std::size_t i = 0; i < _materials.size(); ++i) OwnCopy(i);
    return _materials;
}

Bounds MeshRenderer::WorldBounds() const {
    const Transform& t = GetTransform();
    const MeshFilter* filter = Owner().GetComponent<MeshFilter>();
    if (!filter || !filter->GetMesh()) return {t.Position(), glm::vec3(0.0f)};
    return filter->GetMesh()->GetBounds().Transformed(t.LocalToWorldMatrix());
}

void MeshRenderer::CollectDraws(DrawCollector& out) const {
    const MeshFilter* filter = Owner().GetComponent<MeshFilter>();
    if (!filter || !filter->GetMesh()) return;
    const Mesh& mesh = *filter->GetMesh();
    // Without materials of its own the renderer draws with those the mesh's file gives it.
    const auto& materials = _materials.empty() ? mesh.FileMaterials() : _materials;
    if (materials.empty()) return;
    MeshDraw draw;
    draw.mesh = &mesh;
    draw.model = GetTransform().LocalToWorldMatrix();
    draw.castShadows = _castShadows;
    draw.receiveShadows = _receiveShadows;
    const std::size_t subs = mesh.SubMeshes().size();
    for (std::size_t s = 0; s < subs; ++s) {
        // With 2 materials and 4 sub-meshes the slots used are 0, 1, 1, 1. The return on an empty
        // list above keeps size() - 1 from wrapping.
        const auto& material = materials[std::min(s, materials.size() - 1)];
        if (!material) continue;
        draw.subMesh = static_cast<std::uint32_t>(s);
        draw.material = material.get();
        out.AddMesh(draw);
    }
}

} // namespace engine
