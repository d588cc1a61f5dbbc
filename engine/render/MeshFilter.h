// MeshFilter: the mesh an object shows; its MeshRenderer draws it.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace engine {

template <typename T>
class FieldSet;

class MeshFilter : public Component {
public:
    static void DeclareFields(FieldSet<MeshFilter>& f);

    const std::shared_ptr<Mesh>& GetMesh() const { return _mesh; }
    void SetMesh(std::shared_ptr<Mesh> mesh) { _mesh = std::move(mesh); }

private:
    std::shared_ptr<Mesh> _mesh; // by name: a primitive or "<file>/<mesh>" (RenderResources)
};

} // namespace engine
