/*
 * Pointer and code clicks share Press(), which ignores inactive, disabled or non-interactable
 * buttons.
 */
#include "engine/ui/Button.h"

namespace engine {

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    OnClick.Raise();
    onClick.Invoke();
}

} // namespace engine
