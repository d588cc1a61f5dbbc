/*
 * Adds seven interaction component types to the caller's registry, each under a text key that
 * matches its class name. The linear and angular detectors are absent because the handles build
 * them directly in OnCreated. Nothing is stored here between calls.
 */
#include "game/interaction/InteractionRegistration.h"

#include "engine/data/ComponentRegistry.h"
#include "game/interaction/ColliderButton.h"
#include "game/interaction/DragPanel.h"
#include "game/interaction/Handle.h"
#include "game/interaction/HoverHighlight.h"
#include "game/interaction/InputController.h"
#include "game/interaction/MoveHandle.h"
#include "game/interaction/RotateHandle.h"

namespace game {

void RegisterInteractionComponents(engine::ComponentRegistry& registry) {
    registry.Add<InputController>("InputController");
    registry.Add<Handle>("Handle");
    registry.Add<MoveHandle>("MoveHandle");
    registry.Add<RotateHandle>("RotateHandle");
    registry.Add<DragPanel>("DragPanel");
    registry.Add<ColliderButton>("ColliderButton");
    registry.Add<HoverHighlight>("HoverHighlight");
}

} // namespace game
