/*
 * Keeps a rectangle's anchor data and its object's local position in step, in both directions.
 * Setters first absorb any move made directly on the transform, then change a field, write the new
 * position and, where the rectangle itself may change, refresh the rectangles below. The last
 * position written is remembered, and a difference from it is how an outside move is noticed. The
 * remaining methods carry the rectangle into world, canvas and screen space.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

RectTransform& RectTransform::Of(SceneObject& object) {
    if (auto* rt = object.GetComponent<RectTransform>()) return *rt;
    return *object.AddComponent<RectTransform>();
}

void RectTransform::OnCreated() { Apply(); }

RectData RectTransform::Data() const {
    // Syncing first means the copy includes any move made directly on the transform.
    SyncFromTransform();
    return {_anchorMin, _anchorMax, _pivot, _anchoredPosition, _sizeDelta};
}

void RectTransform::SetData(const RectData& d) {
    _anchorMin = d.anchorMin;
    _anchorMax = d.anchorMax;
    _pivot = d.pivot;
    _anchoredPosition = d.anchoredPosition;
    // Forgetting the last written position stops the sync inside Apply from replacing the new
    // anchored position with one derived from the old transform.
    hasWritten_ = false;
    _sizeDelta = d.sizeDelta;
    ApplyAndPropagate();
}

RectTransform* RectTransform::ParentRectTransform() const {
    SceneObject* parent = Owner().Parent();
    return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

engine::Rect RectTransform::ParentRect() const {
    const RectTransform* parent = ParentRectTransform();
    // Without a parent rectangle the anchors span nothing, so the element's size is just its
    // sizeDelta.
    return parent ? parent->GetRect() : engine::Rect{};
}

// Computed afresh on each call by recursing up through the parents. The anchored position is left
// at zero because the local rectangle, whose origin is the pivot, does not depend on it. In a
// parent 400 wide, anchors 0 to 1 with a sizeDelta of -20 and a centred pivot give width 380 and x
// = -190.
engine::Rect RectTransform::GetRect() const {
    const RectData d{_anchorMin, _anchorMax, _pivot, {}, _sizeDelta};
    return d.LocalRect(ParentRect().Size());
}

void RectTransform::SyncFromTransform() const {
    if (!hasWritten_ || !ParentRectTransform()) return;
    const glm::vec3 local = Owner().GetTransform().LocalPosition();
    if (local.x == written_.x && local.y == written_.y) return;
    // Something else moved the object: its anchored position follows.
    const RectData d{_anchorMin, _anchorMax, _pivot, {}, _sizeDelta};
    // With a zero anchored position, PivotInParent yields the anchor reference point, and the
    // distance from it is the new anchored position. If that point is at x = -200 and the object
    // was moved to -150, the result is 50.
    _anchoredPosition = glm::vec2(local) - d.PivotInParent(ParentRect());
    written_ = glm::vec2(local);
}

void RectTransform::Apply() {
    SyncFromTransform();
    // With no rectangle above it the object's position is left alone, and it is not tracked for
    // outside moves.
    if (!ParentRectTransform()) return;
    const RectData d{_anchorMin, _anchorMax, _pivot, _anchoredPosition, _sizeDelta};
    const glm::vec2 p = d.PivotInParent(ParentRect());
    Transform& t = Owner().GetTransform();
    const glm::vec3 local = t.LocalPosition();
    // Only x and y belong to the layout; z is carried over as it was.
    t.SetLocalPosition({p.x, p.y, local.z});
    written_ = p;
    hasWritten_ = true;
}

// The order matters: children read this rectangle to find their own places. A child without a
// RectTransform ends the walk down its branch.
void RectTransform::Refresh() {
    Apply();
    RefreshChildren();
}

void RectTransform::RefreshChildren() {
    for (SceneObject* child : Owner().Children())
        if (auto* rt = child->GetComponent<RectTransform>()) rt->Refresh();
}

void RectTransform::ApplyAndPropagate() { Refresh(); }

glm::vec2 RectTransform::AnchoredPosition() const {
    SyncFromTransform();
    return _anchoredPosition;
}

glm::vec3 RectTransform::AnchoredPosition3D() const {
    const glm::vec2 p = AnchoredPosition();
    return {p.x, p.y, Owner().GetTransform().LocalPosition().z};
}

void RectTransform::SetAnchoredPosition3D(const glm::vec3& value) {
    Transform& t = Owner().GetTransform();
    const glm::vec3 local = t.LocalPosition();
    // x and y are written back unchanged so that the sync in SetAnchoredPosition does not mistake
    // this for an outside move. Apply then keeps the new z.
    t.SetLocalPosition({local.x, local.y, value.z});
    SetAnchoredPosition({value.x, value.y});
}

void RectTransform::SetAnchoredPosition(glm::vec2 value) {
    // Must precede the assignment; otherwise the sync in Apply could find an outside move and
    // overwrite the new value.
    SyncFromTransform();
    _anchoredPosition = value;
    Apply(); // the children's positions are relative to ours and do not change
}

void RectTransform::SetAnchorMin(glm::vec2 value) {
    // An outside move must be converted with the old anchors, before they change. Anchored
    // position and sizeDelta are then kept, so the rectangle itself changes: in a parent 400 wide,
    // moving anchorMin.x from 0.5 to 0 with anchorMax.x at 0.5 takes a width of 100 to 300.
    SyncFromTransform();
    _anchorMin = value;
    ApplyAndPropagate();
}

void RectTransform::SetAnchorMax(glm::vec2 value) {
    SyncFromTransform();
    _anchorMax = value;
    ApplyAndPropagate();
}

void RectTransform::SetPivot(glm::vec2 value) {
    SyncFromTransform();
    // The anchored position now places the new pivot, so the rectangle shifts: with both anchors
    // at one point, going from 0.5 to 0 at width 100 moves it 50 to the right.
    _pivot = value;
    ApplyAndPropagate();
}

void RectTransform::SetSizeDelta(glm::vec2 value) {
    SyncFromTransform();
    // An unchanged size skips the walk through the subtree.
    if (value == _sizeDelta) return;
    _sizeDelta = value;
    ApplyAndPropagate();
}

void RectTransform::SetOffsetMin(glm::vec2 value) {
    RectData d = Data();
    // The opposite corner stays put: from sizeDelta 100, pivot 0.5 and position 0, raising the
    // lower offset from -50 to -30 gives sizeDelta 80 and position 10, and the upper offset is
    // still 50.
    d.SetOffsetMin(value);
    SetData(d);
}

void RectTransform::SetOffsetMax(glm::vec2 value) {
    RectData d = Data();
    d.SetOffsetMax(value);
    SetData(d);
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    RectData d = Data();
    // In a parent 400 wide with anchors 0 to 1, asking for 300 stores a sizeDelta of -100.
    d.SetSizeWithCurrentAnchors(axis, size, ParentRect().Size());
    if (d.sizeDelta == _sizeDelta) return;
    SetData(d);
}

void RectTransform::SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size) {
    RectData d = Data();
    // Anchors are replaced on the edge's axis only. For the top edge, inset 10, size 20 and pivot
    // 0.5 give an anchored y of -10 - 10 = -20.
    d.SetInsetAndSizeFromParentEdge(edge, inset, size);
    SetData(d);
}

void RectTransform::GetWorldCorners(glm::vec3 out[4]) const {
    const engine::Rect r = GetRect();
    const Transform& t = Owner().GetTransform();
    const glm::mat4 m = t.LocalToWorldMatrix();
    // Corners run lower left, upper left, upper right, lower right.
    const glm::vec2 c[4] = {{r.x, r.y}, {r.x, r.Max().y}, {r.Max().x, r.Max().y}, {r.Max().x, r.y}};
    for (int i = 0; i < 4; ++i) out[i] = glm::vec3(m * glm::vec4(c[i], 0.0f, 1.0f));
}

// The result is the box around all four transformed corners, so a 100 by 100 square turned by 45
// degrees comes back about 141 wide.
engine::Rect RectTransform::RectIn(const Transform& space) const {
    glm::vec3 corners[4];
    GetWorldCorners(corners);
    const glm::mat4 inv = space.WorldToLocalMatrix();
    glm::vec2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
    for (const glm::vec3& c : corners) {
        const glm::vec2 p = glm::vec2(inv * glm::vec4(c, 1.0f));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return engine::Rect::MinMax(lo, hi);
}

Canvas* RectTransform::FindCanvas() const { return Owner().GetComponentInParent<Canvas>(); }

bool RectTransform::ScreenPointToLocalPoint(glm::vec2 screen, glm::vec2& local) const {
    Canvas* canvas = FindCanvas();
    if (!canvas) return false;
    const Ray ray = canvas->RootCanvas().ScreenPointToRay(screen);
    const Transform& t = Owner().GetTransform();
    const glm::vec3 normal = t.Forward();
    const float denom = glm::dot(ray.direction, normal);
    // A ray parallel to the rectangle's plane never meets it, and dividing would blow up; `local`
    // is left untouched.
    if (std::abs(denom) < 1e-8f) return false;
    const float dist = glm::dot(t.Position() - ray.origin, normal) / denom;
    // The point lies on the rectangle's plane but may be outside its edges, so callers wanting a
    // hit must test it against GetRect.
    local = glm::vec2(t.InverseTransformPoint(ray.GetPoint(dist)));
    return true;
}

bool RectTransform::ScreenPointOf(glm::vec2 at, glm::vec2& screen) const {
    Canvas* canvas = FindCanvas();
    if (!canvas) return false;
    const engine::Rect r = GetRect();
    // `at` is a fraction of the rectangle from its lower-left corner; (0.5, 0.5) is the centre
    // wherever the pivot sits.
    const glm::vec2 local = glm::vec2(r.x, r.y) + r.Size() * at;
    const glm::vec3 world = glm::vec3(Owner().GetTransform().LocalToWorldMatrix() * glm::vec4(local, 0.0f, 1.0f));
    Camera* camera = canvas->EventCamera();
    if (!camera) {
        screen = glm::vec2(world); // an overlay's world space is screen pixels
        return true;
    }
    const glm::vec3 seen = camera->WorldToScreenPoint(world);
    // A point without positive depth has no usable screen position; the negated test rejects NaN
    // too, and `screen` keeps its old value.
    if (!(seen.z > 0.0f)) return false;
    screen = glm::vec2(seen);
    return true;
}

} // namespace engine
