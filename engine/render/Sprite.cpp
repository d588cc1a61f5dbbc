/*
 * Builds sprites from a pixel rectangle or a whole texture and turns the rectangle into texture
 * coordinates, with fallbacks for a null texture.
 */
#include "engine/render/Sprite.h"

#include <algorithm>

namespace engine {

// A pixelsPerUnit of 0 or less becomes 100, which keeps WorldSize from dividing by zero.
Sprite::Sprite(std::string name, std::shared_ptr<Texture> texture, glm::vec4 rect, glm::vec2 pivot, float pixelsPerUnit,
               glm::vec4 border)
    : name_(std::move(name)),
      texture_(std::move(texture)),
      rect_(rect),
      pivot_(pivot),
      pixelsPerUnit_(pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f),
      border_(border) {}

std::shared_ptr<Sprite> Sprite::WholeTexture(std::shared_ptr<Texture> texture) {
    const glm::vec4 rect(0, 0, texture ? texture->Width() : 0, texture ? texture->Height() : 0);
    std::string name = texture ? texture->Name() : std::string();
    return std::make_shared<Sprite>(std::move(name), std::move(texture), rect);
}

const std::string& Sprite::TextureName() const {
    static const std::string none;
    return texture_ ? texture_->Name() : none;
}

// On a 128 x 128 texture, x 32, y 0, width 64 and height 64 give (0.25, 0, 0.75, 0.5). Sizes below
// 1 count as 1 to avoid dividing by zero.
glm::vec4 Sprite::UvRect() const {
    const float w = texture_ ? static_cast<float>(std::max(texture_->Width(), 1)) : 1.0f;
    const float h = texture_ ? static_cast<float>(std::max(texture_->Height(), 1)) : 1.0f;
    return {rect_.x / w, rect_.y / h, (rect_.x + rect_.z) / w, (rect_.y + rect_.w) / h};
}

} // namespace engine
