/*
 * Projects a flat rectangle's corners to target pixels, takes their bounds and rounds those
 * outwards to whole pixels within the target.
 */
#include "engine/render/PixelRect.h"

#include <algorithm>
#include <cmath>

#include <glm/vec2.hpp>

namespace engine {

PixelRect PixelRect::Covering(const glm::vec4& rect, const glm::mat4& toClip, int targetWidth, int targetHeight) {
    const PixelRect whole{0, 0, targetWidth, targetHeight};
    const glm::vec2 corners[4] = {
        {rect.x, rect.y}, {rect.x, rect.y + rect.w}, {rect.x + rect.z, rect.y + rect.w}, {rect.x + rect.z, rect.y}};
    glm::vec2 lo(INFINITY), hi(-INFINITY);
    for (const glm::vec2& c : corners) {
        const glm::vec4 clip = toClip * glm::vec4(c, 0.0f, 1.0f);
        // Negated so that a NaN w also ends here, before the division.
        if (!(clip.w > 1e-6f)) return whole;
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        const glm::vec2 pixel = (ndc * 0.5f + 0.5f) * glm::vec2(targetWidth, targetHeight);
        lo = glm::min(lo, pixel);
        hi = glm::max(hi, pixel);
    }
    // A small tolerance keeps a rectangle that lies on pixel edges from gaining a row.
    constexpr float kSlack = 1e-3f;
    // On a target 800 wide, NDC x from -0.5 to 0.5 gives pixels 200 to 600, so x0 is 200 and the
    // width 400; an edge that comes out as 600.0001 still ends at 600. A rectangle wholly past the
    // right edge has both ends clamped to 800 and is Empty().
    const int x0 = std::clamp(static_cast<int>(std::floor(lo.x + kSlack)), 0, targetWidth);
    const int y0 = std::clamp(static_cast<int>(std::floor(lo.y + kSlack)), 0, targetHeight);
    const int x1 = std::clamp(static_cast<int>(std::ceil(hi.x - kSlack)), 0, targetWidth);
    const int y1 = std::clamp(static_cast<int>(std::ceil(hi.y - kSlack)), 0, targetHeight);
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

} // namespace engine
