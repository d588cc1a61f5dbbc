// UiDrawList: what a canvas draws this frame, as batched quads, independent of the GPU API.
//
// Each canvas that draws (a root canvas, or a nested one that overrides the sorting) gives
// one UiCanvasDraw. Its vertices are in the canvas's own space; `canvasToWorld` takes them
// to world space, which for overlay canvases is screen pixels (origin bottom left, y up,
// z towards the screen). Camera and world canvases are drawn by `camera` (the canvas's
// camera; world canvases: every camera that draws `layer`). Lists come sorted by sorting
// order, lowest first; overlays go over everything else.
//
// Every quad is four vertices: lower left, upper left, upper right, lower right (two
// triangles 0-1-2 and 2-3-0). A batch is a run of quads with one texture and one clip
// rectangle. Quads that are axis-aligned in the canvas are already clipped on the CPU;
// `clip` (canvas space) is there for a scissor that also catches rotated ones. Colours are
// straight (not premultiplied) alpha. UVs address texels with v = 0 at the image's first
// (top) row.
#pragma once

#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/Rect.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

class Camera;
class Canvas;
class Texture;
enum class RenderMode;

enum class UiTextureKind {
    White,  // no texture: the vertex colour only
    Sprite, // an RGBA texture: `texture` when known, else by resource name
    Glyphs  // a coverage page of a glyph atlas: multiply the colour's alpha by the texel
};

struct UiTexture {
    UiTextureKind kind = UiTextureKind::White;
    std::string_view name;                // Sprite: the texture's name (owned by the sprite registry)
    const GlyphAtlasPage* glyphs = nullptr; // Glyphs: the page (upload again when its version changes)
    const Texture* texture = nullptr;       // Sprite: the texture object, when the sprite came with one
    bool operator==(const UiTexture&) const = default;
};

struct UiVertex {
    glm::vec3 position{0.0f};
    glm::vec2 uv{0.0f};
    glm::vec4 color{1.0f};
};

struct UiBatch {
    UiTexture texture;
    bool clipped = false;
    Rect clip;
    std::uint32_t firstVertex = 0;
    std::uint32_t vertexCount = 0; // four per quad
};

struct UiCanvasDraw {
    Canvas* canvas = nullptr;
    RenderMode mode{};
    Camera* camera = nullptr;
    int sortingOrder = 0;
    int layer = 0;
    glm::mat4 canvasToWorld{1.0f};
    std::vector<UiVertex> vertices;
    std::vector<UiBatch> batches;
};

} // namespace engine
