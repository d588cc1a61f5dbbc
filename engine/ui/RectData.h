// RectData: the geometry of a UI rectangle relative to its parent's rectangle.
//
// The anchors are fractions of the parent's rectangle (0,0 lower left, 1,1 upper right).
// The element's size is the anchors' span of the parent plus sizeDelta; its pivot (a
// fraction of its own size) sits at the anchors' reference point plus anchoredPosition.
// The offsets are the element's lower-left and upper-right corners measured from the
// lower-left and upper-right anchors.
#pragma once

#include "engine/ui/Rect.h"

#include <glm/vec2.hpp>

namespace engine {

enum class RectEdge { Left, Right, Bottom, Top };

struct RectData {
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f, 0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    glm::vec2 Size(glm::vec2 parentSize) const { return parentSize * (anchorMax - anchorMin) + sizeDelta; }
    // The rectangle in the element's own space, whose origin is its pivot.
    Rect LocalRect(glm::vec2 parentSize) const {
        const glm::vec2 size = Size(parentSize);
        return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    }
    // Where the pivot lands in the parent's space (the parent's rectangle is given in that space).
    glm::vec2 PivotInParent(const Rect& parentRect) const {
        const glm::vec2 anchorRef = anchorMin + (anchorMax - anchorMin) * pivot;
        return parentRect.Min() + parentRect.Size() * anchorRef + anchoredPosition;
    }
    // The element's rectangle in the parent's space.
    Rect RectInParent(const Rect& parentRect) const {
        const Rect local = LocalRect(parentRect.Size());
        const glm::vec2 p = PivotInParent(parentRect);
        return {p.x + local.x, p.y + local.y, local.width, local.height};
    }

    glm::vec2 OffsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    glm::vec2 OffsetMax() const { return anchoredPosition + sizeDelta * (glm::vec2(1.0f) - pivot); }
    // Moves one corner and keeps the other where it is.
    void SetOffsetMin(glm::vec2 value) {
        const glm::vec2 offset = value - OffsetMin();
        sizeDelta -= offset;
        anchoredPosition += offset * (glm::vec2(1.0f) - pivot);
    }
    void SetOffsetMax(glm::vec2 value) {
        const glm::vec2 offset = value - OffsetMax();
        sizeDelta += offset;
        anchoredPosition += offset * pivot;
    }
    // Sets the size on one axis (0 = x, 1 = y) without touching the anchors.
    void SetSizeWithCurrentAnchors(int axis, float size, glm::vec2 parentSize) {
        sizeDelta[axis] = size - parentSize[axis] * (anchorMax[axis] - anchorMin[axis]);
    }
    // Anchors the element to one edge of its parent, `inset` inside it, with the given size.
    void SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size) {
        const int axis = (edge == RectEdge::Left || edge == RectEdge::Right) ? 0 : 1;
        const bool fromEnd = edge == RectEdge::Right || edge == RectEdge::Top;
        const float anchor = fromEnd ? 1.0f : 0.0f;
        anchorMin[axis] = anchor;
        anchorMax[axis] = anchor;
        sizeDelta[axis] = size;
        anchoredPosition[axis] = fromEnd ? -inset - size * (1.0f - pivot[axis]) : inset + size * pivot[axis];
    }
    bool operator==(const RectData&) const = default;
};

} // namespace engine
