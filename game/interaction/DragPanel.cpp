/*
 * Collects one drag sample per frame in a short buffer and blends the buffer into a look delta on
 * request. Frames without a drag add zero samples, so the look fades out after release instead of
 * stopping dead. Reading the delta changes nothing, so several callers in a frame can share it.
 */
#include "game/interaction/DragPanel.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/data/Fields.h"
#include "engine/input/InputSystem.h"

void DragPanel::DeclareFields(engine::FieldSet<DragPanel>& f) {
    f.Add("_bufferCount", &DragPanel::_bufferCount);
    f.Add("_smoothWeight", &DragPanel::_smoothWeight);
    f.Add("_mouseLookSensitivity", &DragPanel::_mouseLookSensitivity);
    f.Add("_sensitivity", &DragPanel::_sensitivity);
    f.AddMethod("UpdateSensitivity", &DragPanel::UpdateSensitivity);
    f.AddProperty("Dragging", [](const DragPanel& p) { return engine::Json(p._dragging); });
    f.AddProperty("Delta", [](const DragPanel& p) {
        const glm::vec2 d = p.Delta();
        return engine::Json::array({engine::detail::FloatJson(d.x), engine::detail::FloatJson(d.y)});
    });
}

void DragPanel::OnCreated() {
    // Kept as the fixed base for UpdateSensitivity, so repeated calls do not add up: from 1,
    // passing 0.5 twice gives 1.5 both times.
    savedMouseLookSense = _mouseLookSensitivity;
    _bufferList.reserve(static_cast<std::size_t>(std::max(1, _bufferCount)) + 1);
}

void DragPanel::OnDisabled() {
    _dragging = false;
    _bufferList.clear();
}

void DragPanel::UpdateSensitivity(float val) {
    if (val == 0.0f) return;
    _mouseLookSensitivity = savedMouseLookSense + glm::vec2(val, val);
}

void DragPanel::OnPointerDown(engine::PointerEventData& data) {
    _dragging = true;
    _pointerId = data.pointerId;
}

void DragPanel::OnPointerUp(engine::PointerEventData& data) {
    // A second finger pressed later takes over `_pointerId`, so lifting the first one then leaves
    // the drag running.
    if (data.pointerId == _pointerId) _dragging = false;
}

glm::vec2 DragPanel::Sample() const {
    if (!_dragging) return {0.0f, 0.0f};
    const auto& input = engine::InputSystem::Of(GetWorld());
    // Touch-first input (phones, replays) samples the finger that pressed, found by its id (the
    // UI's pointer id of a touch), not by its place in the list; a desktop mouse gives its axes.
    if (input.Emulation() != engine::PointerEmulation::MouseToTouch) {
        const engine::Touch* touch = input.FindTouch(_pointerId);
        if (!touch) return {0.0f, 0.0f};
        return glm::vec2(touch->deltaPosition.x, -touch->deltaPosition.y) * _sensitivity;
    }
    return glm::vec2(3.0f * input.GetAxis("Mouse X"), -3.0f * input.GetAxis("Mouse Y")) * _sensitivity;
}

void DragPanel::OnFrame() {
    _bufferList.push_back(Sample());
    while (static_cast<int>(_bufferList.size()) > std::max(0, _bufferCount)) _bufferList.erase(_bufferList.begin());
}

glm::vec2 DragPanel::GetMouseLook() const {
    // The oldest sample is left out below, so a `_bufferCount` under 2 yields no look at all.
    if (_bufferList.size() < 2) return {0.0f, 0.0f};
    const float dt = GetWorld().GetTime().deltaTime;
    glm::vec2 sum(0.0f);
    float weights = 0.0f, w = 1.0f;
    // Newest first, leaving out the oldest sample.
    for (std::size_t i = _bufferList.size() - 1; i >= 1; --i) {
        sum += _bufferList[i] * w;
        weights += w;
        // At 60 frames per second and weight 0.5 the samples count 1, 0.5, 0.25, 0.125; at 30 the
        // factor halves to 0.25.
        w *= _smoothWeight / (dt * 60.0f);
    }
    glm::vec2 result = sum / std::max(1.0f, weights);
    // A deltaTime of 0 makes the older weights infinite and the quotient NaN, which becomes no
    // movement here.
    for (int i = 0; i < 2; ++i)
        if (!std::isfinite(result[i])) result[i] = 0.0f;
    return result * _mouseLookSensitivity;
}
