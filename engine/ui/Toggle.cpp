/*
 * Keeps a check mark in step with an on/off state and lets a group hold its members to one choice.
 * A toggle remembers its group in _group, but registeredIn_ is set only while it is on the group's
 * list, between enabling and disabling. A change runs through Toggle::Set, which may refuse it,
 * then has the group switch the others off before raising its own events.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/Graphic.h"

#include <algorithm>

namespace engine {

// The group's list holds raw pointers, so a toggle leaves it before it dies; the group's
// destructor clears the link from the other side.
Toggle::~Toggle() {
    if (registeredIn_) registeredIn_->Unregister(*this);
}

void Toggle::OnEnabled() {
    Selectable::OnEnabled();
    SetGroup(_group.Get());
    ShowGraphic();
}

void Toggle::OnDisabled() {
    if (registeredIn_) registeredIn_->Unregister(*this);
    Selectable::OnDisabled();
}

void Toggle::SetCheckGraphic(Graphic* graphic) {
    _graphic = graphic;
    ShowGraphic();
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (registeredIn_ && registeredIn_ != group) registeredIn_->Unregister(*this);
    _group = group;
    // A disabled toggle only records the group, and OnEnabled calls here again to join it. Joining
    // while on switches the other members off.
    if (group && IsActiveAndEnabled()) {
        group->Register(*this);
        if (_isOn) group->NotifyToggleOn(*this);
    }
}

void Toggle::ShowGraphic() {
    if (Graphic* g = _graphic.Get()) g->SetEnabled(_isOn);
}

void Toggle::Set(bool on, bool notify) {
    if (on == _isOn) return;
    ToggleGroup* group = registeredIn_;
    // The last one on stays on when the group may not be left empty.
    if (!on && group && group->IsActiveAndEnabled() && !group->AllowSwitchOff()) {
        bool another = false;
        for (Toggle* t : group->toggles_) another = another || (t != this && t->_isOn);
        if (!another) return;
    }
    // The state changes before the group is told, so listeners of the toggles switched off already
    // see this one on.
    _isOn = on;
    if (on && group && group->IsActiveAndEnabled()) group->NotifyToggleOn(*this, notify);
    ShowGraphic();
    if (notify) {
        OnValueChanged.Raise(_isOn);
        onValueChanged.Invoke();
    }
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!_isOn);
}

ToggleGroup::~ToggleGroup() {
    for (Toggle* t : toggles_) t->registeredIn_ = nullptr;
}

void ToggleGroup::Register(Toggle& toggle) {
    if (std::find(toggles_.begin(), toggles_.end(), &toggle) == toggles_.end()) toggles_.push_back(&toggle);
    toggle.registeredIn_ = this;
}

void ToggleGroup::Unregister(Toggle& toggle) {
    std::erase(toggles_, &toggle);
    if (toggle.registeredIn_ == this) toggle.registeredIn_ = nullptr;
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](const Toggle* t) { return t->IsOn(); });
}

void ToggleGroup::ActiveToggles(std::vector<Toggle*>& out) const {
    out.clear();
    for (Toggle* t : toggles_)
        if (t->IsOn()) out.push_back(t);
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
    // Walks a copy because a listener may enable, disable or regroup toggles, which changes
    // toggles_ during the loop.
    for (Toggle* t : std::vector<Toggle*>(toggles_)) {
        if (t == &toggle || !t->_isOn) continue;
        t->_isOn = false;
        t->ShowGraphic();
        if (notify) {
            t->OnValueChanged.Raise(false);
            t->onValueChanged.Invoke();
        }
    }
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    const bool allow = _allowSwitchOff;
    // Otherwise Set would refuse to switch off the last toggle that is on; the setting is put back
    // afterwards.
    _allowSwitchOff = true;
    for (Toggle* t : std::vector<Toggle*>(toggles_)) t->Set(false, notify);
    _allowSwitchOff = allow;
}

void ToggleGroup::EnsureValidState() {
    if (!_allowSwitchOff && !AnyTogglesOn() && !toggles_.empty()) toggles_.front()->SetIsOn(true);
}

} // namespace engine
