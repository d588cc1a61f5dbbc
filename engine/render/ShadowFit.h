// ShadowFit: where the main light's shadow map lies, worked out on the CPU so that it can be
// tested without a GPU.
//
// The map looks along the light. Across the light it covers what the camera sees of the
// shadow receivers: the receivers' boxes clipped to the camera's view up to `shadowDistance`.
// Along the light it reaches from the nearest caster that can throw a shadow into that region
// to the farthest receiver. The region's size goes up in steps of about 9 % and its corner
// sits on the texel grid, so small camera moves neither resize the map every frame nor make
// its texels crawl across the shadows' edges.
#pragma once

#include <vector>

#include <glm/mat4x4.hpp>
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
    // Fixes the region across the light; false when no receiver lies in the camera's reach.
    bool CloseRegion();
    // After CloseRegion: whether a caster with these world bounds can shadow the region (it is
    // then counted for the depth range).
    bool AddCaster(const Bounds& bounds);
    // World to the light's clip space (x, y and depth in -1..1), after the casters are added.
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
    glm::vec2 lo_{0.0f}, hi_{0.0f}; // the region across the light
    float nearZ_ = 0.0f, farZ_ = 0.0f;
    float texel_ = 0.0f;
};

} // namespace engine
