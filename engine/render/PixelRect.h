// PixelRect: a rectangle of whole pixels on a render target, origin bottom-left, the way a
// scissor takes it. The UI's clip rectangles become one of these for every view they are
// drawn in.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

namespace engine {

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool Empty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelRect&) const = default;

    // The pixels of a `targetWidth` x `targetHeight` target that the rectangle `rect` (x, y,
    // width, height in its own plane) can cover when `toClip` takes that plane to clip space:
    // the bounds of its four corners, grown to whole pixels and cut to the target. When a
    // corner lies behind the eye the bounds are unknown and the whole target is returned.
    static PixelRect Covering(const glm::vec4& rect, const glm::mat4& toClip, int targetWidth, int targetHeight);
};

} // namespace engine
