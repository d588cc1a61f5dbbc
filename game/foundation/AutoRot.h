// AutoRot: spins its object in its own axes, for display pieces and menus.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/data/FieldsFwd.h"

class AutoRot : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<AutoRot>& f);

    glm::vec3 rotationDirection{0.0f};

protected:
    void OnFrame() override;
};
