/*
 * Polls the touches once per frame and turns them into one gesture state plus events. OnFrame
 * decides the state; SetCurrentState hands a change to OnStateChanged, which closes the old
 * gesture and opens the new one. Movement inside a gesture bypasses that path: OnFrame calls Drag
 * or Zoom directly. draggingVelocity_ is carried from frame to frame so that DragEnd can report
 * the speed the finger had before it lifted.
 */
#include "game/interaction/InputController.h"

#include <glm/geometric.hpp>

#include "engine/core/SceneObject.h"
#include "engine/data/Fields.h"
#include "engine/input/Input.h"
#include "engine/input/UiPointerQuery.h"
#include "engine/render/Camera.h"
#include "game/interaction/LayerMaskField.h"

void InputController::DeclareFields(engine::FieldSet<InputController>& f) {
    // A mask as a number, or as the list of layers the touch ray hits: "blockMask": [8, 9].
    f.AddCustom("blockMask", [](InputController& c, const engine::Json& j, engine::FieldReader& r) {
        return ReadLayerMask(j, c.blockMask_, r);
    });
}

InputController::State InputController::GetCurrentState() {
    const InputController* controller = instance();
    return controller ? controller->currentState() : State::NONE;
}

void InputController::OnCreated() {
    instance_ = this;
    mCamera = engine::Camera::Main();
}

void InputController::OnDestroyed() {
    // A controller created later may have taken over the instance; destroying the older one must
    // not clear it.
    if (instance_.Get() == this) instance_.Reset();
}

engine::Camera* InputController::MainCamera() {
    // Cameras of the same scene may come to life after this controller; look again when needed.
    if (!mCamera) mCamera = engine::Camera::Main();
    return mCamera.Get();
}

void InputController::SetCurrentState(State state) {
    if (state == _currentState) return;
    const State last = _currentState;
    // Stored before the events go out, so a listener that asks for the current state gets the new
    // one.
    _currentState = state;
    OnStateChanged(last, state);
}

void InputController::OnFrame() {
    const int count = engine::Input::TouchCount();
    // Each branch that returns keeps or changes the gesture itself; whatever falls through reaches
    // the last line, which ends it.
    if (count > 0) {
        const engine::Touch touch = engine::Input::GetTouch(0);
        if (!engine::IsPointerOverUi(touch.fingerId)) {
            if (count == 1) {
                if (_currentState != State::DRAG) {
                    // Just a fresh touch starts a drag. A finger left over from a pinch does not:
                    // the state stays ZOOM until the touches are gone or a new one begins.
                    if (touch.phase == engine::TouchPhase::Began)
                        SetCurrentState(State::DRAG);
                    else
                        draggingVelocity_ = glm::vec2(0.0f);
                    return;
                }
                // On the lift frame draggingVelocity_ is left alone and control falls to the last
                // line, so DragEnd sends the value of the frame before.
                const bool lifted =
                    touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled;
                if (!lifted) {
                    if (touch.phase == engine::TouchPhase::Moved) {
                        // A frame of no time (a world stepped with dt 0) gives no velocity rather than infinity.
                        draggingVelocity_ =
                            touch.deltaTime > 0.0f ? touch.deltaPosition / touch.deltaTime : glm::vec2(0.0f);
                        Drag(touch.deltaPosition);
                    } else {
                        // A finger that rests before lifting ends the drag with zero velocity.
                        draggingVelocity_ = glm::vec2(0.0f);
                    }
                    return;
                }
            } else if (count == 2) {
                const float d = glm::distance(touch.position, engine::Input::GetTouch(1).position);
                if (_currentState == State::ZOOM) {
                    // The rate is relative to the starting distance: base 200, last 210 and now
                    // 220 give (220 - 210) / 200 = 0.05. Fingers that started at the same point
                    // give 0 instead of a division by zero.
                    Zoom(zoomBaseDistance > 0.0f ? (d - zoomLastDistance) / zoomBaseDistance : 0.0f);
                    zoomLastDistance = d;
                } else {
                    // The first pinch frame sets both distances and sends no Zoom; the base then
                    // stays fixed until the next pinch.
                    zoomBaseDistance = d;
                    zoomLastDistance = d;
                    SetCurrentState(State::ZOOM);
                }
                return;
            } else {
                return; // three or more fingers: nothing changes
            }
        }
    }
    if (_currentState != State::NONE) SetCurrentState(State::NONE);
}

void InputController::OnStateChanged(State lastState, State currentState) {
    // The old gesture ends before the new one starts, so when a second finger turns a drag into a
    // pinch, parts let go before ZoomStart is raised.
    if (lastState == State::ZOOM)
        ZoomEnd();
    else if (lastState == State::DRAG)
        DragEnd();

    if (currentState == State::ZOOM)
        ZoomStart();
    else if (currentState == State::DRAG)
        DragStart(TouchedObject());
}

engine::SceneObject* InputController::TouchedObject() {
    engine::Camera* camera = MainCamera();
    // A null result does not cancel the drag; DragStart still goes out with nullptr, which the
    // parts ignore.
    if (!camera) return nullptr;
    const glm::vec2 pointer = engine::Input::MousePosition();
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(camera->ScreenPointToRay(glm::vec3(pointer, 0.0f)), hit, engine::Physics::kInfinity,
                                  blockMask_))
        return nullptr;
    return hit.object; // the rigid body's object when the collider moves with one
}

void InputController::DragStart(engine::SceneObject* touched) {
    OnDragStart.Raise(touched);
    // This event is static, so its listeners stay subscribed when another controller takes over.
    _OnDragStart.Raise(touched);
}

void InputController::Drag(glm::vec2 deltaPosition) {
    OnDrag.Raise(deltaPosition);
    _OnDrag.Raise(deltaPosition);
}

void InputController::DragEnd() {
    OnDragEnd.Raise(draggingVelocity_);
    _OnDragEnd.Raise(draggingVelocity_);
}

void InputController::ZoomStart() {
    OnZoomStart.Raise();
    _OnZoomStart.Raise();
}

void InputController::Zoom(float zoomRate) {
    OnZoom.Raise(zoomRate);
    _OnZoom.Raise(zoomRate);
}

void InputController::ZoomEnd() {
    OnZoomEnd.Raise();
    _OnZoomEnd.Raise();
}
