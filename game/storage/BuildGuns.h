// BuildGuns: making a gun for one of its build slots, wherever a gun appears (the workshop, the
// range, the build slots' previews), and saving it into its slot.
//
// SpawnBuildGun instantiates the gun's template, names the copy "Gun_" + gun id + "_" + slot
// (the key its build is stored under), makes sure its root carries a SaveAndRestore (the
// template's own, or one added here) and initialises that component first, so the stored build
// is on the tree before the gun and its part builders initialise and take their selection from
// the scene. A preview copy's SaveAndRestore is display-only: it restores and never writes.
//
// SaveBuildGun saves a gun under its current name: every other saveable on the root first (the
// gun, whose saveables drop uncommitted previews), then the snapshot of the whole tree.
#pragma once

#include "engine/core/Object.h"
#include "engine/data/FieldsFwd.h"

#include <string>
#include <vector>

namespace engine {
class SceneObject;
}

namespace Database {

class SaveAndRestore;

enum class BuildGunUse { Live, Preview };

// The root's SaveAndRestore, added when the template carries none.
SaveAndRestore& AttachSaveAndRestore(engine::SceneObject& gunRoot);

// nullptr (and logged) when the template cannot be built. `ignoreNames` is used only when the
// SaveAndRestore is added here (a template's own keeps its designer list).
engine::SceneObject* SpawnBuildGun(const engine::TemplateRef& gunPrefab, engine::SceneObject* parent,
                                   const std::string& gunId, int index, BuildGunUse use,
                                   const std::vector<std::string>& ignoreNames = {});

// Initialises the root's SaveAndRestore (restoring the stored build), then the gun.
void InitBuildGun(engine::SceneObject& gunRoot);

void SaveBuildGun(engine::SceneObject& gunRoot);

} // namespace Database
