// CameraView: the maths of one camera at one moment, with no scene and no GPU.
//
// A view is a pose (position, rotation), a lens and a pixel rectangle on the screen. It
// gives the matrices the renderer draws with and the conversions the game uses:
//   screen point   pixels, origin at the bottom-left of the screen, y up; z = depth
//   viewport point 0..1 across the camera's rectangle from its bottom-left; z = depth
//   depth          the distance in front of the camera along its forward axis (+Z of the
//                  pose), used the same way by every conversion in both directions
// The world and view frames are left-handed: +X right, +Y up, +Z forward.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/math/Ray.h"

namespace engine {

struct CameraLens {
    bool orthographic = false;
    float fieldOfView = 60.0f;      // vertical, degrees (perspective)
    float orthographicSize = 5.0f;  // half the view height in world units (orthographic)
    float nearClip = 0.3f;
    float farClip = 1000.0f;
};

class CameraView {
public:
    CameraView() = default;
    // `pixelOrigin` and `pixelSize`: the camera's rectangle on the screen, in pixels.
    CameraView(const glm::vec3& position, const glm::quat& rotation, const CameraLens& lens,
               const glm::vec2& pixelSize, const glm::vec2& pixelOrigin = glm::vec2(0.0f));

    const glm::vec3& Position() const { return position_; }
    const glm::quat& Rotation() const { return rotation_; }
    const CameraLens& Lens() const { return lens_; }
    glm::vec3 Forward() const { return rotation_ * glm::vec3(0, 0, 1); }
    // Width over height of the pixel rectangle.
    float Aspect() const { return pixelSize_.x / pixelSize_.y; }

    // World to view space (the inverse of the pose; scale plays no part).
    glm::mat4 ViewMatrix() const;
    // View space to OpenGL clip space (depth -1 at the near plane, +1 at the far plane).
    glm::mat4 ProjectionMatrix() const;

    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;
    glm::vec3 ViewportToScreenPoint(const glm::vec3& viewport) const;

    // The ray from the near plane through a point (z is ignored); its direction is unit length.
    Ray ViewportPointToRay(const glm::vec3& viewport) const;
    Ray ScreenPointToRay(const glm::vec3& screen) const;

private:
    // Half extents of the view at `depth` (perspective grows with depth, orthographic does not).
    glm::vec2 HalfExtentAt(float depth) const;

    glm::vec3 position_{0.0f};
    glm::quat rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    CameraLens lens_;
    glm::vec2 pixelSize_{1.0f, 1.0f};
    glm::vec2 pixelOrigin_{0.0f};
};

} // namespace engine
