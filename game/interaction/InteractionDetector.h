// InteractionDetector: the base of the detectors that turn a provider's screen drags into
// the motion of one movable part.
//
// A detector names the object a drag must start on (`touchableGO`). While enabled it listens
// to drag starts only; a drag that starts on its object is claimed: it then also hears the
// drag's movement (OnDrag, in screen pixels) and its end, which releases the claim. Several
// detectors on one provider so never see each other's drags. A new detector is disabled.
//
// The provider can change only between interactions ("Interaction provider cannot be changed
// when in interaction"); Dispose() sets it to none under the same rule. Destroying a detector
// always unsubscribes it, even mid-drag. A provider that is a scene component reads as gone
// once destroyed; a plain provider must outlive its detectors, so owners release their
// detectors when they are destroyed (OnDestroyed), before any memory goes.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/foundation/InterfaceRef.h"
#include "game/foundation/SharedContracts.h"
#include "game/interaction/IInteractable.h"
#include "game/interaction/IInteractionProvider.h"

class InteractionDetector : public virtual IInteractionDetector, public IDisposable {
public:
    InteractionDetector(engine::SceneObject* touchableGO, IInteractionProvider* provider);
    ~InteractionDetector() override;
    InteractionDetector(const InteractionDetector&) = delete;
    InteractionDetector& operator=(const InteractionDetector&) = delete;

    void Dispose() override;

    bool enableInteraction() const override { return _enableInteraction; }
    void SetEnableInteraction(bool value) override;
    IInteractionProvider* interactionProvider() const override { return _interactionProvider.Get(); }
    void SetInteractionProvider(IInteractionProvider* provider) override;
    bool isInInteraction() const override { return isInInteraction_; }

    engine::SceneObject* touchableGO() const { return touchableGO_.Get(); }
    // The reference for directions and the camera distance: the touchable object's transform
    // unless set otherwise (and again once the one set is destroyed).
    engine::Transform* targetTransform() const;
    void SetTargetTransform(engine::Transform* transform) { _targetTransform = transform; }

protected:
    // One frame of finger movement of a claimed drag, screen pixels.
    virtual void OnDrag(glm::vec2 delta) = 0;

    // The world points, at the depth of `targetTransform` seen from the main camera, of the
    // screen point `pointer` and of where it was one movement earlier. False without a main
    // camera or target.
    bool WorldPointsAtTarget(glm::vec2 pointer, glm::vec2 delta, glm::vec3& previous, glm::vec3& current) const;

    static constexpr float kMinDragSqr = 0.00001f;

private:
    void OnDragStart(engine::SceneObject* touchedGo);
    void OnDragEnd(glm::vec2 velocity);
    void InteractionStart();
    void InteractionEnd();
    void Unsubscribe(IInteractionProvider& provider);

    engine::Handle<engine::SceneObject> touchableGO_;
    mutable engine::Handle<engine::Transform> _targetTransform;
    InterfaceRef<IInteractionProvider> _interactionProvider;
    bool _enableInteraction = false;
    bool isInInteraction_ = false;
};
