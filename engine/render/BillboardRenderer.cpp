/*
 * Expands each billboard into two triangles that face the camera being drawn. CollectDraws only
 * registers a non-empty renderer as camera dependent, since the corners need a view's rotation;
 * CollectForCamera then writes six vertices per billboard between Begin and End of one batch.
 * Without a material of its own, the renderer shares one default material, which carries a
 * generated dot.
 */
#include "engine/render/BillboardRenderer.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/core/SceneObject.h"

namespace engine {

namespace {
// A white dot whose alpha falls off smoothly from the centre: smoke and flashes without art.
std::shared_ptr<Texture> SoftDot() {
    constexpr int n = 64;
    Image image(n, n, Color::Clear());
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            // Smoothstep of 1 - r: alpha is 0.5 at r = 0.5 and reaches 0 at the rim, so the
            // square's corners stay clear.
            const float a = r >= 1.0f ? 0.0f : (1 - r) * (1 - r) * (3 - 2 * (1 - r)) * 1.0f;
            image.SetPixel(x, y, Color(1, 1, 1, a));
        }
    auto texture = std::make_shared<Texture>("Default-Particle", std::move(image));
    texture->SetWrap(TextureWrap::Clamp);
    return texture;
}
} // namespace

const std::shared_ptr<Material>& BillboardRenderer::DefaultMaterial() {
    // Built on the first call, then shared, so a change to it shows in every renderer that falls
    // back on it.
    static const std::shared_ptr<engine::Material> material = [] {
        auto m = std::make_shared<engine::Material>("Particles-Default", Shader::Find("Particles"));
        m->SetTexture("_MainTex", SoftDot());
        return m;
    }();
    return material;
}

void BillboardRenderer::CollectDraws(DrawCollector& out) const {
    if (!billboards_.empty()) out.AddCameraDependent(*this);
}

void BillboardRenderer::CollectForCamera(const CameraView& view, BatchList& out) const {
    if (billboards_.empty()) return;
    VertexBatch& batch = out.Begin(_material ? _material.get() : DefaultMaterial().get(), nullptr, Owner().Layer());
    const glm::vec3 right = view.Rotation() * glm::vec3(1, 0, 0);
    const glm::vec3 up = view.Rotation() * glm::vec3(0, 1, 0);
    const glm::mat4 toWorld = _localSpace ? GetTransform().LocalToWorldMatrix() : glm::mat4(1.0f);
    for (const Billboard& b : billboards_) {
        // Only the centre goes through the object's matrix: its scale spreads the billboards apart
        // but does not enlarge them.
        const glm::vec3 centre = glm::vec3(toWorld * glm::vec4(b.position, 1.0f));
        const float c = std::cos(glm::radians(b.rotation)) * 0.5f * b.size;
        const float s = std::sin(glm::radians(b.rotation)) * 0.5f * b.size;
        // r and u are half a side long, turned in the view plane. With size 2 and rotation 90, c =
        // 0 and s = 1, so r = up and u = -right: a counterclockwise quarter turn on screen.
        const glm::vec3 r = right * c + up * s, u = up * c - right * s;
        const glm::vec4 colour(b.color.r, b.color.g, b.color.b, b.color.a);
        // Corners clockwise seen from the camera (the front side): bottom-left, top-left, top-right, bottom-right.
        const BatchVertex bl{centre - r - u, {0, 1}, colour}, tl{centre - r + u, {0, 0}, colour},
            tr{centre + r + u, {1, 0}, colour}, br{centre + r - u, {1, 1}, colour};
        out.vertices.insert(out.vertices.end(), {bl, tl, tr, bl, tr, br});
    }
    out.End(batch);
}

} // namespace engine
