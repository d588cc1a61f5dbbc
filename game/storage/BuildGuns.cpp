/*
 * Handles a gun through the SaveAndRestore at its root. Spawning sets the name, ignore list and
 * display-only flag before initialising, because restoring the stored build depends on them.
 * Saving attaches the same component by the same route, so a root that already has one is never
 * given a second.
 */
#include "game/storage/BuildGuns.h"

#include "engine/core/SceneObject.h"
#include "engine/data/Instantiate.h"
#include "game/foundation/IComponentBase.h"
#include "game/shell/GameManager.h"
#include "game/storage/SaveAndRestore.h"

namespace Database {

SaveAndRestore& AttachSaveAndRestore(engine::SceneObject& gunRoot) {
    if (auto* own = gunRoot.GetComponent<SaveAndRestore>()) return *own;
    return *gunRoot.AddComponent<SaveAndRestore>();
}

engine::SceneObject* SpawnBuildGun(const engine::TemplateRef& gunPrefab, engine::SceneObject* parent,
                                   const std::string& gunId, int index, BuildGunUse use,
                                   const std::vector<std::string>& ignoreNames) {
    engine::SceneObject* gun = engine::Instantiate(gunPrefab, parent);
    if (!gun) return nullptr;
    gun->SetName(GunUtils::GetGunName(gunId, index));
    // Asked before the attach, which would leave a component there in either case.
    const bool added = !gun->GetComponent<SaveAndRestore>();
    SaveAndRestore& storage = AttachSaveAndRestore(*gun);
    if (added) storage.SetIgnoreNames(ignoreNames);
    storage.SetDisplayOnly(use == BuildGunUse::Preview);
    if (use == BuildGunUse::Preview) gun->SetLayerRecursively(5); // the UI layer, drawn by the slots' camera
    InitBuildGun(*gun);
    return gun;
}

void InitBuildGun(engine::SceneObject& gunRoot) {
    AttachSaveAndRestore(gunRoot).Init();
    if (auto* base = gunRoot.GetComponent<IComponentBase>()) base->Init();
}

void SaveBuildGun(engine::SceneObject& gunRoot) {
    SaveAndRestore& storage = AttachSaveAndRestore(gunRoot);
    std::vector<ISaveable*> saveables;
    gunRoot.GetComponents(saveables);
    // The snapshot component is passed over here and saved last, so it records what the other Save
    // calls left on the tree.
    for (ISaveable* saveable : saveables)
        if (saveable != &storage) saveable->Save();
    storage.Save();
}

} // namespace Database
