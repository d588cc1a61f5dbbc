// RectTransform: the UI rectangle of a scene object, kept beside its Transform.
//
// The rectangle is placed in the parent's rectangle by anchors, pivot, anchored position
// and size delta (see RectData). The object's Transform stays the one source of the pose:
// the rectangle writes the local x and y it implies, and reads them back when something
// else moved the Transform (a reparent, a script), so both always agree. The anchored
// depth is the local z. An element whose parent has no rectangle (a canvas root) does
// not position itself; its canvas or the designer does.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectData.h"

#include <glm/vec3.hpp>

namespace engine {

template <typename T>
class FieldSet;

class Canvas;

class RectTransform : public Component {
public:
    static void DeclareFields(FieldSet<RectTransform>& f);

    // The object's rectangle, adding one if it has none.
    static RectTransform& Of(SceneObject& object);

    glm::vec2 AnchorMin() const { return _anchorMin; }
    void SetAnchorMin(glm::vec2 value);
    glm::vec2 AnchorMax() const { return _anchorMax; }
    void SetAnchorMax(glm::vec2 value);
    glm::vec2 Pivot() const { return _pivot; }
    void SetPivot(glm::vec2 value);
    glm::vec2 AnchoredPosition() const;
    void SetAnchoredPosition(glm::vec2 value);
    // Anchored position with the local depth as z.
    glm::vec3 AnchoredPosition3D() const;
    void SetAnchoredPosition3D(const glm::vec3& value);
    glm::vec2 SizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(glm::vec2 value);
    glm::vec2 OffsetMin() const { return Data().OffsetMin(); }
    void SetOffsetMin(glm::vec2 value);
    glm::vec2 OffsetMax() const { return Data().OffsetMax(); }
    void SetOffsetMax(glm::vec2 value);
    void SetSizeWithCurrentAnchors(int axis, float size);
    void SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size);
    RectData Data() const;
    void SetData(const RectData& data);

    // The rectangle in this object's local space (origin at the pivot).
    engine::Rect GetRect() const;
    glm::vec2 Size() const { return GetRect().Size(); }
    // The parent's rectangle, or an empty one at the origin when the parent has none.
    engine::Rect ParentRect() const;
    RectTransform* ParentRectTransform() const;
    // Corners in world space: lower left, upper left, upper right, lower right.
    void GetWorldCorners(glm::vec3 out[4]) const;
    // This rectangle's corners mapped into `space`'s local space, as a bounding rectangle.
    engine::Rect RectIn(const Transform& space) const;

    // Writes the local position implied by the rectangle (after reading back any outside
    // change of the Transform), then does the same for the descendants.
    void Refresh();
    void RefreshChildren();

    // The closest canvas up the hierarchy, or null.
    Canvas* FindCanvas() const;
    // Where a screen pixel's ray meets this rectangle's plane, in local space; false when it
    // misses the plane or the element is not on a canvas.
    bool ScreenPointToLocalPoint(glm::vec2 screen, glm::vec2& local) const;
    // The screen pixel where a point of this rectangle is seen, `at` from its lower-left (0, 0)
    // to its upper-right (1, 1) corner: overlays directly, camera and world canvases through
    // their canvas's camera. False when the element is on no canvas or behind that camera.
    bool ScreenPointOf(glm::vec2 at, glm::vec2& screen) const;

protected:
    void OnCreated() override;

private:
    void SyncFromTransform() const;
    void Apply();
    void ApplyAndPropagate();

    glm::vec2 _anchorMin{0.5f, 0.5f};
    glm::vec2 _anchorMax{0.5f, 0.5f};
    glm::vec2 _pivot{0.5f, 0.5f};
    mutable glm::vec2 _anchoredPosition{0.0f, 0.0f};
    glm::vec2 _sizeDelta{100.0f, 100.0f};

    mutable glm::vec2 written_{0.0f}; // the local x and y this rectangle last wrote
    mutable bool hasWritten_ = false;
};

} // namespace engine
