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
#include "engine/render/ShadowFit.h"

namespace engine {

void RenderFrame::Clear() {
    // Passes keep their lists' storage for the next frame; Build resizes them to the cameras.
    for (CameraPass& pass : passes) {
        pass.opaque.clear();
        pass.transparent.clear();
        pass.batches.Clear();
        pass.canvases.clear();
    }
    overlay.Clear();
    shadow.enabled = false;
    shadow.casters.clear();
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

// FNV-1a over the bytes of plain values: a cheap fingerprint of what the shadow map shows.
class Fingerprint {
public:
    template <typename T>
    void Add(const T& value) {
        const auto* p = reinterpret_cast<const unsigned char*>(&value);
        for (std::size_t i = 0; i < sizeof(T); ++i) hash_ = (hash_ ^ p[i]) * 1099511628211ull;
    }
    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = 1469598103934665603ull;
};

// The pass whose camera the shadow is fitted to: the main camera's, else the first.
CameraPass* ShadowPass(RenderFrame& frame) {
    for (CameraPass& pass : frame.passes)
        if (pass.camera && pass.camera->IsMain()) return &pass;
    return frame.passes.empty() ? nullptr : &frame.passes.front();
}

} // namespace

void FrameBuilder::BuildShadow(RenderFrame& frame, const Light& light) {
    ShadowData& shadow = frame.shadow;
    CameraPass* pass = ShadowPass(frame);
    if (!pass) return;
    ShadowFit fit(light.GetTransform().Forward(), pass->view, RenderSettings::ShadowDistance(), RenderSettings::ShadowMapSize());
    for (const MeshDraw& d : pass->opaque)
        if (d.receiveShadows && d.material->GetShader().Lit()) fit.AddReceiver(d.mesh->GetBounds().Transformed(d.model));
    Fingerprint print;
    for (const Collected& c : draws_) {
        if (!c.draw.castShadows || c.blended || !pass->camera->DrawsLayer(c.draw.layer) || !fit.AddCaster(c.bounds)) continue;
        shadow.casters.push_back(c.draw);
        print.Add(c.draw.mesh->Id());
        print.Add(c.draw.mesh->Revision());
        print.Add(c.draw.subMesh);
        print.Add(c.draw.model);
    }
    if (!fit.Close()) {
        shadow.casters.clear();
        return;
    }
    // What no caster can reach takes no shadow lookups (other passes keep theirs).
    for (MeshDraw& d : pass->opaque)
        if (d.receiveShadows) d.receiveShadows = fit.CanBeShadowed(d.mesh->GetBounds().Transformed(d.model));
    shadow.enabled = true;
    shadow.viewProj = fit.ViewProjection();
    shadow.mapSize = RenderSettings::ShadowMapSize();
    shadow.texelWorldSize = fit.TexelWorldSize();
    print.Add(shadow.viewProj);
    print.Add(shadow.mapSize);
    shadow.signature = print.Value();
}

void FrameBuilder::Build(const World& world, int width, int height, RenderFrame& frame) {
    frame.Clear();
    frame.width = std::max(width, 1);
    frame.height = std::max(height, 1);
    frame.skyTop = RenderSettings::SkyTopColor();
    frame.skyHorizon = RenderSettings::SkyHorizonColor();
    frame.skyBottom = RenderSettings::SkyBottomColor();
    frame.ambientIntensity = RenderSettings::AmbientIntensity();
    frame.exposure = RenderSettings::Exposure();
    frame.antiAliasing = RenderSettings::AntiAliasing();
    frame.sceneScale = 1.0f; // the render system sets another for the frames it draws
    const Light* light = Light::MainLight(world);
    if (light) {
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
            // Opaque draws go by their farthest point: a room around the camera (its centre
            // close by) then comes after what stands in it, and the depth test spares the
            // shading of the walls hidden behind.
            if (!c.blended) d.viewDepth += glm::dot(glm::abs(forward), c.bounds.extents);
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
    if (light && light->Shadows() && RenderSettings::Shadows() && light->Intensity() > 0.0f) BuildShadow(frame, *light);
    OnFrameBuilt.Raise(world, frame);
}

} // namespace engine
