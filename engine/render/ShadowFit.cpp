/*
 * Fits an orthographic box around the shadows a camera can see. The constructor sets the light's
 * axes and the camera's reach, and everything after is compared as axis-aligned boxes in that
 * light space. Receivers must come before casters, because a caster is tested against the
 * receivers gathered so far and refused while there are none. Close() then turns both extents into
 * the region that ViewProjection() uses.
 */
#include "engine/render/ShadowFit.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

ShadowFit::ShadowFit(const glm::vec3& direction, const CameraView& view, float shadowDistance, int mapSize)
    : mapSize_(std::max(mapSize, 1)) {
    const glm::vec3 d = glm::length(direction) > 0.0f ? glm::normalize(direction) : glm::vec3(0, -1, 0);
    // With a light almost straight up or down, the y axis would be nearly parallel to it and the
    // view matrix would degenerate, so z takes over as up.
    const glm::vec3 up = std::fabs(d.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
    lightView_ = glm::lookAtLH(glm::vec3(0.0f), d, up);
    const float nearDepth = view.Lens().nearClip;
    const float farDepth = std::max(nearDepth, std::min(view.Lens().farClip, shadowDistance));
    // The eight corners of the visible volume, near and far, bound the reach.
    for (float depth : {nearDepth, farDepth})
        for (float x : {0.0f, 1.0f})
            for (float y : {0.0f, 1.0f}) reach_.Add(glm::vec3(lightView_ * glm::vec4(view.ViewportToWorldPoint({x, y, depth}), 1.0f)));
}

ShadowFit::Box ShadowFit::InLightSpace(const Bounds& b) const {
    Box box;
    const glm::vec3 lo = b.Min(), hi = b.Max();
    // The bits of i choose the corner: 5 takes hi.x, lo.y and hi.z. All eight are needed, as
    // rotation can make any of them the extreme.
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
        box.Add(glm::vec3(lightView_ * glm::vec4(corner, 1.0f)));
    }
    return box;
}

void ShadowFit::AddReceiver(const Bounds& bounds) {
    Box b = InLightSpace(bounds);
    b.lo = glm::max(b.lo, reach_.lo);
    b.hi = glm::min(b.hi, reach_.hi);
    if (b.lo.x > b.hi.x || b.lo.y > b.hi.y || b.lo.z > b.hi.z) return;
    receivers_.Add(b.lo);
    receivers_.Add(b.hi);
}

bool ShadowFit::AddCaster(const Bounds& bounds) {
    if (receivers_.Empty()) return false;
    const Box b = InLightSpace(bounds);
    const Box& r = receivers_;
    if (b.hi.x < r.lo.x || b.lo.x > r.hi.x || b.hi.y < r.lo.y || b.lo.y > r.hi.y) return false;
    if (b.lo.z > r.hi.z) return false; // behind every receiver: its shadow falls on nothing we see
    casters_.Add(b.lo);
    casters_.Add(b.hi);
    return true;
}

bool ShadowFit::Close() {
    if (receivers_.Empty() || casters_.Empty()) return false;
    const glm::vec2 lo = glm::max(glm::vec2(receivers_.lo), glm::vec2(casters_.lo));
    const glm::vec2 hi = glm::min(glm::vec2(receivers_.hi), glm::vec2(casters_.hi));
    // A square region whose side grows in steps of 2^(1/8), centred on where shadows can fall
    // and snapped to whole texels.
    const float extent = std::max({hi.x - lo.x, hi.y - lo.y, 1e-3f});
    // An extent of 3 gives log2 1.585, times 8 is 12.68, rounded up to 13, so the side is
    // 2^(13/8), about 3.08.
    const float side = std::exp2(std::ceil(std::log2(extent) * 8.0f) / 8.0f);
    texel_ = side / static_cast<float>(mapSize_);
    const glm::vec2 centre = (lo + hi) * 0.5f;
    const glm::vec2 corner = glm::floor((centre - glm::vec2(side * 0.5f)) / texel_) * texel_;
    lo_ = corner;
    hi_ = corner + glm::vec2(side);
    // Depth starts at the nearer of casters and receivers, since a caster may stand well in front
    // of what it shadows.
    nearZ_ = std::min(receivers_.lo.z, casters_.lo.z);
    farZ_ = receivers_.hi.z;
    return true;
}

bool ShadowFit::CanBeShadowed(const Bounds& receiver) const {
    if (casters_.Empty()) return false;
    const Box b = InLightSpace(receiver);
    const Box& c = casters_;
    if (b.hi.x < c.lo.x || b.lo.x > c.hi.x || b.hi.y < c.lo.y || b.lo.y > c.hi.y) return false;
    // Only the nearest caster depth counts, so this may say yes to an unshadowed receiver: with
    // casters from z 2 to 5, one ending at 3 passes and one ending at 1.5 does not.
    return b.hi.z > c.lo.z;
}

glm::mat4 ShadowFit::ViewProjection() const {
    // A little room at both ends keeps the nearest caster and farthest receiver off the clip planes.
    const float margin = std::max((farZ_ - nearZ_) * 0.01f, 1e-3f);
    return glm::orthoLH_NO(lo_.x, hi_.x, lo_.y, hi_.y, nearZ_ - margin, farZ_ + margin) * lightView_;
}

} // namespace engine
