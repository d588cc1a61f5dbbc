/*
 * Each factory forwards to its part type's static Create and passes on the null for a missing
 * renderer.
 */
#include "game/storage/SavePartFactory.h"

namespace Database {

std::unique_ptr<ISavePart> CamoSavePartFactory::Create(engine::SceneObject& go) const {
    return MaterialSavePart::Create(go);
}

std::unique_ptr<ISavePart> SpriteSavePartFactory::Create(engine::SceneObject& go) const {
    return SpriteSavePart::Create(go);
}

} // namespace Database
