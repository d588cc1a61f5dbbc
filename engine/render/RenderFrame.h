// RenderFrame: everything one frame draws, gathered from the world with no GPU involved.
//
// FrameBuilder fills it from the enabled cameras, renderers and light of a world; a
// RenderBackend draws it. Pointers in it are valid until the world changes (one frame).
// Passes come in camera draw order; each holds the draws of the layers its camera sees,
// opaque ones front to back (by their bounds' farthest point, so that enclosing rooms come
// last) and alpha-blended ones back to front. Vertex batches are runs of
// one vertex list per pass: triangle lists of world-space vertices (camera-facing billboards
// come already turned to their camera); overlay batches are in screen pixels (origin
// bottom-left) over every pass. Every list keeps its storage from frame to frame, so a steady
// frame allocates nothing.
//
// The shadow is the main light's, fitted to what the main camera (or the first camera) sees
// of the shadow receivers within RenderSettings::ShadowDistance; its casters are the opaque
// draws that can throw a shadow into that region, and its signature changes whenever the
// map's content would, so a backend can keep a map while nothing moves.
//
// Canvases are the UI's quads, handed over by the UI module (through FrameBuilder::
// OnFrameBuilt) so that the renderer needs no UI types: overlay canvases are drawn over
// everything after the last pass, camera and world canvases inside the passes that list
// them (by sorting order, then farthest first), after the pass's scene, depth-tested but
// not writing depth. UI quads are drawn from both sides with straight-alpha blending.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/math/Color.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraView.h"
#include "engine/render/RenderSettings.h"

namespace engine {

class Material;
class Mesh;
class Texture;

struct MeshDraw {
    const Mesh* mesh = nullptr;
    std::uint32_t subMesh = 0;
    const Material* material = nullptr;
    glm::mat4 model{1.0f};
    const Texture* mainTexture = nullptr; // when set, drawn instead of the material's _MainTex (sprites)
    glm::vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f}; // uv = offset (xy) + uv * scale (zw)
    Color tint = Color::White();           // multiplies the material's colour
    int layer = 0;
    float viewDepth = 0.0f; // along the camera's forward axis, for sorting: of the bounds' farthest
                            // point for opaque draws, of their centre for blended ones
    std::uint32_t sequence = 0; // collection order, which breaks depth ties (a sort that needs no buffer)
    bool castShadows = false;   // mesh renderers say so; sprites never cast
    bool receiveShadows = true; // in the main camera's pass: cleared where no caster can reach
};

struct BatchVertex {
    glm::vec3 position{0.0f};
    glm::vec2 uv{0.0f};
    glm::vec4 color{1.0f};
};

// A run of a vertex list: vertices [firstVertex, firstVertex + vertexCount), three per triangle.
struct VertexBatch {
    const Material* material = nullptr; // its shader and _Color; nullptr: the built-in particle material
    const Texture* texture = nullptr;   // nullptr: the material's _MainTex (white when none)
    std::uint32_t firstVertex = 0;
    std::uint32_t vertexCount = 0;
    int layer = 0;
};

// Where camera-facing renderers put their triangles: they append vertices, then one batch
// naming the run they appended (Add does both bookkeeping steps).
struct BatchList {
    std::vector<BatchVertex> vertices;
    std::vector<VertexBatch> batches;

    // Starts a batch at the end of the vertex list; the caller then appends its vertices.
    VertexBatch& Begin(const Material* material, const Texture* texture, int layer) {
        VertexBatch& b = batches.emplace_back();
        b.material = material;
        b.texture = texture;
        b.layer = layer;
        b.firstVertex = static_cast<std::uint32_t>(vertices.size());
        return b;
    }
    // Closes the batch Begin returned: it covers every vertex appended since.
    void End(VertexBatch& b) { b.vertexCount = static_cast<std::uint32_t>(vertices.size()) - b.firstVertex; }
    void Clear() {
        vertices.clear();
        batches.clear();
    }
    bool Empty() const { return batches.empty(); }
};

// An 8-bit coverage image owned elsewhere (a page of glyphs), drawn as white with the
// coverage as alpha. `key` tells images apart for the GPU copy; `version` grows whenever
// pixels change, so the copy is made again.
struct CoverageImage {
    std::uint64_t key = 0;
    std::uint64_t version = 0;
    int width = 0;
    int height = 0;
    const std::uint8_t* pixels = nullptr; // width * height values, rows from the top
};

// A run of a canvas's quads with one texture and one clip rectangle.
struct CanvasBatch {
    const Texture* texture = nullptr; // RGBA; with neither this nor a coverage image: white
    CoverageImage coverage;           // drawn instead of `texture` when it has pixels
    bool clipped = false;
    glm::vec4 clip{0.0f}; // x, y, width, height in canvas space: only what falls inside is drawn
    std::uint32_t firstVertex = 0;
    std::uint32_t vertexCount = 0; // four per quad: lower left, upper left, upper right, lower right
};

enum class CanvasSpace { Overlay, Camera, World };

struct CanvasDraw {
    CanvasSpace space = CanvasSpace::Overlay;
    int sortingOrder = 0;
    // Canvas space to world space; for overlays, to the frame's pixels (origin bottom-left).
    glm::mat4 toWorld{1.0f};
    std::vector<BatchVertex> vertices;
    std::vector<CanvasBatch> batches;
};

struct CameraPass {
    const Camera* camera = nullptr;
    CameraView view;
    CameraClearFlags clear = CameraClearFlags::Skybox;
    Color background;
    std::vector<MeshDraw> opaque;
    std::vector<MeshDraw> transparent;
    BatchList batches;
    std::vector<std::uint32_t> canvases; // indices into RenderFrame::canvases, in drawing order
};

struct DirectionalLightData {
    bool present = false;
    glm::vec3 direction{0.0f, -1.0f, 0.0f}; // the way the light travels (the light object's forward)
    Color color = Color::White();
    float intensity = 1.0f;
};

struct ShadowData {
    bool enabled = false;
    glm::mat4 viewProj{1.0f};     // world to the light's clip space (x, y, depth in -1..1)
    int mapSize = 0;              // texels on each side of the square map
    float texelWorldSize = 0.0f;  // world units one texel covers
    std::vector<MeshDraw> casters;
    std::uint64_t signature = 0;  // equal signatures: the same map
};

struct RenderFrame {
    int width = 0;
    int height = 0;
    std::vector<CameraPass> passes;
    DirectionalLightData light;
    ShadowData shadow;
    Color skyTop, skyHorizon, skyBottom; // display colours, as RenderSettings gives them
    float ambientIntensity = 1.0f;
    float exposure = 1.0f;
    AntiAliasing antiAliasing = AntiAliasing::Off;
    // The camera passes are drawn at this share of width x height (0.5..1) and scaled up to
    // the full size by the edge filter; overlays are drawn at the full size.
    float sceneScale = 1.0f;
    BatchList overlay;
    std::vector<CanvasDraw> canvases; // every canvas of the frame in drawing order; overlays last

    // Empties the draw lists but keeps their storage, so that a steady frame allocates nothing.
    // Canvases are emptied in place; whoever adds them sizes the list again.
    void Clear();
};

} // namespace engine
