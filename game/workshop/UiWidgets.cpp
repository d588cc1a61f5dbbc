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
    if (!IsActiveAndEnabled() || !IsInteractable() || held_) return;
    held_ = true;
    OnPressed.Raise();
    onPointerDown.Invoke();
}

void PressButton::OnPointerUp(engine::PointerEventData& data) {
    Button::OnPointerUp(data);
    if (!held_) return;
    held_ = false;
    OnReleased.Raise();
    onPointerUp.Invoke();
}

void PressButton::OnDisabled() {
    Button::OnDisabled();
    // A button hidden under a held finger never hears the release: report it now.
    if (!held_) return;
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
    rect->SetAnchoredPosition(CanvasPoint(viewport, canvas->RootCanvas().Rect().Size()));
}

// ---------------------------------------------------------------- TileUIFollower

void TileUIFollower::DeclareFields(engine::FieldSet<TileUIFollower>& f) {
    f.Add("target", &TileUIFollower::_target);
    f.Add("refreshable", &TileUIFollower::_refreshable);
    f.Add("scrollRect", &TileUIFollower::_scrollRect);
}

void TileUIFollower::OnCreated() {
    // A scroll view set in the data is followed like one set in code.
    if (_scrollRect.Get() != heard_.Get()) SetScrollRect(_scrollRect.Get());
}

void TileUIFollower::SetScrollRect(engine::ScrollRect* scrollRect) {
    if (engine::ScrollRect* old = heard_.Get()) old->OnValueChanged.Remove(this, &TileUIFollower::OnScrolled);
    _scrollRect = scrollRect;
    heard_ = scrollRect;
    if (scrollRect) scrollRect->OnValueChanged.Add(this, &TileUIFollower::OnScrolled);
}

void TileUIFollower::OnScrolled(glm::vec2) { Place(); }

bool TileUIFollower::active() const { return Owner().ActiveSelf(); }

void TileUIFollower::SetActive(bool value) {
    Place();
    Owner().SetActive(value);
}

void TileUIFollower::Refresh() {
    if (IRefreshable* r = _refreshable.Get()) r->Refresh();
}

void TileUIFollower::Place() {
    const engine::Transform* target = _target.Get();
    if (!target) return;
    glm::vec3 p = target->Position();
    p.z -= Z_OFFSET;
    GetTransform().SetPosition(p);
}

void TileUIFollower::OnEnabled() { StartRoutine(PlaceAfterLayout()); }

engine::Task TileUIFollower::PlaceAfterLayout() {
    co_await engine::EndOfFrame();
    co_await engine::EndOfFrame();
    Place();
}

void TileUIFollower::OnDestroyed() {
    if (engine::ScrollRect* old = heard_.Get()) old->OnValueChanged.Remove(this, &TileUIFollower::OnScrolled);
    heard_.Reset();
}
