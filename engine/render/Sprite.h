// Sprite: a named rectangle of a texture, drawn by sprite renderers.
//
// `rect` is in the texture's pixels from its top-left corner (x right, y down), as image
// editors show it; `pivot` is the sprite's origin as a fraction of the rectangle from its
// bottom-left. `pixelsPerUnit` pixels make one world unit; `border` gives UI images their
// nine-slice margins. A sprite cut from an atlas has
// its own name, different from its texture's: the game calls such a sprite "packed".
#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Texture.h"

namespace engine {

class Sprite {
public:
    Sprite(std::string name, std::shared_ptr<Texture> texture, glm::vec4 rect, glm::vec2 pivot = {0.5f, 0.5f},
           float pixelsPerUnit = 100.0f, glm::vec4 border = glm::vec4(0.0f));
    // The whole texture as one sprite, named after it.
    static std::shared_ptr<Sprite> WholeTexture(std::shared_ptr<Texture> texture);

    const std::string& Name() const { return name_; }
    const std::shared_ptr<Texture>& GetTexture() const { return texture_; }
    const std::string& TextureName() const;
    bool Packed() const { return !texture_ || name_ != texture_->Name(); }

    const glm::vec4& Rect() const { return rect_; } // x, y, width, height in pixels from the top-left
    const glm::vec2& Pivot() const { return pivot_; }
    float PixelsPerUnit() const { return pixelsPerUnit_; }
    // Nine-slice margins in pixels (left, bottom, right, top), for UI images.
    const glm::vec4& Border() const { return border_; }
    // Size in world units.
    glm::vec2 WorldSize() const { return glm::vec2(rect_.z, rect_.w) / pixelsPerUnit_; }
    // Texture coordinates of the rectangle: (u0, v0) top-left, (u1, v1) bottom-right.
    glm::vec4 UvRect() const;

private:
    std::string name_;
    std::shared_ptr<Texture> texture_;
    glm::vec4 rect_;
    glm::vec2 pivot_;
    float pixelsPerUnit_;
    glm::vec4 border_;
};

} // namespace engine
