/*
 * Keeps the listener registered with its world's audio system while enabled; removal is skipped
 * when Find returns no system.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"

namespace engine {

void AudioListener::OnEnabled() {
    AudioSystem::Of(GetWorld()).AddListener(*this);
}

void AudioListener::OnDisabled() {
    if (AudioSystem* audio = AudioSystem::Find(GetWorld())) audio->RemoveListener(*this);
}

} // namespace engine
