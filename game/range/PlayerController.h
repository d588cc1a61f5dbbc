// The range's player: stands at the firing line and turns the view. PlayerController turns the
// rig, yaw on its own object and pitch on a child pivot, each kept inside designer bounds (the
// yaw arc may wrap through 0, as (320, 40) does), from the drag panel's smoothed delta, and kicks
// the view up by 0.3 degrees at every shot. On a desktop, while MouseLock is locked, the mouse
// turns the view without a button held. Player holds the first-person hand rig and its two
// cameras.
//
// Designer fields: PlayerController "_pivotTransform", "_dragPanel", "_yawBound", "_pitchBound";
// Player "_controller", "_gunHandHolder", "_camera", "wpnCamera"; MouseLock (none).
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/data/FieldsFwd.h"

namespace engine {
class Camera;
}
class DragPanel;
class IDragPanel;
class GunHand;

class PlayerController : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<PlayerController>& f);
    static PlayerController* Instance() { return instance_.Get(); }

    ::DragPanel* DragPanel() const { return _dragPanel.Get(); }
    // Only a DragPanel is accepted; any other panel, or none, leaves none (the view stays still).
    void SetDragPanel(IDragPanel* panel);

    float Pitch() const; // the pivot's local x angle, in [0, 360)
    float Yaw() const;   // the rig's world y angle, in [0, 360)
    glm::vec3 LookDirection() const;
    void SetLookDirection(const glm::vec3& direction);
    glm::vec2 YawBound() const { return _yawBound; }
    glm::vec2 PitchBound() const { return _pitchBound; }

    void OnShooted();
    virtual void UpdateInput();

    // The rules of one input step, in degrees.
    static float NextPitch(float current, float dy, float min, float max);
    static float NextYaw(float current, float dx, float start, float end);

protected:
    void OnCreated() override;
    void OnDestroyed() override;
    void OnFrame() override { UpdateInput(); }

private:
    engine::Transform* Pivot() const;

    engine::Handle<engine::SceneObject> _pivotTransform;
    engine::Handle<::DragPanel> _dragPanel;
    glm::vec2 _yawBound{0.0f, 359.0f};
    glm::vec2 _pitchBound{-30.0f, 30.0f};
    inline static engine::Handle<PlayerController> instance_;
};

class Player : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<Player>& f);

    ::GunHand* GunHand() const { return _gunHand.Get(); }
    // Once, never with none: std::logic_error otherwise.
    void SetGunHand(::GunHand* hand);
    ::DragPanel* DragPanel() const;
    void SetDragPanel(IDragPanel* panel);
    PlayerController* Controller() const { return _controller.Get(); }
    engine::Camera* Camera() const { return _camera.Get(); }

private:
    engine::Handle<PlayerController> _controller;
    engine::Handle<engine::SceneObject> _gunHandHolder;
    engine::Handle<engine::Camera> _camera;
    engine::Handle<engine::Camera> wpnCamera;
    engine::Handle<::GunHand> _gunHand;
};

// Desktop mouse look: the L key locks the mouse to the view, Escape or L again frees it. Only
// where the mouse drives the pointer (not on touch screens or in scripted touch replays).
class MouseLock : public engine::Component {
public:
    static bool IsLocked() { return locked_ && instance_; }
    static void SetLocked(bool locked) { locked_ = locked; }

protected:
    void OnCreated() override { instance_ = this; }
    void OnDisabled() override { locked_ = false; }
    void OnFrame() override;

private:
    inline static bool locked_ = false;
    inline static engine::Handle<MouseLock> instance_;
};
