// LayoutRebuilder: the layout pass over a UI tree.
//
// For the horizontal axis and then the vertical one: every layout element below the root
// works out its sizes (children before parents), then every layout controller sets sizes
// and positions (parents before children; on one object a fitter before a group). The UI
// system runs it late in every frame, after the frame's scripts, so positions are valid
// from the end of the frame on; a script that needs them at once may call Rebuild.
#pragma once

#include "engine/ui/LayoutMath.h"

#include <vector>

namespace engine {

class RectTransform;
class SceneObject;

class LayoutRebuilder {
public:
    static void Rebuild(RectTransform& root);
    // The min, preferred and flexible size an element asks for on `axis` (0 = width, 1 = height).
    static LayoutSizes GetSizes(const RectTransform& element, int axis);
    // Active children with a rectangle that do not ignore layout, in order.
    static void LayoutChildren(const RectTransform& parent, std::vector<RectTransform*>& out);
    static bool IgnoresLayout(const SceneObject& object);
};

} // namespace engine
