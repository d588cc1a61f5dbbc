// TriggerHolder: the gun's trigger. It follows the finger within its travel, reports when it
// passes the firing point (OnTriggerActivated) and falls back below it (OnTriggerDeActivated),
// and springs back to rest when let go (OnTriggerReturned on arrival). A trigger rotates about
// its pivot (most guns) or slides along a straight line.
//
// Rotating: the angle is the trigger's local X rotation (0..360 as read back); the spring-back
// turns at 200 degrees per second. Sliding: the trigger moves between `_minPoint` (rest) and
// `_maxPoint` (pulled), rejects motion more than 10 degrees off that line, and springs back at
// 0.05 units per second.
//
// Designer fields: "triggerTransform", "touchableGO", "_rotate", "direction",
// "minAndMaxLocalAngle" (rest, pulled), "_minPoint", "_maxPoint", "minShootActivateNormalized".
#pragma once

#include <memory>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/FieldsFwd.h"
#include "game/foundation/InterfaceRef.h"
#include "game/foundation/TransformDirection.h"
#include "game/interaction/IInteractable.h"
#include "game/interaction/IInteractionProvider.h"

class AngularInteractionDetector;
class LinerInteractionDetector;
class TransformCoroutine;

class TriggerHolder : public engine::Component, public virtual IInteractable {
public:
    static void DeclareFields(engine::FieldSet<TriggerHolder>& f);

    TriggerHolder();
    ~TriggerHolder() override;

    engine::Event<> OnTriggerActivated;
    engine::Event<> OnTriggerDeActivated;
    engine::Event<> OnTriggerReturned;

    IInteractionProvider* interactionProvider() const override { return _interactionProvider.Get(); }
    void SetInteractionProvider(IInteractionProvider* provider) override;
    bool isInInteraction() const override;
    bool enableInteraction() const override { return _enableInteraction; }
    void SetEnableInteraction(bool value) override;

    // The rotating trigger's pointer provider; none for a sliding trigger (setting is then ignored).
    IMousePointerProvider* mousePointerProvider() const;
    void SetMousePointerProvider(IMousePointerProvider* provider);
    engine::SceneObject* touchableGo() const { return touchableGO.Get(); }
    // The rotating trigger's world axis and pivot.
    glm::vec3 triggerRotDirection() const;
    glm::vec3 triggerPivot() const;
    // World vector from the rest point to the pulled point (sliding trigger).
    glm::vec3 MoveDirection() const;
    // Travel fraction: 0 at rest, 1 fully pulled.
    float NormalizedTrigger() const;
    float currentAngle() const;
    bool Rotate() const { return _rotate; }
    bool TriggerActivated() const { return _triggerActivated; }
    void SetTriggerActivated(bool activated);
    bool inilized() const { return inilized_; }
    void SetInilized(bool value) { inilized_ = value; }
    float minShootActivateNormalized() const { return minShootActivateNormalized_; }
    glm::vec2 minAndMaxLocalAngle() const { return minAndMaxLocalAngle_; }
    engine::Transform* triggerTransformRef() const { return triggerTransform.Get(); }

    // The detector of a rotating / sliding trigger (the other is none).
    AngularInteractionDetector* angularDetector() const { return angularInteractionDetector.get(); }
    LinerInteractionDetector* linerDetector() const { return _linerInteractionDetector.get(); }

    // Designer setters for code-built triggers (tests, tools); set before the trigger is created.
    void SetParts(engine::Transform* trigger, engine::SceneObject* touchable) {
        triggerTransform = trigger;
        touchableGO = touchable;
    }
    void SetRotating(glm::vec2 restAndPulledAngle) {
        _rotate = true;
        minAndMaxLocalAngle_ = restAndPulledAngle;
    }
    void SetSliding(engine::Transform* restPoint, engine::Transform* pulledPoint, TransformDirection slide) {
        _rotate = false;
        _minPoint = restPoint;
        _maxPoint = pulledPoint;
        direction = slide;
    }
    void SetFiringPoint(float normalized) { minShootActivateNormalized_ = normalized; }

    // Builds the detector once; runs when the component is created.
    void Init();
    // Sets the local X angle (keeping Y and Z) and updates the activation.
    void UpdateTheAngle(float angle);
    // Sets the world (or local) position and updates the activation.
    void UpdatePosition(const glm::vec3& point, bool world = true);

protected:
    void OnCreated() override;
    void OnDestroyed() override;

private:
    void UpdateTriggerState();
    void OnDetectRotate(float delta);
    void OnDetectLinearMove(glm::vec3 delta);
    void OnDetectorInteractionStart(IInteractable* detector);
    void OnDetectorInteractionEnd(IInteractable* detector);
    IInteractable* ActiveDetector() const;
    void ReleaseDetectors();

    engine::Handle<engine::Transform> triggerTransform;
    engine::Handle<engine::SceneObject> touchableGO;
    bool _rotate = true;
    TransformDirection direction = TransformDirection::RIGHT;
    glm::vec2 minAndMaxLocalAngle_{0.0f, 20.0f};
    engine::Handle<engine::Transform> _minPoint, _maxPoint;
    float minShootActivateNormalized_ = 0.7f;

    bool inilized_ = false;
    std::shared_ptr<AngularInteractionDetector> angularInteractionDetector;
    std::shared_ptr<LinerInteractionDetector> _linerInteractionDetector;
    engine::Handle<TransformCoroutine> springBack_;
    bool _triggerActivated = false;
    InterfaceRef<IInteractionProvider> _interactionProvider;
    bool _enableInteraction = false;
};
