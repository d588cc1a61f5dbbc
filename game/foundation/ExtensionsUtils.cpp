/*
 * Takes the path from the scene object that owns the transform.
 */
#include "game/foundation/ExtensionsUtils.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

std::string ExtensionsUtils::GetFullPath(const engine::Transform& transform) { return transform.Owner().Path(); }
