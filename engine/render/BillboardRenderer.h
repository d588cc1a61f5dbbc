// BillboardRenderer: camera-facing squares, the drawing side of particle systems.
//
// Whoever simulates the particles (engine/fx) fills Billboards() every frame: a centre, a
// size (the side length in world units), a turn about the view axis in degrees and a colour.
// Centres are in world space, or in the object's space with `_localSpace`. Each camera that
// sees the object's layer gets the squares turned towards it, drawn with `_material` (or the
// built-in particle material: a soft round dot, alpha blended, no depth writes) tinted by
// each billboard's colour.
#pragma once

#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace engine {

template <typename T>
class FieldSet;

struct Billboard {
    glm::vec3 position{0.0f};
    float size = 1.0f;
    float rotation = 0.0f; // degrees about the view axis
    Color color = Color::White();
};

class BillboardRenderer : public Renderer {
public:
    static void DeclareFields(FieldSet<BillboardRenderer>& f);
    static const std::shared_ptr<engine::Material>& DefaultMaterial();

    std::vector<Billboard>& Billboards() { return billboards_; }
    const std::vector<Billboard>& Billboards() const { return billboards_; }
    bool LocalSpace() const { return _localSpace; }
    void SetLocalSpace(bool local) { _localSpace = local; }
    const std::shared_ptr<engine::Material>& SharedMaterial() const { return _material; }
    void SetSharedMaterial(std::shared_ptr<engine::Material> material) { _material = std::move(material); }

    void CollectDraws(DrawCollector& out) const override;
    void CollectForCamera(const CameraView& view, BatchList& out) const override;

private:
    std::vector<Billboard> billboards_;
    bool _localSpace = false;
    std::shared_ptr<engine::Material> _material; // by name; none: DefaultMaterial()
};

} // namespace engine
