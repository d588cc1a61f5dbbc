// Rect: an axis-aligned rectangle in UI units (x and y at the lower-left corner, y up).
#pragma once

#include <glm/vec2.hpp>

namespace engine {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    static Rect MinMax(glm::vec2 min, glm::vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }

    glm::vec2 Min() const { return {x, y}; }
    glm::vec2 Max() const { return {x + width, y + height}; }
    glm::vec2 Size() const { return {width, height}; }
    glm::vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges count as inside, so neighbouring rectangles leave no gap between them.
    bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    bool Overlaps(const Rect& o) const {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
    // The common part of two rectangles (zero-sized when they do not meet).
    Rect Intersect(const Rect& o) const {
        glm::vec2 lo{x > o.x ? x : o.x, y > o.y ? y : o.y};
        glm::vec2 hi{Max().x < o.Max().x ? Max().x : o.Max().x, Max().y < o.Max().y ? Max().y : o.Max().y};
        if (hi.x < lo.x) hi.x = lo.x;
        if (hi.y < lo.y) hi.y = lo.y;
        return MinMax(lo, hi);
    }
    bool operator==(const Rect&) const = default;
};

} // namespace engine
