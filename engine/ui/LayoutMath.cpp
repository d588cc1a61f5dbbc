/*
 * Works out row and column layouts one axis at a time from plain numbers. A small context records
 * whether the axis runs along or across the layout direction, and a shared helper reduces each
 * child to its effective sizes. Both the group's totals and the final placement use that helper,
 * so what a group asks for and what it hands out follow the same rules.
 */
#include "engine/ui/LayoutMath.h"

#include <algorithm>

namespace engine {

glm::vec2 AnchorFraction(TextAnchor anchor) {
    const int i = static_cast<int>(anchor);
    // The enum runs row by row, three to a row, so its order matters: MiddleRight is 5, giving 5 %
    // 3 = 2 for x = 1.0 and 5 / 3 = 1 for y = 0.5.
    return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

namespace {

struct AxisContext {
    const LinearLayoutSettings& s;
    int axis;
    bool across; // this axis runs across the layout direction
    float combinedPadding;
    float nearPadding;
};

AxisContext MakeContext(const LinearLayoutSettings& s, int axis) {
    const bool across = s.vertical ? axis == 0 : axis == 1;
    const float combined = axis == 0 ? float(s.padding.left + s.padding.right) : float(s.padding.top + s.padding.bottom);
    const float nearPad = axis == 0 ? float(s.padding.left) : float(s.padding.top);
    return {s, axis, across, combined, nearPad};
}

// A child whose size is not controlled reports its current size as both minimum and preferred, so
// its slot cannot shrink below it. Force expand raises the flexible size to at least 1 even then:
// the slot grows, while the child keeps its size inside it.
LayoutSizes ChildSizes(const AxisContext& c, const LayoutItem& item) {
    LayoutSizes out;
    if (c.s.controlChildSize[c.axis]) {
        out = item.axis[c.axis];
        out.preferred = std::max(out.preferred, out.min);
    } else {
        out.min = item.size[c.axis];
        out.preferred = out.min;
        out.flexible = 0.0f;
    }
    if (c.s.childForceExpand[c.axis]) out.flexible = std::max(out.flexible, 1.0f);
    return out;
}

float StartOffset(const AxisContext& c, float containerSize, float requiredWithoutPadding) {
    // With a container of 200, padding of 10 on both sides and 100 required, the surplus is 80, so
    // centring starts at 10 + 40 = 50. When the content is too large the surplus is negative, and
    // centre or far alignment moves the start back past the near padding.
    const float surplus = containerSize - (requiredWithoutPadding + c.combinedPadding);
    return c.nearPadding + surplus * AnchorFraction(c.s.childAlignment)[c.axis];
}

} // namespace

LayoutSizes LinearLayoutSizes(const LinearLayoutSettings& s, std::span<const LayoutItem> children, int axis) {
    const AxisContext c = MakeContext(s, axis);
    LayoutSizes total{c.combinedPadding, c.combinedPadding, 0.0f};
    for (const LayoutItem& item : children) {
        const LayoutSizes child = ChildSizes(c, item);
        if (c.across) {
            total.min = std::max(total.min, child.min + c.combinedPadding);
            total.preferred = std::max(total.preferred, child.preferred + c.combinedPadding);
            total.flexible = std::max(total.flexible, child.flexible);
        } else {
            total.min += child.min + s.spacing;
            total.preferred += child.preferred + s.spacing;
            total.flexible += child.flexible;
        }
    }
    // The loop added a gap after each child, but only the gaps between them count: three children
    // of 30 with spacing 5 and total padding 20 give 20 + 105 - 5 = 120. With no children nothing
    // was added, so nothing is taken off.
    if (!c.across && !children.empty()) {
        total.min -= s.spacing;
        total.preferred -= s.spacing;
    }
    total.preferred = std::max(total.preferred, total.min);
    return total;
}

void LinearLayoutPlace(const LinearLayoutSettings& s, std::span<const LayoutItem> children, int axis,
                       float containerSize, std::span<LayoutPlacement> out) {
    const AxisContext c = MakeContext(s, axis);
    const bool control = s.controlChildSize[axis];
    const float align = AnchorFraction(s.childAlignment)[axis];
    const std::size_t n = std::min(children.size(), out.size());

    if (c.across) {
        const float inner = containerSize - c.combinedPadding;
        for (std::size_t i = 0; i < n; ++i) {
            const LayoutSizes child = ChildSizes(c, children[i]);
            // A flexible child may fill the inner size, others stop at preferred. For an inner
            // size of 80, minimum 20 and preferred 50, the result is 80 or 50. The minimum wins
            // even if it overflows the container.
            const float upper = child.flexible > 0.0f ? containerSize : child.preferred;
            const float required = std::max(child.min, std::min(inner, upper));
            const float start = StartOffset(c, containerSize, required);
            if (control) {
                out[i] = {start, required, true};
            } else {
                const float own = children[i].size[axis];
                out[i] = {start + (required - own) * align, own, false};
            }
        }
        return;
    }

    const LayoutSizes total = LinearLayoutSizes(s, children, axis);
    float pos = c.nearPadding;
    float perFlexible = 0.0f;
    const float surplus = containerSize - total.preferred;
    if (surplus > 0.0f) {
        // `total` already includes padding. Without flexible children the whole block is aligned
        // as one, and padding is subtracted because StartOffset adds it again. Otherwise the
        // surplus is consumed by growth and the block starts at the near padding.
        if (total.flexible == 0.0f)
            pos = StartOffset(c, containerSize, total.preferred - c.combinedPadding);
        else
            perFlexible = surplus / total.flexible;
    }
    float minToPreferred = 0.0f;
    // For a total minimum of 100, preferred 200 and container 150 the factor is 0.5, so a child
    // with minimum 20 and preferred 60 gets 40. Equal totals would divide by zero; the factor then
    // stays 0, which loses nothing as minimum and preferred agree.
    if (total.min != total.preferred)
        minToPreferred = std::clamp((containerSize - total.min) / (total.preferred - total.min), 0.0f, 1.0f);

    for (std::size_t k = 0; k < n; ++k) {
        // Reversing changes only the order in which positions are handed out; `out` stays indexed
        // by child, as callers rely on.
        const std::size_t i = s.reverseArrangement ? n - 1 - k : k;
        const LayoutSizes child = ChildSizes(c, children[i]);
        const float size = child.min + (child.preferred - child.min) * minToPreferred + child.flexible * perFlexible;
        if (control) {
            out[i] = {pos, size, true};
        } else {
            const float own = children[i].size[axis];
            out[i] = {pos + (size - own) * align, own, false};
        }
        pos += size + s.spacing;
    }
}

} // namespace engine
