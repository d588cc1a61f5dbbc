// FrameBuilder: gathers a world's cameras, renderers and light into a RenderFrame.
//
// Runs without a GPU, so headless tests can check what each camera would draw. For every
// enabled camera of the world, in draw order, it keeps the draws whose object layer is in
// the camera's culling mask and whose bounds touch the camera's view, sorts them (opaque
// front to back, alpha-blended back to front) and asks camera-facing renderers for their
// geometry. With shadows on it fits the main light's shadow map (ShadowFit) and lists its
// casters. OnFrameBuilt then lets other modules (the UI) add their batches.
#pragma once

#include <vector>

#include "engine/core/Event.h"
#include "engine/render/Bounds.h"
#include "engine/render/RenderFrame.h"

namespace engine {

class World;
class Light;
class Renderer;

class FrameBuilder {
public:
    // Raised at the end of every Build, with the finished frame.
    inline static Event<const World&, RenderFrame&> OnFrameBuilt;

    // Fills `frame` for drawing `world` into a target of `width` x `height` pixels.
    void Build(const World& world, int width, int height, RenderFrame& frame);

private:
    struct Collected {
        MeshDraw draw;
        Bounds bounds; // world space
        bool blended = false;
    };
    class Collector;
    void BuildShadow(RenderFrame& frame, const Light& light);

    std::vector<Collected> draws_;
    std::vector<const Renderer*> cameraDependent_;
    std::vector<Camera*> cameras_;
};

} // namespace engine
