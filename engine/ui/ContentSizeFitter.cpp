/*
 * Resizes the owner's rectangle one axis at a time to the size LayoutRebuilder measures for it. An
 * unconstrained axis returns before anything is measured, so its size stays as set elsewhere.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void ContentSizeFitter::OnCreated() { RectTransform::Of(Owner()); }

void ContentSizeFitter::Fit(int axis) {
    const FitMode mode = axis == 0 ? _horizontalFit : _verticalFit;
    if (mode == FitMode::Unconstrained) return;
    RectTransform& rt = RectTransform::Of(Owner());
    const LayoutSizes sizes = LayoutRebuilder::GetSizes(rt, axis);
    rt.SetSizeWithCurrentAnchors(axis, mode == FitMode::MinSize ? sizes.min : sizes.preferred);
}

} // namespace engine
