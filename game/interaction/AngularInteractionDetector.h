// AngularInteractionDetector: reports the finger's turn about one local axis of a pivot, in
// signed degrees (OnDetectRotate). Positive is a turn in the positive sense about the axis.
//
// The pointer comes from a pointer provider, so a simulated pointer (the automatic fire
// provider) turns a part exactly like a finger. By default it is the platform's pointer.
#pragma once

#include "engine/input/Input.h"
#include "game/foundation/TransformDirection.h"
#include "game/interaction/InteractionDetector.h"

class AngularInteractionDetector : public InteractionDetector {
public:
    // The platform's current pointer position (on a touch screen, the touching finger).
    class DefaultMousePointerProvider : public IMousePointerProvider {
    public:
        glm::vec2 mousePosition() const override { return engine::Input::MousePosition(); }
    };
    // The one shared default provider.
    inline static DefaultMousePointerProvider DEFAULT_MOUSE_POINTER_PROVIDER{};

    // `targetTransform` becomes the pivot, so the axis and the camera distance refer to it.
    AngularInteractionDetector(engine::Transform* pivotTrans, TransformDirection direction,
                               engine::SceneObject* touchableGO, IInteractionProvider* provider,
                               IMousePointerProvider* mousePointerProvider);

    engine::Transform* pivotTrans() const { return pivotTrans_.Get(); }
    TransformDirection direction() const { return direction_; }
    glm::vec3 detectDirection() const;
    IMousePointerProvider* mousePointerProvider() const { return mousePointerProvider_.Get(); }
    void SetMousePointerProvider(IMousePointerProvider* provider) { mousePointerProvider_ = provider; }

    engine::Event<float> OnDetectRotate;

protected:
    void OnDrag(glm::vec2 delta) override;

private:
    engine::Handle<engine::Transform> pivotTrans_;
    TransformDirection direction_;
    InterfaceRef<IMousePointerProvider> mousePointerProvider_;
};
