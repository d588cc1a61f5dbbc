// RelativeTransform: a local placement of an object under a parent (position, Euler angles in
// degrees, scale), plus the weapon camera's projection while that placement is the aimed one.
// The hand rig, its holders and the first-person gun data carry these as designer records.
//
// Designer fields: "position", "eulerAngle", "scale", "isPerspective" (set: the weapon camera
// becomes orthographic), "ortoSize" (the orthographic size then; above 0 when isPerspective).
#pragma once

#include <glm/vec3.hpp>

#include "engine/data/FieldsFwd.h"

struct RelativeTransform {
    glm::vec3 position{0.0f};
    glm::vec3 eulerAngle{0.0f};
    glm::vec3 scale{1.0f};
    bool isPerspective = false;
    float ortoSize = 0.0f;

    static void DeclareFields(engine::FieldSet<RelativeTransform>& f);
};

// Reads a RelativeTransform field (only the keys given change) and rejects a record whose
// isPerspective is set with an ortoSize that is not above 0: an orthographic camera of size 0
// draws nothing.
bool ReadRelativeTransform(const engine::Json& j, RelativeTransform& out, engine::FieldReader& r);
