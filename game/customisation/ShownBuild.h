// ShownBuild: which item of each part builder a gun shows, read from the scene itself (the part
// object that is active, the material on the builder's renderer), so it tells the same for the
// workshop gun, a slot's preview and the range's gun, whether or not their builders have
// initialised. Replays and traces read it (docs/replay.md): an object with one entry per part
// builder, its object's name -> the shown item's id, or null when it shows none of its items.
#pragma once

#include "engine/data/Json.h"

namespace engine {
class SceneObject;
}

engine::Json ShownBuildItems(const engine::SceneObject& gun);
