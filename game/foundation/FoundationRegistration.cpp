/*
 * Ties the foundation component classes to the string names they are registered under, in the
 * registry the caller passes in.
 */
#include "game/foundation/FoundationRegistration.h"

#include "engine/data/ComponentRegistry.h"
#include "game/foundation/AutoRot.h"
#include "game/foundation/CenterAligner.h"
#include "game/foundation/Effect.h"
#include "game/foundation/EnableEventEmitter.h"
#include "game/foundation/InilizeHandler.h"
#include "game/foundation/MyDestroyOverTime.h"
#include "game/foundation/TileUIFollower.h"

namespace game {

// The strings are independent of the class names, so renaming a class must leave its string as it
// is.
void RegisterFoundationComponents(engine::ComponentRegistry& registry) {
    registry.Add<AutoRot>("AutoRot");
    registry.Add<CenterAligner>("CenterAligner");
    registry.Add<InilizeHandler>("InilizeHandler");
    registry.Add<EnableEventEmitter>("EnableEventEmitter");
    registry.Add<MyDestroyOverTime>("MyDestroyOverTime");
    registry.Add<Effect>("Effect");
    registry.Add<TileUIFollower>("TileUIFollower");
    // Both names yield the same class, so data using either one gets a TileUIFollower.
    registry.Add<TileUIFollower>("SlotPreviewFollower"); // the build slots' earlier name for it
}

} // namespace game
