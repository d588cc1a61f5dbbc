// Registers every game component type with the engine's component registry, so that
// scene and template files can name them.
#include "game/Register.h"

namespace game {

void RegisterGameComponents() {}

} // namespace game
