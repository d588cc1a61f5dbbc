// UiFrameFeed: hands the UI's draw lists to the renderer, which knows no UI types.
//
// Every frame the render module builds for a world with a UiSystem receives that system's
// canvases (through FrameBuilder::OnFrameBuilt): overlay canvases scaled from the screen the
// UI was laid out for to the frame's size (a screenshot at twice the screen shows the UI at
// twice the size), camera canvases listed in their camera's pass, world canvases in every
// pass whose camera draws their layer. Glyph pages go as coverage images; a sprite texture
// known only by name is looked up once among the render module's textures.
#pragma once

#include "engine/ui/UiDrawList.h"

#include <glm/vec2.hpp>

#include <vector>

namespace engine {

struct RenderFrame;

class UiFrameFeed {
public:
    // Subscribes to FrameBuilder::OnFrameBuilt, once per process (the UI system calls it).
    static void Connect();
    // Adds `lists`, laid out for a screen of `screen` pixels, to a frame that has its passes.
    static void AddCanvases(const std::vector<UiCanvasDraw>& lists, glm::vec2 screen, RenderFrame& frame);
};

} // namespace engine
