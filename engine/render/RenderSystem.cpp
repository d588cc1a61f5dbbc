/*
 * Builds a frame from the world, has the backend draw it if drawing is on, then serves the queued
 * screenshots. Captures are built into a frame of their own, so LastFrame() keeps the one made for
 * the screen. A failed capture or save is logged and also passed to the callback.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Screen.h"

namespace engine {

void RenderSystem::AfterFrame(World& world) {
    builder_.Build(world, Screen::Width(), Screen::Height(), frame_);
    frame_.sceneScale = sceneScale_;
    if (drawing_) backend_->Draw(frame_);
    if (requests_.empty()) return;
    std::vector<Request> requests;
    // Emptied before the loop, so a callback that requests another screenshot queues it for the
    // next frame instead of growing the list being walked.
    requests.swap(requests_);
    for (Request& r : requests) {
        Image image;
        std::string error;
        const int scale = std::max(r.scale, 1);
        bool ok = CaptureNow(world, Screen::Width() * scale, Screen::Height() * scale, image, error) &&
                  image.SavePng(r.file, error);
        if (!ok) Log::Warning("screenshot " + r.file.string() + ": " + error);
        if (r.done) r.done(ok, error);
    }
}

void RenderSystem::RequestScreenshot(std::filesystem::path file, int scale, ScreenshotDone done) {
    requests_.push_back({std::move(file), scale, std::move(done)});
}

bool RenderSystem::CaptureNow(const World& world, int width, int height, Image& out, std::string& error) {
    builder_.Build(world, width, height, captureFrame_);
    captureFrame_.sceneScale = captureScale_;
    return backend_->Capture(captureFrame_, out, error);
}

} // namespace engine
