// Toggle: an on/off switch; a click flips it. OnValueChanged is raised only when the value
// really changes. `_graphic` (the check mark) is shown while on. In a ToggleGroup, turning
// one on turns the others off.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/data/Fields.h"
#include "engine/ui/Selectable.h"

namespace engine {

template <typename T>
class FieldSet;

class Graphic;
class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    static void DeclareFields(FieldSet<Toggle>& f);

    ~Toggle() override;

    Event<bool> OnValueChanged;
    // The designer's bindings ("onValueChanged"), called after OnValueChanged's listeners.
    ActionList onValueChanged;

    bool IsOn() const { return _isOn; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    Graphic* CheckGraphic() const { return _graphic.Get(); }
    void SetCheckGraphic(Graphic* graphic);
    ToggleGroup* Group() const { return _group.Get(); }
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(PointerEventData& data) override;

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ShowGraphic();

    bool _isOn = false;
    Handle<Graphic> _graphic;
    Handle<ToggleGroup> _group;
    ToggleGroup* registeredIn_ = nullptr;
};

class ToggleGroup : public Component {
public:
    static void DeclareFields(FieldSet<ToggleGroup>& f);

    ~ToggleGroup() override;

    bool AllowSwitchOff() const { return _allowSwitchOff; }
    void SetAllowSwitchOff(bool allow) { _allowSwitchOff = allow; }
    bool AnyTogglesOn() const;
    void ActiveToggles(std::vector<Toggle*>& out) const;
    void SetAllTogglesOff(bool notify = true);
    // Turns every other toggle off (called when `toggle` turns on).
    void NotifyToggleOn(Toggle& toggle, bool notify = true);
    // With switching off not allowed and none on, turns the first on.
    void EnsureValidState();

private:
    friend class Toggle;
    void Register(Toggle& toggle);
    void Unregister(Toggle& toggle);

    bool _allowSwitchOff = false;
    std::vector<Toggle*> toggles_;
};

} // namespace engine
