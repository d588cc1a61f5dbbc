// Instantiating templates from game code, through the current world and data library.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/SceneObject.h"
#include "engine/data/Fields.h"

namespace engine {

// Clones the template under `parent` (nullptr: the scene root). Created and enabled calls of the
// clone have run when it returns. Returns nullptr (and logs why) when the template cannot be built.
SceneObject* Instantiate(const TemplateRef& ref, SceneObject* parent = nullptr);
SceneObject* Instantiate(const TemplateRef& ref, const glm::vec3& position, const glm::quat& rotation,
                         SceneObject* parent = nullptr);

// Clones the template and returns the clone root's component of type T (nullptr when it has none).
template <typename T>
T* InstantiateAs(const TemplateRef& ref, SceneObject* parent = nullptr) {
    SceneObject* root = Instantiate(ref, parent);
    return root ? root->GetComponent<T>() : nullptr;
}

} // namespace engine
