/*
 * Fills the component registry with the shell's types under fixed names and gives the resource
 * stores their record loaders. Three managers are guarded one by one; what follows them depends on
 * GameManager alone, so a repeated call on the same registry adds nothing.
 */
#include "game/shell/ShellRegistration.h"

#include "engine/core/Log.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/DataLibrary.h"
#include "game/shell/AdsManager.h"
#include "game/shell/CoinsText.h"
#include "game/shell/ConfirmationPopUp.h"
#include "game/shell/DataManager.h"
#include "game/shell/GameManager.h"
#include "game/shell/GunSelection.h"
#include "game/shell/KeepWidthInView.h"
#include "game/shell/MainSceneManager.h"
#include "game/shell/MusicManager.h"
#include "game/shell/NativeShare.h"
#include "game/shell/SceneLoader.h"
#include "game/shell/SharedUIManager.h"
#include "game/shell/ResourceManager.h"
#include "game/shell/ResourceManagerBuild.h"
#include "game/shell/ShellData.h"


namespace game {

void RegisterShellComponents(engine::ComponentRegistry& registry) {
    // These three are checked separately, so one of them may already be registered on its own
    // before this runs.
    if (!registry.Find("DataManager")) registry.Add<DataManager>("DataManager");
    if (!registry.Find("ResourceManager")) registry.Add<ResourceManager>("ResourceManager");
    if (!registry.Find("ResourceManagerBuild")) registry.Add<ResourceManagerBuild>("ResourceManagerBuild");
    // GameManager stands for the whole block below, loaders included. Registering it elsewhere
    // first would leave the others out, and a component added below needs no check of its own.
    if (registry.Find("GameManager")) return; // the rest was registered with it
    registry.Add<GameManager>("GameManager");
    registry.Add<DaillyReward>("DaillyReward");
    registry.Add<SelectionSceneUIManager>("SelectionSceneUIManager");
    registry.Add<AdsManager>("AdsManager");
    registry.Add<AnalyticManager>("AnalyticManager");
    registry.Add<SharedUIManager>("SharedUIManager");
    registry.Add<ConfirmationPopUp>("ConfirmationPopUp");
    registry.Add<SceneLoader>("SceneLoader");
    registry.Add<LoadingPannelScriptSim>("LoadingPannelScriptSim");
    registry.Add<LoadTheScene>("LoadTheScene");
    registry.Add<MusicManager>("MusicManager");
    registry.Add<MainSceneManager>("MainSceneManager");
    registry.Add<Main_Activity>("Main_Activity");
    registry.Add<NativeShare>("NativeShare");
    registry.Add<CoinsText>("CoinsText");
    registry.Add<GunSelectionController>("GunSelectionController");
    registry.Add<GunSelectionPanel>("GunSelectionPanel");
    registry.Add<GunTileUI>("GunTileUI");
    registry.Add<KeepWidthInView>("KeepWidthInView");
    // RecordLoader only stores the function here. The data library is looked up when a record is
    // asked for, so registration may come before the library is loaded.
    engine::Resources<ConfirmPopUpData>::SetLoader("pop-up texts", RecordLoader<ConfirmPopUpData>(&LoadConfirmPopUpData));
    // For "catalogue" this reads catalogue.json in the library's data folder. Bad fields are
    // logged and the record is kept; if nothing loads, the first reported problem becomes the
    // error.
    engine::Resources<GunsScriptable>::SetLoader("gun catalogue", RecordLoader<GunsScriptable>(&LoadGunsScriptable));
    engine::Resources<LevelsGroup>::SetLoader("stage table", RecordLoader<LevelsGroup>(&LoadLevelsGroup));
    engine::Resources<ColorSwatchGroup>::SetLoader("colour swatch group", RecordLoader<ColorSwatchGroup>(&LoadColorSwatchGroup));
    engine::Resources<ColorPropertyGroup>::SetLoader("colour property group",
                                                     RecordLoader<ColorPropertyGroup>(&LoadColorPropertyGroup));
    engine::Resources<PropertyAndTextureGroupScriptable>::SetLoader(
        "pattern group", RecordLoader<PropertyAndTextureGroupScriptable>(&LoadPropertyAndTextureGroupScriptable));
}

} // namespace game
