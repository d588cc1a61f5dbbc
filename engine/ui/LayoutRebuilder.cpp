/*
 * Drives the two-step layout pass by walking the object tree, and answers the size and child
 * queries that groups make during it. On each axis one walk lets elements compute their sizes from
 * the leaves up, and a second lets controllers apply them from the root down. Inactive objects end
 * a walk for their whole subtree, and disabled components are passed over.
 */
#include "engine/ui/LayoutRebuilder.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/RectTransform.h"
#include "engine/core/internal/Guarded.h"

#include <algorithm>
#include <limits>

namespace engine {

namespace {

void CalculateInputs(SceneObject& o, int axis) {
    if (!o.ActiveInHierarchy()) return;
    // Children go first because a group's totals are built from sizes its children must already
    // have computed.
    for (SceneObject* child : o.Children()) CalculateInputs(*child, axis);
    for (const auto& c : o.Components()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (auto* e = dynamic_cast<ILayoutElement*>(c.get())) {
            detail::Guarded(c.get(), "CalculateLayoutInput", [&] {
                if (axis == 0)
                    e->CalculateLayoutInputHorizontal();
                else
                    e->CalculateLayoutInputVertical();
            });
        }
    }
}

void SetLayout(SceneObject& o, int axis) {
    if (!o.ActiveInHierarchy()) return;
    // The first pass runs controllers that size their own object, the second the rest, so a group
    // places its children inside a size that is already settled.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& c : o.Components()) {
            if (!c->IsActiveAndEnabled()) continue;
            auto* ctrl = dynamic_cast<ILayoutController*>(c.get());
            if (!ctrl || ctrl->SizesItself() != (pass == 0)) continue;
            detail::Guarded(c.get(), "SetLayout", [&] {
                if (axis == 0)
                    ctrl->SetLayoutHorizontal();
                else
                    ctrl->SetLayoutVertical();
            });
        }
    }
    for (SceneObject* child : o.Children()) SetLayout(*child, axis);
}

} // namespace

void LayoutRebuilder::Rebuild(RectTransform& root) {
    // Widths are both calculated and applied before any height is calculated, so a height that
    // depends on width sees the new one.
    for (int axis = 0; axis < 2; ++axis) {
        CalculateInputs(root.Owner(), axis);
        SetLayout(root.Owner(), axis);
    }
}

// Minimum, preferred and flexible are resolved separately, so they may come from different
// components. If a priority 1 component gives only preferred 80 and a priority 0 one gives minimum
// 10 and preferred 120, the result is minimum 10 and preferred 80. Sizes nobody answers are 0.
LayoutSizes LayoutRebuilder::GetSizes(const RectTransform& element, int axis) {
    constexpr int kNone = std::numeric_limits<int>::min();
    float values[3] = {0.0f, 0.0f, 0.0f};
    int priorities[3] = {kNone, kNone, kNone};
    for (const auto& c : element.Owner().Components()) {
        if (!c->IsActiveAndEnabled()) continue;
        const auto* e = dynamic_cast<const ILayoutElement*>(c.get());
        if (!e) continue;
        const int p = e->LayoutPriority();
        const float v[3] = {axis == 0 ? e->MinWidth() : e->MinHeight(),
                            axis == 0 ? e->PreferredWidth() : e->PreferredHeight(),
                            axis == 0 ? e->FlexibleWidth() : e->FlexibleHeight()};
        for (int k = 0; k < 3; ++k) {
            // Written as a negated test so that NaN is skipped along with negative values.
            if (!(v[k] >= 0.0f)) continue;
            if (p > priorities[k]) {
                values[k] = v[k];
                priorities[k] = p;
            } else if (p == priorities[k]) {
                // At equal priority the larger value wins, making the result independent of
                // component order.
                values[k] = std::max(values[k], v[k]);
            }
        }
    }
    return {values[0], std::max(values[0], values[1]), values[2]};
}

bool LayoutRebuilder::IgnoresLayout(const SceneObject& object) {
    for (const auto& c : object.Components()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (auto* i = dynamic_cast<const ILayoutIgnorer*>(c.get()); i && i->IgnoreLayout()) return true;
    }
    return false;
}

void LayoutRebuilder::LayoutChildren(const RectTransform& parent, std::vector<RectTransform*>& out) {
    // The caller's vector is reused, and its pointers are not owned. Sibling order is kept because
    // it becomes the layout order.
    out.clear();
    for (SceneObject* child : parent.Owner().Children()) {
        if (!child->ActiveInHierarchy() || IgnoresLayout(*child)) continue;
        if (auto* rt = child->GetComponent<RectTransform>()) out.push_back(rt);
    }
}

} // namespace engine
