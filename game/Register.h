#pragma once

namespace game {

// Makes every game component type known to scene and template files. Idempotent.
void RegisterGameComponents();

} // namespace game
