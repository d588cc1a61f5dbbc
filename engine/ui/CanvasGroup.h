// CanvasGroup: fades and gates a whole UI subtree.
// `_alpha` multiplies the colour alpha of every graphic below; `_interactable` false makes
// every selectable below non-interactable; `_blocksRaycasts` false lets pointers pass
// through every graphic below. Groups multiply down the hierarchy unless one sets
// `_ignoreParentGroups`.
#pragma once

#include "engine/core/Component.h"

namespace engine {

template <typename T>
class FieldSet;

class SceneObject;

class CanvasGroup : public Component {
public:
    static void DeclareFields(FieldSet<CanvasGroup>& f);

    float Alpha() const { return _alpha; }
    // Clamped to 0..1.
    void SetAlpha(float alpha);
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    bool BlocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool blocks) { _blocksRaycasts = blocks; }
    bool IgnoreParentGroups() const { return _ignoreParentGroups; }
    void SetIgnoreParentGroups(bool ignore) { _ignoreParentGroups = ignore; }

    // The combined effect of the enabled groups on `object` and above it.
    struct Effect {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static Effect EffectOn(const SceneObject& object);

private:
    float _alpha = 1.0f;
    bool _interactable = true;
    bool _blocksRaycasts = true;
    bool _ignoreParentGroups = false;
};

} // namespace engine
