/*
 * Schedules the owner's delayed destruction once, on the first frame, with the designer's
 * _lifeTime as delay.
 */
#include "game/foundation/Effect.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Fields.h"

void Effect::DeclareFields(engine::FieldSet<Effect>& f) { f.Add("_lifeTime", &Effect::_lifeTime); }

void Effect::OnFirstFrame() { GetWorld().Destroy(Owner(), _lifeTime); }
