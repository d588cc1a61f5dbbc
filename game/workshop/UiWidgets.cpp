/*
 * Turns the pointer and frame callbacks of the toolkit's button into a two-state toggle, a
 * reported hold and a button that tracks a 3D point. The toggle keeps no flag of its own and reads
 * its state back from its marker object, while the press button keeps one flag that pairs each
 * reported release with an earlier press. ValueChanged and the press and release events go out
 * after the state has changed, so their listeners already read the new one.
 */
#include "game/workshop/UiWidgets.h"

#include <stdexcept>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

// ---------------------------------------------------------------- ToggleButton

void ToggleButton::DeclareFields(engine::FieldSet<ToggleButton>& f) {
    f.Inherit<engine::Button>();
    f.Add("_checkedGO", &ToggleButton::_checkedGO);
    f.Add("AutoControl", &ToggleButton::AutoControl);
    f.AddProperty("IsOn", [](const ToggleButton& b) { return engine::Json(b.IsOn()); });
}

bool ToggleButton::IsOn() const {
    // ActiveSelf ignores the parents, so a toggle on a hidden panel keeps its state.
    const engine::SceneObject* marker = _checkedGO.Get();
    return marker && marker->ActiveSelf();
}

void ToggleButton::SetIsOn(bool value) {
    if (value == IsOn()) return;
    engine::SceneObject* marker = _checkedGO.Get();
    if (!marker) return; // no marker: the state cannot be shown or kept
    marker->SetActive(value);
    ValueChanged.Raise(this, value);
}

void ToggleButton::OnPointerClick(engine::PointerEventData& data) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    // The base click runs before the flip, so whatever it calls still reads the old IsOn, while
    // Clicked listeners read the new one. With AutoControl off the state is left for a listener to
    // set.
    Button::OnPointerClick(data);
    if (AutoControl) SetIsOn(!IsOn());
    Clicked.Raise(this);
}

// ---------------------------------------------------------------- PressButton

void PressButton::DeclareFields(engine::FieldSet<PressButton>& f) {
    f.Inherit<engine::Button>();
    f.Add("onPointerDown", &PressButton::onPointerDown);
    f.Add("onPointerUp", &PressButton::onPointerUp);
    f.AddProperty("Held", [](const PressButton& b) { return engine::Json(b.held_); });
}

void PressButton::OnPointerDown(engine::PointerEventData& data) {
    Button::OnPointerDown(data);
    // The held_ test drops a second press during a hold, so presses and releases stay paired one
    // to one.
    if (!IsActiveAndEnabled() || !IsInteractable() || held_) return;
    held_ = true;
    OnPressed.Raise();
    onPointerDown.Invoke();
}

void PressButton::OnPointerUp(engine::PointerEventData& data) {
    Button::OnPointerUp(data);
    // Only held_ is tested here, so a button made non-interactable during a hold still reports its
    // release.
    if (!held_) return;
    held_ = false;
    OnReleased.Raise();
    onPointerUp.Invoke();
}

void PressButton::OnDisabled() {
    Button::OnDisabled();
    // A button hidden under a held finger never hears the release: report it now.
    if (!held_) return;
    // Cleared before the events go out: a pointer-up arriving later finds held_ false and does not
    // report the release twice.
    held_ = false;
    OnReleased.Raise();
    onPointerUp.Invoke();
}

// ---------------------------------------------------------------- SelectableButton

void SelectableButton::DeclareFields(engine::FieldSet<SelectableButton>& f) {
    f.Inherit<engine::Button>();
    f.AddProperty("selected", [](const SelectableButton& b) { return engine::Json(b.selected_); });
}

// ---------------------------------------------------------------- FollowButton

void FollowButton::DeclareFields(engine::FieldSet<FollowButton>& f) {
    f.Inherit<engine::Button>();
    f.Add("targetTransform", &FollowButton::_targetTransform);
}

void FollowButton::OnCreated() {
    Button::OnCreated();
    if (auto* rect = Owner().GetComponent<engine::RectTransform>()) {
        rect->SetAnchorMin({0.0f, 0.0f});
        rect->SetAnchorMax({0.0f, 0.0f});
    }
}

void FollowButton::OnLateFrame() { Follow(); }

void FollowButton::Follow() {
    const engine::Transform* target = _targetTransform.Get();
    if (!target) return;
    auto* rect = Owner().GetComponent<engine::RectTransform>();
    engine::Canvas* canvas = Owner().GetComponentInParent<engine::Canvas>();
    if (!rect || !canvas) throw std::logic_error("FollowButton needs a RectTransform under a canvas");
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) return;
    const glm::vec3 viewport = camera->WorldToViewportPoint(target->Position());
    // The size is the root canvas's even when the button sits in a nested one. A viewport point of
    // (0.5, 0.25) on a 1920 x 1080 canvas gives (960, 270).
    rect->SetAnchoredPosition(CanvasPoint(viewport, canvas->RootCanvas().Rect().Size()));
}
