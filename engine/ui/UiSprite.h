// UiSprites: the sprites that images name, by name.
//
// A sprite is a rectangle of a texture: `rect` is in the image's pixels with the origin at
// its top-left corner (the first row in memory), `border` the nine-slice margins in pixels
// (left, bottom, right, top). A sprite shows `pixelsPerUnit` of its pixels per canvas unit
// times the canvas's reference pixels per unit / 100, so 100 means "one pixel, one unit".
// A name not registered here is looked up with the resolver when one is set, else among the
// render module's sprites by name (Resources<Sprite>), and kept from then on.
#pragma once

#include "engine/ui/Rect.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Texture;

struct SpriteFrame {
    std::string texture;          // the texture's resource name
    std::shared_ptr<const Texture> textureObject; // the texture itself when known (render sprites)
    glm::vec2 textureSize{1.0f};  // in pixels
    Rect rect;                    // in pixels, origin top-left, y down
    glm::vec4 border{0.0f};       // left, bottom, right, top, in pixels
    float pixelsPerUnit = 100.0f;

    glm::vec2 Size() const { return rect.Size(); }
    bool HasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
};

class UiSprites {
public:
    using Resolver = std::function<std::optional<SpriteFrame>(std::string_view name)>;

    static void Register(std::string name, SpriteFrame frame);
    // A registered sprite, else one from the resolver (kept from then on); null when neither has it.
    static const SpriteFrame* Find(std::string_view name);
    // Registered sprites are never removed, so names held by draw lists stay valid.
    static void SetResolver(Resolver resolver);
};

} // namespace engine
