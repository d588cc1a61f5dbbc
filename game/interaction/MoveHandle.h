// MoveHandle: a handle whose part slides along the straight segment from `_minPoint` to
// `_maxPoint` with the finger. The finger's motion comes from a linear detector along
// `moveDirection` of the touchable object; the part stops at either end and ignores motion
// that would take it off the segment's line by more than 1 degree.
#pragma once

#include <memory>

#include "game/foundation/TransformDirection.h"
#include "game/interaction/Handle.h"

class MoveHandle : public Handle {
public:
    static void DeclareFields(engine::FieldSet<MoveHandle>& f);

    ~MoveHandle() override;

    void SetInteractionProvider(IInteractionProvider* provider) override;
    void SetEnableInteraction(bool value) override;

    const std::shared_ptr<ILinearInteractionDetector>& linearInteractionDetector() const {
        return _linearInteractionDetector;
    }
    void SetLinearInteractionDetector(std::shared_ptr<ILinearInteractionDetector> detector);

    TransformDirection moveDirection() const { return moveDirection_; }
    engine::Transform* minPoint() const { return _minPoint.Get(); }
    engine::Transform* maxPoint() const { return _maxPoint.Get(); }

protected:
    void OnCreated() override;
    void OnDestroyed() override;

private:
    void OnDetectLinearMove(glm::vec3 delta);

    engine::Handle<engine::Transform> _minPoint;
    engine::Handle<engine::Transform> _maxPoint;
    TransformDirection moveDirection_ = TransformDirection::BACKWARD;
    std::shared_ptr<ILinearInteractionDetector> _linearInteractionDetector;
};
