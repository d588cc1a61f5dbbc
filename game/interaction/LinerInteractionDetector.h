// LinerInteractionDetector: reports the finger's world motion at the part's distance,
// projected on one local direction of `targetTransform` (OnDetectLinearMove).
#pragma once

#include "game/foundation/TransformDirection.h"
#include "game/interaction/InteractionDetector.h"

class LinerInteractionDetector : public InteractionDetector, public virtual ILinearInteractionDetector {
public:
    LinerInteractionDetector(TransformDirection direction, engine::SceneObject* touchableGO,
                             IInteractionProvider* provider);

    TransformDirection direction() const { return direction_; }
    // The world direction of `direction` relative to targetTransform (zero without a target).
    glm::vec3 detectDirection() const override;

protected:
    void OnDrag(glm::vec2 delta) override;

private:
    TransformDirection direction_;
};
