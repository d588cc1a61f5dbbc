// EnableEventEmitter: tells listeners when its object becomes active or inactive (and when
// the component itself is enabled or disabled), passing its own scene object.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class SceneObject;
}

class EnableEventEmitter : public engine::Component {
public:
    engine::Event<engine::SceneObject*> OnEnableEvent;
    engine::Event<engine::SceneObject*> OnDisableEvent;

protected:
    void OnEnabled() override { OnEnableEvent.Raise(&Owner()); }
    void OnDisabled() override { OnDisableEvent.Raise(&Owner()); }
};
