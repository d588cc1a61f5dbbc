// AutoRot: spins its object in its own axes, for display pieces and menus.
#pragma once

#include "engine/core/Component.h"
#include "engine/data/Fields.h"

class AutoRot : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<AutoRot>& f) { f.Add("rotationDirection", &AutoRot::rotationDirection); }

    glm::vec3 rotationDirection{0.0f};

protected:
    void OnFrame() override;
};
