// IInteractionProvider: the contract between a gesture source and the movable parts.
//
// InputController is the source a person drives; the gun's automatic operations play
// simulated drags through the same contract, so a part never knows who moves it.
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Event.h"

namespace engine {
class SceneObject;
}

class IInteractionProvider {
public:
    virtual ~IInteractionProvider() = default;

    // A one-finger drag began on this object (nullptr: the ray hit nothing).
    engine::Event<engine::SceneObject*> OnDragStart;
    // The drag ended; the finger's velocity at the end, screen pixels per second.
    engine::Event<glm::vec2> OnDragEnd;
    // The finger moved during a drag; this frame's movement in screen pixels.
    engine::Event<glm::vec2> OnDrag;
    // A two-finger pinch began / ended.
    engine::Event<> OnZoomStart;
    engine::Event<> OnZoomEnd;
};
