// LookAtConstraint: keeps its object's +Z pointed at a target every late frame
// (a bench camera watching the gun, a light following a part).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Fields.h"

namespace engine {

class LookAtConstraint : public Component {
public:
    static void DeclareFields(FieldSet<LookAtConstraint>& f) {
        f.Add("target", &LookAtConstraint::target);
        f.Add("worldUp", &LookAtConstraint::worldUp);
    }
    Handle<Transform> target;
    glm::vec3 worldUp{0, 1, 0};

protected:
    void OnLateFrame() override {
        if (Transform* t = target.Get()) GetTransform().LookAt(t->Position(), worldUp);
    }
};

} // namespace engine
