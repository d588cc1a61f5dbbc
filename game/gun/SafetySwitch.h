// SafetySwitch: the fire selector, a lever with two or three positions (safe, continuous,
// single). It is not dragged: a touch on it is a tap that turns it to the next position with
// a click. The new mode is stored only when the turn ends, so the gun's conditions see the
// old mode while the lever still turns.
//
//   three positions (SINGLE_AND_CONTINUES)  LOCK -> CONTINUES -> SINGLE -> LOCK
//   two positions, type SINGLE              LOCK <-> SINGLE
//   two positions, type CONTINUES           LOCK <-> CONTINUES
//
// Designer fields: "positionPoints" (world-rotation markers: 0 LOCK, 1 the fire or CONTINUES
// position, 2 SINGLE on a three-position lever), "_switchType", "saftySwitchSound" (a sound,
// played at the main camera), "speed" (x 100 degrees per second), "_touchableGO".
#pragma once

#include <functional>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/FieldsFwd.h"
#include "game/foundation/InterfaceRef.h"
#include "game/foundation/TransformCoroutine.h"
#include "game/interaction/IInteractable.h"
#include "game/interaction/IInteractionProvider.h"

class SafetySwitch : public engine::Component, public virtual IInteractable {
public:
    enum class SafetyMode { LOCK = 0, CONTINUES = 1, SINGLE = 2 };
    enum class SwitchType { SINGLE_AND_CONTINUES = 0, SINGLE = 1, CONTINUES = 2 };

    static void DeclareFields(engine::FieldSet<SafetySwitch>& f);

    // Raised with the new mode when a tap's turn ends (for the subscribers at the time of the tap).
    engine::Event<SafetyMode> OnSafetyModeChanged;

    IInteractionProvider* interactionProvider() const override { return _interactionProvider.Get(); }
    void SetInteractionProvider(IInteractionProvider* provider) override;
    // The whole interaction happens inside the tap, so the selector is never held.
    bool isInInteraction() const override { return false; }
    bool enableInteraction() const override { return _enableInteraction; }
    void SetEnableInteraction(bool value) override;

    SafetyMode safetyMode() const { return safetyMode_; }
    void SetSafetyMode(SafetyMode mode) { safetyMode_ = mode; }
    SwitchType switchType() const { return _switchType; }
    void SetSwitchType(SwitchType type) { _switchType = type; }
    engine::SceneObject* touchableGO() const { return _touchableGO.Get(); }
    float Speed() const { return speed; }

    // Designer setters for code-built selectors (tests, tools).
    void SetPositionPoints(std::vector<engine::Handle<engine::Transform>> points) { positionPoints = std::move(points); }
    void SetTouchableGO(engine::SceneObject* touchable) { _touchableGO = touchable; }
    void SetSpeed(float value) { speed = value; }
    void SetSound(engine::AudioClipRef clip) { saftySwitchSound = std::move(clip); }

    // The mode a tap moves to from the current one.
    SafetyMode NextMode() const;
    // Turns the lever to the rotation of `mode`; stores the mode and calls back when it arrives.
    void SetMode(SafetyMode mode, std::function<void()> OnFinished);
    // Clicks and turns to the next position; OnFinished gets the new mode when the turn ends.
    void MoveToNextMode(std::function<void(SafetyMode)> OnFinished);
    // The world rotation of the position point for `mode`. Throws std::logic_error("This Safety
    // Mode Doesn't exist") when that point is not set.
    glm::quat GetRotationForMode(SafetyMode mode) const;

protected:
    void OnDestroyed() override;

private:
    void OnDragStart(engine::SceneObject* go);
    void Subscribe(IInteractionProvider* provider, bool subscribe);

    std::vector<engine::Handle<engine::Transform>> positionPoints;
    SwitchType _switchType = SwitchType::SINGLE_AND_CONTINUES;
    engine::AudioClipRef saftySwitchSound;
    float speed = 1.0f;
    engine::Handle<engine::SceneObject> _touchableGO;

    SafetyMode safetyMode_ = SafetyMode::LOCK;
    InterfaceRef<IInteractionProvider> _interactionProvider;
    bool _enableInteraction = false;
    TransformCoroutineSet turns_; // stopped when the selector goes
};

BW_ENUM_NAMES(SafetySwitch::SafetyMode, {"LOCK", SafetySwitch::SafetyMode::LOCK},
              {"CONTINUES", SafetySwitch::SafetyMode::CONTINUES}, {"SINGLE", SafetySwitch::SafetyMode::SINGLE});
BW_ENUM_NAMES(SafetySwitch::SwitchType, {"SINGLE_AND_CONTINUES", SafetySwitch::SwitchType::SINGLE_AND_CONTINUES},
              {"SINGLE", SafetySwitch::SwitchType::SINGLE}, {"CONTINUES", SafetySwitch::SwitchType::CONTINUES});
