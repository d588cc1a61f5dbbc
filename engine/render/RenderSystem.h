// RenderSystem: the world system that draws every frame after the late-frame calls (so that
// end-of-frame routines see the frame drawn) and takes requested screenshots.
//
// Screenshots: RequestScreenshot(file, scale) draws the next frame once more off screen at
// scale x the screen size and writes it as a PNG; the callback gets the outcome.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/FrameBuilder.h"
#include "engine/render/RenderBackend.h"

namespace engine {

class RenderSystem final : public WorldSystem {
public:
    using ScreenshotDone = std::function<void(bool ok, const std::string& error)>;

    explicit RenderSystem(RenderBackend& backend) : backend_(&backend) {}

    int Order() const override { return 900; }
    void AfterFrame(World& world) override;

    void RequestScreenshot(std::filesystem::path file, int scale = 1, ScreenshotDone done = {});
    // Draws `world` off screen now at width x height; false with an error without a GPU.
    bool CaptureNow(const World& world, int width, int height, Image& out, std::string& error);

    // Off: frames are still built (what a capture draws reads the same state) but not drawn;
    // a screenshot run steps its frames this way and draws only the one it saves.
    void SetDrawing(bool drawing) { drawing_ = drawing; }
    bool Drawing() const { return drawing_; }

    // The share of the screen's size (0.5..1) the 3D scene of the drawn frames is drawn at
    // (the host's dynamic resolution sets it), and that of captures (screenshots: 1 unless a
    // run asks for another to see what the players see).
    void SetSceneScale(float scale) { sceneScale_ = ClampScale(scale); }
    float SceneScale() const { return sceneScale_; }
    void SetCaptureScale(float scale) { captureScale_ = ClampScale(scale); }

    RenderBackend& Backend() const { return *backend_; }
    void SetBackend(RenderBackend& backend) { backend_ = &backend; }
    const RenderFrame& LastFrame() const { return frame_; }

private:
    struct Request {
        std::filesystem::path file;
        int scale;
        ScreenshotDone done;
    };
    static float ClampScale(float s) { return s >= 1.0f ? 1.0f : s > 0.5f ? s : 0.5f; }

    RenderBackend* backend_;
    FrameBuilder builder_;
    RenderFrame frame_;
    RenderFrame captureFrame_;
    std::vector<Request> requests_;
    bool drawing_ = true;
    float sceneScale_ = 1.0f, captureScale_ = 1.0f;
};

} // namespace engine
