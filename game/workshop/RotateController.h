// RotateController: in simulation mode, a tap on a designated gun part (a folding stock, a
// cover) turns it between two rotations over 0.4 s, with a click.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/data/FieldsFwd.h"

class RotateController : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<RotateController>& f);

    bool rotated() const { return _rotated; }
    bool isRotating() const { return _isRotating; }

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    engine::Task Turn(glm::quat from, glm::quat to);

    engine::Handle<engine::Transform> targetTransform;
    glm::vec3 startRot{0.0f};
    glm::vec3 endRot{0.0f};
    engine::AudioClipRef clickSound;
    glm::quat startRotation_{1, 0, 0, 0};
    glm::quat endRotation_{1, 0, 0, 0};
    bool _rotated = true;
    bool _isRotating = false;
};
