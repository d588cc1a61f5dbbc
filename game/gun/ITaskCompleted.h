// ITaskCompleted: an operation that tells when it is over. The fire button hands one to
// Gun::FireManually; it completes when the button is released.
#pragma once

#include "engine/core/Event.h"

class ITaskCompleted {
public:
    virtual ~ITaskCompleted() = default;
    // Raised with the task itself once it is complete.
    engine::Event<ITaskCompleted*> OnComplete;
};
