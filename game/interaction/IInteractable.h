// What the rest of the game sees of anything the player can grab, and of the detectors that
// turn screen drags into part motion.
//
//   IInteractable               grab and release events, provider, enable flag
//   IInteractionDetector        the same members, for detectors
//   ILinearInteractionDetector  a detector reporting straight-line world motion
//   IMousePointerProvider       where the pointer is (the platform's, or a simulated one)
#pragma once

#include <functional>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Event.h"

class IInteractionProvider;

class IInteractable {
public:
    virtual ~IInteractable() = default;

    // Raised with the interactable when it is grabbed / let go.
    engine::Event<IInteractable*> OnInteractionStart;
    engine::Event<IInteractable*> OnInteractionEnd;

    // The source of drags; changing it moves the subscriptions to the new source.
    virtual IInteractionProvider* interactionProvider() const = 0;
    virtual void SetInteractionProvider(IInteractionProvider* provider) = 0;
    // True while grabbed.
    virtual bool isInInteraction() const = 0;
    // Whether new grabs are accepted.
    virtual bool enableInteraction() const = 0;
    virtual void SetEnableInteraction(bool value) = 0;
};

class IInteractionDetector : public virtual IInteractable {};

class ILinearInteractionDetector : public virtual IInteractionDetector {
public:
    // A world-space displacement along detectDirection().
    engine::Event<glm::vec3> OnDetectLinearMove;
    // The current world direction of detection.
    virtual glm::vec3 detectDirection() const = 0;
};

class IMousePointerProvider {
public:
    virtual ~IMousePointerProvider() = default;
    // Screen position in pixels, origin bottom-left.
    virtual glm::vec2 mousePosition() const = 0;
};

// A world direction, asked anew at every drag step.
using DirectionProviderDelegate = std::function<glm::vec3()>;
