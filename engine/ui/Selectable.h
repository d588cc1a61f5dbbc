// Selectable: the base of the widgets a pointer works (buttons, toggles, sliders, input fields).
//
// It is interactable when its own flag is set and no canvas group above it says otherwise.
// With the ColorTint transition it tints its target graphic (by default the graphic on its
// own object) for the state it is in: normal, highlighted (pointer over it), pressed or
// disabled, fading over `fadeDuration` real seconds.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"

#include <vector>

namespace engine {

template <typename T>
class FieldSet;

class Graphic;

enum class Transition { None, ColorTint };
enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

struct ColorBlock {
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;

    static void DeclareFields(FieldSet<ColorBlock>& f);
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    static void DeclareFields(FieldSet<Selectable>& f);

    ~Selectable() override;

    // Enabled selectables of every world.
    static const std::vector<Selectable*>& AllSelectables() { return enabled_; }

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable);
    // Its own flag and every canvas group above it allow interaction.
    bool IsInteractable() const;
    Graphic* TargetGraphic() const { return _targetGraphic.Get(); }
    void SetTargetGraphic(Graphic* graphic) { _targetGraphic = graphic; }
    Transition GetTransition() const { return _transition; }
    void SetTransition(Transition transition) { _transition = transition; }
    const ColorBlock& Colors() const { return _colors; }
    void SetColors(const ColorBlock& colors) { _colors = colors; }

    SelectionState CurrentSelectionState() const;
    bool IsPointerInside() const { return pointerInside_; }
    bool IsPointerDown() const { return pointerDown_; }
    // Tints the target graphic for the current state (at once, or fading).
    void UpdateVisualState(bool instant);

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

    bool _interactable = true;
    Transition _transition = Transition::ColorTint;
    ColorBlock _colors;
    Handle<Graphic> _targetGraphic;

private:
    inline static std::vector<Selectable*> enabled_;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool visualKnown_ = false;
    SelectionState shownState_ = SelectionState::Normal;
};

} // namespace engine
