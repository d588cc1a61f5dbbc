// SpriteRenderer: draws a sprite as a flat rectangle in its object's XY plane, facing -Z
// (towards a camera that looks along +Z), sized by the sprite's pixels per unit and placed
// around its pivot. The colour tints it; FlipX/FlipY mirror it. Drawn with `_material` or,
// when none is set, the built-in sprite material (alpha blended, unlit, both sides visible).
#pragma once

#include <memory>

#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

template <typename T>
class FieldSet;

class SpriteRenderer : public Renderer {
public:
    static void DeclareFields(FieldSet<SpriteRenderer>& f);
    // The material sprite renderers use when they have none of their own.
    static const std::shared_ptr<engine::Material>& DefaultMaterial();

    const std::shared_ptr<engine::Sprite>& Sprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<engine::Sprite> sprite) { _sprite = std::move(sprite); }
    const engine::Color& Color() const { return _color; }
    void SetColor(const engine::Color& color) { _color = color; }
    bool FlipX() const { return _flipX; }
    void SetFlipX(bool flip) { _flipX = flip; }
    bool FlipY() const { return _flipY; }
    void SetFlipY(bool flip) { _flipY = flip; }
    const std::shared_ptr<engine::Material>& SharedMaterial() const { return _material; }
    void SetSharedMaterial(std::shared_ptr<engine::Material> material) { _material = std::move(material); }

    // The model matrix that takes the unit quad (centred, 1 x 1) onto the sprite in the world.
    glm::mat4 QuadToWorld() const;

    void CollectDraws(DrawCollector& out) const override;

private:
    std::shared_ptr<engine::Sprite> _sprite;      // by name
    engine::Color _color = engine::Color::White();
    bool _flipX = false;
    bool _flipY = false;
    std::shared_ptr<engine::Material> _material; // by name; none: DefaultMaterial()
};

} // namespace engine
