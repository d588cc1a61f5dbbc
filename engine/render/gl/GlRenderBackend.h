// The OpenGL 3.3 core backend (through libepoxy). It needs the context the desktop host made
// to be current on this thread, and keeps the GPU copies of meshes and textures by their
// ids, uploading again when a revision grows and dropping copies unused for a while.
#pragma once

#include <memory>
#include <string>

#include "engine/render/Image.h"
#include "engine/render/RenderBackend.h"

namespace engine {

namespace gl {

// A lit material's normal map and metallic-roughness map packed into one image, so that its
// surfaces read one map where they read two or three (texture reads are most of a lit pixel's
// cost on software renderers): normal x and y in red and green (z is rebuilt), roughness in
// blue, and in alpha whichever of metallic and occlusion varies across the image; the other
// holds one value throughout and is passed as a constant.
struct SurfacePack {
    bool usable = false; // false: the two images differ in size, or metallic and occlusion both vary
    unsigned features = 0; // gl::LitFeature bits: kSurfaceMap and what alpha holds
    float metallic = 1.0f, occlusion = 1.0f; // where alpha does not hold them, 0..1
    Image image;
};
// `occlusion`: the material takes its occlusion from the metallic-roughness map's red channel
// (otherwise there is none, and it is 1).
SurfacePack PackSurface(const Image& normal, const Image& metallicRoughness, bool occlusion);

} // namespace gl

// nullptr, with the reason in `error`, when there is no usable context or a program fails to build.
std::unique_ptr<RenderBackend> CreateGlRenderBackend(std::string& error);

} // namespace engine
