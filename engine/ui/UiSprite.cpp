/*
 * Keeps one process-wide table of sprite frames by name and fills it on demand. Lookups try the
 * table first, then exactly one fallback: the resolver, or the render module's sprites when no
 * resolver is set. Misses are not stored, so a failing name goes through the fallback again at the
 * next lookup.
 */
#include "engine/ui/UiSprite.h"

#include "engine/data/Fields.h"
#include "engine/render/Sprite.h"

#include <map>
#include <memory>

namespace engine {

namespace {
// The transparent comparator lets Find search by string_view without building a string.
struct SpriteState {
    std::map<std::string, std::unique_ptr<SpriteFrame>, std::less<>> frames; // nodes are stable
    UiSprites::Resolver resolver;
};
// The render module's sprite of that name (the resources by name that sprite renderers use).
std::optional<SpriteFrame> FromRenderSprite(std::string_view name) {
    std::shared_ptr<Sprite> sprite = Resources<Sprite>::Find(std::string(name));
    // A sprite without a texture counts as not found, because the frame needs the texture's size.
    if (!sprite || !sprite->GetTexture()) return std::nullopt;
    const glm::vec4 r = sprite->Rect();
    SpriteFrame frame;
    frame.texture = sprite->TextureName();
    frame.textureObject = sprite->GetTexture();
    frame.textureSize = {float(sprite->GetTexture()->Width()), float(sprite->GetTexture()->Height())};
    frame.rect = {r.x, r.y, r.z, r.w};
    frame.border = sprite->Border();
    frame.pixelsPerUnit = sprite->PixelsPerUnit();
    return frame;
}

SpriteState& State() {
    static SpriteState s;
    return s;
}
} // namespace

void UiSprites::Register(std::string name, SpriteFrame frame) {
    auto& slot = State().frames[std::move(name)];
    // An existing frame is overwritten in place, so pointers that Find returned earlier stay valid
    // and show the new contents.
    if (slot)
        *slot = std::move(frame);
    else
        slot = std::make_unique<SpriteFrame>(std::move(frame));
}

const SpriteFrame* UiSprites::Find(std::string_view name) {
    if (name.empty()) return nullptr;
    auto& s = State();
    if (auto it = s.frames.find(name); it != s.frames.end()) return it->second.get();
    std::optional<SpriteFrame> frame;
    if (s.resolver)
        frame = s.resolver(name);
    else if (Resources<Sprite>::HasLoader())
        frame = FromRenderSprite(name);
    if (!frame) return nullptr;
    auto& slot = s.frames[std::string(name)];
    slot = std::make_unique<SpriteFrame>(std::move(*frame));
    return slot.get();
}

void UiSprites::SetResolver(Resolver resolver) { State().resolver = std::move(resolver); }

} // namespace engine
