/*
 * Keeps the enabled cameras of all worlds in one list, enabled_, and derives the main camera and
 * the draw order from it by filtering on the world. Enabling adds a camera; disabling or
 * destroying it takes it out. The view is built afresh on each call from the transform, the lens
 * fields and a target size.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"

namespace engine {

Camera* Camera::Main() {
    const World* world = World::Current();
    // The camera enabled first wins when several are marked main. With no current world, a main
    // camera of any world will do.
    for (Camera* camera : enabled_)
        if (camera->_isMain && (!world || &camera->GetWorld() == world)) return camera;
    return nullptr;
}

std::vector<Camera*> Camera::DrawOrder(const World& world) {
    std::vector<Camera*> cameras;
    DrawOrder(world, cameras);
    return cameras;
}

void Camera::DrawOrder(const World& world, std::vector<Camera*>& out) {
    // Reuses the caller's storage. Lower depths come first, and equal depths keep the order of
    // enabling.
    out.clear();
    for (Camera* camera : enabled_)
        if (&camera->GetWorld() == &world) out.push_back(camera);
    // Insertion sort: stable, in place, and there are only a few cameras.
    for (std::size_t i = 1; i < out.size(); ++i)
        for (std::size_t j = i; j > 0 && out[j]->_depth < out[j - 1]->_depth; --j) std::swap(out[j], out[j - 1]);
}

// The list holds raw pointers, so a camera must leave it before its memory goes.
Camera::~Camera() { Unlist(); }

void Camera::OnEnabled() {
    // A second entry would put the camera in the draw order twice.
    if (std::find(enabled_.begin(), enabled_.end(), this) == enabled_.end()) enabled_.push_back(this);
}

void Camera::OnDisabled() { Unlist(); }

void Camera::Unlist() {
    auto it = std::find(enabled_.begin(), enabled_.end(), this);
    if (it != enabled_.end()) enabled_.erase(it);
}

void Camera::SetFieldOfView(float degrees) {
    if (!std::isfinite(degrees)) return; // a broken value leaves the lens as it was
    // NaN would pass through clamp unchanged, hence the test above; 200 becomes 179.
    _fieldOfView = std::clamp(degrees, 0.01f, 179.0f);
}

CameraLens Camera::Lens() const {
    CameraLens lens;
    lens.orthographic = _orthographic;
    lens.fieldOfView = _fieldOfView;
    lens.orthographicSize = _orthographicSize;
    lens.nearClip = _nearClip;
    lens.farClip = _farClip;
    return lens;
}

float Camera::Aspect() const { return static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height()); }
int Camera::PixelWidth() const { return Screen::Width(); }
int Camera::PixelHeight() const { return Screen::Height(); }

CameraView Camera::View() const { return View(Screen::Width(), Screen::Height()); }

CameraView Camera::View(int targetWidth, int targetHeight) const {
    const Transform& t = GetTransform();
    return CameraView(t.Position(), t.Rotation(), Lens(),
                      glm::vec2(static_cast<float>(targetWidth), static_cast<float>(targetHeight)));
}

} // namespace engine
