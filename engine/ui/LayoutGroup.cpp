/*
 * Runs a group's children through the plain layout maths and writes the results back to their
 * rectangles. For each axis the calculate step gathers the children's sizes and stores the group's
 * own totals, which the size getters report. The place step gathers again and turns the group's
 * current rectangle size into one inset and size per child. The child, item and placement vectors
 * are scratch space refilled on use, and the same index means the same child in each.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void HorizontalOrVerticalLayoutGroup::OnCreated() { RectTransform::Of(Owner()); }

LinearLayoutSettings HorizontalOrVerticalLayoutGroup::Settings() const {
    LinearLayoutSettings s;
    s.vertical = vertical_;
    s.padding = _padding;
    s.spacing = _spacing;
    s.childAlignment = _childAlignment;
    s.controlChildSize[0] = _childControlWidth;
    s.controlChildSize[1] = _childControlHeight;
    s.childForceExpand[0] = _childForceExpandWidth;
    s.childForceExpand[1] = _childForceExpandHeight;
    s.reverseArrangement = _reverseArrangement;
    return s;
}

// Only the requested axis of `items_[i].axis` is refreshed, and the other may hold values from an
// earlier call, so the maths must be asked for the axis just gathered.
void HorizontalOrVerticalLayoutGroup::Gather(int axis) {
    LayoutRebuilder::LayoutChildren(RectTransform::Of(Owner()), children_);
    items_.resize(children_.size());
    for (std::size_t i = 0; i < children_.size(); ++i) {
        items_[i].axis[axis] = LayoutRebuilder::GetSizes(*children_[i], axis);
        items_[i].size = children_[i]->GetRect().Size();
    }
}

void HorizontalOrVerticalLayoutGroup::Calculate(int axis) {
    Gather(axis);
    totals_[axis] = LinearLayoutSizes(Settings(), items_, axis);
}

void HorizontalOrVerticalLayoutGroup::Place(int axis) {
    Gather(axis);
    // This size must be final before children are placed, which is why the pass places parents
    // first.
    const float size = RectTransform::Of(Owner()).GetRect().Size()[axis];
    placements_.resize(items_.size());
    LinearLayoutPlace(Settings(), items_, axis, size, placements_);
    // The child is re-anchored to the left or top edge even when its size is not controlled; the
    // size written is then the one it already had.
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i]->SetInsetAndSizeFromParentEdge(axis == 0 ? RectEdge::Left : RectEdge::Top,
                                                     placements_[i].position, placements_[i].size);
}

} // namespace engine
