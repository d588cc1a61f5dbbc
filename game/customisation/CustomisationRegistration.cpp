/*
 * Ties the component types of the customisation to the names the registry finds them under. One
 * call fills a registry with the whole set, and a repeated call on the same registry changes
 * nothing.
 */
#include "game/customisation/CustomisationRegistration.h"

#include "engine/data/ComponentRegistry.h"
#include "game/customisation/BuildBench.h"
#include "game/customisation/BuildPanelScript.h"
#include "game/customisation/GunBuilder.h"
#include "game/customisation/MaterialExplorer.h"
#include "game/customisation/MaterialBuilder.h"
#include "game/customisation/PartBuilders.h"
#include "game/customisation/TileScrollPanels.h"

namespace game {

void RegisterCustomisationComponents(engine::ComponentRegistry& registry) {
    // GunBuilder stands for the whole set: it is added first, so finding it means an earlier call
    // got here. New types belong below this check.
    if (registry.Find("GunBuilder")) return;
    registry.Add<GunBuilder>("GunBuilder");
    registry.Add<GoTypePartBuilder>("GoTypePartBuilder");
    registry.Add<MaterialTypePartBuilder>("MaterialTypePartBuilder");
    registry.Add<MaterialBuilder>("MaterialBuilder");
    registry.Add<StepScroller>("StepScroller");
    registry.Add<BuildPartTileUI>("BuildPartTileUI");
    registry.Add<BuildPartScrollPanel>("BuildPartScrollPanel");
    registry.Add<BuildPanelScript>("BuildPanelScript");
    registry.Add<BuildButtonFollower>("BuildButtonFollower");
    // The explorer's types are registered without their namespace, so these short names must stay
    // unique across the registry.
    registry.Add<MaterialExplorer::MaterialExplorerPanel>("MaterialExplorerPanel");
    registry.Add<MaterialExplorer::ColorPatternUI>("ColorPatternUI");
    registry.Add<MaterialExplorer::ColorSwatchPanel>("ColorSwatchPanel");
    registry.Add<MaterialExplorer::ColorTileUI>("ColorTileUI");
    registry.Add<BuildBench>("BuildBench");
    registry.Add<BuildBenchSavePanel>("BuildBenchSavePanel");
}

} // namespace game
