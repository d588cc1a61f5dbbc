// InputController: the one component of a scene that reads the touch screen.
//
// Every frame it sorts the fingers into no gesture, a one-finger drag or a two-finger pinch,
// finds the object under the finger (a camera ray against `blockMask`) when a drag begins,
// and publishes the gesture. Each event is raised on the instance first (the parts subscribe
// there, through IInteractionProvider) and then class-wide (the workshop camera listens there).
//
//   state   NONE --one finger down--> DRAG --finger lifted / over UI / no touch--> NONE
//           NONE/DRAG --two fingers--> ZOOM --no touch / over UI--> NONE
//           ZOOM --one finger just down--> DRAG;  three or more fingers change nothing
// A touch whose finger is over a UI element ends any gesture and starts none.
#pragma once

#include <cstdint>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/data/FieldsFwd.h"
#include "engine/physics/Physics.h"
#include "game/interaction/IInteractionProvider.h"

namespace engine {
class Camera;
class SceneObject;
} // namespace engine

class InputController : public engine::Component, public IInteractionProvider {
public:
    enum class State { NONE = 0, DRAG = 1, ZOOM = 2 };

    static void DeclareFields(engine::FieldSet<InputController>& f);

    // The controller of the current scene (the last one created), or nullptr.
    static InputController* instance() { return instance_.Get(); }
    static void SetInstance(InputController* controller) { instance_ = controller; }
    // The state of the instance; NONE when there is none.
    static State GetCurrentState();

    State currentState() const { return _currentState; }
    // Setting a different state runs the change (ends the old gesture, starts the new one).
    void SetCurrentState(State state);
    glm::vec2 draggingVelocity() const { return draggingVelocity_; }
    void SetDraggingVelocity(glm::vec2 velocity) { draggingVelocity_ = velocity; }
    std::uint32_t blockMask() const { return blockMask_; }
    void SetBlockMask(std::uint32_t mask) { blockMask_ = mask; }

    // Pinch rate: the change of finger distance this frame over the distance at the start.
    engine::Event<float> OnZoom;

    inline static engine::Event<engine::SceneObject*> _OnDragStart;
    inline static engine::Event<glm::vec2> _OnDrag;
    inline static engine::Event<glm::vec2> _OnDragEnd;
    inline static engine::Event<> _OnZoomStart;
    inline static engine::Event<> _OnZoomEnd;
    inline static engine::Event<float> _OnZoom;

    // Raise one event pair each (instance, then class-wide).
    void DragStart(engine::SceneObject* touched);
    void Drag(glm::vec2 deltaPosition);
    void DragEnd();
    void ZoomStart();
    void Zoom(float zoomRate);
    void ZoomEnd();

protected:
    void OnCreated() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    void OnStateChanged(State lastState, State currentState);
    engine::SceneObject* TouchedObject();
    engine::Camera* MainCamera();

    inline static engine::Handle<InputController> instance_;

    std::uint32_t blockMask_ = engine::Physics::kAllLayers;
    engine::Handle<engine::Camera> mCamera;
    State _currentState = State::NONE;
    glm::vec2 draggingVelocity_{0.0f};
    float zoomBaseDistance = 0.0f;
    float zoomLastDistance = 0.0f;
};

BW_ENUM_NAMES(InputController::State, {"NONE", InputController::State::NONE}, {"DRAG", InputController::State::DRAG},
              {"ZOOM", InputController::State::ZOOM});
