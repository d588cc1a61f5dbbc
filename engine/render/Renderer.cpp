/*
 * Keeps the shared list of enabled renderers free of duplicates and, through the destructor, of
 * pointers to renderers that are gone.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

namespace engine {

Renderer::~Renderer() { Unlist(); }

void Renderer::OnEnabled() {
    if (std::find(enabled_.begin(), enabled_.end(), this) == enabled_.end()) enabled_.push_back(this);
}

void Renderer::OnDisabled() { Unlist(); }

void Renderer::Unlist() {
    auto it = std::find(enabled_.begin(), enabled_.end(), this);
    if (it != enabled_.end()) enabled_.erase(it);
}

} // namespace engine
