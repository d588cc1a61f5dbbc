// Registration of engine/render with the data layer: the component types designer files may
// name ("Camera", "MeshFilter", "MeshRenderer", "SpriteRenderer", "Light",
// "BillboardRenderer", "RenderEnvironment"), and, unless RenderResources was installed already, installs the
// resource loaders for meshes, materials, textures and sprites over the current DataLibrary's
// folder (RenderResources::Install()).
//
// Camera fields: "_isMain", "_fieldOfView" (degrees, 0..179), "_orthographic",
// "_orthographicSize", "_nearClip", "_farClip", "_depth", "_clearFlags" ("Skybox",
// "SolidColor", "Depth", "Nothing"), "_backgroundColor" and "_cullingMask", which takes
// "Everything", "Nothing", a list of layers [0, 1, 4] or {"except": [5]}.
#pragma once

namespace engine {

class ComponentRegistry;

void RegisterRenderComponents(ComponentRegistry& registry);

} // namespace engine
