// Canvas: the root of a UI tree and how it meets the screen.
//
//   ScreenSpaceOverlay  drawn over everything; one canvas unit is `ScaleFactor()` pixels and
//                       the canvas's world position is in screen pixels (origin bottom left)
//   ScreenSpaceCamera   placed `_planeDistance` in front of `_worldCamera`, filling its view;
//                       drawn by that camera (without a camera it behaves as an overlay)
//   WorldSpace          a rectangle in the world, posed by its Transform; pointers reach it
//                       through `_worldCamera` (or the main camera)
// A root screen-space canvas sizes its rectangle to the screen divided by the scale of the
// CanvasScaler on the same object (1 without one). Canvases draw in ascending
// `_sortingOrder`; a nested canvas belongs to its parent's drawing unless it overrides the
// sorting.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Ray.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include <vector>

namespace engine {

template <typename T>
class FieldSet;

class Camera;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Component {
public:
    static void DeclareFields(FieldSet<Canvas>& f);

    // Enabled canvases of every world, in the order they became enabled.
    static const std::vector<Canvas*>& AllCanvases() { return enabled_; }

    ~Canvas() override;

    RenderMode GetRenderMode() const { return _renderMode; }
    void SetRenderMode(RenderMode mode) { _renderMode = mode; }
    Camera* WorldCamera() const;
    void SetWorldCamera(Camera* camera);
    float PlaneDistance() const { return _planeDistance; }
    void SetPlaneDistance(float distance) { _planeDistance = distance; }
    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }
    bool OverrideSorting() const { return _overrideSorting; }
    void SetOverrideSorting(bool value) { _overrideSorting = value; }

    // No enabled canvas above this one.
    bool IsRootCanvas() const;
    Canvas& RootCanvas();
    // The canvas that draws this one's contents: itself when root or overriding the sorting.
    Canvas& DrawingCanvas();
    // The sorting order that applies to this canvas's drawing.
    int EffectiveSortingOrder();
    // Screen pixels per canvas unit (the root canvas's scale; 1 in world space).
    float ScaleFactor();
    // The render mode of the root (nested canvases follow it).
    RenderMode EffectiveRenderMode();
    // The camera pointers are cast from: null for overlays (and camera mode without one).
    Camera* EventCamera();
    RectTransform& Rect();

    // Sizes and poses a root screen-space canvas for a screen of `screenSize` pixels.
    void UpdateGeometry(glm::vec2 screenSize);
    // The ray through a screen pixel into this canvas's world (overlays: straight along +Z).
    Ray ScreenPointToRay(glm::vec2 screen);
    glm::mat4 CanvasToWorld() const;

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void Unlist();

    inline static std::vector<Canvas*> enabled_;

    RenderMode _renderMode = RenderMode::ScreenSpaceOverlay;
    Handle<Camera> _worldCamera;
    float _planeDistance = 100.0f;
    int _sortingOrder = 0;
    bool _overrideSorting = false;

    float scaleFactor_ = 1.0f;
};

} // namespace engine
