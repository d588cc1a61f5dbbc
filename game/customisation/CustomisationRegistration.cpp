#include "game/customisation/CustomisationRegistration.h"

#include "engine/data/ComponentRegistry.h"
#include "game/customisation/GunBuilder.h"
#include "game/customisation/MaterialBuilder.h"
#include "game/customisation/PartBuilders.h"

namespace game {

void RegisterCustomisationComponents(engine::ComponentRegistry& registry) {
    if (registry.Find("GunBuilder")) return;
    registry.Add<GunBuilder>("GunBuilder");
    registry.Add<GoTypePartBuilder>("GoTypePartBuilder");
    registry.Add<MaterialTypePartBuilder>("MaterialTypePartBuilder");
    registry.Add<MaterialBuilder>("MaterialBuilder");
}

} // namespace game
