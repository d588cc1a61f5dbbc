/*
 * Keeps the list of enabled canvases and works out scale, pose, sorting and pointer rays for each.
 * Nested canvases take scale, render mode and event camera from the topmost enabled canvas above
 * them, found by walking up the parents at each call. UpdateGeometry() does the sizing, for root
 * canvases only; it runs on enabling and has to be called again when the screen, scaler or camera
 * changes.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

Canvas::~Canvas() { Unlist(); }

void Canvas::Unlist() { std::erase(enabled_, this); }

void Canvas::OnCreated() { RectTransform::Of(Owner()); }

void Canvas::OnEnabled() {
    // Removing first keeps each canvas in the list once and moves a re-enabled one to the end.
    Unlist();
    enabled_.push_back(this);
    if (IsRootCanvas()) UpdateGeometry({float(Screen::Width()), float(Screen::Height())});
}

void Canvas::OnDisabled() { Unlist(); }

Camera* Canvas::WorldCamera() const { return _worldCamera.Get(); }
void Canvas::SetWorldCamera(Camera* camera) { _worldCamera = camera; }

RectTransform& Canvas::Rect() { return RectTransform::Of(Owner()); }

bool Canvas::IsRootCanvas() const {
    for (SceneObject* o = Owner().Parent(); o; o = o->Parent())
        if (auto* c = o->GetComponent<Canvas>(); c && c->IsActiveAndEnabled()) return false;
    return true;
}

Canvas& Canvas::RootCanvas() {
    Canvas* root = this;
    // Goes on to the top instead of stopping at the first match, so the last enabled canvas found
    // is the outermost.
    for (SceneObject* o = Owner().Parent(); o; o = o->Parent())
        if (auto* c = o->GetComponent<Canvas>(); c && c->IsActiveAndEnabled()) root = c;
    return *root;
}

Canvas& Canvas::DrawingCanvas() {
    if (_overrideSorting || IsRootCanvas()) return *this;
    // The nearest enabled ancestor decides in turn. With C inside B inside A, where only B
    // overrides sorting at order 5, C draws with B at 5.
    for (SceneObject* o = Owner().Parent(); o; o = o->Parent())
        if (auto* c = o->GetComponent<Canvas>(); c && c->IsActiveAndEnabled()) return c->DrawingCanvas();
    return *this;
}

int Canvas::EffectiveSortingOrder() { return DrawingCanvas()._sortingOrder; }

float Canvas::ScaleFactor() { return RootCanvas().scaleFactor_; }

RenderMode Canvas::EffectiveRenderMode() { return RootCanvas()._renderMode; }

Camera* Canvas::EventCamera() {
    Canvas& root = RootCanvas();
    switch (root._renderMode) {
    case RenderMode::ScreenSpaceOverlay: return nullptr;
    case RenderMode::ScreenSpaceCamera: return root.WorldCamera();
    case RenderMode::WorldSpace: return root.WorldCamera() ? root.WorldCamera() : Camera::Main();
    }
    return nullptr;
}

void Canvas::UpdateGeometry(glm::vec2 screen) {
    if (!IsRootCanvas()) return;
    if (_renderMode == RenderMode::WorldSpace) {
        scaleFactor_ = 1.0f;
        return;
    }
    // Keeps a minimised or zero-sized window from giving a zero size, which the scale at the end
    // divides by.
    screen = glm::max(screen, glm::vec2(1.0f));
    float scale = 1.0f;
    if (auto* scaler = Owner().GetComponent<CanvasScaler>(); scaler && scaler->Enabled())
        scale = ComputeCanvasScale(scaler->Settings(), screen);
    scaleFactor_ = scale;

    RectTransform& rt = Rect();
    // A 1600x1200 screen at scale 2 gives a canvas of 800x600 units.
    const glm::vec2 size = screen / scale;
    if (rt.AnchorMin() != glm::vec2(0.0f)) rt.SetAnchorMin({0, 0});
    if (rt.AnchorMax() != glm::vec2(0.0f)) rt.SetAnchorMax({0, 0});
    if (rt.Pivot() != glm::vec2(0.5f)) rt.SetPivot({0.5f, 0.5f});
    rt.SetSizeDelta(size);

    Transform& t = Owner().GetTransform();
    Camera* camera = _renderMode == RenderMode::ScreenSpaceCamera ? WorldCamera() : nullptr;
    if (!camera) {
        // Centre of the screen in pixels; with the pivot at one half, the rectangle then covers
        // the screen exactly.
        t.SetPosition({screen.x * 0.5f, screen.y * 0.5f, 0.0f});
        t.SetRotation(glm::quat(1, 0, 0, 0));
        t.SetLocalScale(glm::vec3(scale));
        return;
    }
    const CameraView view = camera->View();
    const float distance = _planeDistance;
    // Height of the camera's view at the plane: fixed when orthographic, growing with distance in
    // perspective.
    const float worldHeight = camera->Orthographic()
                                  ? 2.0f * camera->OrthographicSize()
                                  : 2.0f * distance * std::tan(glm::radians(camera->FieldOfView()) * 0.5f);
    t.SetPosition(view.Position() + view.Forward() * distance);
    t.SetRotation(view.Rotation());
    // World units per canvas unit: a view 10 high over 600 units gives about 0.0167.
    t.SetLocalScale(glm::vec3(worldHeight / size.y));
}

Ray Canvas::ScreenPointToRay(glm::vec2 screen) {
    if (Camera* camera = EventCamera()) return camera->ScreenPointToRay({screen.x, screen.y, 0.0f});
    // Starts far behind the canvas plane so that elements moved along Z are still in front of the
    // origin.
    return Ray({screen.x, screen.y, -1.0e6f}, {0.0f, 0.0f, 1.0f});
}

glm::mat4 Canvas::CanvasToWorld() const { return Owner().GetTransform().LocalToWorldMatrix(); }

} // namespace engine
