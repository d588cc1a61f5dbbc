/*
 * Keeps the size at 1 pixel or more and replaces a non-finite or non-positive density with 96.
 */
#include "engine/render/Screen.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Screen::SetSize(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

void Screen::SetDpi(float dpi) {
    dpi_ = std::isfinite(dpi) && dpi > 0.0f ? dpi : 96.0f;
}

} // namespace engine
