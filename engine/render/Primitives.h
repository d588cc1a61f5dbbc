// Generated primitive meshes, with normals, tangents and texture coordinates.
//
// Every primitive is centred on the origin and, except the capsule, fits a 1 x 1 x 1 box:
//   Box       1 x 1 x 1, 24 vertices (flat faces, each face's texture spans 0..1)
//   Sphere    diameter 1 (a latitude/longitude sphere)
//   Cylinder  diameter 1, height 1 along Y, with flat caps
//   Capsule   diameter 1, height 2 along Y (a cylinder of height 1 between two half spheres)
//   Cone      base diameter 1 at y = -0.5, apex at y = +0.5
//   Plane     1 x 1 in the XZ plane, facing +Y
//   Quad      1 x 1 in the XY plane, facing -Z (towards a camera that looks along +Z)
// Registered under those names ("Box", "Sphere", ...) by RenderResources.
#pragma once

#include <memory>
#include <string_view>

#include "engine/render/Mesh.h"

namespace engine::primitives {

Mesh Box();
Mesh Sphere(int segments = 32, int rings = 16);
Mesh Cylinder(int segments = 32);
// `hemisphereRings` rows of triangles on each half sphere.
Mesh Capsule(int segments = 32, int hemisphereRings = 8);
Mesh Cone(int segments = 32);
Mesh Plane(int divisions = 1);
Mesh Quad();

// The primitive of that name with its default detail, or nullptr.
std::shared_ptr<Mesh> ByName(std::string_view name);

} // namespace engine::primitives
