// Horizontal and vertical layout groups: lay the active children (that do not ignore
// layout) out in a row or a column inside the padding, `_spacing` apart, in child order
// (reversed with `_reverseArrangement`). With `_childControlWidth` / `_childControlHeight`
// the group sets the children's sizes from their layout sizes (see LayoutMath.h); with
// `_childForceExpandWidth` / `_childForceExpandHeight` spare room is shared out even to
// children that are not flexible. `_childAlignment` places what does not fill the group.
// The group itself asks its parent for the sizes of its children plus padding and spacing.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/LayoutMath.h"

#include <vector>

namespace engine {

template <typename T>
class FieldSet;

class RectTransform;

class HorizontalOrVerticalLayoutGroup : public Component, public ILayoutElement, public ILayoutController {
public:
    static void DeclareFields(FieldSet<HorizontalOrVerticalLayoutGroup>& f);

    const engine::Padding& GetPadding() const { return _padding; }
    void SetPadding(const engine::Padding& padding) { _padding = padding; }
    TextAnchor ChildAlignment() const { return _childAlignment; }
    void SetChildAlignment(TextAnchor alignment) { _childAlignment = alignment; }
    float Spacing() const { return _spacing; }
    void SetSpacing(float spacing) { _spacing = spacing; }
    bool ChildForceExpandWidth() const { return _childForceExpandWidth; }
    void SetChildForceExpandWidth(bool value) { _childForceExpandWidth = value; }
    bool ChildForceExpandHeight() const { return _childForceExpandHeight; }
    void SetChildForceExpandHeight(bool value) { _childForceExpandHeight = value; }
    bool ChildControlWidth() const { return _childControlWidth; }
    void SetChildControlWidth(bool value) { _childControlWidth = value; }
    bool ChildControlHeight() const { return _childControlHeight; }
    void SetChildControlHeight(bool value) { _childControlHeight = value; }
    bool ReverseArrangement() const { return _reverseArrangement; }
    void SetReverseArrangement(bool value) { _reverseArrangement = value; }

    void CalculateLayoutInputHorizontal() override { Calculate(0); }
    void CalculateLayoutInputVertical() override { Calculate(1); }
    float MinWidth() const override { return totals_[0].min; }
    float PreferredWidth() const override { return totals_[0].preferred; }
    float FlexibleWidth() const override { return totals_[0].flexible; }
    float MinHeight() const override { return totals_[1].min; }
    float PreferredHeight() const override { return totals_[1].preferred; }
    float FlexibleHeight() const override { return totals_[1].flexible; }
    void SetLayoutHorizontal() override { Place(0); }
    void SetLayoutVertical() override { Place(1); }

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}
    void OnCreated() override;

private:
    LinearLayoutSettings Settings() const;
    void Gather(int axis);
    void Calculate(int axis);
    void Place(int axis);

    engine::Padding _padding;
    TextAnchor _childAlignment = TextAnchor::UpperLeft;
    float _spacing = 0.0f;
    bool _childForceExpandWidth = true;
    bool _childForceExpandHeight = true;
    bool _childControlWidth = false;
    bool _childControlHeight = false;
    bool _reverseArrangement = false;

    bool vertical_;
    LayoutSizes totals_[2];
    std::vector<RectTransform*> children_;
    std::vector<LayoutItem> items_;
    std::vector<LayoutPlacement> placements_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
    static void DeclareFields(FieldSet<HorizontalLayoutGroup>& f);
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
    static void DeclareFields(FieldSet<VerticalLayoutGroup>& f);
};

} // namespace engine
