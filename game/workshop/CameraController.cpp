/*
 * Orbits a camera around a centre from drag input, lets it spin on after a drag, zooms by field of
 * view and glides it to requested points. The mode decides who is in control: Manual listens to
 * drag and zoom events, Auto steps a CamAutoRotator, and None is the disabled state. Moves
 * requested during a glide or while disabled wait in a queue, which is drained when a glide
 * completes or the controller is enabled. The orbit pivots on _center, while the view follows
 * _currentCenter, which eases towards it in physics steps.
 */
#include "game/workshop/CameraController.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Fields.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "game/foundation/Utils.h"
#include "game/interaction/InputController.h"

namespace {
constexpr glm::vec3 kUp(0.0f, 1.0f, 0.0f);

// Returns the zero vector for a vector of almost no length. Callers compare the result's length
// with 0.5 to tell a usable axis from a missing one.
glm::vec3 SafeNormalize(const glm::vec3& v) {
    const float l = glm::length(v);
    return l < 1e-12f ? glm::vec3(0.0f) : v / l;
}

float SignOf(float v) { return v < 0.0f ? -1.0f : 1.0f; } // the sign of zero counts as positive
} // namespace

void CameraController::DeclareFields(engine::FieldSet<CameraController>& f) {
    f.Add("_center", &CameraController::_center);
    f.Add("_radius", &CameraController::_radius);
    f.Add("deAcceleration", &CameraController::deAcceleration);
    f.Add("minAndMaxFieldView", &CameraController::minAndMaxFieldView);
    f.Add("sensitivityFactor", &CameraController::sensitivityFactor);
    f.Add("_maxHorizontalVelocity", &CameraController::_maxHorizontalVelocity);
    f.Add("MDirection", &CameraController::_mDirection);
    f.Add("IgnoreObjects", &CameraController::_ignoreObjects);
    f.AddProperty("CurrentMode", [](const CameraController& c) {
        return engine::Json(std::string(engine::EnumToString(c.CurrentMode())));
    });
    f.AddProperty("HorizontalRotSpeed", [](const CameraController& c) { return engine::detail::FloatJson(c._horizontalRotSpeed); });
    // Where the orbit and the zoom have put the camera: its distance from the centre, the main
    // camera's field of view, and its height over the centre as a share of the radius (the tilt
    // stops near 0.7 either way).
    f.AddProperty("Distance", [](const CameraController& c) {
        return engine::detail::FloatJson(glm::length(c.GetTransform().Position() - c._center));
    });
    f.AddProperty("FieldOfView", [](const CameraController& c) {
        const engine::Camera* camera = c._mCamera.Get();
        return engine::detail::FloatJson(camera ? camera->FieldOfView() : 0.0f);
    });
    f.AddProperty("Elevation", [](const CameraController& c) {
        const float height = c.GetTransform().Position().y - c._center.y;
        return engine::detail::FloatJson(c._radius > 0.0f ? height / c._radius : 0.0f);
    });
}

// ---------------------------------------------------------------- CamAutoRotator

CameraController::CamAutoRotator::CamAutoRotator(engine::Transform& camera, const glm::vec3& center,
                                                 const glm::vec3& moveToPos, float speed,
                                                 std::function<void()> onFinished)
    : _camera(&camera), _centerPosition(center), _moveToPos(moveToPos), _speed(speed),
      _onFinished(std::move(onFinished)) {
    // Angle and radius are handled apart: the camera turns from s to t around their common normal
    // while its distance blends from one length to the other.
    const glm::vec3 s = camera.Position() - center;
    const glm::vec3 t = moveToPos - center;
    _startRadius = glm::length(s);
    _endRadius = glm::length(t);
    _targetRotAngle = Utils::Angle(t, s);
    _crossDirection = SafeNormalize(glm::cross(s, t));
    // Start and target in a line through the centre: any axis across the line will do.
    if (glm::length(_crossDirection) < 0.5f && _targetRotAngle > 1.0f) {
        // For s = (0, 0, -2) and t = (0, 0, 2) the cross product is zero, so d and kUp give the
        // axis (1, 0, 0) and the camera passes over the top. X replaces kUp when d is nearly
        // vertical, because that cross product would vanish too.
        const glm::vec3 d = SafeNormalize(s);
        _crossDirection = SafeNormalize(glm::cross(d, std::abs(d.y) < 0.9f ? kUp : glm::vec3(1, 0, 0)));
    }
}

