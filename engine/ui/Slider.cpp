/*
 * Keeps a number within a range and maps it both ways: a pointer position becomes a value, and the
 * value becomes anchors on the fill and handle rectangles. Presses and drags meet in UpdateDrag,
 * which works out a fraction from 0 to 1 and passes it through SetNormalizedValue to Set. Set
 * stores the clamped value, moves the rectangles and only then notifies. OnEnabled clamps and
 * redraws without notifying.
 */
#include "engine/ui/Slider.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

int Slider::Axis() const {
    return (_direction == SliderDirection::LeftToRight || _direction == SliderDirection::RightToLeft) ? 0 : 1;
}

bool Slider::Reversed() const {
    return _direction == SliderDirection::RightToLeft || _direction == SliderDirection::TopToBottom;
}

// A NaN would pass through std::clamp, so non-finite input falls back to _minValue first. The
// limits are sorted because std::clamp needs lo <= hi, and _minValue may be the larger one.
float Slider::Clamp(float v) const {
    if (!std::isfinite(v)) v = _minValue;
    const float lo = std::min(_minValue, _maxValue), hi = std::max(_minValue, _maxValue);
    v = std::clamp(v, lo, hi);
    if (_wholeNumbers) v = std::round(v);
    return v;
}

float Slider::Value() const { return Clamp(_value); }

float Slider::NormalizedValue() const {
    // Equal limits would divide by zero. Descending limits still work because both signs flip:
    // from 10 to 0, a value of 2.5 gives -7.5 / -10 = 0.75.
    if (_maxValue == _minValue) return 0.0f;
    return std::clamp((Value() - _minValue) / (_maxValue - _minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float n) { SetValue(_minValue + (_maxValue - _minValue) * std::clamp(n, 0.0f, 1.0f)); }

void Slider::Set(float value, bool notify) {
    const float old = Value();
    _value = Clamp(value);
    UpdateVisuals();
    if (notify && _value != old) {
        OnValueChanged.Raise(_value);
        onValueChanged.Invoke();
    }
}

void Slider::SetMinValue(float value) {
    _minValue = value;
    Set(_value, true);
}

void Slider::SetMaxValue(float value) {
    _maxValue = value;
    Set(_value, true);
}

void Slider::SetWholeNumbers(bool value) {
    _wholeNumbers = value;
    Set(_value, true);
}

void Slider::SetDirection(SliderDirection direction) {
    _direction = direction;
    UpdateVisuals();
}

void Slider::SetFillRect(RectTransform* rect) {
    _fillRect = rect;
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* rect) {
    _handleRect = rect;
    UpdateVisuals();
}

void Slider::OnEnabled() {
    Selectable::OnEnabled();
    _value = Clamp(_value);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const int axis = Axis();
    const float n = NormalizedValue();
    if (RectTransform* fill = _fillRect.Get()) {
        glm::vec2 lo{0.0f}, hi{1.0f};
        // At n = 0.25 the fill spans 0 to 0.25, or 0.75 to 1 when reversed; the other axis keeps
        // its full 0 to 1.
        if (Reversed())
            lo[axis] = 1.0f - n;
        else
            hi[axis] = n;
        fill->SetAnchorMin(lo);
        fill->SetAnchorMax(hi);
    }
    if (RectTransform* handle = _handleRect.Get()) {
        glm::vec2 lo = handle->AnchorMin(), hi = handle->AnchorMax();
        lo[axis] = hi[axis] = Reversed() ? 1.0f - n : n;
        handle->SetAnchorMin(lo);
        handle->SetAnchorMax(hi);
    }
}

void Slider::UpdateDrag(const PointerEventData& data) {
    RectTransform* area = nullptr;
    if (RectTransform* handle = _handleRect.Get()) area = handle->ParentRectTransform();
    if (!area)
        if (RectTransform* fill = _fillRect.Get()) area = fill->ParentRectTransform();
    if (!area) area = &RectTransform::Of(Owner());
    glm::vec2 local;
    if (!area->ScreenPointToLocalPoint(data.position, local)) return;
    const engine::Rect r = area->GetRect();
    const int axis = Axis();
    if (r.Size()[axis] <= 0.0f) return;
    // In an area 200 wide starting at -100, a pointer at -50 gives 0.25, or 0.75 when reversed.
    // Positions beyond the ends clamp to 0 or 1.
    float n = std::clamp((local[axis] - r.Min()[axis]) / r.Size()[axis], 0.0f, 1.0f);
    if (Reversed()) n = 1.0f - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (IsInteractable()) UpdateDrag(data);
}

void Slider::OnInitializePotentialDrag(PointerEventData& data) { data.useDragThreshold = false; }

void Slider::OnDrag(PointerEventData& data) {
    if (IsActiveAndEnabled() && IsInteractable()) UpdateDrag(data);
}

} // namespace engine
