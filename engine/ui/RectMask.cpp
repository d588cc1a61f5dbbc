/*
 * Ensures a mask's object has a RectTransform, which supplies its clipping rectangle.
 */
#include "engine/ui/RectMask.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void RectMask::OnCreated() { RectTransform::Of(Owner()); }

} // namespace engine