// Progress eases towards 1.5 and is clamped at 1, so it arrives in a finite number of steps
// instead of creeping up on 1. With speed 1 and a step of 0.02 s, k = 0.04: the first step reaches
// 0.06 and the 27th reaches 1, after about 0.54 s. The speed must be above 0 for the move to end.
void CameraController::CamAutoRotator::PhysicsStep() {
    engine::Transform* camera = _camera.Get();
    if (finished_ || !camera) return;
    const float step = engine::World::Current() ? engine::World::Current()->GetTime().fixedDeltaTime : 0.02f;
    const float k = std::min(1.0f, 2.0f * _speed * step);
    const float t = std::clamp(_normalized + (1.5f - _normalized) * k, 0.0f, 1.0f);
    // The direction is turned by this step's share of the angle, starting from where the camera is
    // now, while the radius is computed afresh from t.
    glm::vec3 direction = SafeNormalize(camera->Position() - _centerPosition);
    if (glm::length(_crossDirection) > 0.5f)
        direction = glm::angleAxis(glm::radians((t - _normalized) * _targetRotAngle), _crossDirection) * direction;
    camera->SetPosition(_centerPosition + direction * (_startRadius + (_endRadius - _startRadius) * t));
    _normalized = t;
    if (t >= 1.0f) {
        // Lands on the exact target, removing the rounding gathered over the steps.
        camera->SetPosition(_moveToPos);
        finished_ = true;
        if (_onFinished) _onFinished();
    }
}

// ---------------------------------------------------------------- CameraController

void CameraController::SetCenter(const glm::vec3& center) {
    if (center != _center) _basePosition.reset();
    // The pivot changes at once, but the camera is not moved here and _radius stays as it was.
    _center = center;
}

glm::vec3 CameraController::BasePosition() const {
    return _basePosition ? *_basePosition : _center - glm::vec3(0.0f, 0.0f, _radius);
}

engine::Camera* CameraController::MainCamera() {
    if (!_mCamera) _mCamera = engine::Camera::Main();
    return _mCamera.Get();
}

void CameraController::OnEnabled() {
    // Manual mode comes first so that a completion called below can start a new move directly;
    // such a move runs ahead of the queued ones.
    SetCurrentMode(Mode::Manual);
    // A move abandoned by disabling still owes its caller the completion.
    if (auto done = std::exchange(_abandonedMoveFinished, nullptr)) done();
    StartQueuedMoves();
}

void CameraController::OnDisabled() {
    SetCurrentMode(Mode::None);
    SubscribeDrag(false);
    // Without this the flag would outlive the removed OnDragEnd handler, and the spin would stay
    // paused after enabling again.
    _isDragging = false;
}

void CameraController::OnDestroyed() {
    // The input events hold a pointer to this object, so it must be removed before the object
    // goes. The subscribed flags make a repeated removal do nothing.
    SubscribeManual(false);
    SubscribeDrag(false);
}

void CameraController::OnFirstFrame() {
    _mCamera = engine::Camera::Main();
    GetTransform().SetPosition(BasePosition());
}

void CameraController::SetCurrentMode(Mode mode) {
    const Mode last = _currentMode;
    _currentMode = mode;
    if (mode != last) OnChangeMode(mode, last);
    // Leaving Auto by any way but completion abandons the move; its completion waits for the
    // controller to be active again.
    if (mode != Mode::Auto && _cameraAutoRotator && !_cameraAutoRotator->Finished()) {
        _cameraAutoRotator.reset();
        if (_autoMoveFinished) {
            auto previous = std::move(_abandonedMoveFinished);
            auto current = std::move(_autoMoveFinished);
            // Chained, so a completion that is still pending is kept and runs before the newer
            // one.
            _abandonedMoveFinished = [previous, current] {
                if (previous) previous();
                if (current) current();
            };
        }
        _autoMoveFinished = nullptr;
    }
}

void CameraController::OnChangeMode(Mode current, Mode last) {
    if (current == Mode::Manual) SubscribeManual(true);
    if (last == Mode::Manual && current != Mode::Manual) SubscribeManual(false);
}

void CameraController::SubscribeManual(bool on) {
    if (on == subscribedManual_) return;
    subscribedManual_ = on;
    if (on) {
        InputController::_OnDragStart.Add(this, &CameraController::OnDragStart);
        InputController::_OnZoom.Add(this, &CameraController::OnZoom);
        InputController::_OnZoomStart.Add(this, &CameraController::OnZoomStart);
    } else {
        InputController::_OnDragStart.Remove(this, &CameraController::OnDragStart);
        InputController::_OnZoom.Remove(this, &CameraController::OnZoom);
        InputController::_OnZoomStart.Remove(this, &CameraController::OnZoomStart);
    }
}

