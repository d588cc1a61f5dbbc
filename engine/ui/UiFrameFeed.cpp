#include "engine/ui/UiFrameFeed.h"

#include "engine/data/Fields.h"
#include "engine/render/FrameBuilder.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

namespace engine {

namespace {

// Textures of sprites registered by texture name only; misses are kept too, so a missing
// file is looked for once rather than every frame.
const Texture* TextureNamed(std::string_view name) {
    static std::map<std::string, std::shared_ptr<Texture>, std::less<>> known;
    auto it = known.find(name);
    if (it == known.end()) it = known.emplace(std::string(name), Resources<Texture>::Find(std::string(name))).first;
    return it->second.get();
}

CanvasSpace SpaceOf(RenderMode mode) {
    switch (mode) {
    case RenderMode::ScreenSpaceOverlay: return CanvasSpace::Overlay;
    case RenderMode::ScreenSpaceCamera: return CanvasSpace::Camera;
    case RenderMode::WorldSpace: return CanvasSpace::World;
    }
    return CanvasSpace::Overlay;
}

void Convert(const UiCanvasDraw& in, CanvasDraw& out) {
    out.vertices.resize(in.vertices.size());
    for (std::size_t i = 0; i < in.vertices.size(); ++i) {
        const UiVertex& v = in.vertices[i];
        out.vertices[i] = {v.position, v.uv, v.color};
    }
    out.batches.resize(in.batches.size());
    for (std::size_t i = 0; i < in.batches.size(); ++i) {
        const UiBatch& b = in.batches[i];
        CanvasBatch& c = out.batches[i];
        c = CanvasBatch{};
        switch (b.texture.kind) {
        case UiTextureKind::White: break;
        case UiTextureKind::Sprite:
            c.texture = b.texture.texture ? b.texture.texture : TextureNamed(b.texture.name);
            break;
        case UiTextureKind::Glyphs:
            if (const GlyphAtlasPage* page = b.texture.glyphs; page && !page->pixels.empty())
                c.coverage = {std::uint64_t(page->id), page->version, page->width, page->height, page->pixels.data()};
            break;
        }
        c.clipped = b.clipped;
        c.clip = {b.clip.x, b.clip.y, b.clip.width, b.clip.height};
        c.firstVertex = b.firstVertex;
        c.vertexCount = b.vertexCount;
    }
}

} // namespace

void UiFrameFeed::Connect() {
    static const bool connected = [] {
        FrameBuilder::OnFrameBuilt.Add([](const World& world, RenderFrame& frame) {
            if (const UiSystem* ui = UiSystem::Of(world))
                AddCanvases(ui->DrawLists(), {float(Screen::Width()), float(Screen::Height())}, frame);
            else
                frame.canvases.clear(); // a frame used for another world before
        });
        return true;
    }();
    (void)connected;
}

void UiFrameFeed::AddCanvases(const std::vector<UiCanvasDraw>& lists, glm::vec2 screen, RenderFrame& frame) {
    frame.canvases.resize(lists.size());
    // Overlays are in screen pixels; the frame may be larger (a scaled screenshot) or smaller.
    const glm::mat4 toFrame = glm::scale(
        glm::mat4(1.0f), {float(frame.width) / std::max(screen.x, 1.0f), float(frame.height) / std::max(screen.y, 1.0f), 1.0f});
    for (std::size_t i = 0; i < lists.size(); ++i) {
        const UiCanvasDraw& in = lists[i];
        CanvasDraw& out = frame.canvases[i];
        out.space = SpaceOf(in.mode);
        out.sortingOrder = in.sortingOrder;
        out.toWorld = out.space == CanvasSpace::Overlay ? toFrame * in.canvasToWorld : in.canvasToWorld;
        Convert(in, out);
        if (out.vertices.empty()) continue;
        // Camera pointers are only compared here: the passes hold the cameras that are alive.
        for (CameraPass& pass : frame.passes) {
            const bool drawn = (out.space == CanvasSpace::Camera && pass.camera == in.camera) ||
                               (out.space == CanvasSpace::World && pass.camera && pass.camera->DrawsLayer(in.layer));
            if (drawn) pass.canvases.push_back(std::uint32_t(i));
        }
    }
    // In a pass, equal sorting orders draw the farther canvas first, as blended surfaces go.
    for (CameraPass& pass : frame.passes) {
        const glm::vec3 eye = pass.view.Position(), forward = pass.view.Forward();
        const auto depth = [&](std::uint32_t i) {
            return glm::dot(glm::vec3(frame.canvases[i].toWorld[3]) - eye, forward);
        };
        const auto before = [&](std::uint32_t a, std::uint32_t b) {
            const int sa = frame.canvases[a].sortingOrder, sb = frame.canvases[b].sortingOrder;
            return sa != sb ? sa < sb : depth(a) > depth(b);
        };
        auto& list = pass.canvases; // short: an insertion sort that keeps ties in order and never allocates
        for (std::size_t k = 1; k < list.size(); ++k)
            for (std::size_t j = k; j > 0 && before(list[j], list[j - 1]); --j) std::swap(list[j], list[j - 1]);
    }
}

} // namespace engine
