// Registers the audio component types ("AudioSource", "AudioListener") for designer files and
// installs the loader that resolves sound names: "bolt_pull" is data/sounds/bolt_pull.wav
// (or .ogg) under the current DataLibrary's folder.
#pragma once

namespace engine {

class ComponentRegistry;

void RegisterAudioComponents(ComponentRegistry& registry);
void InstallAudioClipLoader();

} // namespace engine
