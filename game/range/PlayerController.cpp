/*
 * Turns the range player's view from drag and mouse input and fits the first-person gun hand into
 * it. Each frame UpdateInput takes the drag panel's delta, adds mouse movement while the lock is
 * on, and passes the current angles through NextPitch and NextYaw, which clamp them. Pitch sits on
 * the child pivot and yaw on the rig itself, so each is written separately. SetLookDirection and
 * OnShooted write angles unclamped; the next UpdateInput that has a panel brings them back inside
 * the bounds.
 */
#include "game/range/PlayerController.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/Fields.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyCode.h"
#include "engine/render/Camera.h"
#include "game/foundation/Utils.h"
#include "game/interaction/DragPanel.h"
#include "game/range/GunHand.h"

namespace {
// std::fmod keeps the sign of its input, so a negative remainder is lifted by a full turn: -40
// becomes 320, while 400 becomes 40.
float To360(float a) {
    a = std::fmod(a, 360.0f);
    return a < 0.0f ? a + 360.0f : a;
}
} // namespace

void PlayerController::DeclareFields(engine::FieldSet<PlayerController>& f) {
    f.Add("_pivotTransform", &PlayerController::_pivotTransform);
    f.Add("_dragPanel", &PlayerController::_dragPanel);
    f.Add("_yawBound", &PlayerController::_yawBound);
    f.Add("_pitchBound", &PlayerController::_pitchBound);
    f.AddProperty("Yaw", [](const PlayerController& c) { return engine::Json(c.Yaw()); });
    f.AddProperty("Pitch", [](const PlayerController& c) { return engine::Json(c.Pitch()); });
    f.AddProperty("HasDragPanel", [](const PlayerController& c) { return engine::Json(c.DragPanel() != nullptr); });
}

void PlayerController::OnCreated() {
    instance_ = this;
    _yawBound = {To360(_yawBound.x), To360(_yawBound.y)};
}

void PlayerController::OnDestroyed() {
    // A later controller may have taken over the shared instance in OnCreated; its entry must
    // survive the end of this one.
    if (instance_.Get() == this) instance_ = nullptr;
}

void PlayerController::SetDragPanel(IDragPanel* panel) { _dragPanel = dynamic_cast<::DragPanel*>(panel); }

engine::Transform* PlayerController::Pivot() const {
    return _pivotTransform ? &_pivotTransform->GetTransform() : nullptr;
}

float PlayerController::Pitch() const { return Pivot() ? To360(Pivot()->LocalEulerAngles().x) : 0.0f; }

float PlayerController::Yaw() const { return To360(GetTransform().EulerAngles().y); }

glm::vec3 PlayerController::LookDirection() const {
    return Pivot() ? Pivot()->Forward() : GetTransform().Forward();
}

void PlayerController::SetLookDirection(const glm::vec3& direction) {
    const glm::vec2 py = Utils::DirectionToPitchAndYaw(direction);
    if (engine::Transform* pivot = Pivot()) {
        glm::vec3 e = pivot->LocalEulerAngles();
        pivot->SetLocalEulerAngles({py.x, e.y, e.z});
    }
    glm::vec3 e = GetTransform().EulerAngles();
    GetTransform().SetEulerAngles({e.x, py.y, e.z});
}

float PlayerController::NextPitch(float current, float dy, float min, float max) {
    float p = To360(current + dy);
    // Made signed to match signed bounds: 350 with dy 5 gives 355, then -5, which lies inside
    // -30..30.
    if (p > 180.0f) p -= 360.0f;
    // std::clamp is undefined when the upper limit is below the lower one, so reversed bounds
    // collapse to min.
    return std::clamp(p, min, std::max(min, max));
}

float PlayerController::NextYaw(float current, float dx, float start, float end) {
    const float a = To360(start), b = To360(end);
    float yaw = To360(current);
    // A plain arc stops at its ends instead of wrapping: in 0..359, yaw 350 plus 20 stays at 359.
    if (a < b) return std::clamp(yaw + dx, a, b);
    // The arc wraps through 0: allowed is [a - 360, b]; a yaw past the middle of the forbidden
    // arc (b..a) belongs to the start side.
    if (yaw > (a + b) * 0.5f) yaw -= 360.0f;
    // For (320, 40) the middle is 180, so yaw 350 becomes -10; a dx of -50 then gives -60, held at
    // -40, the same heading as 320.
    return std::clamp(yaw + dx, a - 360.0f, b);
}

