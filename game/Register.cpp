// Registers every component type with the component registry, so that scene and template
// files can name them: the engine's own first, then each game subsystem's.
#include "game/Register.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/host/EngineComponents.h"
#include "game/customisation/CustomisationRegistration.h"
#include "game/foundation/FoundationRegistration.h"
#include "game/gun/GunRegistration.h"
#include "game/interaction/InteractionRegistration.h"
#include "game/range/RangeRegistration.h"
#include "game/shell/ShellRegistration.h"
#include "game/storage/StorageRegistration.h"
#include "game/workshop/WorkshopRegistration.h"

namespace game {

void RegisterGameComponents(engine::ComponentRegistry& registry) {
    engine::RegisterEngineComponents(registry);
    RegisterFoundationComponents(registry);
    RegisterInteractionComponents(registry);
    RegisterGunComponents(registry);
    RegisterShellComponents(registry);
    RegisterStorageComponents(registry);
    RegisterCustomisationComponents(registry);
    RegisterWorkshopComponents(registry);
    RegisterRangeComponents(registry);
}

void RegisterGameComponents() { RegisterGameComponents(engine::ComponentRegistry::Global()); }

} // namespace game