void CameraController::SubscribeDrag(bool on) {
    if (on == subscribedDrag_) return;
    subscribedDrag_ = on;
    if (on) {
        InputController::_OnDrag.Add(this, &CameraController::OnDrag);
        InputController::_OnDragEnd.Add(this, &CameraController::OnDragEnd);
    } else {
        InputController::_OnDrag.Remove(this, &CameraController::OnDrag);
        InputController::_OnDragEnd.Remove(this, &CameraController::OnDragEnd);
    }
}

void CameraController::OnDragStart(engine::SceneObject* touched) {
    if (!_ignoreObjects && touched) return;
    _isDragging = true;
    SubscribeDrag(true);
}

void CameraController::OnDragEnd(glm::vec2) {
    if (!_isDragging) return;
    _isDragging = false;
    SubscribeDrag(false);
}

void CameraController::OnDrag(glm::vec2 d) {
    float x = 0.0f, y = 0.0f;
    if (_mDirection == Direction::X_ONLY) {
        x = d.x;
    } else {
        // Snaps a drag to an axis when it is clearly one-sided. In BOTH mode (10, 15) gives x =
        // 10, y = 0; (10, 30) keeps both as x = 10, y = -30; (5, 30) gives x = 0, y = -30.
        y = std::abs(d.y) < 2.0f * std::abs(d.x) ? 0.0f : -d.y;
        if (_mDirection == Direction::Y_ONLY)
            x = 0.0f;
        else
            x = 4.0f * std::abs(d.x) >= std::abs(y) ? d.x : 0.0f;
    }
    MoveCameraDelta({x * sensitivityFactor, y * sensitivityFactor});
    if (_mDirection == Direction::Y_ONLY) return;
    const double now = GetWorld().GetTime().time;
    const double elapsed = now - _lastDraggedTime;
    // Two drag events in one instant (time scale 0) would make the spin infinite or NaN: skip it.
    if (elapsed <= 0.0) return;
    // Degrees per second, kept for the spin after release. With a sensitivity of 0.3, x = 20 over
    // 0.02 s gives 300; x = 40 gives 600, which the default limit cuts to 400.
    const float v = static_cast<float>(sensitivityFactor * x / elapsed);
    _horizontalRotSpeed = SignOf(v) * std::min(std::abs(v), _maxHorizontalVelocity);
    _lastDraggedTime = now;
}

void CameraController::OnZoomStart() {
    if (_horizontalRotSpeed > 0.0f) _horizontalRotSpeed = 0.0f;
}

void CameraController::OnZoom(float rate) { Zoom(rate); }

void CameraController::Zoom(float rate) {
    engine::Camera* camera = MainCamera();
    if (!camera) return;
    // Ordering the pair lets the designer enter the limits either way round, as clamp needs lo <=
    // hi. A positive rate narrows the view: from 60 degrees, 0.5 gives 30, and 1 stops at the
    // default limit of 20.
    const float lo = std::min(minAndMaxFieldView.x, minAndMaxFieldView.y);
    const float hi = std::max(minAndMaxFieldView.x, minAndMaxFieldView.y);
    camera->SetFieldOfView(std::clamp(camera->FieldOfView() - 60.0f * rate, lo, hi));
}

// Positive delta.y raises the camera. The height test blocks only further tilt away from the
// centre's level, so tilting back always works: at radius 2 the camera may rise while it is less
// than 1.4 above the centre. Both turns are rotations about the centre, so the distance is kept.
void CameraController::MoveCameraDelta(const glm::vec2& delta) {
    engine::Transform& t = GetTransform();
    const glm::vec3 offset = t.Position() - _center;
    const glm::quat yaw = glm::angleAxis(glm::radians(delta.x), kUp);
    const glm::vec3 axis = SafeNormalize(glm::cross(offset, kUp));
    glm::quat pitch(1.0f, 0.0f, 0.0f, 0.0f);
    const float height = t.Position().y - _center.y;
    const bool mayPitch = (delta.y > 0.0f && height < 0.7f * _radius) || (delta.y < 0.0f && -height < 0.7f * _radius);
    if (mayPitch && glm::length(axis) > 0.5f) pitch = glm::angleAxis(glm::radians(delta.y), axis);
    t.SetPosition(_center + pitch * (yaw * offset));
    t.LookAt(_center);
}

