// CheckGunCustomisation: the rules a gun's customisation data must keep that no single field
// can check on its own. The loader already names every reference that does not resolve (a
// part object, a material, a builder, a button template); this looks at how the builders fit
// together on one built gun, reading only designer values (nothing is initialised):
//
//   - the gun's root carries a GunBuilder, and every entry of its lists names a builder;
//   - every item slot in allPartBuilds has a button entry (the build panel needs one) with a
//     button template and a point to follow; the first builders and every extra of an item
//     are among allPartBuilds;
//   - a part slot shows exactly one of its items in the template, and no two items share an id;
//   - a material slot names its renderer, the renderer starts with one of the slot's
//     materials, and material names hold no blank and no "(Instance)" (they would not come
//     back from a saved build);
//   - a camouflage builder is the extra of a material slot's item and comes after that slot
//     in allPartBuilds (the slot hands it the renderer and the material when it initialises);
//   - no item id is a bare whole number (it would share its unlock key with a gun).
//
// Each problem goes to `report` as "file: builder's object path: Component.field: message".
#pragma once

#include <string>

#include "engine/data/LoadReport.h"

namespace engine {
class SceneObject;
}

void CheckGunCustomisation(const engine::SceneObject& root, const std::string& file, engine::LoadReport& report);
