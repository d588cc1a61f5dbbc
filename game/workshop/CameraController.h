// CameraController: the workshop camera's orbit around the gun, its inertial spin, the
// pinch zoom and the automatic glide to a point (CamAutoRotator). It sits on the main
// camera's object; all motion runs in physics steps, so it feels the same at any frame rate.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/data/FieldsFwd.h"
#include "game/foundation/SharedContracts.h"

namespace engine {
class Camera;
class SceneObject;
}

class CameraController : public engine::Component {
public:
    enum class Direction { BOTH = 0, X_ONLY = 1, Y_ONLY = 2 };
    enum class Mode { Manual = 0, Auto = 1, None = 2 };

    // One automatic move of the camera to a point, stepped once per physics step.
    class CamAutoRotator : public IPhysicsStepped {
    public:
        CamAutoRotator(engine::Transform& camera, const glm::vec3& center, const glm::vec3& moveToPos, float speed,
                       std::function<void()> onFinished);
        void PhysicsStep() override;
        bool Finished() const { return finished_; }
        float Normalized() const { return _normalized; }

    private:
        engine::Handle<engine::Transform> _camera;
        glm::vec3 _centerPosition;
        glm::vec3 _moveToPos;
        float _startRadius;
        float _endRadius;
        float _targetRotAngle;
        glm::vec3 _crossDirection;
        float _speed;
        float _normalized = 0.0f;
        std::function<void()> _onFinished;
        bool finished_ = false;
    };

    static void DeclareFields(engine::FieldSet<CameraController>& f);

    glm::vec3 Center() const { return _center; }
    // A different centre also drops an explicit base position.
    void SetCenter(const glm::vec3& center);
    float Radius() const { return _radius; }
    void SetRadius(float radius) { _radius = radius; }
    Direction MDirection() const { return _mDirection; }
    void SetMDirection(Direction d) { _mDirection = d; }
    bool IgnoreObjects() const { return _ignoreObjects; }
    void SetIgnoreObjects(bool ignore) { _ignoreObjects = ignore; }
    // The explicit base position, or the centre minus (0, 0, radius).
    glm::vec3 BasePosition() const;
    void SetBasePosition(const glm::vec3& position) { _basePosition = position; }
    Mode CurrentMode() const { return _currentMode; }
    bool Active() const { return Enabled(); }
    void SetActive(bool active) { SetEnabled(active); }
    float HorizontalRotSpeed() const { return _horizontalRotSpeed; }
    bool IsDragging() const { return _isDragging; }
    const CamAutoRotator* AutoRotator() const { return _cameraAutoRotator.get(); }

    void StopMovement() { _horizontalRotSpeed = 0.0f; }
    // Glides the camera to `position`. A request made while a move runs waits for it and
    // starts when it completes; every onFinished runs exactly once.
    void MoveCameraTo(const glm::vec3& position, std::function<void()> onFinished, float speed);
    std::size_t QueuedMoveCount() const { return _queuedMoves.size(); }
    void SetCamera(const glm::vec3& position, float fieldOfView);
    // Orbits by a horizontal and a vertical angle in degrees.
    void MoveCameraDelta(const glm::vec2& delta);

    float deAcceleration = 2.0f;
    glm::vec2 minAndMaxFieldView{20.0f, 70.0f};
    float sensitivityFactor = 0.3f;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstFrame() override;
    void OnPhysicsStep() override;
    void OnDestroyed() override;

private:
    struct QueuedMove {
        glm::vec3 position;
        std::function<void()> onFinished;
        float speed;
    };
    void SetCurrentMode(Mode mode);
    void FinishAutoMove();
    void StartQueuedMoves();
    void OnChangeMode(Mode current, Mode last);
    void OnDragStart(engine::SceneObject* touched);
    void OnDrag(glm::vec2 delta);
    void OnDragEnd(glm::vec2 velocity);
    void OnZoomStart();
    void OnZoom(float rate);
    void Zoom(float rate);
    void EaseLookTarget(float step);
    void SubscribeDrag(bool on);
    void SubscribeManual(bool on);
    engine::Camera* MainCamera();

    glm::vec3 _center{0.0f};
    float _radius = 1.0f;
    float _maxHorizontalVelocity = 400.0f;
    Direction _mDirection = Direction::BOTH;
    bool _ignoreObjects = false;

    engine::Handle<engine::Camera> _mCamera;
    float _horizontalRotSpeed = 0.0f;
    bool _isDragging = false;
    Mode _currentMode = Mode::None;
    std::unique_ptr<CamAutoRotator> _cameraAutoRotator;
    std::function<void()> _autoMoveFinished;      // the running move's onFinished
    std::function<void()> _abandonedMoveFinished; // a move cut short by disabling: called when enabled again
    std::vector<QueuedMove> _queuedMoves;
    double _lastDraggedTime = 0.0;
    std::optional<glm::vec3> _basePosition;
    glm::vec3 _currentCenter{0.0f};
    bool subscribedManual_ = false;
    bool subscribedDrag_ = false;
};

BW_ENUM_NAMES(CameraController::Direction, {"BOTH", CameraController::Direction::BOTH},
              {"X_ONLY", CameraController::Direction::X_ONLY}, {"Y_ONLY", CameraController::Direction::Y_ONLY});
BW_ENUM_NAMES(CameraController::Mode, {"Manual", CameraController::Mode::Manual},
              {"Auto", CameraController::Mode::Auto}, {"None", CameraController::Mode::None});
