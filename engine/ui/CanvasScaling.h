// Canvas scaling: how many screen pixels one canvas unit covers.
//
// With ScaleWithScreenSize the canvas is laid out at a reference resolution and scaled to
// the screen; `matchWidthOrHeight` blends (in log space, so doubling one side and halving
// the other cancel out) between following the width (0) and the height (1). Expand keeps
// the whole reference area visible; Shrink fills the screen with it.
#pragma once

#include <glm/vec2.hpp>

namespace engine {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

struct CanvasScaleSettings {
    ScaleMode scaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f; // ConstantPixelSize
    glm::vec2 referenceResolution{800.0f, 600.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.0f;
};

// The scale for a screen of `screenSize` pixels; always positive and finite.
float ComputeCanvasScale(const CanvasScaleSettings& settings, glm::vec2 screenSize);

} // namespace engine
