// Registration of engine/anim with the data layer: the component types designer files may
// name ("Animation", "Animator") and the loaders of clips and controllers by name.
//
// A clip named "X" is data/clips/X.json and a controller "Y" is data/animators/Y.json,
// both under the current DataLibrary's folder, read on first use and shared.
#pragma once

namespace engine {

class ComponentRegistry;

// Installs the clip and controller loaders into Resources.
void InstallAnimResources();
// Registers Animation and Animator, and installs the loaders.
void RegisterAnimComponents(ComponentRegistry& registry);

} // namespace engine
