#include "engine/host/EngineComponents.h"

#include "engine/host/LookAtConstraint.h"
#include "engine/data/ComponentRegistry.h"

namespace engine {

void RegisterEngineComponents(ComponentRegistry& registry) {
    registry.Add<LookAtConstraint>("LookAtConstraint");
}

} // namespace engine
