// The workshop's small UI controls, each the toolkit's standard button with one addition:
//
//   ToggleButton     two states kept in the activity of `_checkedGO` (the "on" marker); a
//                    click flips it by itself unless AutoControl is off, then raises Clicked.
//   PressButton      reports the press and the release separately (onPointerDown, onPointerUp,
//                    and the events OnPressed, OnReleased):
//                    the hold-to-fire buttons. A release is reported only for a press that was.
//   SelectableButton a mode button with a plain `selected` flag set by the mode bar.
//   FollowButton     keeps itself over a 3D point: its anchored position is the target's
//                    viewport point times the root canvas size (anchors at the lower left).
//   TileUIFollower   (game/foundation/TileUIFollower.h) keeps a 3D preview in front of a tile.
//
// Designer fields: ToggleButton "_checkedGO", "AutoControl"; PressButton "onPointerDown",
// "onPointerUp"; FollowButton "targetTransform".
#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/data/Fields.h"
#include "engine/ui/Button.h"
#include "game/customisation/BuildModeHost.h" // IFollower
#include "game/foundation/SharedContracts.h"
#include "game/foundation/TileUIFollower.h"

namespace engine {
class ScrollRect;
class Transform;
} // namespace engine

class ToggleButton : public engine::Button {
public:
    static void DeclareFields(engine::FieldSet<ToggleButton>& f);

    bool IsOn() const;
    // A different state sets the marker's activity and raises ValueChanged; the same does nothing.
    void SetIsOn(bool value);
    bool AutoControl = true;
    engine::Event<ToggleButton*, bool> ValueChanged;
    engine::Event<ToggleButton*> Clicked;

    void OnPointerClick(engine::PointerEventData& data) override;
    void SetCheckedGO(engine::SceneObject* marker) { _checkedGO = marker; }

private:
    engine::Handle<engine::SceneObject> _checkedGO;
};

class PressButton : public engine::Button {
public:
    static void DeclareFields(engine::FieldSet<PressButton>& f);

    engine::ActionList onPointerDown;
    engine::ActionList onPointerUp;
    // The same press and release, for code that listens (the range's fire button).
    engine::Event<> OnPressed, OnReleased;
    bool Held() const { return held_; }

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;

protected:
    void OnDisabled() override;

private:
    bool held_ = false;
};

class SelectableButton : public engine::Button {
public:
    static void DeclareFields(engine::FieldSet<SelectableButton>& f);

    bool selected() const { return selected_; }
    void SetSelected(bool value) { selected_ = value; }

private:
    bool selected_ = false;
};

class FollowButton : public engine::Button, public IFollower {
public:
    static void DeclareFields(engine::FieldSet<FollowButton>& f);

    engine::Transform* targetTransform() const override { return _targetTransform.Get(); }
    void SetTargetTransform(engine::Transform* target) override { _targetTransform = target; }
    // Where a target at `viewport` (0..1) sits on a root canvas of `canvasSize`.
    static glm::vec2 CanvasPoint(const glm::vec3& viewport, glm::vec2 canvasSize) {
        return {viewport.x * canvasSize.x, viewport.y * canvasSize.y};
    }
    // Moves onto the target now (every frame does this too).
    void Follow();

protected:
    void OnCreated() override;
    void OnLateFrame() override;

private:
    engine::Handle<engine::Transform> _targetTransform;
};
