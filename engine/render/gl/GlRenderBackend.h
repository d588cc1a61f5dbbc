// The OpenGL 3.3 core backend (through libepoxy). It needs the context the desktop host made
// to be current on this thread, and keeps the GPU copies of meshes and textures by their
// ids, uploading again when a revision grows and dropping copies unused for a while.
#pragma once

#include <memory>
#include <string>

#include "engine/render/RenderBackend.h"

namespace engine {

// nullptr, with the reason in `error`, when there is no usable context or a program fails to build.
std::unique_ptr<RenderBackend> CreateGlRenderBackend(std::string& error);

} // namespace engine
