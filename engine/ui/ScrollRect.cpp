/*
 * Moves a content rectangle within a viewport in response to dragging, the wheel, inertia and a
 * spring at the edges. The pointer handlers set the content position directly, while Step handles
 * motion after release, estimates velocity during a drag and reports changes. Both rely on
 * viewBounds_ and contentBounds_, held in the viewport's local space, so UpdateBounds must run
 * before CalculateOffset whenever something may have moved. The prev fields hold the state at the
 * last recorded change, from which Step derives both the drag velocity and the decision to raise
 * OnValueChanged.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Critically damped spring towards `target`, settling in about `smoothTime` seconds.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps omega finite when the smooth time is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    if ((target - current > 0.0f) == (output > target)) { // overshot: stop at the target
        output = target;
        velocity = 0.0f;
    }
    return output;
}

// How far the content follows a pull of `overStretch` beyond its edge: less and less.
float RubberDelta(float overStretch, float viewSize) {
    if (viewSize <= 0.0f) return overStretch;
    const float sign = overStretch < 0.0f ? -1.0f : 1.0f;
    // Approaches viewSize but never reaches it: a pull of 100 in a view of 200 gives about 43.
    return (1.0f - 1.0f / (std::abs(overStretch) * 0.55f / viewSize + 1.0f)) * viewSize * sign;
}

} // namespace

RectTransform& ScrollRect::Viewport() {
    if (RectTransform* v = _viewport.Get()) return *v;
    return RectTransform::Of(Owner());
}

void ScrollRect::OnEnabled() {
    RectTransform::Of(Owner());
    // Takes a baseline on first enabling, so a move made before the first Step is still reported.
    // Later enablings keep the old baseline.
    if (!hasPrev_) {
        UpdateBounds();
        UpdatePrevData();
    }
}

void ScrollRect::OnDisabled() {
    dragging_ = false;
    velocity_ = glm::vec2(0.0f);
}

void ScrollRect::UpdateBounds() {
    RectTransform& view = Viewport();
    viewBounds_ = view.GetRect();
    RectTransform* content = _content.Get();
    if (!content) {
        contentBounds_ = {};
        return;
    }
    engine::Rect b = content->RectIn(view.Owner().GetTransform());
    // Content smaller than the view counts as the view's size, placed by the content's pivot.
    glm::vec2 center = b.Center(), size = b.Size();
    const glm::vec2 excess = viewBounds_.Size() - size;
    const glm::vec2 pivot = content->Pivot();
    for (int axis = 0; axis < 2; ++axis) {
        if (excess[axis] > 0.0f) {
            // Keeps the content's pivot point in place while padding: content of 60 in a view of
            // 100 with pivot 0 shifts its centre by +20, which leaves its lower edge where it was.
            center[axis] -= excess[axis] * (pivot[axis] - 0.5f);
            size[axis] = viewBounds_.Size()[axis];
        }
    }
    contentBounds_ = {center.x - size.x * 0.5f, center.y - size.y * 0.5f, size.x, size.y};
}

// Returns the correction that brings the content back over the view once it has moved by `delta`,
// or zero on an axis without a gap. With the view at 0..100 and content at 0..300, a delta of 20
// gives -20 and a delta of -230 gives +30. UpdateBounds pads small content to the view's size, so
// a gap opens on one side at a time.
glm::vec2 ScrollRect::CalculateOffset(glm::vec2 delta) const {
    glm::vec2 offset{0.0f};
    if (_movementType == MovementType::Unrestricted) return offset;
    const bool enabled[2] = {_horizontal, _vertical};
    for (int axis = 0; axis < 2; ++axis) {
        if (!enabled[axis]) continue;
        const float lo = contentBounds_.Min()[axis] + delta[axis];
        const float hi = contentBounds_.Max()[axis] + delta[axis];
        const float minOffset = viewBounds_.Min()[axis] - lo;
        const float maxOffset = viewBounds_.Max()[axis] - hi;
        if (minOffset < -0.001f)
            offset[axis] = minOffset;
        else if (maxOffset > 0.001f)
            offset[axis] = maxOffset;
    }
    return offset;
}

glm::vec2 ScrollRect::ContentPosition() const {
    const RectTransform* content = _content.Get();
    return content ? content->AnchoredPosition() : glm::vec2(0.0f);
}

void ScrollRect::SetContentPosition(glm::vec2 position) {
    RectTransform* content = _content.Get();
    if (!content) return;
    const glm::vec2 current = content->AnchoredPosition();
    // An axis with scrolling turned off keeps its current value, whatever the caller asked for.
    if (!_horizontal) position.x = current.x;
    if (!_vertical) position.y = current.y;
    if (position != current) {
        content->SetAnchoredPosition(position);
        UpdateBounds();
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity_ = glm::vec2(0.0f); }

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    if (!IsActiveAndEnabled() || !_content) return;
    UpdateBounds();
    // From where the finger went down, so the content stays under it past the drag threshold.
    if (!Viewport().ScreenPointToLocalPoint(data.pressPosition, pointerStart_)) return;
    contentStart_ = ContentPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    if (!dragging_ || !IsActiveAndEnabled() || !_content) return;
    glm::vec2 local;
    if (!Viewport().ScreenPointToLocalPoint(data.position, local)) return;
    UpdateBounds();
    // Measured from the start of the drag rather than the previous event, so rounding and edge
    // corrections do not build up.
    glm::vec2 position = contentStart_ + (local - pointerStart_);
    // The bounds describe the content where it is now, so the offset is asked for the difference
    // from the current position.
    const glm::vec2 offset = CalculateOffset(position - ContentPosition());
    // First puts the content exactly on its edge; the elastic case then gives back the damped part
    // of the pull. For an offset of -100 in a view of 200 it rests about 43 beyond the edge.
    position += offset;
    if (_movementType == MovementType::Elastic)
        for (int axis = 0; axis < 2; ++axis)
            if (offset[axis] != 0.0f) position[axis] -= RubberDelta(offset[axis], viewBounds_.Size()[axis]);
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnScroll(PointerEventData& data) {
    if (!IsActiveAndEnabled() || !_content) return;
    UpdateBounds();
    glm::vec2 delta = data.scrollDelta;
    // The wheel's "down" brings later content into view: the content moves up (or left).
    delta.y = -delta.y;
    if (_horizontal && !_vertical) {
        // Lets a plain vertical wheel drive a horizontal list: a scrollDelta.y of -1 becomes a
        // delta.x of -1, moving the content left.
        if (std::abs(delta.y) > std::abs(delta.x)) delta.x = -delta.y;
        delta.y = 0.0f;
    } else if (_vertical && !_horizontal) {
        if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
        delta.x = 0.0f;
    } else {
        delta.x = -delta.x;
    }
    glm::vec2 position = ContentPosition() + delta * _scrollSensitivity;
    // Elastic content may pass its edge here; the spring in Step brings it back.
    if (_movementType == MovementType::Clamped) position += CalculateOffset(position - ContentPosition());
    SetContentPosition(position);
}

void ScrollRect::OnLateFrame() { Step(GetWorld().GetTime().unscaledDeltaTime); }

void ScrollRect::Step(float dt) {
    if (!_content) return;
    UpdateBounds();
    const glm::vec2 offset = CalculateOffset(glm::vec2(0.0f));
    if (!dragging_ && dt > 0.0f && (offset != glm::vec2(0.0f) || velocity_ != glm::vec2(0.0f))) {
        glm::vec2 position = ContentPosition();
        const bool enabled[2] = {_horizontal, _vertical};
        for (int axis = 0; axis < 2; ++axis) {
            if (!enabled[axis]) {
                velocity_[axis] = 0.0f;
                continue;
            }
            if (_movementType == MovementType::Elastic && offset[axis] != 0.0f) {
                float speed = velocity_[axis];
                // The spring starts from the current velocity, so a fling past the edge slows down
                // and returns without a jump.
                position[axis] = SmoothDamp(position[axis], position[axis] + offset[axis], speed, _elasticity, dt);
                if (std::abs(speed) < 1.0f) speed = 0.0f;
                velocity_[axis] = speed;
            } else if (_inertia) {
                // Raising the rate to dt makes the decay independent of frame rate: 0.135 at dt
                // 0.02 keeps about 96% per step. The clamp stops a rate above 1 from speeding the
                // content up.
                velocity_[axis] *= std::pow(std::clamp(_decelerationRate, 0.0f, 1.0f), dt);
                if (std::abs(velocity_[axis]) < 1.0f) velocity_[axis] = 0.0f;
                position[axis] += velocity_[axis] * dt;
            } else {
                velocity_[axis] = 0.0f;
            }
        }
        if (_movementType == MovementType::Clamped) position += CalculateOffset(position - ContentPosition());
        SetContentPosition(position);
    }
    if (dragging_ && _inertia && dt > 0.0f) {
        // Must come before UpdatePrevData below, which overwrites prevPosition_. The blend (0.2 at
        // dt 0.02) evens out jittery pointer input, so the release speed reflects recent movement
        // rather than one frame.
        const glm::vec2 newVelocity = (ContentPosition() - prevPosition_) / dt;
        velocity_ += (newVelocity - velocity_) * std::min(dt * 10.0f, 1.0f);
    }
    if (!hasPrev_ || viewBounds_ != prevViewBounds_ || contentBounds_ != prevContentBounds_ ||
        ContentPosition() != prevPosition_) {
        // The first recording only sets the baseline and raises nothing. The baseline is updated
        // before the event, so a handler that moves the content is reported in the next step.
        const bool report = hasPrev_;
        UpdatePrevData();
        if (report) OnValueChanged.Raise(NormalizedPosition());
    }
}

void ScrollRect::UpdatePrevData() {
    prevPosition_ = ContentPosition();
    prevViewBounds_ = viewBounds_;
    prevContentBounds_ = contentBounds_;
    hasPrev_ = _content.Get() != nullptr;
}

glm::vec2 ScrollRect::NormalizedPosition() {
    UpdateBounds();
    glm::vec2 n{0.0f};
    for (int axis = 0; axis < 2; ++axis) {
        const float hidden = contentBounds_.Size()[axis] - viewBounds_.Size()[axis];
        // Nothing is hidden, so there is no range to divide by and the result snaps to one end.
        if (hidden <= 0.001f)
            n[axis] = viewBounds_.Min()[axis] > contentBounds_.Min()[axis] + 0.001f ? 1.0f : 0.0f;
        else
            n[axis] = (viewBounds_.Min()[axis] - contentBounds_.Min()[axis]) / hidden;
    }
    return n;
}

void ScrollRect::SetNormalizedPosition(glm::vec2 value) {
    SetNormalizedPositionOn(0, value.x);
    SetNormalizedPositionOn(1, value.y);
}

// The inverse of NormalizedPosition: with 200 units hidden and the view starting at 0, 0.25 puts
// the content's lower edge at -50. It bypasses SetContentPosition, so it also works on an axis
// with scrolling turned off. Values outside 0..1 are not clamped, and non-finite ones are ignored.
void ScrollRect::SetNormalizedPositionOn(int axis, float value) {
    RectTransform* content = _content.Get();
    if (!content || !std::isfinite(value)) return;
    UpdateBounds();
    const float hidden = contentBounds_.Size()[axis] - viewBounds_.Size()[axis];
    const float wantedMin = viewBounds_.Min()[axis] - value * hidden;
    glm::vec2 position = content->AnchoredPosition();
    const float delta = wantedMin - contentBounds_.Min()[axis];
    if (std::abs(delta) <= 0.01f) return;
    position[axis] += delta;
    content->SetAnchoredPosition(position);
    UpdateBounds();
}

} // namespace engine
