#include "engine/render/FrameBuilder.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"

namespace engine {

void RenderFrame::Clear() {
    // Passes keep their lists' storage for the next frame; Build resizes them to the cameras.
    for (CameraPass& pass : passes) {
        pass.opaque.clear();
        pass.transparent.clear();
        pass.batches.clear();
        pass.canvases.clear();
    }
    overlay.clear();
    for (CanvasDraw& canvas : canvases) {
        canvas.vertices.clear();
        canvas.batches.clear();
    }
    light = {};
}

class FrameBuilder::Collector final : public DrawCollector {
public:
    Collector(FrameBuilder& builder, int layer) : builder_(builder), layer_(layer) {}
    void AddMesh(const MeshDraw& draw) override {
        if (!draw.mesh || !draw.material || draw.subMesh >= draw.mesh->SubMeshes().size()) return;
        Collected c;
        c.draw = draw;
        c.draw.layer = layer_;
        c.bounds = draw.mesh->GetBounds().Transformed(draw.model);
        c.blended = draw.material->GetShader().Blend() != BlendMode::Opaque;
        builder_.draws_.push_back(c);
    }
    void AddCameraDependent(const Renderer& renderer) override { builder_.cameraDependent_.push_back(&renderer); }

private:
    FrameBuilder& builder_;
    int layer_;
};

namespace {

// The six planes of a view's frustum (normals pointing inwards), from its clip matrix.
struct Frustum {
    glm::vec4 planes[6];

    explicit Frustum(const glm::mat4& clip) {
        const glm::mat4 t = glm::transpose(clip); // rows of clip as columns
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        for (auto& p : planes) p /= glm::length(glm::vec3(p));
    }
    // Tests the box's bounding sphere: cheap, and never drops a visible box.
    bool Touches(const Bounds& b) const {
        const float radius = glm::length(b.extents);
        for (const auto& p : planes)
            if (glm::dot(glm::vec3(p), b.center) + p.w < -radius) return false;
        return true;
    }
};

} // namespace

void FrameBuilder::Build(const World& world, int width, int height, RenderFrame& frame) {
    frame.Clear();
    frame.width = std::max(width, 1);
    frame.height = std::max(height, 1);
    frame.ambient = RenderSettings::AmbientColor();
    frame.skyTop = RenderSettings::SkyTopColor();
    frame.skyHorizon = RenderSettings::SkyHorizonColor();
    frame.skyBottom = RenderSettings::SkyBottomColor();
    if (const Light* light = Light::MainLight(world)) {
        frame.light.present = true;
        frame.light.direction = light->GetTransform().Forward();
        frame.light.color = light->Color();
        frame.light.intensity = light->Intensity();
    }

    draws_.clear();
    cameraDependent_.clear();
    for (const Renderer* renderer : Renderer::AllRenderers()) {
        if (&renderer->GetWorld() != &world) continue;
        Collector collector(*this, renderer->Owner().Layer());
        renderer->CollectDraws(collector);
    }

    Camera::DrawOrder(world, cameras_);
    frame.passes.resize(cameras_.size());
    for (std::size_t i = 0; i < cameras_.size(); ++i) {
        const Camera* camera = cameras_[i];
        CameraPass& pass = frame.passes[i];
        pass.camera = camera;
        pass.view = camera->View(frame.width, frame.height);
        pass.clear = camera->ClearFlags();
        pass.background = camera->BackgroundColor();
        const Frustum frustum(pass.view.ProjectionMatrix() * pass.view.ViewMatrix());
        const glm::vec3 eye = pass.view.Position(), forward = pass.view.Forward();
        for (const Collected& c : draws_) {
            if (!camera->DrawsLayer(c.draw.layer) || !frustum.Touches(c.bounds)) continue;
            auto& list = c.blended ? pass.transparent : pass.opaque;
            MeshDraw& d = list.emplace_back(c.draw);
            d.viewDepth = glm::dot(c.bounds.center - eye, forward);
            d.sequence = static_cast<std::uint32_t>(list.size());
        }
        // Equal depths keep their collection order. std::sort with the sequence as a tie-break
        // is stable in effect and, unlike std::stable_sort, needs no temporary buffer each frame.
        std::sort(pass.opaque.begin(), pass.opaque.end(), [](const MeshDraw& a, const MeshDraw& b) {
            return a.viewDepth != b.viewDepth ? a.viewDepth < b.viewDepth : a.sequence < b.sequence;
        });
        std::sort(pass.transparent.begin(), pass.transparent.end(), [](const MeshDraw& a, const MeshDraw& b) {
            return a.viewDepth != b.viewDepth ? a.viewDepth > b.viewDepth : a.sequence < b.sequence;
        });
        for (const Renderer* renderer : cameraDependent_) {
            const int layer = renderer->Owner().Layer();
            if (!camera->DrawsLayer(layer)) continue;
            renderer->CollectForCamera(pass.view, pass.batches);
        }
    }
    OnFrameBuilt.Raise(world, frame);
}

} // namespace engine
