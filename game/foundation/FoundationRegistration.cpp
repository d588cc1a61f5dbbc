#include "game/foundation/FoundationRegistration.h"

#include "engine/data/ComponentRegistry.h"
#include "game/foundation/AutoRot.h"

namespace game {

void RegisterFoundationComponents(engine::ComponentRegistry& registry) {
    registry.Add<AutoRot>("AutoRot");
}

} // namespace game
