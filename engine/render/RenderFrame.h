// RenderFrame: everything one frame draws, gathered from the world with no GPU involved.
//
// FrameBuilder fills it from the enabled cameras, renderers and light of a world; a
// RenderBackend draws it. Pointers in it are valid until the world changes (one frame).
// Passes come in camera draw order; each holds the draws of the layers its camera sees,
// opaque ones front to back and alpha-blended ones back to front. Vertex batches are
// triangle lists of world-space vertices (camera-facing billboards come already turned to
// their camera); overlay batches are in screen pixels (origin bottom-left) over every pass.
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
    float viewDepth = 0.0f; // distance along the camera's forward axis (for sorting)
};

struct BatchVertex {
    glm::vec3 position{0.0f};
    glm::vec2 uv{0.0f};
    glm::vec4 color{1.0f};
};

struct VertexBatch {
    const Material* material = nullptr; // its shader and _Color; nullptr: the built-in particle material
    const Texture* texture = nullptr;   // nullptr: the material's _MainTex (white when none)
    std::vector<BatchVertex> vertices;  // three per triangle
    int layer = 0;
};

struct CameraPass {
    const Camera* camera = nullptr;
    CameraView view;
    CameraClearFlags clear = CameraClearFlags::Skybox;
    Color background;
    std::vector<MeshDraw> opaque;
    std::vector<MeshDraw> transparent;
    std::vector<VertexBatch> batches;
};

struct DirectionalLightData {
    bool present = false;
    glm::vec3 direction{0.0f, -1.0f, 0.0f}; // the way the light travels (the light object's forward)
    Color color = Color::White();
    float intensity = 1.0f;
};

struct RenderFrame {
    int width = 0;
    int height = 0;
    std::vector<CameraPass> passes;
    DirectionalLightData light;
    Color ambient;
    Color skyTop, skyHorizon, skyBottom;
    std::vector<VertexBatch> overlay;

    // Empties the draw lists but keeps their storage, so that a steady frame of meshes and
    // sprites allocates nothing (vertex batches are made afresh every frame).
    void Clear();
};

} // namespace engine
