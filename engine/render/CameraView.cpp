/*
 * Converts points between world, viewport and screen space for one camera pose, lens and pixel
 * rectangle, and builds the matching matrices. A world point is turned into the camera's own frame
 * and divided by the view's half extent at its depth; the way back multiplies by the same extent.
 * Screen conversions put the pixel rectangle on top of the viewport ones, and rays come from
 * unprojected points.
 */
#include "engine/render/CameraView.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {
// Keeps a divisor away from zero without changing its sign, so that a point on the camera's
// own plane maps far away instead of to NaN.
float AwayFromZero(float v) {
    constexpr float kMin = 1e-6f;
    if (std::fabs(v) >= kMin) return v;
    return v < 0.0f ? -kMin : kMin;
}
} // namespace

// Each side of the rectangle is at least one pixel, so Aspect() and the screen conversions never
// divide by zero.
CameraView::CameraView(const glm::vec3& position, const glm::quat& rotation, const CameraLens& lens,
                       const glm::vec2& pixelSize, const glm::vec2& pixelOrigin)
    : position_(position),
      rotation_(glm::normalize(rotation)),
      lens_(lens),
      pixelSize_(std::max(pixelSize.x, 1.0f), std::max(pixelSize.y, 1.0f)),
      pixelOrigin_(pixelOrigin) {}

glm::mat4 CameraView::ViewMatrix() const {
    const glm::mat4 pose = glm::translate(glm::mat4(1.0f), position_) * glm::mat4_cast(rotation_);
    return glm::inverse(pose);
}

glm::mat4 CameraView::ProjectionMatrix() const {
    const float aspect = Aspect();
    if (lens_.orthographic) {
        const float h = lens_.orthographicSize;
        return glm::orthoLH_NO(-h * aspect, h * aspect, -h, h, lens_.nearClip, lens_.farClip);
    }
    return glm::perspectiveLH_NO(glm::radians(lens_.fieldOfView), aspect, lens_.nearClip, lens_.farClip);
}

glm::vec2 CameraView::HalfExtentAt(float depth) const {
    // At a 90 degree field of view the half angle's tangent is 1, so at depth 10 the half height
    // is 10, and with aspect 2 the half width is 20.
    const float halfHeight = lens_.orthographic ? lens_.orthographicSize
                                                : depth * std::tan(glm::radians(lens_.fieldOfView) * 0.5f);
    return {halfHeight * Aspect(), halfHeight};
}

glm::vec3 CameraView::WorldToViewportPoint(const glm::vec3& world) const {
    const glm::vec3 local = glm::inverse(rotation_) * (world - position_);
    // Perspective: divide by the depth; orthographic: the extent is the same at every depth.
    const glm::vec2 half = HalfExtentAt(lens_.orthographic ? 1.0f : AwayFromZero(local.z));
    // A local x equal to half.x gives 1 and its negative gives 0. The returned z is the true
    // depth, not the nudged divisor, so it is negative behind the camera.
    return {0.5f + 0.5f * local.x / AwayFromZero(half.x), 0.5f + 0.5f * local.y / AwayFromZero(half.y), local.z};
}

glm::vec3 CameraView::ViewportToWorldPoint(const glm::vec3& viewport) const {
    const glm::vec2 half = HalfExtentAt(viewport.z);
    const glm::vec3 local((viewport.x * 2.0f - 1.0f) * half.x, (viewport.y * 2.0f - 1.0f) * half.y, viewport.z);
    return position_ + rotation_ * local;
}

glm::vec3 CameraView::ScreenToViewportPoint(const glm::vec3& screen) const {
    return {(screen.x - pixelOrigin_.x) / pixelSize_.x, (screen.y - pixelOrigin_.y) / pixelSize_.y, screen.z};
}

glm::vec3 CameraView::ViewportToScreenPoint(const glm::vec3& viewport) const {
    return {pixelOrigin_.x + viewport.x * pixelSize_.x, pixelOrigin_.y + viewport.y * pixelSize_.y, viewport.z};
}

glm::vec3 CameraView::WorldToScreenPoint(const glm::vec3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

glm::vec3 CameraView::ScreenToWorldPoint(const glm::vec3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray CameraView::ViewportPointToRay(const glm::vec3& viewport) const {
    const glm::vec3 onNear = ViewportToWorldPoint({viewport.x, viewport.y, lens_.nearClip});
    if (lens_.orthographic) return Ray(onNear, Forward());
    // Perspective sight lines all start at the camera position, so a point at depth 1 fixes the
    // direction whatever the near distance is.
    const glm::vec3 atOne = ViewportToWorldPoint({viewport.x, viewport.y, 1.0f});
    return Ray(onNear, atOne - position_);
}

Ray CameraView::ScreenPointToRay(const glm::vec3& screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

} // namespace engine
