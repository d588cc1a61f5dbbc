// RotateHandle: a handle whose part flips between two local rotations each time it is
// touched (a touch is a toggle; the drag itself does not turn it). A flip turns `handleGo` by
// the shortest arc at 200 degrees per second; a touch during a flip is ignored.
#pragma once

#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Object.h"
#include "game/foundation/TransformCoroutine.h"
#include "game/foundation/TransformDirection.h"
#include "game/interaction/AngularInteractionDetector.h"
#include "game/interaction/Handle.h"

class RotateHandle : public Handle {
public:
    static void DeclareFields(engine::FieldSet<RotateHandle>& f);

    ~RotateHandle() override;

    void SetInteractionProvider(IInteractionProvider* provider) override;
    void SetEnableInteraction(bool value) override;

    const std::shared_ptr<::AngularInteractionDetector>& AngularInteractionDetector() const {
        return _angularInteractionDetector;
    }
    // Installs the detector once; none, or a second detector, throws std::logic_error.
    void SetAngularInteractionDetector(std::shared_ptr<::AngularInteractionDetector> detector);

    // False in the first state (`_minRot_maxRot[0]`), true once the part has reached the second.
    bool isRotated() const { return isRotated_; }
    bool flipping() const { return static_cast<bool>(flipRunner_); }
    const std::vector<glm::vec3>& minRotMaxRot() const { return _minRot_maxRot; }
    void SetMinRotMaxRot(const glm::vec3& first, const glm::vec3& second) { _minRot_maxRot = {first, second}; }

protected:
    void OnCreated() override;
    void OnDestroyed() override;

private:
    void OnDetectRotate(float degrees);
    void OnDetectorInteractionStart(IInteractable* detector);
    void Release();

    std::vector<glm::vec3> _minRot_maxRot{glm::vec3(0.0f), glm::vec3(0.0f)};
    TransformDirection _direction = TransformDirection::RIGHT;
    std::shared_ptr<::AngularInteractionDetector> _angularInteractionDetector;
    bool isRotated_ = false;
    engine::Handle<TransformCoroutine> flipRunner_;
};
