/*
 * Turns its object each frame in step with frame time.
 */
#include "game/foundation/AutoRot.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/Fields.h"

void AutoRot::DeclareFields(engine::FieldSet<AutoRot>& f) { f.Add("rotationDirection", &AutoRot::rotationDirection); }

void AutoRot::OnFrame() {
    const float dt = GetWorld().GetTime().deltaTime;
    // A y of 1 with dt 0.02 turns by -5.
    GetTransform().Rotate(-rotationDirection * dt * 250.0f, engine::Space::Self);
}
