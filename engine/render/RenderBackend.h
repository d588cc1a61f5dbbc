// RenderBackend: what draws a RenderFrame. The OpenGL backend (engine/render/gl) draws on
// the GPU; NullRenderBackend draws nothing, so headless runs and tests need no GPU.
#pragma once

#include <cstddef>
#include <string>

#include "engine/render/Image.h"
#include "engine/render/RenderFrame.h"

namespace engine {

// What the last frame drawn cost the GPU in calls and triangles (the sky and full-screen
// passes count one triangle each).
struct RenderStats {
    int drawCalls = 0;
    std::size_t triangles = 0;
    int shadowDrawCalls = 0; // of drawCalls, those that drew the shadow map (0 when it was kept)
    std::size_t shadowTriangles = 0;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // Counts of the last frame drawn (or captured).
    virtual const RenderStats& Stats() const {
        static const RenderStats none;
        return none;
    }
    // Draws the frame into the window's surface (frame.width x frame.height pixels).
    virtual void Draw(const RenderFrame& frame) = 0;
    // Draws the frame off screen at frame.width x frame.height and reads the pixels back.
    virtual bool Capture(const RenderFrame& frame, Image& out, std::string& error) = 0;
    // A line for the log: the API and the device.
    virtual std::string Describe() const = 0;
};

class NullRenderBackend final : public RenderBackend {
public:
    void Draw(const RenderFrame&) override {}
    bool Capture(const RenderFrame&, Image&, std::string& error) override {
        error = "no GPU: the headless renderer cannot capture the screen";
        return false;
    }
    std::string Describe() const override { return "no renderer (headless)"; }
};

} // namespace engine
