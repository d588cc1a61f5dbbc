/*
 * Keeps one list of enabled lights shared by all worlds: OnEnabled appends without duplicates,
 * OnDisabled and the destructor remove, and MainLight returns the first entry belonging to the
 * given world.
 */
#include "engine/render/Light.h"

#include <algorithm>

#include "engine/core/SceneObject.h"

namespace engine {

Light* Light::MainLight(const World& world) {
    for (Light* light : enabled_)
        if (&light->GetWorld() == &world) return light;
    return nullptr;
}

Light::~Light() { Unlist(); }

void Light::OnEnabled() {
    if (std::find(enabled_.begin(), enabled_.end(), this) == enabled_.end()) enabled_.push_back(this);
}

void Light::OnDisabled() { Unlist(); }

void Light::Unlist() {
    auto it = std::find(enabled_.begin(), enabled_.end(), this);
    if (it != enabled_.end()) enabled_.erase(it);
}

} // namespace engine
