/*
 * Fills a component registry with the engine's types: three are added here by name, and the rest
 * come from one registration function per module.
 */
#include "engine/host/EngineComponents.h"

#include "engine/host/LookAtConstraint.h"
#include "engine/anim/AnimComponents.h"
#include "engine/audio/AudioComponents.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/services/AdPlacementPanel.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/UiComponents.h"

namespace engine {

// The names are lookup keys: a replay's probe and set steps find types by them, so renaming one
// breaks scripts that use it.
void RegisterEngineComponents(ComponentRegistry& registry) {
    registry.Add<LookAtConstraint>("LookAtConstraint");
    registry.Add<ParticleSystem>("ParticleSystem");
    registry.Add<AdPlacementPanel>("AdPlacementPanel");
    RegisterPhysicsComponents(registry);
    RegisterAnimComponents(registry);
    RegisterAudioComponents(registry);
    RegisterRenderComponents(registry);
    RegisterUiComponents(registry);
}

} // namespace engine
