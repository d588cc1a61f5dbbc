#include "game/workshop/WorkshopRegistration.h"

#include "engine/data/ComponentRegistry.h"
#include "game/workshop/CameraController.h"
#include "game/workshop/GunFraming.h"
#include "game/workshop/MyCamera.h"
#include "game/workshop/RotateController.h"
#include "game/workshop/StockMove.h"

namespace game {

void RegisterWorkshopComponents(engine::ComponentRegistry& registry) {
    registry.Add<CameraController>("CameraController");
    registry.Add<GunFraming>("GunFraming");
    registry.Add<MyCamera>("MyCamera");
    registry.Add<RotateController>("RotateController");
    registry.Add<StockMove>("StockMove");
}

} // namespace game
