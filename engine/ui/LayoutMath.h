// Layout maths of the horizontal and vertical layout groups, free of scene objects so it
// can be tested on plain numbers.
//
// Each child offers a minimum, a preferred and a flexible size per axis. Along the layout
// direction the children get their minimum sizes, grow together towards their preferred
// sizes as room allows, and share any room left beyond that in proportion to their
// flexible sizes. Across it each child gets the inner size clamped to its minimum and (when
// not flexible) its preferred size. Positions are measured from the container's left edge
// (x) or top edge (y), because groups fill left to right and top to bottom.
#pragma once

#include <glm/vec2.hpp>

#include <span>

namespace engine {

template <typename T>
class FieldSet;

// Nine-way alignment, used by texts and by the layout groups' child alignment.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// The alignment as fractions: x from the left edge, y from the top edge (0, 0.5 or 1).
glm::vec2 AnchorFraction(TextAnchor anchor);

struct Padding {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    bool operator==(const Padding&) const = default;
    static void DeclareFields(FieldSet<Padding>& f);
};

struct LayoutSizes {
    float min = 0.0f;
    float preferred = 0.0f;
    float flexible = 0.0f;
    bool operator==(const LayoutSizes&) const = default;
};

struct LayoutItem {
    LayoutSizes axis[2]; // 0 = width, 1 = height
    glm::vec2 size{0.0f}; // current size, kept on an axis the group does not control
};

struct LinearLayoutSettings {
    bool vertical = false;
    Padding padding;
    float spacing = 0.0f;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool controlChildSize[2] = {false, false};
    bool childForceExpand[2] = {true, true};
    bool reverseArrangement = false;
};

struct LayoutPlacement {
    float position = 0.0f; // near edge (left or top) from the container's near edge
    float size = 0.0f;     // the child's size on this axis (its own size when not controlled)
    bool setsSize = false; // whether the group controls the size on this axis
};

// The sizes the group itself asks for on `axis`, padding included.
LayoutSizes LinearLayoutSizes(const LinearLayoutSettings& settings, std::span<const LayoutItem> children, int axis);

// Places the children on `axis` inside a container of `containerSize`; `out` has one entry per child.
void LinearLayoutPlace(const LinearLayoutSettings& settings, std::span<const LayoutItem> children, int axis,
                       float containerSize, std::span<LayoutPlacement> out);

} // namespace engine
