/*
 * Enters the workshop's component classes into the engine's component registry, each under a
 * string equal to its class name. It creates no component itself; the caller supplies the registry
 * and decides when the entries are made.
 */
#include "game/workshop/WorkshopRegistration.h"

#include "engine/data/ComponentRegistry.h"
#include "game/workshop/AutoInspector.h"
#include "game/workshop/CameraController.h"
#include "game/workshop/GunActivityUIManager.h"
#include "game/workshop/GunFraming.h"
#include "game/workshop/LevelManagerSim.h"
#include "game/workshop/MyCamera.h"
#include "game/workshop/RotateController.h"
#include "game/workshop/StockMove.h"
#include "game/workshop/UiWidgets.h"
#include "game/workshop/WorkshopExtras.h"

namespace game {

// Each name is a separate literal, so renaming a class does not change the name it is registered
// under; the two have to be kept in step by hand. A new workshop component needs its header
// included above and a line here.
void RegisterWorkshopComponents(engine::ComponentRegistry& registry) {
    registry.Add<CameraController>("CameraController");
    registry.Add<GunFraming>("GunFraming");
    registry.Add<MyCamera>("MyCamera");
    registry.Add<RotateController>("RotateController");
    registry.Add<StockMove>("StockMove");
    registry.Add<LevelManagerSim>("LevelManagerSim");
    registry.Add<StateSaveManager>("StateSaveManager");
    registry.Add<WorkshopSlotsHost>("WorkshopSlotsHost");
    registry.Add<GunActivityUIManager>("GunActivityUIManager");
    registry.Add<SimulateModePanelScript>("SimulateModePanelScript");
    registry.Add<InspectorModePanelScript>("InspectorModePanelScript");
    registry.Add<TempInteractionPanel>("TempInteractionPanel");
    registry.Add<BuildModePanel>("BuildModePanel");
    registry.Add<AutoInspectPoints>("AutoInspectPoints");
    registry.Add<AutoInspector>("AutoInspector");
    registry.Add<PreviewScript>("PreviewScript");
    // These four derive from the toolkit's Button but are entered as types of their own; their
    // DeclareFields takes in the base's fields through Inherit.
    registry.Add<ToggleButton>("ToggleButton");
    registry.Add<PressButton>("PressButton");
    registry.Add<SelectableButton>("SelectableButton");
    registry.Add<FollowButton>("FollowButton");
    registry.Add<XRayView>("XRayView");
    registry.Add<WorkshopHints>("WorkshopHints");
    registry.Add<AmmoReadout>("AmmoReadout");
}

} // namespace game
