// MultiLinerInteractionDetector: like the linear detector, but the direction comes from a
// callable asked at every step (the magazine follows a bent path). Reports OnDetectMove.
#pragma once

#include "game/interaction/InteractionDetector.h"

class MultiLinerInteractionDetector : public InteractionDetector {
public:
    MultiLinerInteractionDetector(engine::SceneObject* touchableGO, IInteractionProvider* provider,
                                  DirectionProviderDelegate directionProvider);

    const DirectionProviderDelegate& DirectionProvider() const { return directionProvider_; }
    void SetDirectionProvider(DirectionProviderDelegate provider) { directionProvider_ = std::move(provider); }

    // World displacement of the finger along the provided direction.
    engine::Event<glm::vec3> OnDetectMove;

protected:
    void OnDrag(glm::vec2 delta) override;

private:
    DirectionProviderDelegate directionProvider_;
};
