/*
 * Combines the enabled groups from an object up to its root: alphas multiply, so 0.5 under 0.5
 * gives 0.25, and one false flag is enough to switch that flag off.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

void CanvasGroup::SetAlpha(float alpha) {
    // Clamping would let NaN through, so the old alpha stays.
    if (!std::isfinite(alpha)) return;
    _alpha = std::clamp(alpha, 0.0f, 1.0f);
}

CanvasGroup::Effect CanvasGroup::EffectOn(const SceneObject& object) {
    Effect e;
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        bool stop = false;
        for (const auto& c : o->Components()) {
            auto* group = dynamic_cast<const CanvasGroup*>(c.get());
            if (!group || !group->IsActiveAndEnabled()) continue;
            e.alpha *= group->_alpha;
            e.interactable = e.interactable && group->_interactable;
            e.blocksRaycasts = e.blocksRaycasts && group->_blocksRaycasts;
            stop = stop || group->_ignoreParentGroups;
        }
        // Checked after the whole object, so its other groups still count.
        if (stop) break;
    }
    return e;
}

} // namespace engine
