// ShadowFit: where the main light's shadow map lies, worked out on the CPU so that it can be
// tested without a GPU.
//
// The map looks along the light. A directional light throws each caster's shadow straight
// along its rays, so across the light shadows can only fall where casters are: the map covers
// the casters' extent, cut down to what the camera sees of the receivers (their boxes clipped
// to the camera's view up to `shadowDistance`). Along the light it reaches from the nearest
// caster to the farthest receiver. A caster that overlaps no receiver, or lies behind all of
// them, is left out. The region's side goes up in steps of about 9 % and its corner sits on the
// texel grid, so small camera moves neither resize the map every frame nor make its texels
// crawl across the shadows' edges.
//
// Use: every receiver (AddReceiver), then every caster (AddCaster), then Close().
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/render/Bounds.h"
#include "engine/render/CameraView.h"

namespace engine {

class ShadowFit {
public:
    // `direction`: the way the light travels.
    ShadowFit(const glm::vec3& direction, const CameraView& view, float shadowDistance, int mapSize);

    // Adds a receiver the camera sees (world bounds).
    void AddReceiver(const Bounds& bounds);
    // Whether a caster with these world bounds can shadow a receiver; if so it counts towards
    // the map's region and depth range.
    bool AddCaster(const Bounds& bounds);
    // Fixes the region; false when no caster can shadow anything the camera sees.
    bool Close();
    // After Close(): whether some caster could shadow part of a receiver with these bounds (it
    // overlaps the casters across the light and reaches behind the nearest of them). Receivers
    // that cannot be shadowed need not look the map up.
    bool CanBeShadowed(const Bounds& receiver) const;
    // World to the light's clip space (x, y and depth in -1..1), after Close().
    glm::mat4 ViewProjection() const;
    float TexelWorldSize() const { return texel_; }

private:
    struct Box {
        glm::vec3 lo{1e30f}, hi{-1e30f};
        void Add(const glm::vec3& p) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        bool Empty() const { return lo.x > hi.x; }
    };
    Box InLightSpace(const Bounds& b) const;

    glm::mat4 lightView_;
    int mapSize_;
    Box reach_;      // the camera's view up to the shadow distance, in light space
    Box receivers_;  // receivers inside the reach
    Box casters_;    // casters that can shadow them
    glm::vec2 lo_{0.0f}, hi_{0.0f}; // the region across the light
    float nearZ_ = 0.0f, farZ_ = 0.0f;
    float texel_ = 0.0f;
};

} // namespace engine
