/*
 * Registers the storage components by name and installs the loader that turns a designer's factory
 * name into a factory object. A component name already in the registry is left as it is, so a
 * repeated call adds nothing twice, while the loader is set again on every call.
 */
#include "game/storage/StorageRegistration.h"

#include "engine/data/ComponentRegistry.h"
#include "game/storage/BuildSlotsBench.h"
#include "game/storage/LoadSavePanel.h"
#include "game/storage/SaveAndRestore.h"
#include "game/storage/SaveBuildTileUI.h"
#include "game/storage/SavePartFactory.h"

namespace game {

void RegisterStorageComponents(engine::ComponentRegistry& registry) {
    if (!registry.Find("SaveAndRestore")) registry.Add<Database::SaveAndRestore>("SaveAndRestore");
    if (!registry.Find("LoadSavePanel")) registry.Add<Database::LoadSavePanel>("LoadSavePanel");
    if (!registry.Find("SaveBuildTileUI")) registry.Add<Database::SaveBuildTileUI>("SaveBuildTileUI");
    if (!registry.Find("BuildSlotsBench")) registry.Add<Database::BuildSlotsBench>("BuildSlotsBench");
    // Designer lists name factories by their type's name; each name is one shared factory.
    engine::Resources<Database::SavePartFactory>::SetLoader(
        "save-part factory", [](const std::string& name, std::string&) -> std::shared_ptr<Database::SavePartFactory> {
            // The match is exact, including case; a new factory type needs its own line here,
            // since other names give nullptr.
            if (name == "CamoSavePartFactory") return std::make_shared<Database::CamoSavePartFactory>();
            if (name == "SpriteSavePartFactory") return std::make_shared<Database::SpriteSavePartFactory>();
            return nullptr;
        });
}

} // namespace game