void PlayerController::UpdateInput() {
    ::DragPanel* panel = _dragPanel.Get();
    if (!panel) return;
    glm::vec2 d = panel->Delta();
    // Mouse look needs a panel too, since its sensitivity scales the movement. Mouse y is negated
    // because a smaller x angle looks up.
    if (MouseLock::IsLocked())
        d += glm::vec2(3.0f * engine::Input::GetAxis("Mouse X"), -3.0f * engine::Input::GetAxis("Mouse Y")) *
             0.1f * panel->MouseLookSensitivity();
    // A NaN would pass through std::clamp into the rotation that the next frame starts from, so a
    // non-finite axis counts as no movement.
    if (!std::isfinite(d.x)) d.x = 0.0f;
    if (!std::isfinite(d.y)) d.y = 0.0f;
    if (engine::Transform* pivot = Pivot()) {
        const glm::vec3 e = pivot->LocalEulerAngles();
        pivot->SetLocalEulerAngles({NextPitch(e.x, d.y, _pitchBound.x, _pitchBound.y), e.y, e.z});
    }
    const glm::vec3 e = GetTransform().EulerAngles();
    GetTransform().SetEulerAngles({e.x, NextYaw(e.y, d.x, _yawBound.x, _yawBound.y), e.z});
}

// The kick adds up over shots and nothing here takes it back; the player has to pull the view down
// again.
void PlayerController::OnShooted() {
    if (engine::Transform* pivot = Pivot()) {
        const glm::vec3 e = pivot->LocalEulerAngles();
        pivot->SetLocalEulerAngles({e.x - 0.3f, e.y, e.z});
    }
}

// ---------------------------------------------------------------- Player

void Player::DeclareFields(engine::FieldSet<Player>& f) {
    f.Add("_controller", &Player::_controller);
    f.Add("_gunHandHolder", &Player::_gunHandHolder);
    f.Add("_camera", &Player::_camera);
    f.Add("wpnCamera", &Player::wpnCamera);
    f.AddProperty("HasGunHand", [](const Player& p) { return engine::Json(p.GunHand() != nullptr); });
}

void Player::SetGunHand(::GunHand* hand) {
    // Checked before anything changes, so a refused call leaves the current hand and the cameras
    // as they were.
    if (!hand || _gunHand) throw std::logic_error("Player: the gun hand is given once, and never as none");
    if (engine::SceneObject* holder = _gunHandHolder.Get()) {
        // Parenting comes first because the pose set below is local to the holder.
        hand->Owner().SetParent(holder, false);
        const RelativeTransform& rt = hand->NormalRelativeTransform();
        hand->GetTransform().SetLocalPosition(rt.position);
        hand->GetTransform().SetLocalEulerAngles(rt.eulerAngle);
    }
    hand->Camera = _camera;
    hand->wpnCamera = wpnCamera;
    if (engine::Camera* camera = _camera.Get()) camera->SetFieldOfView(hand->NormalFieldOfView());
    _gunHand = hand;
}

::DragPanel* Player::DragPanel() const { return _controller ? _controller->DragPanel() : nullptr; }

void Player::SetDragPanel(IDragPanel* panel) {
    if (PlayerController* c = _controller.Get()) c->SetDragPanel(panel);
}

// ---------------------------------------------------------------- MouseLock

void MouseLock::OnFrame() {
    const auto& input = engine::InputSystem::Of(GetWorld());
    // The lock is static, so it is dropped here as soon as the mouse no longer stands in for
    // touch.
    if (input.Emulation() != engine::PointerEmulation::MouseToTouch) {
        locked_ = false;
        return;
    }
    if (engine::Input::GetKeyDown(engine::KeyCode::L)) locked_ = !locked_;
    // Handled after L, so pressing both in one frame ends unlocked.
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) locked_ = false;
}
