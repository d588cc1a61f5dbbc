#include "game/foundation/Effect.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

void Effect::OnFirstFrame() { GetWorld().Destroy(Owner(), _lifeTime); }
