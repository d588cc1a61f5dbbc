/*
 * Loads a slot through GameManager with the host's gun and states.
 */
#include "game/storage/BuildSlotsHost.h"

#include "game/shell/GameManager.h"

namespace Database {

void IBuildSlotsHost::LoadTheBuild(int index) { GameManager::LoadTheBuild(gunId(), index, GetCurrentGameStateSaves()); }

} // namespace Database
