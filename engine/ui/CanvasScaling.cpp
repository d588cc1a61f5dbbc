/*
 * Turns the screen size into a canvas scale, falling back to 1 wherever the result would not be
 * positive and finite.
 */
#include "engine/ui/CanvasScaling.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
float Sanitize(float scale) { return (std::isfinite(scale) && scale > 0.0f) ? scale : 1.0f; }
} // namespace

float ComputeCanvasScale(const CanvasScaleSettings& s, glm::vec2 screen) {
    if (s.scaleMode == ScaleMode::ConstantPixelSize) return Sanitize(s.scaleFactor);
    // Written as negated comparisons so that NaN is caught as well.
    if (!(screen.x > 0.0f) || !(screen.y > 0.0f) || !(s.referenceResolution.x > 0.0f) ||
        !(s.referenceResolution.y > 0.0f))
        return 1.0f;
    const float sx = screen.x / s.referenceResolution.x;
    const float sy = screen.y / s.referenceResolution.y;
    switch (s.screenMatchMode) {
    case ScreenMatchMode::Expand: return Sanitize(std::min(sx, sy));
    case ScreenMatchMode::Shrink: return Sanitize(std::max(sx, sy));
    case ScreenMatchMode::MatchWidthOrHeight: break;
    }
    const float t = std::clamp(s.matchWidthOrHeight, 0.0f, 1.0f);
    // For an 800x600 reference on a 1600x600 screen, sx is 2 and sy is 1; a match of 0.5 gives
    // about 1.41.
    const float logScale = std::log2(sx) * (1.0f - t) + std::log2(sy) * t;
    return Sanitize(std::exp2(logScale));
}

} // namespace engine
