// AudioListener: the ears of the scene, normally on the main camera. The AudioSystem places
// the backend's listener at its object's position and orientation every frame; with several
// enabled, the most recently enabled one is heard.
#pragma once

#include "engine/core/Component.h"

namespace engine {

class AudioListener : public Component {
protected:
    void OnEnabled() override;
    void OnDisabled() override;
};

} // namespace engine
