// The two sides of the layout pass.
//
// An ILayoutElement tells its parent's layout group how big it wants to be on each axis:
// a minimum, a preferred and a flexible size (a negative value means "no opinion"). When
// several components on one object answer, the highest priority with an opinion wins.
// An ILayoutController sets sizes and positions: a layout group its children's, a content
// size fitter its own. The pass works out widths before heights (a text's height depends
// on its width): for each axis, children report before parents, then parents place
// children before the children place theirs.
#pragma once

namespace engine {

class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    // Called before reading the sizes of an axis, children before parents.
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float MinWidth() const { return -1.0f; }
    virtual float PreferredWidth() const { return -1.0f; }
    virtual float FlexibleWidth() const { return -1.0f; }
    virtual float MinHeight() const { return -1.0f; }
    virtual float PreferredHeight() const { return -1.0f; }
    virtual float FlexibleHeight() const { return -1.0f; }
    virtual int LayoutPriority() const { return 0; }
};

class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() {}
    virtual void SetLayoutVertical() {}
    // Fitters (which size their own object) run before groups (which size the children).
    virtual bool SizesItself() const { return false; }
};

// A LayoutElement with `_ignoreLayout` set tells the groups to leave its object alone.
class ILayoutIgnorer {
public:
    virtual ~ILayoutIgnorer() = default;
    virtual bool IgnoreLayout() const = 0;
};

} // namespace engine