void CameraController::MoveCameraTo(const glm::vec3& position, std::function<void()> onFinished, float speed) {
    if (_currentMode == Mode::Auto || !IsActiveAndEnabled()) { // waits for the running move (or for the controller)
        _queuedMoves.push_back({position, std::move(onFinished), speed});
        return;
    }
    engine::Transform& t = GetTransform();
    const glm::vec3 d = position - t.Position();
    // Squared distance, so a target within 0.01 units counts as reached and needs no glide.
    if (glm::dot(d, d) > 0.0001f) {
        engine::Handle<CameraController> self(this);
        _autoMoveFinished = std::move(onFinished);
        // The rotator copies the centre, so a later SetCenter does not bend a glide already under
        // way. The handle lets the callback do nothing if the controller is gone.
        _cameraAutoRotator = std::make_unique<CamAutoRotator>(t, _center, position, speed, [self] {
            if (CameraController* c = self.Get()) c->FinishAutoMove();
        });
        SetCurrentMode(Mode::Auto);
    } else {
        t.SetPosition(position);
        if (onFinished) onFinished();
    }
    t.LookAt(_currentCenter);
}

void CameraController::FinishAutoMove() {
    // The arrival distance becomes the new radius, which the tilt limits and the default base
    // position depend on.
    _radius = glm::length(GetTransform().Position() - _center);
    // Taken out before the mode changes, so this completion cannot be mistaken for that of an
    // abandoned move.
    auto done = std::exchange(_autoMoveFinished, nullptr);
    SetCurrentMode(Mode::Manual);
    if (done) done();
    StartQueuedMoves();
}

void CameraController::StartQueuedMoves() {
    // Each queued request starts in turn; one that is already at its target calls back at once.
    while (!_queuedMoves.empty() && _currentMode == Mode::Manual && IsActiveAndEnabled()) {
        // Removed from the queue before it starts, because its callback may run inside
        // MoveCameraTo and add further requests. A request that starts a glide sets Auto mode and
        // so ends the loop.
        QueuedMove next = std::move(_queuedMoves.front());
        _queuedMoves.erase(_queuedMoves.begin());
        MoveCameraTo(next.position, std::move(next.onFinished), next.speed);
    }
}

void CameraController::SetCamera(const glm::vec3& position, float fieldOfView) {
    // A field of view of 0 or less leaves the current one unchanged.
    if (fieldOfView > 0.0f)
        if (engine::Camera* camera = MainCamera()) camera->SetFieldOfView(fieldOfView);
    GetTransform().SetPosition(position);
    GetTransform().LookAt(_center);
}

void CameraController::EaseLookTarget(float step) {
    // At a step of 0.02 s each call closes 12 % of the gap; two calls in one step close about 23
    // %. The clamp prevents overshoot on long steps.
    const float k = std::clamp(6.0f * step, 0.0f, 1.0f);
    _currentCenter += (_center - _currentCenter) * k;
    GetTransform().LookAt(_currentCenter);
}

void CameraController::OnPhysicsStep() {
    const float step = GetWorld().GetTime().fixedDeltaTime;
    EaseLookTarget(step);
    if (_currentMode == Mode::Auto && _cameraAutoRotator) {
        // The completion may replace or drop the rotator; keep it alive through its own step.
        std::unique_ptr<CamAutoRotator> running = std::move(_cameraAutoRotator);
        running->PhysicsStep();
        // Put back unless the completion has already started another glide. A finished rotator may
        // stay here: Manual mode does not step it, and SetCurrentMode does not treat it as
        // abandoned.
        if (!_cameraAutoRotator) _cameraAutoRotator = std::move(running);
    }
    if (_currentMode == Mode::Manual) {
        const auto& input = engine::InputSystem::Of(GetWorld());
        if (input.GetKey(engine::KeyCode::Z)) Zoom(step);
        if (input.GetKey(engine::KeyCode::X)) Zoom(-step);
        if (_isDragging) return; // a held drag pauses the spin and the second easing
        float s = std::abs(_horizontalRotSpeed);
        // The loss is proportional to the speed: with the defaults and a step of 0.02 s, a spin of
        // 200 loses 0.02 degrees per second each step. The test avoids dividing by a limit of 0.
        if (_maxHorizontalVelocity > 0.0f) s = std::max(0.0f, s - s * deAcceleration * step / _maxHorizontalVelocity);
        _horizontalRotSpeed = SignOf(_horizontalRotSpeed) * s;
        MoveCameraDelta({_horizontalRotSpeed * step, 0.0f});
    }
    // MoveCameraDelta has just aimed the camera at _center itself, so the view is turned back to
    // the eased target here.
    EaseLookTarget(step);
}
