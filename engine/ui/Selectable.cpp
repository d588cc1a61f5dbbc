/*
 * Tracks whether the pointer is over or pressing a control and tints a graphic to match. Pointer
 * events and SetInteractable change the flags, CurrentSelectionState derives one state from them,
 * and UpdateVisualState applies its colour. Enabled instances are also listed in enabled_ as raw
 * pointers, so each must leave the list before it dies.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

#include <algorithm>

namespace engine {

Selectable::~Selectable() { std::erase(enabled_, this); }

void Selectable::OnCreated() {
    if (!_targetGraphic) _targetGraphic = Owner().GetComponent<Graphic>();
}

void Selectable::OnEnabled() {
    // Removing first keeps the entry unique and places it last.
    std::erase(enabled_, this);
    enabled_.push_back(this);
    visualKnown_ = false;
    UpdateVisualState(true);
}

void Selectable::OnDisabled() {
    std::erase(enabled_, this);
    // Cleared here so that a control disabled under the pointer does not come back highlighted or
    // pressed.
    pointerInside_ = false;
    pointerDown_ = false;
    if (Graphic* g = _targetGraphic.Get(); g && _transition == Transition::ColorTint) g->SetTint(glm::vec4(1.0f));
}

void Selectable::SetInteractable(bool interactable) {
    if (_interactable == interactable) return;
    _interactable = interactable;
    // pointerInside_ is kept, so the highlight returns if the control becomes interactable again
    // under the pointer.
    if (!interactable) pointerDown_ = false;
    if (IsActiveAndEnabled()) UpdateVisualState(false);
}

bool Selectable::IsInteractable() const { return _interactable && CanvasGroup::EffectOn(Owner()).interactable; }

SelectionState Selectable::CurrentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    // A press dragged off the control shows Normal, and Pressed again on return while still held.
    if (pointerDown_ && pointerInside_) return SelectionState::Pressed;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::UpdateVisualState(bool instant) {
    const SelectionState state = CurrentSelectionState();
    if (visualKnown_ && state == shownState_ && !instant) return;
    visualKnown_ = true;
    // Recorded even when there is no graphic to tint, so state tracking does not depend on the
    // transition.
    shownState_ = state;
    Graphic* g = _targetGraphic.Get();
    if (!g || _transition != Transition::ColorTint) return;
    Color c = _colors.normalColor;
    switch (state) {
    case SelectionState::Normal: c = _colors.normalColor; break;
    case SelectionState::Highlighted: c = _colors.highlightedColor; break;
    case SelectionState::Pressed: c = _colors.pressedColor; break;
    case SelectionState::Disabled: c = _colors.disabledColor; break;
    }
    // The multiplier scales alpha too, and results are capped at 1: 0.8 times 1.5 gives 1.
    const glm::vec4 tint = glm::min(c.ToVec4() * _colors.colorMultiplier, glm::vec4(1.0f));
    if (instant)
        g->SetTint(tint);
    else
        g->CrossFadeTint(tint, _colors.fadeDuration);
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    pointerDown_ = true;
    UpdateVisualState(false);
}

void Selectable::OnPointerUp(PointerEventData&) {
    // Cleared without checking IsInteractable, so a control turned off during a press does not
    // stay pressed.
    pointerDown_ = false;
    UpdateVisualState(false);
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    UpdateVisualState(false);
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    UpdateVisualState(false);
}

} // namespace engine
