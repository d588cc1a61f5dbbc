#include "engine/render/SpriteRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/SceneObject.h"
#include "engine/render/Primitives.h"

namespace engine {

namespace {
const std::shared_ptr<Mesh>& UnitQuad() {
    static const std::shared_ptr<Mesh> quad = std::make_shared<Mesh>(primitives::Quad());
    return quad;
}
} // namespace

const std::shared_ptr<Material>& SpriteRenderer::DefaultMaterial() {
    static const std::shared_ptr<engine::Material> material = std::make_shared<engine::Material>("Sprites-Default", Shader::Find("Sprite"));
    return material;
}

glm::mat4 SpriteRenderer::QuadToWorld() const {
    const glm::vec2 size = _sprite ? _sprite->WorldSize() : glm::vec2(0.0f);
    const glm::vec2 pivot = _sprite ? _sprite->Pivot() : glm::vec2(0.5f);
    // The quad spans -0.5..0.5; move it so that the pivot sits on the object's origin.
    const glm::vec3 offset((0.5f - pivot.x) * size.x, (0.5f - pivot.y) * size.y, 0.0f);
    glm::mat4 m = GetTransform().LocalToWorldMatrix();
    m = glm::translate(m, offset);
    return glm::scale(m, glm::vec3(size.x, size.y, 1.0f));
}

void SpriteRenderer::CollectDraws(DrawCollector& out) const {
    if (!_sprite || !_sprite->GetTexture()) return;
    MeshDraw draw;
    draw.mesh = UnitQuad().get();
    draw.material = _material ? _material.get() : DefaultMaterial().get();
    draw.model = QuadToWorld();
    draw.mainTexture = _sprite->GetTexture().get();
    const glm::vec4 uv = _sprite->UvRect(); // u0, v0 (top-left), u1, v1
    // The quad's own uv runs 0..1 with v = 0 at its top: map it onto the sprite's rectangle.
    glm::vec4 rect(uv.x, uv.y, uv.z - uv.x, uv.w - uv.y);
    if (_flipX) rect = {rect.x + rect.z, rect.y, -rect.z, rect.w};
    if (_flipY) rect = {rect.x, rect.y + rect.w, rect.z, -rect.w};
    draw.uvRect = rect;
    draw.tint = _color;
    out.AddMesh(draw);
}

} // namespace engine
