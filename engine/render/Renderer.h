// Renderer: the base of components that draw (meshes, sprites, billboards).
//
// Enabled renderers list themselves so that the frame builder never walks the scene tree.
// Each one adds its draws to a collector once per frame; the builder then hands every
// camera the draws of the layers it sees.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/render/RenderFrame.h"

namespace engine {

class Renderer;

// What a renderer adds: mesh draws (layer set by the collector) and, for camera-facing
// geometry, a callback per camera.
class DrawCollector {
public:
    virtual ~DrawCollector() = default;
    virtual void AddMesh(const MeshDraw& draw) = 0;
    // Billboards and other geometry that depends on the camera: called once per pass that sees
    // the renderer's layer, to append batches to that pass.
    virtual void AddCameraDependent(const Renderer& renderer) = 0;
};

class Renderer : public Component {
public:
    // Enabled renderers of every world, in the order they became enabled.
    static const std::vector<Renderer*>& AllRenderers() { return enabled_; }

    ~Renderer() override;

    // Adds this frame's draws.
    virtual void CollectDraws(DrawCollector& out) const = 0;
    // Appends camera-facing geometry for one pass (see DrawCollector::AddCameraDependent).
    virtual void CollectForCamera(const CameraView& /*view*/, BatchList& /*out*/) const {}

protected:
    // Keep the list of enabled renderers; derived renderers do not override these.
    void OnEnabled() final;
    void OnDisabled() final;

private:
    void Unlist();
    inline static std::vector<Renderer*> enabled_;
};

} // namespace engine
