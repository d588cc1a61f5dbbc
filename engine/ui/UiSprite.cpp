#include "engine/ui/UiSprite.h"

#include <map>
#include <memory>

namespace engine {

namespace {
struct SpriteState {
    std::map<std::string, std::unique_ptr<SpriteFrame>, std::less<>> frames; // nodes are stable
    UiSprites::Resolver resolver;
};
SpriteState& State() {
    static SpriteState s;
    return s;
}
} // namespace

void UiSprites::Register(std::string name, SpriteFrame frame) {
    auto& slot = State().frames[std::move(name)];
    if (slot)
        *slot = std::move(frame);
    else
        slot = std::make_unique<SpriteFrame>(std::move(frame));
}

const SpriteFrame* UiSprites::Find(std::string_view name) {
    if (name.empty()) return nullptr;
    auto& s = State();
    if (auto it = s.frames.find(name); it != s.frames.end()) return it->second.get();
    if (!s.resolver) return nullptr;
    std::optional<SpriteFrame> frame = s.resolver(name);
    if (!frame) return nullptr;
    auto& slot = s.frames[std::string(name)];
    slot = std::make_unique<SpriteFrame>(std::move(*frame));
    return slot.get();
}

void UiSprites::SetResolver(Resolver resolver) { State().resolver = std::move(resolver); }

} // namespace engine
